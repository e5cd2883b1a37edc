// vexlo-cli.exe as a user runs it: real processes under the system (wine in CI), a
// stand-in ffmpeg.exe, output redirected to files.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/messages.h"
#include "foreign_file.h"
#include "platform/native.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n) - 1);
    return out;
}

struct Ran {
    DWORD status = 0;
    std::string out, err;
};

class Cli : public ::testing::Test {
protected:
    Cli() {
        fs::copy_file(VEXLO_STANDIN, dir.path() / "ffmpeg.exe");
        std::ofstream(dir.path() / "clip.mp4") << "video";
    }

    // A started vexlo-cli.exe and the files its output goes to.
    struct Started {
        PROCESS_INFORMATION info{};
        HANDLE out = nullptr, err = nullptr;
        fs::path outputs;
    };

    // Starts vexlo-cli.exe in `cwd` with its output in files in `outputs` (io by default).
    Started Start(const std::wstring& arguments, const fs::path& cwd, DWORD flags = 0,
                  fs::path outputs = {}) {
        Started started;
        started.outputs = outputs.empty() ? io.path() : outputs;
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        started.out = CreateFileW((started.outputs / "out").wstring().c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        started.err = CreateFileW((started.outputs / "err").wstring().c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = started.out;
        startup.hStdError = started.err;
        std::wstring line = L"\"" + test::Widen(VEXLO_CLI) + L"\" " + arguments;
        EXPECT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                   cwd.wstring().c_str(), &startup, &started.info));
        return started;
    }

    Ran Finish(const Started& started) {
        Ran ran;
        WaitForSingleObject(started.info.hProcess, 60000);
        GetExitCodeProcess(started.info.hProcess, &ran.status);
        CloseHandle(started.info.hProcess);
        CloseHandle(started.info.hThread);
        CloseHandle(started.out);
        CloseHandle(started.err);
        ran.out = Slurp(started.outputs / "out");
        ran.err = Slurp(started.outputs / "err");
        return ran;
    }

    Ran Run(const std::wstring& arguments, const fs::path& cwd) {
        return Finish(Start(arguments, cwd));
    }

    // The stand-in's process id, once it has written it (0 after a minute without).
    static DWORD WaitForConverter(const fs::path& where) {
        for (int i = 0; i < 6000; ++i) {
            DWORD pid = 0;
            std::ifstream(where / "pid.txt") >> pid;
            if (pid != 0) return pid;
            Sleep(10);
        }
        return 0;
    }

    std::vector<std::string> Args(const fs::path& where) const {
        std::ifstream in(where / "args.txt");
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        return args;
    }

    // The command line's private directories in the user's temporary folder.
    static std::set<fs::path> PrivateDirectories() {
        wchar_t temporary[MAX_PATH + 1];
        const DWORD n = GetTempPathW(MAX_PATH + 1, temporary);
        std::set<fs::path> found;
        for (const auto& entry : fs::directory_iterator(std::wstring(temporary, n))) {
            const std::wstring name = entry.path().filename().wstring();
            if (entry.is_directory() && name.starts_with(L"vexlo-") && name.size() == 16) {
                found.insert(entry.path());
            }
        }
        return found;
    }

    // Waits until the converter `pid` has ended and the destination's lock is free again.
    static bool WaitUntilGone(DWORD pid, const fs::path& destination) {
        if (const HANDLE converter = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
            const bool ended = WaitForSingleObject(converter, 30000) == WAIT_OBJECT_0;
            CloseHandle(converter);
            if (!ended) return false;
        }
        for (int i = 0; i < 3000; ++i) {
            if (NativeLauncher().LockDestination(destination.wstring()).status ==
                LockResult::Status::Locked) {
                return true;
            }
            Sleep(10);
        }
        return false;
    }

    test::TempDir dir, io;
};

