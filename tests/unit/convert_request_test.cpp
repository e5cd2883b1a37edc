#include <gtest/gtest.h>

#include <tuple>

#include "core/common/messages.h"
#include "support/dialog_fixture.h"
#include "support/engine_rig.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

using test::DialogFixture;

TEST_F(DialogFixture, ConvertWritesTheScriptStartsItAndWaitsForTheLog) {
    window.SetCurSel(IDC_BITRATE, 1);
    dlg.OnBnClickedConvert();
    EXPECT_EQ(files.Contents(kScript),
              "\"/tools/ffmpeg\" -i \"file:/videos/clip.mp4\" -x264opts "
              "bitrate=4000:vbv-maxrate=4000:vbv-bufsize=166 -vcodec libx264 -acodec mp2 -f mpegts "
              "-muxrate 4000K -y \"file:/export/clip.ts\" 2> \"/export/log.txt\"\nexit\n");
    EXPECT_EQ(launcher.launched, std::vector<std::wstring>{kScript});
    EXPECT_EQ(dlg.RetryCount(), 0);
    EXPECT_EQ(dlg.LogPath(), kLog);
    EXPECT_EQ(dlg.ScriptPath(), kScript);
    EXPECT_TRUE(dlg.IsRunInProgress());
    EXPECT_EQ(window.GetItemText(IDC_EDIT_DEST), L"/export/clip.ts");
    EXPECT_EQ(TickUntil(TIMER_WAIT_LOG), 200);
}

// The retries of a run that waited for its log do not shorten the next run's wait.
TEST_F(DialogFixture, ConvertStartsTheRetryCountAfresh) {
    files.failOpen = true;
    dlg.OnBnClickedConvert();
    for (int i = 0; i < 5; ++i) TickUntil(TIMER_WAIT_LOG);
    dlg.OnBnClickedConvert();  // STOP
    ASSERT_FALSE(dlg.IsRunInProgress());
    ASSERT_EQ(dlg.RetryCount(), 5);
    dlg.OnBnClickedConvert();
    ASSERT_TRUE(dlg.IsRunInProgress());
    EXPECT_EQ(dlg.RetryCount(), 0);
}

// During a run CONVERT is STOP: a second click never starts a second converter, it
// stops the run, and the button is CONVERT again.
TEST_F(DialogFixture, ASecondClickWhileARunRunsStopsIt) {
    dlg.OnBnClickedConvert();
    EXPECT_EQ(window.GetItemText(IDOK), L"STOP");
    EXPECT_TRUE(window.IsEnabled(IDOK));
    EXPECT_FALSE(window.IsEnabled(IDCANCEL));
    TickUntil(TIMER_WAIT_LOG);
    dlg.OnBnClickedConvert();
    EXPECT_EQ(launcher.launched.size(), 1u);
    EXPECT_TRUE(launcher.state->stopped);
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Stopped);
    EXPECT_EQ(window.PaneText(), std::wstring(messages::kStopped) + L"\r\n");
    EXPECT_EQ(window.GetItemText(IDOK), L"CONVERT");
    EXPECT_FALSE(files.Exists(kLog));
    EXPECT_FALSE(files.Exists(kScript));
    TickUntil(TIMER_WATCH);
    EXPECT_TRUE(window.IsEnabled(IDCANCEL));
}

// Each refusal: a clear message in the pane, nothing launched, no timer armed.
struct RefusalCase {
    const char* name;
    std::function<void(test::DialogFixture&)> arrange;
    std::wstring message;
    bool scriptLeft;
};
VEXLO_PRINT_CASE_AS_NAME(RefusalCase)

class Refusals : public DialogFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusals, ReportAndLaunchNothing) {
    const auto& c = GetParam();
    c.arrange(*this);
    dlg.OnBnClickedConvert();
    EXPECT_EQ(window.PaneText(), c.message + L"\r\n");
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_FALSE(timers.IsArmed(TIMER_WAIT_LOG));
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(files.Exists(kScript), c.scriptLeft);
    ASSERT_TRUE(dlg.LastOutcome());
    EXPECT_EQ(dlg.LastOutcome()->message, c.message);
}

