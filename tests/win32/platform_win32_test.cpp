// The Windows ports on the real system (under wine in CI): code pages, shared reading,
// the converter's launch and a whole run with a stand-in ffmpeg.exe.
#include <windows.h>
// The dialog's own control ids carry these names (with the same values).
#undef IDOK
#undef IDCANCEL

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/common/messages.h"
#include "foreign_file.h"
#include "platform/private_dir.h"
#include "platform/run_lock.h"
#include "support/native_run.h"

namespace vexlo {
namespace {

TEST(Win32Codec, RefusesWhatTheCodePagesCannotHold) {
    const TextCodec& codec = NativeCodec();
    EXPECT_EQ(codec.ToEightBit(L"C:\\100% & ^ x.ts"), std::string("C:\\100% & ^ x.ts"));
    EXPECT_FALSE(codec.ToEightBit(L"C:\\\u4E2D\u6587.ts").has_value());
    EXPECT_FALSE(codec.ToEightBit(std::wstring(1, wchar_t(0xD800))).has_value());
}

TEST(Win32Files, ReadsALogThatAnotherHandleIsWriting) {
    test::TempDir dir;
    const std::wstring log = dir.Wide("log.txt");
    HANDLE writer = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    LogReader reader(NativeFiles());
    ASSERT_TRUE(reader.Open(log));
    std::wstring line;
    EXPECT_FALSE(reader.ReadString(line));
    DWORD written = 0;
    WriteFile(writer, "  Dura", 6, &written, nullptr);
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"  Dura");
    WriteFile(writer, "tion: 1\r\nx\n", 11, &written, nullptr);
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"tion: 1");
    ASSERT_TRUE(reader.ReadString(line));
    EXPECT_EQ(line, L"x");
    CloseHandle(writer);
    reader.Close();
    EXPECT_TRUE(NativeFiles().Remove(log));
}

TEST(Win32Files, WritesScriptsAndKnowsOneFileByAnyName) {
    test::TempDir dir;
    const std::wstring script = dir.Wide("vexloCmd.bat");
    EXPECT_EQ(NativeFiles().WriteNewFile(script, "abc\nexit\n").result, WriteResult::Written);
    // A file that is there already is never written over.
    EXPECT_EQ(NativeFiles().WriteNewFile(script, "x\n").result, WriteResult::CannotCreate);
    EXPECT_EQ(test::ReadFile(dir / "vexloCmd.bat"), "abc\nexit\n");
    EXPECT_EQ(NativeFiles().WriteNewFile(dir.Wide("missing\\a.bat"), "x").result,
              WriteResult::CannotCreate);
    EXPECT_TRUE(NativeFiles().SameFile(script, dir.wide() + L"\\.\\VEXLOCMD.BAT"));
    EXPECT_FALSE(NativeFiles().SameFile(script, dir.Wide("other.bat")));
    const FileHead head = NativeFiles().ReadHead(script, 10);
    EXPECT_TRUE(head.exists && head.readable);
    EXPECT_EQ(head.bytes, "abc\nexit\n");
}