TEST_F(Cli, ConvertsWithPlainLinesIntoAFile) {
    const Ran ran = Run(L"convert --rate 4000 clip.mp4 out.ts", dir.path());
    EXPECT_EQ(ran.status, 0u) << ran.out << ran.err;
    EXPECT_NE(ran.out.find("Conversion OK"), std::string::npos) << ran.out;
    // No progress line rewritten in place: each carriage return ends a line.
    for (std::size_t i = ran.out.find('\r'); i != std::string::npos;
         i = ran.out.find('\r', i + 1)) {
        EXPECT_EQ(ran.out[i + 1], '\n') << ran.out;
    }
    EXPECT_NE(ran.out.find("00:00:02.00 / 00:00:02.00 100%"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.err, "");
    const auto args = Args(dir.path());
    ASSERT_EQ(args.size(), 16u);
    EXPECT_EQ(args[3], "bitrate=4000:vbv-maxrate=4000:vbv-bufsize=166");
    // ffmpeg writes a hidden partial file, which takes the destination's place once converted;
    // it opens the file the run made as it is: the system refuses to replace a hidden file.
    EXPECT_EQ(args[13], "-truncate");
    EXPECT_EQ(args[14], "0");
    EXPECT_EQ(args[15], (dir.path() / ".out.ts.vexlo-part").string());
    EXPECT_TRUE(fs::exists(dir.path() / "out.ts"));
    EXPECT_FALSE(fs::exists(dir.path() / ".out.ts.vexlo-part"));
    EXPECT_FALSE(fs::exists(dir.path() / "log.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "vexloCmd.bat"));
}

TEST_F(Cli, AFailingConverterIsAFailureWithItsStatus) {
    std::ofstream(dir.path() / "status.txt") << 1;
    const Ran ran = Run(L"convert clip.mp4 out.ts", dir.path());
    EXPECT_EQ(ran.status, 1u) << ran.out << ran.err;
    EXPECT_EQ(ran.out.find("Conversion OK"), std::string::npos) << ran.out;
    EXPECT_NE(ran.err.find("ffmpeg ended with status 1 !"), std::string::npos) << ran.err;
    // The stand-in names no fault (its last lines are its banner, what it found and its
    // progress): the status says it; ffmpeg's banner is --verbose's.
    EXPECT_EQ(ran.err.find("Duration"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("ffmpeg version"), std::string::npos) << ran.err;
}

// Windows takes / for a separator as well as \: so does the command line, for the source
// and the destination alike.
TEST_F(Cli, ForwardSlashesSeparateAsBackslashesDo) {
    fs::create_directory(dir.path() / "sub");
    const std::wstring base = dir.path().generic_wstring();
    ASSERT_EQ(base.find(L'\\'), std::wstring::npos);
    const Ran ran =
        Run(L"convert \"" + base + L"/clip.mp4\" \"" + base + L"/sub/fwd.ts\"", dir.path());
    EXPECT_EQ(ran.status, 0u) << ran.out << ran.err;
    const auto args = Args(dir.path());
    ASSERT_EQ(args.size(), 16u);
    EXPECT_EQ(args[1], (dir.path() / "clip.mp4").string());
    EXPECT_EQ(args[15], (dir.path() / "sub" / ".fwd.ts.vexlo-part").string());
    EXPECT_TRUE(fs::exists(dir.path() / "sub" / "fwd.ts"));
}

// Accented names, in the start-up directory too, reach ffmpeg unchanged; a name that no
// code page of the script can hold is refused before anything runs.
TEST_F(Cli, AccentedNamesReachTheConverterAndOthersAreRefused) {
    const fs::path videos = dir.path() / L"Vid\u00e9os";
    fs::create_directory(videos);
    fs::copy_file(VEXLO_STANDIN, videos / "ffmpeg.exe");
    std::ofstream(videos / L"Andr\u00e9 M\u00fcller.mp4") << "video";
    const Ran ran = Run(L"convert \"Andr\u00e9 M\u00fcller.mp4\" \"\u00e9t\u00e9.ts\"", videos);
    EXPECT_EQ(ran.status, 0u) << ran.out << ran.err;
    const auto args = Args(videos);
    ASSERT_EQ(args.size(), 16u);
    EXPECT_EQ(args[0], "-i");
    // By its full name: the converter does not run in the folder the command line did.
    EXPECT_EQ(args[1], Utf8((videos / L"Andr\u00e9 M\u00fcller.mp4").wstring()));
    EXPECT_EQ(args[15], Utf8((videos / L".\u00e9t\u00e9.ts.vexlo-part").wstring()));
    EXPECT_TRUE(fs::exists(videos / L"\u00e9t\u00e9.ts"));
    EXPECT_NE(ran.out.find(Utf8(L"Andr\u00e9 M\u00fcller.mp4 -> ")), std::string::npos) << ran.out;

    std::ofstream(videos / L"\u4e2d\u6587.mp4") << "video";
    fs::remove(videos / "args.txt");
    const Ran refused = Run(L"convert \u4e2d\u6587.mp4 out.ts", videos);
    EXPECT_EQ(refused.status, 1u);
    EXPECT_NE(refused.err.find("cannot be given to the converter unchanged"), std::string::npos)
        << refused.err;
    // It says what the script's code page lacks, and what to do.
    EXPECT_NE(refused.err.find("lacks "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("(U+4E2D), "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("(U+6587): rename the file or folder without them."),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(videos / "args.txt"));
    EXPECT_FALSE(fs::exists(videos / "vexloCmd.bat"));
}

TEST_F(Cli, FfmpegIsTakenFromThePathWhenNotInTheStartUpDirectory) {
    const fs::path elsewhere = io.path() / "work";
    fs::create_directory(elsewhere);
    std::ofstream(elsewhere / "clip.mp4") << "video";
    wchar_t saved[32767];
    const DWORD n = GetEnvironmentVariableW(L"PATH", saved, 32767);
    const std::wstring path = L"relative;" + dir.path().wstring() + L";" + std::wstring(saved, n);
    SetEnvironmentVariableW(L"PATH", path.c_str());
    const Ran found = Run(L"convert clip.mp4 out.ts", elsewhere);
    SetEnvironmentVariableW(L"PATH", L"C:\\nowhere");
    const Ran missing = Run(L"convert clip.mp4 missing.ts", elsewhere);
    SetEnvironmentVariableW(L"PATH", saved);
    EXPECT_EQ(found.status, 0u) << found.out << found.err;
    EXPECT_EQ(Args(dir.path()).size(), 16u);
    EXPECT_EQ(missing.status, 1u);
    EXPECT_NE(missing.err.find("ffmpeg not found (looked in "), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find(" and on the PATH) !"), std::string::npos) << missing.err;
}

// A library beside the clip, under a name the converter loads by name, is never loaded into
// it: the converter runs in a folder of the program's choosing, not the one the command line
// was started in, and finds every file by its full name.
TEST_F(Cli, ALibraryBesideTheClipIsNotLoadedIntoTheConverter) {
    const fs::path videos = io.path() / "videos";
    fs::create_directories(videos / "sub");
    std::ofstream(videos / "clip.mp4") << "video";
    fs::copy_file(VEXLO_PLANTED_DLL, videos / "vexlo-planted.dll");
    wchar_t saved[32767];
    const DWORD n = GetEnvironmentVariableW(L"PATH", saved, 32767);
    const std::wstring path = dir.path().wstring() + L";" + std::wstring(saved, n);
    SetEnvironmentVariableW(L"PATH", path.c_str());
    const Ran ran = Run(L"convert clip.mp4 sub\\clip.ts", videos);
    SetEnvironmentVariableW(L"PATH", std::wstring(saved, n).c_str());
    EXPECT_EQ(ran.status, 0u) << ran.out << ran.err;
    EXPECT_FALSE(fs::exists(videos / "planted-ran"));
    EXPECT_EQ(Slurp(videos / "sub" / "clip.ts"), "ts");
    const auto args = Args(dir.path());
    ASSERT_EQ(args.size(), 16u);
    EXPECT_EQ(args[1], (videos / "clip.mp4").string());
    EXPECT_EQ(args[15], (videos / "sub" / ".clip.ts.vexlo-part").string());
}

// A destination another program holds open without letting it be deleted (a player): the
// finished conversion cannot take its place, and is kept under its own name, which is said;
// the destination stays as it was.
TEST_F(Cli, AFinishedConversionIsKeptWhenTheDestinationIsHeldOpen) {
    std::ofstream(dir.path() / "out.ts") << "playing";
    const HANDLE player =
        CreateFileW((dir.path() / "out.ts").wstring().c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(player, INVALID_HANDLE_VALUE);
    const Ran ran = Run(L"convert clip.mp4 -o out.ts", dir.path());
    CloseHandle(player);
    EXPECT_EQ(ran.status, 1u) << ran.out << ran.err;
    const fs::path kept = dir.path() / ".out.ts.vexlo-part";
    EXPECT_NE(ran.err.find("The output could not become"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("The converted file is kept as " + kept.string() + "."),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(Slurp(kept), "ts");
    EXPECT_EQ(Slurp(dir.path() / "out.ts"), "playing");
}

// cmd.exe and PowerShell hand "*.mp4" on as it was typed: the command line expands it as
// Windows programs do (the last part of the name, in any case, files only); a pattern that
// matches nothing is a source that is not there, for which no --out-dir is made.
TEST_F(Cli, PatternsInOperandsAreExpandedAsWindowsProgramsDo) {
    fs::create_directories(dir.path() / "sub");
    fs::create_directory(dir.path() / "folder.mp4");
    for (const char* name : {"a.mp4", "B.MP4", "c.avi", "sub/d.mp4", "sub/ee.mp4", "e.mp4x"}) {
        std::ofstream(dir.path() / name) << "video";
    }
    const Ran ran = Run(L"convert --jobs 1 --out-dir out *.mp4 sub\\?.mp4", dir.path());
    EXPECT_EQ(ran.status, 0u) << ran.out << ran.err;
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out")) {
        made.insert(entry.path().filename().string());
    }
    EXPECT_EQ(made, (std::set<std::string>{"B.ts", "a.ts", "clip.ts", "d.ts"}));

    const Ran none = Run(L"convert --out-dir none *.mkv", dir.path());
    EXPECT_EQ(none.status, 1u) << none.out << none.err;
    EXPECT_NE(none.err.find("*.mkv: "), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(dir.path() / "none"));
}

TEST_F(Cli, UsageErrorsAndVersion) {
    EXPECT_EQ(Run(L"bogus", dir.path()).status, 2u);
    EXPECT_EQ(Run(L"convert --rate 3000 a.mp4 b.ts", dir.path()).status, 2u);
    const Ran version = Run(L"--version", dir.path());
    EXPECT_EQ(version.status, 0u);
    EXPECT_NE(version.out.find("1.0.0.1"), std::string::npos);
}

// Ctrl-C through the console the test shares with the program: the converter's job is
// ended and its files removed. Wine 8 sends no console events to another process, so
// there the test is skipped.
TEST_F(Cli, InterruptStopsTheConverterAndRemovesItsFiles) {
    AllocConsole();                        // fails when there is one already
    SetConsoleCtrlHandler(nullptr, TRUE);  // the test itself goes on
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        GTEST_SKIP() << "the system sends no console events here (error " << GetLastError() << ")";
    }
    std::ofstream(dir.path() / "hold.txt") << 60000;
    std::ofstream(dir.path() / "out.ts.keep") << "unrelated";
    const Started info = Start(L"convert clip.mp4 out.ts", dir.path());
    for (int i = 0; i < 1000 && !fs::exists(dir.path() / "pid.txt"); ++i) Sleep(10);
    Sleep(800);
    // The converter's files are in a private directory, not beside the output.
    ASSERT_FALSE(fs::exists(dir.path() / "log.txt"));
    ASSERT_TRUE(fs::exists(dir.path() / "out.ts"));
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const Ran ran = Finish(info);
    EXPECT_EQ(ran.status, 130u) << ran.out << ran.err;
    DWORD converter = 0;
    std::ifstream(dir.path() / "pid.txt") >> converter;
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, converter);
    if (process) {
        EXPECT_EQ(WaitForSingleObject(process, 5000), WAIT_OBJECT_0);
        CloseHandle(process);
    }
    EXPECT_FALSE(fs::exists(dir.path() / "log.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "vexloCmd.bat"));
    EXPECT_FALSE(fs::exists(dir.path() / "out.ts"));
    EXPECT_TRUE(fs::exists(dir.path() / "clip.mp4"));
    EXPECT_TRUE(fs::exists(dir.path() / "out.ts.keep"));
}

// A destination is one file under all its names: a hard link to a file being converted is
// refused as that conversion's. The conversion's output then takes the destination's name
// (a new file), and the link keeps the file the link was made to, untouched by the refused run.
TEST_F(Cli, AHardLinkToADestinationBeingConvertedIsRefused) {
    std::ofstream(dir.path() / "hold-on") << "";
    const Started first = Start(L"convert clip.mp4 out.ts", dir.path());
    ASSERT_NE(WaitForConverter(dir.path()), 0u);
    ASSERT_TRUE(CreateHardLinkW((dir.path() / "link.ts").wstring().c_str(),
                                (dir.path() / "out.ts").wstring().c_str(), nullptr))
        << GetLastError();
    const test::TempDir secondIo;
    const Ran second = Finish(Start(L"convert clip.mp4 link.ts", dir.path(), 0, secondIo.path()));
    fs::remove(dir.path() / "hold-on");
    const Ran ran = Finish(first);
    EXPECT_EQ(second.status, 1u) << second.out << second.err;
    EXPECT_NE(second.err.find("Another conversion is writing"), std::string::npos) << second.err;
    EXPECT_EQ(ran.status, 0u) << ran.out << ran.err;
    EXPECT_EQ(Slurp(dir.path() / "out.ts"), "ts");
    EXPECT_EQ(Slurp(dir.path() / "link.ts"), "");
}

// Another user's file is never a destination, also under the user's own hard link to it:
// it is refused before anything runs, and keeps what it held.
TEST_F(Cli, AnotherUsersDestinationIsRefusedAndKept) {
    const fs::path theirs = test::TheirFile();
    if (!fs::exists(theirs)) {
        GTEST_SKIP() << "no file of another user here (the test runner makes one as root)";
    }
    const fs::path link = dir.path() / "mine.ts";
    ASSERT_TRUE(CreateHardLinkW(link.wstring().c_str(), theirs.wstring().c_str(), nullptr))
        << GetLastError();
    for (const fs::path& destination : {theirs, link}) {
        const Ran ran = Run(L"convert clip.mp4 -o \"" + destination.wstring() + L"\"", dir.path());
        EXPECT_EQ(ran.status, 1u) << ran.out << ran.err;
        EXPECT_NE(ran.err.find("another user owns it"), std::string::npos) << ran.err;
        EXPECT_EQ(Slurp(theirs), "theirs");
        EXPECT_FALSE(fs::exists(dir.path() / "args.txt"));
    }
}

// Ended outright (TerminateProcess, which it cannot see coming), the command line still
// takes its converter with it, and with it the locks it held. Several rounds, so that the
// end comes at different points of its wait.
TEST_F(Cli, KilledOutrightItLeavesNoConverterRunning) {
    for (int round = 0; round < 5; ++round) {
        fs::remove(dir.path() / "pid.txt");
        std::ofstream(dir.path() / "hold-on") << "";
        const Started started = Start(L"convert clip.mp4 -o out.ts", dir.path());
        const DWORD pid = WaitForConverter(dir.path());
        ASSERT_NE(pid, 0u) << "round " << round;
        const HANDLE converter = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        ASSERT_NE(converter, nullptr) << "round " << round;
        Sleep(static_cast<DWORD>(40 * round));
        ASSERT_TRUE(TerminateProcess(started.info.hProcess, 9));
        Finish(started);
        const bool gone = WaitForSingleObject(converter, 30000) == WAIT_OBJECT_0;
        if (!gone) TerminateProcess(converter, 9);
        CloseHandle(converter);
        EXPECT_TRUE(gone) << "round " << round;
        // The script's interpreter, ended with it, held the destination's lock too: it goes
        // with the last of them, and the next run converts into the destination.
        bool free = false;
        for (int i = 0; i < 3000 && !free; ++i) {
            free = NativeLauncher().LockDestination((dir.path() / "out.ts").wstring()).status ==
                   LockResult::Status::Locked;
            if (!free) Sleep(10);
        }
        EXPECT_TRUE(free) << "round " << round;
        fs::remove(dir.path() / "hold-on");
        const Ran again = Run(L"convert clip.mp4 -o out.ts", dir.path());
        EXPECT_EQ(again.status, 0u) << "round " << round << again.out << again.err;
    }
}

// A run ended outright cannot remove its private directory; the next run removes it, and
// only it: the directory of a run still converting stays.
TEST_F(Cli, TheNextRunRemovesThePrivateDirectoryOfARunKilledOutright) {
    const fs::path living = io.path() / "living";
    fs::create_directory(living);
    fs::copy_file(VEXLO_STANDIN, living / "ffmpeg.exe");
    std::ofstream(living / "clip.mp4") << "video";
    std::ofstream(living / "hold-on") << "";
    const std::set<fs::path> earlier = PrivateDirectories();
    const test::TempDir livingIo;
    const Started alive = Start(L"convert clip.mp4 out.ts", living, 0, livingIo.path());
    ASSERT_NE(WaitForConverter(living), 0u);
    const std::set<fs::path> before = PrivateDirectories();
    std::vector<fs::path> livingDirs;
    for (const fs::path& found : before) {
        if (!earlier.contains(found)) livingDirs.push_back(found);
    }
    ASSERT_EQ(livingDirs.size(), 1u);

    std::ofstream(dir.path() / "hold-on") << "";
    const Started killed = Start(L"convert clip.mp4 out.ts", dir.path());
    const DWORD pid = WaitForConverter(dir.path());
    ASSERT_NE(pid, 0u);
    std::vector<fs::path> made;
    for (const fs::path& found : PrivateDirectories()) {
        if (!before.contains(found)) made.push_back(found);
    }
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(TerminateProcess(killed.info.hProcess, 9));
    Finish(killed);
    ASSERT_TRUE(WaitUntilGone(pid, dir.path() / "out.ts"));
    ASSERT_TRUE(fs::exists(made[0]));

    fs::remove(dir.path() / "hold-on");
    const Ran next = Run(L"convert clip.mp4 next.ts", dir.path());
    EXPECT_EQ(next.status, 0u) << next.out << next.err;
    EXPECT_FALSE(fs::exists(made[0]));
    // The living run's directory is still there, and goes with its run.
    EXPECT_TRUE(fs::exists(livingDirs[0]));
    fs::remove(living / "hold-on");
    const Ran ended = Finish(alive);
    EXPECT_EQ(ended.status, 0u) << ended.out << ended.err;
    EXPECT_FALSE(fs::exists(livingDirs[0]));
}

// Another user's private directory, however dead it looks, is theirs: it stays. The run
// has the directory's temporary folder for its own, which no other run sweeps.
TEST_F(Cli, AnotherUsersLeftoverPrivateDirectoryStays) {
    const fs::path theirs = test::TheirPrivateDirectory();
    if (!fs::exists(test::TheirFile())) {
        GTEST_SKIP() << "no directory of another user here (the test runner makes one as root)";
    }
    ASSERT_TRUE(fs::exists(theirs / "log.txt")) << "swept before this test's run";
    const std::wstring temporary = theirs.parent_path().wstring();
    wchar_t before[MAX_PATH + 1] = {};
    const DWORD had = GetEnvironmentVariableW(L"TMP", before, MAX_PATH + 1);
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", temporary.c_str()));
    const Ran ran = Run(L"convert clip.mp4 out.ts", dir.path());
    SetEnvironmentVariableW(L"TMP", had > 0 && had <= MAX_PATH ? before : nullptr);
    EXPECT_EQ(ran.status, 0u) << ran.out << ran.err;
    EXPECT_EQ(Slurp(theirs / "log.txt"), "theirs");
    EXPECT_TRUE(fs::exists(theirs / ".vexlo-alive"));
}

// Two files whose outputs are one file to the system are refused before anything runs,
// whatever the spelling: one after the other, the second would replace the first's output.
TEST_F(Cli, OutputsThatAreOneFileToTheSystemAreRefusedBeforeAnything) {
    for (const char* folder : {"d1", "d2", "D3", "out"}) fs::create_directory(dir.path() / folder);
    for (const char* name : {"d1/clip.mp4", "d2/CLIP.avi", "d2/other.mp4", "D3/clip.mp4"}) {
        std::ofstream(dir.path() / name) << "video";
    }
    for (const wchar_t* name : {L"d1/\u00e9t\u00e9.mp4", L"d2/\u00c9T\u00c9.avi"}) {
        std::ofstream(dir.path() / name) << "video";
    }
    std::ofstream(dir.path() / "out" / "clip.ts") << "kept";
    ASSERT_TRUE(CreateHardLinkW((dir.path() / "out" / "other.ts").wstring().c_str(),
                                (dir.path() / "out" / "clip.ts").wstring().c_str(), nullptr));
    fs::create_directory(dir.path() / "new");
    for (const wchar_t* arguments : {
             // only the case of the names differs
             L"--out-dir new d1\\clip.mp4 d2\\CLIP.avi",
             L"--out-dir new d1\\clip.mp4 d3/clip.mp4",
             L"--out-dir new d1\\\u00e9t\u00e9.mp4 d2\\\u00c9T\u00c9.avi",
             // two names of one existing file
             L"--out-dir out d1\\clip.mp4 d2\\other.mp4",
         }) {
        fs::remove(dir.path() / "args.txt");
        const Ran ran = Run(L"convert --jobs 1 " + std::wstring(arguments), dir.path());
        EXPECT_EQ(ran.status, 2u) << Utf8(arguments) << ran.out << ran.err;
        EXPECT_NE(ran.err.find("would both become"), std::string::npos)
            << Utf8(arguments) << ran.err;
        EXPECT_FALSE(fs::exists(dir.path() / "args.txt")) << Utf8(arguments);
        EXPECT_FALSE(fs::exists(dir.path() / "new" / "clip.ts")) << Utf8(arguments);
        EXPECT_EQ(Slurp(dir.path() / "out" / "clip.ts"), "kept");
    }
}

// Names that are no plain file of their own: a device's name (NUL.ts is the null device
// to older Windows and to wine) is written as it is, as /dev/null is on Linux, rather than
// converted into a partial file that cannot take its place; a stream of a file
// ("out.ts:x.ts", which no folder shows) is refused before anything runs.
TEST_F(Cli, ADeviceIsWrittenAsItIsAndAStreamIsRefused) {
    const Ran device = Run(L"convert clip.mp4 NUL.ts", dir.path());
    EXPECT_EQ(device.status, 0u) << device.out << device.err;
    EXPECT_NE(device.out.find("Conversion OK"), std::string::npos) << device.out;
    EXPECT_FALSE(fs::exists(dir.path() / ".NUL.ts.vexlo-part"));

    std::ofstream(dir.path() / "out.ts") << "kept";
    fs::remove(dir.path() / "args.txt");
    const Ran stream = Run(L"convert clip.mp4 out.ts:x.ts", dir.path());
    EXPECT_EQ(stream.status, 1u) << stream.out << stream.err;
    EXPECT_NE(stream.err.find("hidden stream"), std::string::npos) << stream.err;
    EXPECT_FALSE(fs::exists(dir.path() / "args.txt"));
    EXPECT_EQ(Slurp(dir.path() / "out.ts"), "kept");
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().wstring().find(L':'), std::wstring::npos) << entry.path();
    }
}

// A device's name as the destination (a printer's port, a serial port, the console) is
// refused before anything runs, saying what the name is to Windows, whatever follows its dot
// and in any case; no conversion is said to be writing it.
TEST_F(Cli, ADevicesNameIsRefusedSayingWhatItIs) {
    for (const wchar_t* name : {L"LPT1.ts", L"PRN.ts", L"com1.ts", L"Aux.ts", L"CON .ts"}) {
        fs::remove(dir.path() / "args.txt");
        const Ran ran = Run(L"convert clip.mp4 \"" + std::wstring(name) + L"\"", dir.path());
        EXPECT_EQ(ran.status, 1u) << Utf8(name) << ran.out << ran.err;
        EXPECT_NE(ran.err.find(Utf8(messages::kNamesADevice)), std::string::npos)
            << Utf8(name) << ran.err;
        EXPECT_EQ(ran.err.find("Another conversion"), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(dir.path() / "args.txt")) << Utf8(name);
    }
}

}  // namespace
}  // namespace vexlo