const std::string kOwnScript =
    "\"/tools/ffmpeg\" -i \"/v/a.mp4\" -x264opts bitrate=2500:vbv-maxrate=2500:vbv-bufsize=166 "
    "-vcodec libx264 -acodec mp2 -f mpegts -muxrate 2500K -y \"/export/a.ts\" 2> "
    "\"/export/log.txt\"\nexit\n";

INSTANTIATE_TEST_SUITE_P(
    Faults, Refusals,
    ::testing::Values(
        RefusalCase{"NoBitRate", [](auto& f) { f.window.SetCurSel(IDC_BITRATE, -1); },
                    messages::kNoBitRate, false},
        RefusalCase{"NoFfmpeg", [](auto& f) { f.launcher.converterPresent = false; },
                    messages::ConverterNotFound({L"/tools"}), false},
        RefusalCase{"CannotCreate", [](auto& f) { f.files.failCreate = true; },
                    messages::CannotCreateScript(DialogFixture::kScript, L"Permission denied"),
                    false},
        // Before anything starts, instead of ffmpeg's banner ending in "No such file".
        RefusalCase{"SourceMissing",
                    [](auto& f) { f.window.SetItemText(IDC_EDIT_SOURCE, L"/videos/gone.mp4"); },
                    messages::SourceMissing(L"/videos/gone.mp4", L"No such file or directory"),
                    false},
        RefusalCase{
            "SourceUnreadable",
            [](auto& f) { f.files.unreadable[DialogFixture::kSource] = L"Permission denied"; },
            messages::CannotReadSource(DialogFixture::kSource, L"Permission denied"), false},
        RefusalCase{"DestinationFolderMissing",
                    [](auto& f) { f.files.missingFolders.insert(L"/export"); },
                    messages::CannotCreateScript(L"/export", L"No such file or directory"), false},
        RefusalCase{"DestinationFolderReadOnly",
                    [](auto& f) { f.files.unwritable[L"/export"] = L"Permission denied"; },
                    messages::CannotCreateScript(L"/export", L"Permission denied"), false},
        RefusalCase{"DestinationFolderIsAFile", [](auto& f) { f.files.Append(L"/export", ""); },
                    messages::CannotCreateScript(L"/export", L"Not a directory"), false},
        RefusalCase{"DiskFull", [](auto& f) { f.files.failWrite = true; },
                    messages::CannotWriteScript(L"No space left on device"), false},
        RefusalCase{"SameFile",
                    [](auto& f) {
                        f.window.SetItemText(IDC_EDIT_DEST, L"/videos/clip.ts");
                        f.window.SetItemText(IDC_EDIT_SOURCE, L"/videos/clip.ts");
                        f.files.Append(L"/videos/clip.ts", "video");
                    },
                    messages::kSameFile, false},
        RefusalCase{"UsersLog", [](auto& f) { f.files.Append(DialogFixture::kLog, "my diary"); },
                    messages::NotOurFile(DialogFixture::kLog), false},
        RefusalCase{"UsersScript",
                    [](auto& f) { f.files.Append(DialogFixture::kScript, "@echo my own\n"); },
                    messages::NotOurFile(DialogFixture::kScript), true},
        RefusalCase{"CannotLaunch", [](auto& f) { f.launcher.failLaunch = true; },
                    messages::CannotStartConverter(L"Resource temporarily unavailable"), false}),
    [](const auto& p) { return std::string(p.param.name); });

// The texts name the path and give the system's reason after the seed's words.
TEST(CheckMessages, KeepTheWordsAndAddThePathAndTheReason) {
    EXPECT_EQ(messages::CannotCreateScript(L"/media/share", L"Permission denied"),
              L"\r\nCannot create script ! (/media/share: Permission denied)");
    EXPECT_EQ(messages::SourceMissing(L"/v/a.mp4", L"No such file or directory"),
              L"\r\nThe source is missing ! (/v/a.mp4: No such file or directory)");
    // A name that would act on a terminal is shown escaped.
    EXPECT_EQ(messages::CannotReadSource(L"/v/\x1b[2J.mp4", L"Permission denied"),
              L"\r\nCannot read the source ! (\"/v/\\x1b[2J.mp4\": Permission denied)");
}