// The partial output is hidden while it is written (a leading dot hides nothing on
// Windows; wine shows such a name as hidden by itself, so a name without one is used here)
// and shown again as it takes the destination's place.
TEST(Win32Files, ThePartialOutputIsHiddenUntilItTakesItsPlace) {
    test::TempDir dir;
    FileSystem& files = NativeFiles();
    const WriteOutcome made = files.MakeOutputFile(dir.Wide("part.ts"));
    ASSERT_EQ(made.result, WriteResult::Written);
    const DWORD hidden = GetFileAttributesW(dir.Wide("part.ts").c_str());
    ASSERT_NE(hidden, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(hidden & FILE_ATTRIBUTE_HIDDEN);
    test::WriteFile(dir / "out.ts", "earlier");
    ASSERT_EQ(files.MoveOver(dir.Wide("part.ts"), made.identity, dir.Wide("out.ts")).result,
              MoveOutcome::Result::Moved);
    const DWORD shown = GetFileAttributesW(dir.Wide("out.ts").c_str());
    ASSERT_NE(shown, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(shown & FILE_ATTRIBUTE_HIDDEN);
}

// The earlier file of a destination written in place is set aside by a rename that a
// program holding the file open without letting it be renamed (a player) refuses, with the
// system's reason; once it has let go, the rename is done.
TEST(Win32Files, ARenameAsideFailsOnAFileHeldOpen) {
    test::TempDir dir;
    FileSystem& files = NativeFiles();
    test::WriteFile(dir / "out.ts", "earlier");
    const auto stamp = files.Stat(dir.Wide("out.ts"));
    ASSERT_TRUE(stamp);
    std::wstring reason;
    const auto folder = files.HoldFolder(dir.wide(), L'\\', reason);
    ASSERT_TRUE(folder) << test::Narrow(reason);
    const HANDLE player =
        CreateFileW(dir.Wide("out.ts").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(player, INVALID_HANDLE_VALUE);
    const MoveOutcome held = folder->Rename(L"out.ts", stamp->identity, L".out.ts.vexlo-old");
    CloseHandle(player);
    EXPECT_EQ(held.result, MoveOutcome::Result::Failed);
    EXPECT_FALSE(held.reason.empty());
    EXPECT_EQ(test::ReadFile(dir / "out.ts"), "earlier");

    EXPECT_EQ(folder->Rename(L"out.ts", stamp->identity, L".out.ts.vexlo-old").result,
              MoveOutcome::Result::Moved);
    EXPECT_EQ(test::ReadFile(dir / ".out.ts.vexlo-old"), "earlier");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ts"));
}

// A run's work directory and its destination are taken once, under every spelling, until
// released; another file in the same directory is another destination.
// What the checks before a run find: whether a name is missing, and a reason otherwise;
// the look at a folder leaves nothing in it.
TEST(Win32Files, SayWhyASourceOrAFolderCannotServeARun) {
    test::TempDir dir;
    FileSystem& files = NativeFiles();
    std::ofstream(dir / "clip.mp4") << "video";
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(files.WhyCannotRead(dir.Wide("clip.mp4")));
    const Unusable missing = files.WhyCannotRead(dir.Wide("gone.mp4"));
    EXPECT_TRUE(missing.missing);
    EXPECT_FALSE(missing.reason.empty());
    const Unusable folderAsSource = files.WhyCannotRead(dir.Wide("folder"));
    EXPECT_FALSE(folderAsSource.missing);
    EXPECT_FALSE(folderAsSource.reason.empty());

    EXPECT_FALSE(files.WhyCannotWriteIn(dir.Wide("folder")));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    EXPECT_TRUE(files.WhyCannotWriteIn(dir.Wide("nowhere")).missing);
    const Unusable fileAsFolder = files.WhyCannotWriteIn(dir.Wide("clip.mp4"));
    EXPECT_FALSE(fileAsFolder.missing);
    EXPECT_FALSE(fileAsFolder.reason.empty());
}

TEST(Win32Files, MakeFoldersMakesTheParentsAndRefusesAFile) {
    test::TempDir dir;
    FileSystem& files = NativeFiles();
    EXPECT_EQ(files.MakeFolders(dir.Wide("a\\b/c")).result, FolderResult::Made);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b" / "c"));
    EXPECT_EQ(files.MakeFolders(dir.Wide("a\\b\\c")).result, FolderResult::Existed);
    std::ofstream(dir / "file") << "x";
    EXPECT_EQ(files.MakeFolders(dir.Wide("file")).result, FolderResult::NotAFolder);
    EXPECT_EQ(files.MakeFolders(dir.Wide("file\\sub")).result, FolderResult::Failed);
}

TEST(Win32Locks, TakeTheWorkDirectoryAndTheDestinationUnderEverySpelling) {
    test::TempDir dir;
    ProcessLauncher& launcher = NativeLauncher();
    LockResult work = launcher.LockWorkDirectory(dir.wide());
    ASSERT_EQ(work.status, LockResult::Status::Locked);
    EXPECT_EQ(launcher.LockWorkDirectory(dir.wide()).status, LockResult::Status::Busy);
    LockResult destination = launcher.LockDestination(dir.Wide("clip.ts"));
    ASSERT_EQ(destination.status, LockResult::Status::Locked);
    for (const std::wstring& spelling :
         {dir.Wide("clip.ts"), dir.wide() + L"\\.\\CLIP.TS", dir.wide() + L"/Clip.ts"}) {
        EXPECT_EQ(launcher.LockDestination(spelling).status, LockResult::Status::Busy)
            << test::Narrow(spelling);
    }
    EXPECT_EQ(launcher.LockDestination(dir.Wide("other.ts")).status, LockResult::Status::Locked);
    EXPECT_EQ(launcher.LockDestination(dir.Wide("missing\\a.ts")).status,
              LockResult::Status::NoDirectory);
    work.lock.reset();
    destination.lock.reset();
    EXPECT_EQ(launcher.LockWorkDirectory(dir.wide()).status, LockResult::Status::Locked);
    EXPECT_EQ(launcher.LockDestination(dir.Wide("clip.ts")).status, LockResult::Status::Locked);
}

// The destination is locked as a file, not as a name: a hard link made to it, before or
// after it is taken, meets the same lock. A destination not there yet is made, empty, so
// that it has an identity to lock.
TEST(Win32Locks, EveryHardLinkOfADestinationMeetsItsLock) {
    test::TempDir dir;
    ProcessLauncher& launcher = NativeLauncher();
    test::WriteFile(dir / "before.ts", "old");
    ASSERT_TRUE(CreateHardLinkW(dir.Wide("before-link.ts").c_str(), dir.Wide("before.ts").c_str(),
                                nullptr));
    LockResult before = launcher.LockDestination(dir.Wide("before.ts"));
    ASSERT_EQ(before.status, LockResult::Status::Locked);
    EXPECT_EQ(launcher.LockDestination(dir.Wide("before-link.ts")).status,
              LockResult::Status::Busy);

    LockResult made = launcher.LockDestination(dir.Wide("new.ts"));
    ASSERT_EQ(made.status, LockResult::Status::Locked);
    ASSERT_TRUE(std::filesystem::exists(dir / "new.ts"));
    EXPECT_EQ(std::filesystem::file_size(dir / "new.ts"), 0u);
    ASSERT_TRUE(
        CreateHardLinkW(dir.Wide("after-link.ts").c_str(), dir.Wide("new.ts").c_str(), nullptr));
    EXPECT_EQ(launcher.LockDestination(dir.Wide("after-link.ts")).status, LockResult::Status::Busy);
    EXPECT_EQ(launcher.LockDestination(dir.wide() + L"\\AFTER-LINK.TS").status,
              LockResult::Status::Busy);

    before.lock.reset();
    made.lock.reset();
    EXPECT_EQ(launcher.LockDestination(dir.Wide("before-link.ts")).status,
              LockResult::Status::Locked);
    EXPECT_EQ(launcher.LockDestination(dir.Wide("after-link.ts")).status,
              LockResult::Status::Locked);
    EXPECT_EQ(test::ReadFile(dir / "before.ts"), "old");
}

// Whose a file is, from its security descriptor: the user's own files are theirs, another
// user's file is not, under any of its names, and is never taken as a destination.
TEST(Win32Locks, AnotherUsersDestinationIsNotTheUsersAndIsNotTaken) {
    test::TempDir dir;
    test::WriteFile(dir / "mine.ts", "mine");
    EXPECT_TRUE(NativeFiles().ReadHead(dir.Wide("mine.ts"), 0).ownedByUser);
    const std::filesystem::path theirs = test::TheirFile();
    if (!std::filesystem::exists(theirs)) {
        GTEST_SKIP() << "no file of another user here (the test runner makes one as root)";
    }
    const std::wstring link = theirs.parent_path().wstring() + L"\\my-link.ts";
    DeleteFileW(link.c_str());
    // The user's own name for their file, which points at the locked file's owner.
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), theirs.wstring().c_str(), nullptr)) << GetLastError();
    for (const std::wstring& name : {theirs.wstring(), link}) {
        EXPECT_FALSE(NativeFiles().ReadHead(name, 0).ownedByUser) << test::Narrow(name);
        const LockResult taken = NativeLauncher().LockDestination(name);
        EXPECT_EQ(taken.status, LockResult::Status::Failed) << test::Narrow(name);
        EXPECT_EQ(messages::LockFailure(taken), L"another user's file or link is in its place");
    }
    DeleteFileW(link.c_str());
}

