/*
 * Tests the text of the converter script and the helpers that build it. Each test checks the exact
 * command line for Windows and POSIX hosts, how each path is quoted per script dialect, and how
 * names are rewritten so ffmpeg reads them as plain files. Other tests check when a file name
 * holds a numbered-sequence pattern, which paths make the build refuse, and which script texts
 * count as this program's own.
 */
#include "core/convert/converter_script.h"

#include <gtest/gtest.h>

#include <variant>

#include "support/temp_dir.h"

namespace vexlo {
namespace {

// Unwraps BuildScriptText's variant. On a refusal it records a failure and returns an empty
// string, so the caller's exact comparison fails as well instead of crashing.
std::wstring Script(const ScriptInputs& in, HostStyle style) {
    auto result = BuildScriptText(in, style);
    EXPECT_TRUE(std::holds_alternative<std::wstring>(result));
    return std::holds_alternative<std::wstring>(result) ? std::get<std::wstring>(result) : L"";
}

TEST(ConverterScript, WindowsWorkedExampleIsExactly212Characters) {
    const std::wstring text = Script({4000, L"C:\\Tools\\ffmpeg.exe", L"C:\\Videos\\holiday.avi",
                                      L"D:\\Export\\holiday.ts", L"D:\\Export\\log.txt"},
                                     kWindowsStyle);
    EXPECT_EQ(text,
              L"\"C:\\Tools\\ffmpeg.exe\" -i \"C:\\Videos\\holiday.avi\" -x264opts "
              L"bitrate=4000:vbv-maxrate=4000:vbv-bufsize=166 -vcodec libx264 -acodec mp2 -f "
              L"mpegts -muxrate 4000K -y \"D:\\Export\\holiday.ts\" 2> \"D:\\Export\\log.txt\"\n"
              L"exit\n");
    // The size is checked on top of the text, and the script uses bare LF line ends with no CR
    // anywhere.
    EXPECT_EQ(text.size(), 212u);
    EXPECT_EQ(text.find(L'\r'), std::wstring::npos);
}

TEST(ConverterScript, PosixFormHasTheSameShape) {
    const std::wstring text = Script({2500, L"/usr/bin/ffmpeg", L"/videos/holiday.avi",
                                      L"/export/holiday.ts", L"/export/log.txt"},
                                     kPosixStyle);
    // Input and output get the "file:" prefix because ffmpeg reads them. The log after "2>" does
    // not, because the shell handles that redirection.
    EXPECT_EQ(
        text,
        L"\"/usr/bin/ffmpeg\" -i \"file:/videos/holiday.avi\" -x264opts "
        L"bitrate=2500:vbv-maxrate=2500:vbv-bufsize=166 -vcodec libx264 -acodec mp2 -f "
        L"mpegts -muxrate 2500K -y \"file:/export/holiday.ts\" 2> \"/export/log.txt\"\nexit\n");
    // Narrowing by copying each wchar_t to a char is only sound here because the script text is
    // ASCII.
    EXPECT_TRUE(LooksLikeOwnScript(std::string(text.begin(), text.end())));
}

// A partial output the run made is opened as it is (on Windows it is hidden, and a hidden
// file is not replaced), and the script is still recognised as this program's own.
TEST(ConverterScript, APartialOutputTheRunMadeIsOpenedAsItIs) {
    // The sixth field marks the output as a partial file, which puts "-truncate 0" right after
    // "-y".
    const std::wstring text = Script({2500, L"C:\\ffmpeg.exe", L"C:\\v\\a.avi",
                                      L"C:\\v\\.a.ts.vexlo-part", L"C:\\t\\log.txt", true},
                                     kWindowsStyle);
    EXPECT_NE(text.find(L" -y -truncate 0 \"C:\\v\\.a.ts.vexlo-part\" 2> "), std::wstring::npos)
        << std::string(text.begin(), text.end());
    EXPECT_TRUE(LooksLikeOwnScript(std::string(text.begin(), text.end())));
}

struct QuoteCase {
    std::wstring path;
    ScriptDialect dialect;
    // nullopt means the dialect cannot carry the path at all.
    std::optional<std::wstring> quoted;
};

TEST(ConverterScript, QuotesEveryCharacterTheInterpreterWouldTakeAsCode) {
    const QuoteCase cases[] = {
        {L"/a b/c.ts", ScriptDialect::Shell, L"\"/a b/c.ts\""},
        {L"$(touch pwned)`id`", ScriptDialect::Shell, L"\"\\$(touch pwned)\\`id\\`\""},
        {L"a\"b\\c", ScriptDialect::Shell, L"\"a\\\"b\\\\c\""},
        {L"100%.ts", ScriptDialect::Shell, L"\"100%.ts\""},
        {L"C:\\100%\\a&b^c.ts", ScriptDialect::Batch, L"\"C:\\100%%\\a&b^c.ts\""},
        {L"C:\\a\"b.ts", ScriptDialect::Batch, std::nullopt},
        {L"C:\\a\nb.ts", ScriptDialect::Batch, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotePath(c.path, c.dialect), c.quoted)
            << std::string(c.path.begin(), c.path.end());
    }
}

TEST(ConverterScript, NamesFfmpegWouldReadAsOptionsOrProtocolsKeepNamingTheFile) {
    // On POSIX every name goes through ffmpeg's file protocol, whatever it looks like.
    for (const wchar_t* name :
         {L"-y.ts", L"udp:host.ts", L"/v/udp:host.ts", L"a b:c.ts", L"concat:a.ts|b.ts",
          L"subfile,,start,0,end,1,,:x.avi", L"file:x.ts", L"-"}) {
        // The prefix is added even to "file:x.ts", giving "file:file:x.ts", and to a lone "-".
        EXPECT_EQ(AsFfmpegFileArgument(name, kPosixStyle), std::wstring(L"file:") + name);
    }
    // On Windows a leading dash is hidden behind ".\" instead, and a drive path passes through
    // unchanged.
    EXPECT_EQ(AsFfmpegFileArgument(L"-x.ts", kWindowsStyle), L".\\-x.ts");
    EXPECT_EQ(AsFfmpegFileArgument(L"D:\\x.ts", kWindowsStyle), L"D:\\x.ts");
}

TEST(ConverterScript, NumberedSequencePatternsAreRecognised) {
    // A pattern is % with optional digits then d. "%%" is a literal percent, so "a%%d.png" has
    // none, while "x%1d%%.png" has one.
    for (const wchar_t* name : {L"%d.avi", L"a%03d.ts", L"/v/100%done/x.avi", L"x%1d%%.png"}) {
        EXPECT_TRUE(HasSequencePattern(name)) << test::Narrow(name);
    }
    for (const wchar_t* name : {L"100%.avi", L"a%%d.png", L"%x.avi", L"50% off.mp4", L"%"}) {
        EXPECT_FALSE(HasSequencePattern(name)) << test::Narrow(name);
    }
}

TEST(ConverterScript, RefusesAPathTheBatchFileCannotCarry) {
    const auto result = BuildScriptText(
        {2500, L"C:\\T\\ffmpeg.exe", L"C:\\V\\a\"b.avi", L"C:\\V\\b.ts", L"C:\\V\\log.txt"},
        kWindowsStyle);
    // The refusal names the path that could not be carried, here the source with its embedded
    // quote.
    ASSERT_TRUE(std::holds_alternative<ScriptRefusal>(result));
    EXPECT_EQ(std::get<ScriptRefusal>(result).path, L"C:\\V\\a\"b.avi");
}

TEST(ConverterScript, RecognisesOnlyItsOwnScripts) {
    const std::string ours =
        "\"f\" -i \"a\" -x264opts bitrate=1 -vcodec libx264 -acodec mp2 -f mpegts -muxrate 1K "
        "-y \"b\" 2> \"l\"";
    // Only our command line followed by "exit" matches. Any extra line, before it or after it,
    // makes the script count as someone else's.
    EXPECT_TRUE(LooksLikeOwnScript(ours + "\nexit\n"));
    EXPECT_FALSE(LooksLikeOwnScript("my notes\nexit\n"));
    EXPECT_FALSE(LooksLikeOwnScript("\nexit\n"));
    EXPECT_FALSE(LooksLikeOwnScript(""));
    // A user's own vexloCmd.bat that runs our command line among lines of its own.
    EXPECT_FALSE(LooksLikeOwnScript(ours + "\nrm -rf ~\nexit\n"));
    EXPECT_FALSE(LooksLikeOwnScript(ours + "\ncopy \"b\" \"D:\\Backup\\b.ts\"\nexit\n"));
    EXPECT_FALSE(LooksLikeOwnScript("\"C:\\Tools\\mount-share.exe\"\n" + ours + "\nexit\n"));
}

}  // namespace
}  // namespace vexlo