// The folders looked in for ffmpeg, each shown safely, then the PATH.
TEST(CheckMessages, ConverterNotFoundNamesEachFolderAndThePath) {
    EXPECT_EQ(messages::ConverterNotFound({L"/tools", L"/opt/vexlo"}),
              L"\r\nffmpeg not found (looked in /tools, /opt/vexlo and on the PATH) !");
    // Shown as every name is: a line break in a folder's name starts no line of its own.
    EXPECT_EQ(messages::ConverterNotFound({L"/t\x1b[2J"}),
              L"\r\nffmpeg not found (looked in \"/t\\x1b[2J\" and on the PATH) !");
    EXPECT_EQ(messages::ConverterNotFound({L"/t\nffmpeg found in /bin", L"/u"}),
              L"\r\nffmpeg not found (looked in \"/t\\nffmpeg found in /bin\", /u and on the "
              L"PATH) !");
    EXPECT_EQ(messages::ConverterNotFound({}), L"\r\nffmpeg not found (looked on the PATH) !");
}

// An ffmpeg passed over is named as every name is: a line break in its folder's name starts
// no line of its own.
TEST(CheckMessages, ASkippedConverterIsNamedSafely) {
    EXPECT_EQ(messages::ConverterSkipped(L"/v/ffmpeg", ConverterSkip::OthersMayChange),
              L"Not running /v/ffmpeg : other users may change it; looking for ffmpeg in the next "
              L"place.");
    EXPECT_EQ(
        messages::ConverterSkipped(L"/v\nffmpeg found/ffmpeg", ConverterSkip::OwnedByAnotherUser),
        L"Not running \"/v\\nffmpeg found/ffmpeg\" : it belongs to another user; looking "
        L"for ffmpeg in the next place.");
}

// The ports give facts and typed reasons; their words are here, each folder shown as every
// name is (a line break in a folder's name starts no line of its own).
TEST(CheckMessages, ThePortsReasonsAreWordedWithTheFoldersShownSafely) {
    EXPECT_EQ(messages::OthersMayRename(L"/srv/a\nb/run",
                                        {RenameRisk::Kind::AnotherUsersFolder, L"/srv/a\nb"}),
              L"\r\nThe converter log cannot be kept safe in \"/srv/a\\nb/run\" (\"/srv/a\\nb\" "
              L"belongs to another user) : convert into a folder of your own !");
    EXPECT_EQ(
        messages::OthersMayRename(L"/srv/run", {RenameRisk::Kind::OpenWithoutStickyBit, L"/srv"}),
        L"\r\nThe converter log cannot be kept safe in /srv/run (others may write in /srv "
        L"without the sticky bit) : convert into a folder of your own !");
    PrivateDirectoryResult failed;
    failed.othersMayRename = {RenameRisk::Kind::AnotherUsersFolder, L"/tmp"};
    EXPECT_EQ(messages::CannotMakePrivateDirectory(failed),
              L"\r\nCannot make a private directory for the converter's files: /tmp belongs to "
              L"another user (set TMPDIR to a folder of your own) !");
    EXPECT_EQ(
        messages::CannotMakePrivateDirectory({{}, L"Permission denied", nullptr}),
        L"\r\nCannot make a private directory for the converter's files: Permission denied !");

    EXPECT_EQ(messages::LockFailure(
                  {LockResult::Status::Failed, nullptr, {}, LockResult::Refusal::PlantedInPlace}),
              L"another user's file or link is in its place");
    EXPECT_EQ(messages::LockFailure(
                  {LockResult::Status::Failed, nullptr, {}, LockResult::Refusal::NamesAStream}),
              L"a colon in a name makes it a hidden stream of another file");
    EXPECT_EQ(messages::LockFailure({LockResult::Status::Failed, nullptr, L"Permission denied"}),
              L"Permission denied");
    EXPECT_EQ(messages::LockFailure({LockResult::Status::Busy, nullptr, {}}), L"");

    EXPECT_EQ(messages::MoveFailure({MoveOutcome::Result::AnotherFileInPlace, {}}),
              L"another file is in its place");
    EXPECT_EQ(messages::MoveFailure({MoveOutcome::Result::Failed, L"Permission denied"}),
              L"Permission denied");
    EXPECT_EQ(messages::MoveFailure({MoveOutcome::Result::Moved, {}}), L"");
}