// The temporary folder this process's private directories go to, while it lives.
class TemporaryFolderAs {
public:
    explicit TemporaryFolderAs(const std::wstring& folder) {
        wchar_t before[MAX_PATH + 1] = {};
        const DWORD n = GetEnvironmentVariableW(L"TMP", before, MAX_PATH + 1);
        if (n > 0 && n <= MAX_PATH) before_ = before;
        SetEnvironmentVariableW(L"TMP", folder.c_str());
    }
    ~TemporaryFolderAs() { SetEnvironmentVariableW(L"TMP", before_ ? before_->c_str() : nullptr); }
    TemporaryFolderAs(const TemporaryFolderAs&) = delete;
    TemporaryFolderAs& operator=(const TemporaryFolderAs&) = delete;

private:
    std::optional<std::wstring> before_;
};

// A directory left as a run's own whose program has gone (its alive file free) but whose
// converter still runs (its work-directory lock held): the next run's sweep leaves it, and
// removes it once that converter has gone too. Made with the access list of the program's
// own directories, in a temporary folder of the test's own that no other run sweeps.
TEST(Win32PrivateDirectory, ASweepLeavesADirectoryWhoseConverterRunsOn) {
    test::TempDir temporary;
    const TemporaryFolderAs folder(temporary.wide());
    const PrivateDirectory model(L"vexlo-");
    ASSERT_TRUE(model.Made()) << test::Narrow(model.Error());
    DWORD size = 0;
    const SECURITY_INFORMATION asked = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    GetFileSecurityW(model.Path().c_str(), asked, nullptr, 0, &size);
    std::string descriptor(size, '\0');
    ASSERT_TRUE(GetFileSecurityW(model.Path().c_str(), asked, descriptor.data(), size, &size));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.data(), FALSE};
    const std::wstring left = temporary.Wide("vexlo-runs000000");
    ASSERT_TRUE(CreateDirectoryW(left.c_str(), &attributes)) << GetLastError();
    std::ofstream(std::filesystem::path(left) / ".vexlo-alive") << "";
    std::ofstream(std::filesystem::path(left) / "log.txt") << "the converter's";
    {
        const LockResult converter = LockDirectory(left);
        ASSERT_EQ(converter.status, LockResult::Status::Locked);
        const PrivateDirectory next(L"vexlo-");
        EXPECT_TRUE(next.Made());
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(left) / "log.txt"));
    }
    const PrivateDirectory after(L"vexlo-");
    EXPECT_TRUE(after.Made());
    EXPECT_FALSE(std::filesystem::exists(left)) << "a dead directory of the user's stayed";
}