// A launch refused for its folder shows the folder as every name is shown; the ports' other
// refusals are worded here, with the system's reason where there is one.
TEST(CheckMessages, ALaunchRefusalShowsTheFolderSafely) {
    LaunchResult refused;
    refused.refusal = LaunchResult::Refusal::FolderSpellsVariable;
    refused.folder = L"C:\\a %OS% b";
    refused.spelled = L"%OS%";
    EXPECT_EQ(messages::LaunchFailure(refused),
              L"under wine the folder C:\\a %OS% b cannot be run: its name spells %OS%, which "
              L"wine's command interpreter expands; rename the folder without %OS%");
    EXPECT_EQ(messages::LaunchFailure(
                  {nullptr, L"Access is denied.", LaunchResult::Refusal::NoJobObject}),
              L"its job object cannot be made: Access is denied.");
    EXPECT_EQ(messages::LaunchFailure(
                  {nullptr, L"Access is denied.", LaunchResult::Refusal::NotTiedToProgram}),
              L"it cannot be tied to this program: Access is denied.");
    EXPECT_EQ(messages::LaunchFailure({nullptr, {}, LaunchResult::Refusal::ScriptNameUnusable}),
              L"the script's name cannot be given to the system");
    LaunchResult failed;
    failed.error = L"Access is denied.";
    EXPECT_EQ(messages::LaunchFailure(failed), L"Access is denied.");
}

// The script reaches the Windows command interpreter by its name between double quotes, as
// the names in it do: a folder for the run's files whose name holds a double quote or a
// control character (which would end the quoted name or the command early) is refused
// before anything is made, shown safely, and nothing runs.
TEST(CheckPlaces, ARunFolderTheInterpreterCannotCarryIsRefusedBeforeAnythingIsMade) {
    for (const std::wstring folder : {L"C:\\Temp\\vexlo-\"x", L"C:\\Temp\\v\x1b[2J"}) {
        test::EngineRig rig{kWindowsStyle, {L"C:\\tools", folder, false}};
        auto [host, files, launcher, engine] =
            std::tie(rig.host, rig.files, rig.launcher, rig.engine);
        files.Append(L"C:\\v\\clip.mp4", "video");
        EXPECT_EQ(engine.Start({L"C:\\v\\clip.mp4", L"C:\\v\\clip.ts", 0}),
                  ConversionEngine::StartResult::Ended);
        ASSERT_EQ(host.outcomes.size(), 1u);
        EXPECT_EQ(host.outcomes[0].kind, RunOutcome::Kind::Refused);
        EXPECT_EQ(host.outcomes[0].message, messages::CannotPassPath(folder + L"\\log.txt"));
        EXPECT_EQ(host.outcomes[0].message.find(L'\x1b'), std::wstring::npos);
        EXPECT_TRUE(launcher.launched.empty());
        EXPECT_FALSE(files.Exists(folder + L"\\vexloCmd.bat"));
        EXPECT_FALSE(files.Exists(L"C:\\v\\clip.ts"));
    }
}