class Win32Run : public ::testing::Test {
protected:
    Win32Run() {
        std::filesystem::copy_file(VEXLO_STANDIN, dir / "ffmpeg.exe");
        test::WriteFile(dir / "clip.mp4", "video");
    }
    std::vector<std::string> Args() const {
        std::ifstream in(dir / "args.txt");
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }
    test::TempDir dir;
};

TEST_F(Win32Run, FollowsTheConverterToConversionOk) {
    test::NativeRun run(dir.wide());
    run.Convert(dir.Wide("clip.mp4"), L"clip.ts", 1);
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted)
        << test::Narrow(run.window.PaneText());
    // A bare name goes beside the source, which the pane says in full.
    EXPECT_EQ(run.window.PaneText(),
              L"Conversion OK\r\nSaved as " + dir.Wide("clip.ts") + L" (2 bytes)\r\n");
    EXPECT_EQ(run.window.GetItemText(IDC_STATUS), L"00:00:02.00 / 00:00:02.00");
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
    const auto args = Args();
    ASSERT_EQ(args.size(), 14u);
    EXPECT_EQ(args[1], (dir / "clip.mp4").string());
    EXPECT_EQ(args[3], "bitrate=4000:vbv-maxrate=4000:vbv-bufsize=166");
    EXPECT_EQ(args[13], (dir / "clip.ts").string());
}