// The command line keeps its script elsewhere: the destination's own folder is checked
// apart, and named.
TEST(CheckPlaces, TheDestinationsFolderIsCheckedWhereTheScriptIsElsewhere) {
    test::EngineRig rig{kPosixStyle, {L"/tools", L"/private/run", false}};
    auto [host, files, launcher, engine] = std::tie(rig.host, rig.files, rig.launcher, rig.engine);
    files.Append(DialogFixture::kSource, "video");
    files.unwritable[L"/export"] = L"Read-only file system";
    const ConversionRequest request{DialogFixture::kSource, DialogFixture::kOutput, 0};
    EXPECT_EQ(engine.Start(request), ConversionEngine::StartResult::Ended);
    const std::wstring message =
        messages::CannotWriteDestinationFolder(L"/export", L"Read-only file system");
    EXPECT_EQ(host.events, std::vector<std::wstring>{L"ended"});
    ASSERT_EQ(host.outcomes.size(), 1u);
    EXPECT_EQ(host.outcomes[0].message, message);
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_FALSE(files.Exists(L"/private/run/vexloCmd.bat"));
    ASSERT_TRUE(engine.LastOutcome());
    EXPECT_EQ(engine.LastOutcome()->kind, RunOutcome::Kind::Refused);

    // A destination that is there already is written in place, whatever its folder allows.
    files.Append(DialogFixture::kOutput, "");
    EXPECT_EQ(engine.Start(request), ConversionEngine::StartResult::Started);
    EXPECT_EQ(launcher.launched, std::vector<std::wstring>{L"/private/run/vexloCmd.bat"});
}

TEST_F(DialogFixture, ReplacesOnlyEmptyFilesOwnScriptsAndFfmpegLogs) {
    files.Append(kLog, "ffmpeg version 5.1.9 Copyright (c) 2000-2026\n");
    files.Append(kScript, kOwnScript);
    dlg.OnBnClickedConvert();
    EXPECT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(window.PaneText(), L"");
}

TEST_F(DialogFixture, APathTheConverterCannotBeGivenIsRefused) {
    const std::wstring unencodable = std::wstring(L"/videos/a") + wchar_t(0xD800) + L".mp4";
    window.SetItemText(IDC_EDIT_SOURCE, unencodable);
    dlg.OnBnClickedConvert();
    const std::wstring pane = window.PaneText();
    EXPECT_EQ(pane.find(messages::CannotPassPath(unencodable)), 0u);
    EXPECT_TRUE(launcher.launched.empty());
}

// The refusal says which characters the script's code page lacks, each once, and what to do.
TEST_F(DialogFixture, TheRefusalOfANameSaysWhichCharactersAreLacking) {
    const std::wstring name = std::wstring(L"/videos/a") + wchar_t(0xD800) + L"b" +
                              wchar_t(0xDFFF) + wchar_t(0xD800) + L".mp4";
    window.SetItemText(IDC_EDIT_SOURCE, name);
    dlg.OnBnClickedConvert();
    const std::wstring pane = window.PaneText();
    EXPECT_NE(pane.find(L"lacks U+D800, U+DFFF: rename the file or folder without them"),
              std::wstring::npos);
    EXPECT_TRUE(launcher.launched.empty());
}

using test::WindowFixture;

// A finished output left as the destination after a new source was chosen is not
// replaced by surprise: the window asks first, as the save chooser does.
TEST_F(WindowFixture, ConvertAsksBeforeReplacingAnExistingDestination) {
    files.Append(kOutput, "an earlier conversion");
    window.replaceAnswer = false;
    dlg.OnBnClickedConvert();
    EXPECT_EQ(window.replaceQuestions, std::vector<std::wstring>{kOutput});
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_FALSE(files.Exists(kScript));
    EXPECT_EQ(files.Contents(kOutput), "an earlier conversion");

    window.replaceAnswer = true;
    dlg.OnBnClickedConvert();
    EXPECT_EQ(window.replaceQuestions.size(), 2u);
    EXPECT_TRUE(dlg.IsRunInProgress());
}

// A destination that is the source itself is said to be so before any question: asking
// whether to replace the very file about to be converted would offer to destroy it.
TEST_F(WindowFixture, TheSameFileIsSaidBeforeAnyQuestion) {
    window.SetItemText(IDC_EDIT_SOURCE, L"/videos/clip.ts");
    window.SetItemText(IDC_EDIT_DEST, L"/videos/clip.ts");
    files.Append(L"/videos/clip.ts", "an earlier conversion, now the source");
    window.replaceAnswer = true;
    dlg.OnBnClickedConvert();
    EXPECT_TRUE(window.replaceQuestions.empty());
    EXPECT_EQ(window.PaneText(), std::wstring(messages::kSameFile) + L"\r\n");
    EXPECT_TRUE(launcher.launched.empty());
    EXPECT_EQ(files.Contents(L"/videos/clip.ts"), "an earlier conversion, now the source");
}

// Nothing to lose: a new destination, or an empty file (as a failed run may leave).
TEST_F(WindowFixture, ConvertDoesNotAskAboutANewOrEmptyDestination) {
    dlg.OnBnClickedConvert();
    EXPECT_TRUE(dlg.IsRunInProgress());
    dlg.StopRun();
    TickUntil(TIMER_CLICK_GUARD);
    files.Append(kOutput, "");
    dlg.OnBnClickedConvert();
    EXPECT_TRUE(dlg.IsRunInProgress());
    EXPECT_TRUE(window.replaceQuestions.empty());
}

// The command line is not interactive: naming an existing destination is the request.
TEST_F(DialogFixture, TheCommandLinesDialogReplacesWithoutAsking) {
    files.Append(kOutput, "an earlier conversion");
    dlg.OnBnClickedConvert();
    EXPECT_TRUE(window.replaceQuestions.empty());
    EXPECT_TRUE(dlg.IsRunInProgress());
}

// A double click is one action: the second click comes while CONVERT has just become
// STOP (or STOP CONVERT) and is ignored, until the button has shown its new meaning a while.
TEST_F(WindowFixture, ClicksJustAfterTheButtonChangedItsMeaningAreIgnored) {
    dlg.OnBnClickedConvert();
    dlg.OnBnClickedConvert();
    EXPECT_TRUE(dlg.IsRunInProgress());
    EXPECT_FALSE(launcher.state->stopped);
    EXPECT_EQ(TickUntil(TIMER_CLICK_GUARD), static_cast<long long>(kClickGuardMs));

    dlg.OnBnClickedConvert();  // STOP
    EXPECT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Stopped);
    dlg.OnBnClickedConvert();  // the double click's second: no new converter rewrites it
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(launcher.launched.size(), 1u);

    TickUntil(TIMER_CLICK_GUARD);
    dlg.OnBnClickedConvert();
    EXPECT_TRUE(dlg.IsRunInProgress());
    EXPECT_EQ(launcher.launched.size(), 2u);
}

// A click on STOP made as the run ends by itself would start the next one.
TEST_F(WindowFixture, AClickAsARunEndsByItselfIsIgnored) {
    StartFollowing("Duration: 00:00:04.00\n");
    TickUntil(TIMER_CLICK_GUARD);
    ConverterEnds(0);
    dlg.OnConverterExited();
    ASSERT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Converted);
    dlg.OnBnClickedConvert();
    EXPECT_FALSE(dlg.IsRunInProgress());
    EXPECT_EQ(launcher.launched.size(), 1u);
}

// A refusal changes nothing on the button: the next click counts.
TEST_F(WindowFixture, AClickAfterARefusalCounts) {
    window.SetCurSel(IDC_BITRATE, -1);
    dlg.OnBnClickedConvert();
    ASSERT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Refused);
    window.SetCurSel(IDC_BITRATE, 0);
    dlg.OnBnClickedConvert();
    EXPECT_TRUE(dlg.IsRunInProgress());
}

// The command line clicks only when it means to.
TEST_F(DialogFixture, TheCommandLinesDialogTakesEveryClick) {
    dlg.OnBnClickedConvert();
    dlg.OnBnClickedConvert();
    EXPECT_EQ(dlg.LastOutcome()->kind, RunOutcome::Kind::Stopped);
}

}  // namespace
}  // namespace vexlo