TEST_F(Win32Run, AFailureIsReportedWithItsStatus) {
    // The status is ffmpeg's own: wine's cmd.exe ends the script's bare "exit" with 0.
    test::WriteFile(dir / "status.txt", "1");
    test::NativeRun run(dir.wide());
    run.Convert(dir.Wide("clip.mp4"), L"clip.ts");
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Failed);
    EXPECT_EQ(run.dlg.LastOutcome()->exit.code, 1);
    const std::wstring pane = run.window.PaneText();
    EXPECT_NE(pane.find(L"Duration: 00:00:02.00"), std::wstring::npos);
    EXPECT_EQ(pane.find(L"Conversion OK"), std::wstring::npos);
}

// Percent signs, ampersands and carets are data in the batch file, not code.
TEST_F(Win32Run, NamesWithPercentSignsReachTheConverterUnchanged) {
    const std::string name = "a 100% %PATH% & b ^ c.mp4";
    test::WriteFile(dir / name, "video");
    test::NativeRun run(dir.wide());
    run.Convert(dir.Wide(name), L"out %OS%.ts");
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted)
        << test::Narrow(run.window.PaneText());
    const auto args = Args();
    ASSERT_EQ(args.size(), 14u);
    EXPECT_EQ(args[1], (dir / name).string());
    EXPECT_EQ(args[13], (dir / "out %OS%.ts").string());
}

// A folder named with a percent sign is an ordinary folder: the run's files go there and
// the interpreter starts the script there, whatever variable the name would spell.
TEST_F(Win32Run, ADestinationFolderWithPercentSignsIsConvertedInto) {
    for (const std::string folder : {"100% sure", "x %% & ^ y", "%NO_SUCH_VARIABLE%"}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directory(dir / folder);
        test::NativeRun run(dir.wide());
        run.Convert(dir.Wide("clip.mp4"), dir.Wide(folder + "\\out.ts"));
        ASSERT_TRUE(run.dlg.LastOutcome());
        EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted)
            << test::Narrow(run.window.PaneText());
        const auto args = Args();
        ASSERT_EQ(args.size(), 14u);
        EXPECT_EQ(args[13], (dir / folder / "out.ts").string());
        EXPECT_FALSE(std::filesystem::exists(dir / folder / "log.txt"));
        EXPECT_FALSE(std::filesystem::exists(dir / folder / "vexloCmd.bat"));
    }
}

// Wine's command interpreter expands a variable's value once more: under wine a folder
// that spells a set variable is refused, the message naming the folder and the spelling.
TEST_F(Win32Run, AFolderSpellingAVariableIsConvertedOrNamedWithWhatToRename) {
    const std::string folder = "a %OS% b";
    std::filesystem::create_directory(dir / folder);
    test::NativeRun run(dir.wide());
    run.Convert(dir.Wide("clip.mp4"), dir.Wide(folder + "\\out.ts"));
    ASSERT_TRUE(run.dlg.LastOutcome());
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll && GetProcAddress(ntdll, "wine_get_version")) {
        EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::CouldNotStart);
        const std::wstring pane = run.window.PaneText();
        EXPECT_NE(pane.find(L"the folder " + dir.Wide(folder) + L" cannot be run"),
                  std::wstring::npos)
            << test::Narrow(pane);
        EXPECT_NE(pane.find(L"rename the folder without %OS%"), std::wstring::npos)
            << test::Narrow(pane);
        EXPECT_FALSE(std::filesystem::exists(dir / "args.txt"));
        EXPECT_FALSE(std::filesystem::exists(dir / folder / "vexloCmd.bat"));
    } else {
        EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Converted)
            << test::Narrow(run.window.PaneText());
        EXPECT_EQ(Args().at(13), (dir / folder / "out.ts").string());
    }
}

// Stopping a run ends the interpreter and ffmpeg under it, and removes the script, the
// log and the unfinished output: what Ctrl-C does in the command line.
TEST_F(Win32Run, StopEndsTheConverterAndRemovesItsFiles) {
    test::WriteFile(dir / "hold.txt", "60000");
    test::NativeRun run(dir.wide());
    run.window.SetItemText(IDC_EDIT_SOURCE, dir.Wide("clip.mp4"));
    run.window.SetItemText(IDC_EDIT_DEST, L"clip.ts");
    run.dlg.OnBnClickedConvert();
    bool started = false;
    test::FollowDialogRun(run.dlg, run.timers, [&] {
        started = run.window.PaneText().find(L"time=00:00:02.00") != std::wstring::npos;
        return started;
    });
    ASSERT_TRUE(started) << test::Narrow(run.window.PaneText());
    ASSERT_TRUE(std::filesystem::exists(dir / "clip.ts"));
    DWORD converter = 0;
    std::ifstream(dir / "pid.txt") >> converter;
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, converter);
    ASSERT_NE(process, nullptr);
    run.dlg.StopRun();
    EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
    CloseHandle(process);
    ASSERT_TRUE(run.dlg.LastOutcome());
    EXPECT_EQ(run.dlg.LastOutcome()->kind, RunOutcome::Kind::Stopped);
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "clip.ts"));
    EXPECT_TRUE(std::filesystem::exists(dir / "clip.mp4"));
}

// A window closed while its converter runs on: the converter holds the work directory and
// the destination until it ends, so another window's run into either is refused.
TEST_F(Win32Run, AConverterLeftRunningKeepsItsDirectoryAndDestination) {
    test::WriteFile(dir / "hold-on", "");
    {
        test::NativeRun first(dir.wide());
        first.window.closeAnswer = CloseAnswer::LetItFinish;
        first.window.SetItemText(IDC_EDIT_SOURCE, dir.Wide("clip.mp4"));
        first.window.SetItemText(IDC_EDIT_DEST, L"clip.ts");
        first.window.SetCurSel(IDC_BITRATE, 0);
        first.dlg.OnBnClickedConvert();
        ASSERT_TRUE(first.dlg.IsRunInProgress()) << test::Narrow(first.window.PaneText());
        EXPECT_TRUE(first.dlg.OnClose());
    }
    EXPECT_EQ(NativeLauncher().LockWorkDirectory(dir.wide()).status, LockResult::Status::Busy);
    EXPECT_EQ(NativeLauncher().LockDestination(dir.Wide("clip.ts")).status,
              LockResult::Status::Busy);
    for (int i = 0; i < 1000 && !std::filesystem::exists(dir / "pid.txt"); ++i) Sleep(10);
    DWORD converter = 0;
    std::ifstream(dir / "pid.txt") >> converter;
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, converter);
    ASSERT_NE(process, nullptr);
    std::filesystem::remove(dir / "hold-on");
    EXPECT_EQ(WaitForSingleObject(process, 60000), WAIT_OBJECT_0);
    CloseHandle(process);
    // The interpreter ends just after ffmpeg, and its copies of the locks with it.
    bool free = false;
    for (int i = 0; i < 1000 && !free; ++i) {
        free =
            NativeLauncher().LockWorkDirectory(dir.wide()).status == LockResult::Status::Locked &&
            NativeLauncher().LockDestination(dir.Wide("clip.ts")).status ==
                LockResult::Status::Locked;
        if (!free) Sleep(10);
    }
    EXPECT_TRUE(free);
}

}  // namespace
}  // namespace vexlo
