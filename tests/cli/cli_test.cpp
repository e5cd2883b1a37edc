// The command-line mode, run as the program itself from a terminal-less test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "cli/cli_support.h"
#include "support/named_case.h"
#include "support/native_run.h"
#include "support/process_gone.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace vexlo {
namespace {

using test::Finish;
using test::IsTransportStream;
using test::MakeClip;
using test::NamesIn;
using test::ProcessGone;
using test::Ran;
using test::ReadFile;
using test::RunVexlo;
using test::Start;
using test::TempDir;

TEST(CommandLine, ConvertsOneFileWithPlainLinesForAPipe) {
    TempDir dir;
    MakeClip(dir / "clip.mp4");
    const Ran ran = RunVexlo({"convert", "--rate", "4000", "clip.mp4", "out.ts"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_TRUE(IsTransportStream(dir / "out.ts"));
    EXPECT_NE(ran.out.find("Conversion OK"), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.find('\r'), std::string::npos);
    EXPECT_EQ(ran.err, "");  // ffmpeg's messages only on failure
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
}

// ffmpeg writes a hidden file whose name is longer than the destination's: a destination
// named near the system's limit still converts, and nothing of the run is left beside it.
TEST(CommandLine, ADestinationNamedNearTheLimitConverts) {
    TempDir dir;
    MakeClip(dir / "clip.mp4");
    const std::string name = std::string(250, 'x') + ".ts";
    const Ran ran = RunVexlo({"convert", "clip.mp4", name}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_TRUE(IsTransportStream(dir / name));
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"clip.mp4", name}));
}

TEST(CommandLine, ABatchGoesOnAfterAFailedFileAndSumsUp) {
    TempDir dir;
    MakeClip(dir / "a.mp4");
    test::WriteFile(dir / "b.mp4", "this is not a video");
    MakeClip(dir / "c.mp4");
    std::filesystem::create_directory(dir / "out");
    const Ran ran =
        RunVexlo({"convert", "--out-dir", "out", "a.mp4", "b.mp4", "c.mp4"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_TRUE(IsTransportStream(dir / "out/a.ts"));
    EXPECT_TRUE(IsTransportStream(dir / "out/c.ts"));
    EXPECT_NE(ran.out.find("2 of 3 files converted."), std::string::npos) << ran.out;
    // ffmpeg's own reason, named as the user named the file, without ffmpeg's banner (that
    // is --verbose's).
    EXPECT_NE(ran.out.find("Not converted: b.mp4 (b.mp4: Invalid data found when processing "
                           "input)"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.err.find("b.mp4: Invalid data found"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("file:"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("ffmpeg version"), std::string::npos) << ran.err;
    const Ran verbose = RunVexlo({"convert", "--verbose", "b.mp4", "b.ts"}, dir.path());
    EXPECT_NE(verbose.err.find("ffmpeg version"), std::string::npos) << verbose.err;
}

struct RefusalCase {
    const char* name;
    std::function<void(const TempDir&)> arrange;
    std::vector<std::string> args;
    const char* path;
    std::string message;
};
VEXLO_PRINT_CASE_AS_NAME(RefusalCase)

class CommandLineRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CommandLineRefusals, RefuseWithTheDialogsMessage) {
    TempDir dir;
    test::WriteFile(dir / "clip.ts", "the user's only copy");
    GetParam().arrange(dir);
    const Ran ran = RunVexlo(GetParam().args, dir.path(), GetParam().path);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find(GetParam().message), std::string::npos) << ran.err;
    // Nothing started: no "SOURCE -> DESTINATION" line before the refusal.
    EXPECT_EQ(ran.out.find(" -> "), std::string::npos) << ran.out;
    EXPECT_EQ(ReadFile(dir / "clip.ts"), "the user's only copy");
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CommandLineRefusals,
    ::testing::Values(RefusalCase{"SameFile",
                                  [](const TempDir&) {},
                                  {"convert", "clip.ts", "-o", "./clip.ts"},
                                  nullptr,
                                  "Source and destination are the same file !"},
                      RefusalCase{"NoFfmpeg",
                                  [](const TempDir&) {},
                                  {"convert", "clip.ts", "out.ts"},
                                  "/nonexistent",
                                  "ffmpeg not found (looked in "},
                      RefusalCase{"NotTs",
                                  [](const TempDir&) {},
                                  {"convert", "clip.ts", "out.mp4"},
                                  nullptr,
                                  "must end in .ts"},
                      // Said before ffmpeg runs, with the name and the system's reason.
                      RefusalCase{"MissingSource",
                                  [](const TempDir&) {},
                                  {"convert", "gone.mp4", "out.ts"},
                                  nullptr,
                                  "The source is missing ! (gone.mp4: No such file or directory)"},
                      RefusalCase{"SourceIsAFolder",
                                  [](const TempDir& d) {
                                      std::filesystem::create_directory(d / "folder.mp4");
                                  },
                                  {"convert", "folder.mp4", "out.ts"},
                                  nullptr,
                                  "Cannot read the source ! (folder.mp4: Is a directory)"},
                      RefusalCase{"MissingDestinationFolder",
                                  [](const TempDir&) {},
                                  {"convert", "clip.ts", "nowhere/out.ts"},
                                  nullptr,
                                  "Cannot write the destination into its folder ! (nowhere: No "
                                  "such file or directory)"},
                      RefusalCase{"DestinationFolderIsAFile",
                                  [](const TempDir& d) { test::WriteFile(d / "file", ""); },
                                  {"convert", "clip.ts", "file/out.ts"},
                                  nullptr,
                                  "Cannot write the destination into its folder ! (file: Not a "
                                  "directory)"}),
    [](const auto& p) { return std::string(p.param.name); });

// As a user whom the file's mode binds: root may read any file, and is then another user
// who owns it.
TEST(CommandLine, AnUnreadableSourceIsRefusedBeforeFfmpegRuns) {
    TempDir dir, io;
    test::WriteFile(dir / "secret.mp4", "video");
    std::filesystem::permissions(dir / "secret.mp4", std::filesystem::perms::owner_write);
    std::optional<uid_t> asUser;
    if (::geteuid() == 0) {
        asUser = test::kAnotherUser;
        test::GiveAway(dir.path(), *asUser);
    }
    const Ran ran = Finish(
        Start({"convert", "secret.mp4", "out.ts"}, io, dir.path(), nullptr, nullptr, false, asUser),
        io);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("Cannot read the source ! (secret.mp4: Permission denied)"),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.err.find("ffmpeg version"), std::string::npos) << ran.err;
}

// --out-dir is made when it is missing, its parents with it, and the user is told.
TEST(CommandLine, OutDirIsMadeWithItsParents) {
    TempDir dir;
    MakeClip(dir / "a.mp4");
    const Ran ran = RunVexlo({"convert", "--out-dir", "new/deeper", "a.mp4"}, dir.path());
    EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("made the directory new/deeper"), std::string::npos) << ran.err;
    EXPECT_TRUE(IsTransportStream(dir / "new/deeper/a.ts"));

    const Ran again = RunVexlo({"convert", "--out-dir", "new/deeper", "a.mp4"}, dir.path());
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(again.err.find("made the directory"), std::string::npos) << again.err;
}

// A directory is made only for sources that are there: a mistyped name leaves nothing
// behind, and is refused with its reason.
TEST(CommandLine, NoOutDirIsMadeForSourcesThatAreNotThere) {
    TempDir dir;
    const Ran ran = RunVexlo({"convert", "--out-dir", "new/deeper", "typo.mp4"}, dir.path());
    EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("The source is missing ! (typo.mp4: No such file or directory)"),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.err.find("made the directory"), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
}

// An --out-dir that is a file is a mistake in the command: nothing runs, nothing is made.
TEST(CommandLine, OutDirNamingAFileIsAUsageError) {
    TempDir dir;
    test::WriteFile(dir / "a.mp4", "video");
    test::WriteFile(dir / "out", "the user's notes");
    const Ran ran = RunVexlo({"convert", "--out-dir", "out", "a.mp4"}, dir.path());
    EXPECT_EQ(ran.status, 2) << ran.out << ran.err;
    EXPECT_NE(ran.err.find("--out-dir out is a file, not a directory"), std::string::npos)
        << ran.err;
    EXPECT_EQ(ReadFile(dir / "out"), "the user's notes");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.ts"));
}

// ffmpeg is looked for in the start-up directory, then beside the program (where an
// install puts it), each under the same trust rule, then on the PATH; the message says so.
TEST(CommandLine, FfmpegIsTakenFromTheStartUpDirectoryThenBesideTheProgramThenThePath) {
    TempDir dir;
    const auto bin = dir / "bin", work = dir / "work";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(VEXLO_PROGRAM, bin / "vexlo");
    test::WriteFile(work / "clip.mp4", "video");
    const auto standIn = [&](const std::filesystem::path& where) {
        test::WriteFile(where / "ffmpeg",
                        "#!/bin/sh\nfor a; do out=${a#file:}; done\necho '" + where.string() +
                            "' > '" + (dir / "ran").string() + "'\nprintf ts > \"$out\"\n",
                        true);
    };
    const auto run = [&](const char* path, const char* options = "") {
        std::filesystem::remove(dir / "ran");
        std::filesystem::remove(work / "out.ts");
        const std::string command = "cd '" + work.string() + "' && PATH='" + path + "' '" +
                                    (bin / "vexlo").string() + "' convert " + options +
                                    " clip.mp4 out.ts >'" + (dir / "out").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        Ran ran;
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ran.out = ReadFile(dir / "out");
        return ran;
    };

    standIn(bin);  // beside the program, with the real ffmpeg on the PATH
    Ran ran = run("/usr/bin:/bin");
    EXPECT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(ReadFile(dir / "ran"), bin.string() + "\n") << ran.out;

    standIn(work);  // the start-up directory comes first
    ran = run("/usr/bin:/bin");
    EXPECT_EQ(ran.status, 0) << ran.out;
    EXPECT_EQ(ReadFile(dir / "ran"), work.string() + "\n") << ran.out;

    // One that others may change is skipped beside the program as in the start-up directory.
    std::filesystem::remove(work / "ffmpeg");
    std::filesystem::permissions(bin / "ffmpeg", std::filesystem::perms::group_write,
                                 std::filesystem::perm_options::add);
    ran = run("/nowhere", "--verbose");
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
    EXPECT_NE(ran.out.find((bin / "ffmpeg").string() +
                           " : other users may change it; looking for ffmpeg in the next place."),
              std::string::npos)
        << ran.out;

    std::filesystem::remove(bin / "ffmpeg");
    ran = run("/nowhere");
    EXPECT_EQ(ran.status, 1) << ran.out;
    EXPECT_NE(ran.out.find("ffmpeg not found (looked in " + work.string() + ", " + bin.string() +
                           " and on the PATH) !"),
              std::string::npos)
        << ran.out;
}

TEST(CommandLine, UsageErrorsHelpAndVersion) {
    TempDir dir;
    EXPECT_EQ(RunVexlo({"bogus"}, dir.path()).status, 2);  // names no file
    EXPECT_EQ(RunVexlo({"convert", "--rate", "3000", "a.mp4", "b.ts"}, dir.path()).status, 2);
    EXPECT_EQ(RunVexlo({"convert"}, dir.path()).status, 2);
    const Ran help = RunVexlo({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("convert"), std::string::npos);
    const Ran version = RunVexlo({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("1.0.0.1"), std::string::npos);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string said;  // on standard error
};
VEXLO_PRINT_CASE_AS_NAME(UsageCase)

class UnclearUsage : public ::testing::TestWithParam<UsageCase> {};

// A usage error says what was wrong with which operand or option, before anything is
// shown or started.
TEST_P(UnclearUsage, IsSaidInFullBeforeAnything) {
    TempDir dir;
    test::WriteFile(dir / "a.mp4", "video");
    test::InstallStandIn(dir, ": > ran\n");
    const Ran ran = RunVexlo(GetParam().args, dir.path());
    EXPECT_EQ(ran.status, 2) << ran.err;
    EXPECT_NE(ran.err.find(GetParam().said + "\nRun with --help for more information."),
              std::string::npos)
        << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err.find("required"), std::string::npos) << ran.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
    EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{"a.mp4", "ffmpeg"}));
}

INSTANTIATE_TEST_SUITE_P(
    Operands, UnclearUsage,
    ::testing::Values(
        UsageCase{"EmptySource",
                  {"convert", "", "out.ts"},
                  "convert: SOURCE needs a file; it was given an empty name."},
        UsageCase{"EmptyDestination",
                  {"convert", "a.mp4", ""},
                  "convert: DESTINATION needs a file name; it was given an empty name."},
        UsageCase{"EmptySourceWithOutDir",
                  {"convert", "--out-dir", "o", "a.mp4", ""},
                  "convert: SOURCE needs a file; it was given an empty name."},
        UsageCase{"RateWithALetter",
                  {"convert", "--rate", "2500x", "a.mp4", "out.ts"},
                  "convert: --rate takes a bit rate in kbit/s, 2500 or 4000; it was given "
                  "\"2500x\"."},
        UsageCase{"RateNotOffered",
                  {"convert", "--rate", "3000", "a.mp4", "out.ts"},
                  "convert: --rate takes a bit rate in kbit/s, 2500 or 4000; it was given "
                  "\"3000\"."},
        UsageCase{"NoOperandAfterTheEndOfOptions",
                  {"convert", "--"},
                  "convert: give the files to convert, then a DESTINATION or a folder if you "
                  "like."},
        // A mistyped option is answered with the one it was likely meant to be, wherever it
        // stands; the program's own options too.
        UsageCase{"MistypedOption",
                  {"convert", "--skip-exisitng", "a.mp4"},
                  "convert: unknown option \"--skip-exisitng\"; did you mean \"--skip-existing\"?"},
        UsageCase{"MistypedOptionWithAValue",
                  {"convert", "--out_dir", "o", "a.mp4"},
                  "convert: unknown option \"--out_dir\"; did you mean \"--out-dir\"?"},
        UsageCase{"MistypedOptionAfterTheOperands",
                  {"convert", "a.mp4", "--rat", "4000"},
                  "convert: unknown option \"--rat\"; did you mean \"--rate\"?"},
        UsageCase{"ShortForALongOption",
                  {"convert", "-v", "a.mp4"},
                  "convert: unknown option \"-v\"; did you mean \"--verbose\"?"},
        UsageCase{"UnknownLetterAmongFlags",
                  {"convert", "-nx", "a.mp4"},
                  "convert: unknown option \"-x\"."},
        UsageCase{"OptionNearNone",
                  {"convert", "--frobnicate", "a.mp4"},
                  "convert: unknown option \"--frobnicate\"."},
        UsageCase{
            "ProgramsShortV", {"-v"}, "vexlo: unknown option \"-v\"; did you mean \"--version\"?"},
        UsageCase{"MistypedVersion",
                  {"--verison"},
                  "vexlo: unknown option \"--verison\"; did you mean \"--version\"?"}),
    [](const auto& p) { return std::string(p.param.name); });

// "--" ends the options wherever it stands among the operands: a name after it that starts
// with "-" is a file.
TEST(CommandLine, EndOfOptionsMayStandAfterTheFirstOperand) {
    TempDir dir;
    test::WriteFile(dir / "-a.mp4", "video");
    test::InstallStandIn(dir, "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", "--", "-a.mp4", "-b.ts"},
          {"convert", "./-a.mp4", "--", "-c.ts"},
          {"convert", "--rate", "4000", "./-a.mp4", "--", "-d.ts"}}) {
        const Ran ran = RunVexlo(args, dir.path());
        EXPECT_EQ(ran.status, 0) << args.back() << ran.err;
        EXPECT_EQ(test::ReadFile(dir / args.back()), "ts") << args.back();
    }
}

// The help a new user reads: examples, the exit statuses, and what a lone FILE does, besides
// the options; a mistyped command is answered with the one it was likely meant to be.
TEST(CommandLine, HelpShowsExamplesAndExitStatusesAndAMistypedCommandIsNamed) {
    TempDir dir;
    const Ran help = RunVexlo({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    for (const char* said :
         {"Examples:", "vexlo convert clip.mp4 clip.ts", "--out-dir out *.mp4", "--skip-existing",
          "vexlo FILE", "Exit status:", "130", "usage error"}) {
        EXPECT_NE(help.out.find(said), std::string::npos) << said << "\n" << help.out;
    }
    for (const std::vector<std::string>& typed :
         {std::vector<std::string>{"conver", "a.mp4", "b.ts"},
          {"covnert", "a.mp4", "b.ts"},
          {"Convert", "a.mp4", "b.ts"}}) {
        const Ran ran = RunVexlo(typed, dir.path());
        EXPECT_EQ(ran.status, 2) << typed[0];
        EXPECT_NE(ran.err.find("unknown command \"" + typed[0] + "\"; did you mean \"convert\"?"),
                  std::string::npos)
            << ran.err;
    }
    const Ran far = RunVexlo({"transcode", "a.mp4", "b.ts"}, dir.path());
    EXPECT_EQ(far.status, 2);
    EXPECT_NE(far.err.find("unknown command \"transcode\"; the command is \"convert\""),
              std::string::npos)
        << far.err;
}

TEST(CommandLine, InterruptStopsTheConverterAndRemovesItsFiles) {
    TempDir dir, io;
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "out.ts.keep", "unrelated");
    // A stand-in that starts the output, then works for a long time.
    test::WriteFile(dir / "ffmpeg",
                    "#!/bin/sh\necho $$ > pid\nprintf 'partial' > out.ts\n"
                    "printf '  Duration: 00:01:00.00, start\\n' >&2\nsleep 60\n",
                    true);
    const pid_t pid = Start({"convert", "clip.mp4", "out.ts"}, io, dir.path());
    for (int i = 0; i < 500 && !std::filesystem::exists(dir / "pid"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The converter's files are in a private directory, not beside the output.
    ASSERT_FALSE(std::filesystem::exists(dir / "log.txt"));
    ::kill(pid, SIGINT);
    const Ran ran = Finish(pid, io);
    EXPECT_EQ(ran.status, 130) << ran.out << ran.err;
    const pid_t converter = std::stoi(ReadFile(dir / "pid"));
    EXPECT_TRUE(ProcessGone(converter));
    EXPECT_FALSE(std::filesystem::exists(dir / "log.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir / "vexloCmd.bat"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.ts"));
    EXPECT_TRUE(std::filesystem::exists(dir / "clip.mp4"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out.ts.keep"));
}

// Standard output on a full disk (/dev/full): the conversion goes on, as `cp -v` copies
// on, and its file is kept; the failed write is said on standard error once, and the exit
// status is not the one of a run that went well.
struct FullOutputCase {
    const char* name;
    std::vector<std::string> args;
    int status;
};
VEXLO_PRINT_CASE_AS_NAME(FullOutputCase)

class FullOutput : public ::testing::TestWithParam<FullOutputCase> {};

TEST_P(FullOutput, IsSaidAndMakesTheStatusAFailure) {
    TempDir dir;
    std::filesystem::create_directory(dir / "out");
    test::WriteFile(dir / "a.mp4", "video");
    test::WriteFile(dir / "b.mp4", "video");
    test::InstallStandIn(dir,
                         "printf '  Duration: 00:00:02.00, start\\n' >&2\n"
                         "printf 'frame=1 time=00:00:01.00 speed=1x\\n' >&2\n");
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(99);
        const int full = ::open("/dev/full", O_WRONLY);
        const int err = ::open((dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (full < 0 || err < 0) ::_exit(97);
        ::dup2(full, 1);
        ::dup2(err, 2);
        std::vector<char*> argv{const_cast<char*>(VEXLO_PROGRAM)};
        for (const auto& a : GetParam().args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VEXLO_PROGRAM, argv.data());
        ::_exit(98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string err = ReadFile(dir / "stderr");
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), GetParam().status) << err;
    const std::string said = "write error: No space left on device\n";
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_EQ(err.find(said), err.rfind(said)) << err;
    EXPECT_EQ(ReadFile(dir / "out" / "a.ts"), "ts");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, FullOutput,
    ::testing::Values(FullOutputCase{"OneFile", {"convert", "a.mp4", "out/a.ts"}, 1},
                      FullOutputCase{"Batch", {"convert", "--out-dir", "out", "a.mp4", "b.mp4"}, 1},
                      FullOutputCase{
                          "Json", {"convert", "--json", "--out-dir", "out", "a.mp4"}, 1}),
    ::testing::PrintToStringParamName());

// Output of a command run in `cwd` with both streams read together.
std::string Output(const std::string& command, const std::filesystem::path& cwd) {
    const std::string line = "cd '" + cwd.string() + "' && (" + command + ") 2>&1";
    std::string out;
    FILE* pipe = ::popen(line.c_str(), "r");
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pipe) ::pclose(pipe);
    return out;
}

// A file manager's "Open with" gives one path and no subcommand: that opens the window,
// here refused for want of a display, not a usage error.
TEST(CommandLine, OneFileAndNoSubcommandOpensTheWindow) {
    TempDir dir;
    test::WriteFile(dir / "clip.avi", "video");
    const std::string out =
        Output("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " VEXLO_PROGRAM
               " clip.avi; "
               "echo status=$?",
               dir.path());
    EXPECT_NE(out.find("no display to open the window on"), std::string::npos) << out;
    EXPECT_NE(out.find("status=1"), std::string::npos) << out;
}

// "Open with" for a selection gives every path: the window opens with them queued. A name
// of no file among them makes it a command line, and a usage error.
TEST(CommandLine, SeveralFilesAndNoSubcommandOpenTheWindowAnyMissingIsAUsageError) {
    TempDir dir;
    test::WriteFile(dir / "a.mp4", "video");
    test::WriteFile(dir / "b.mp4", "video");
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    const std::string both =
        Output(noDisplay + VEXLO_PROGRAM " a.mp4 b.mp4; echo status=$?", dir.path());
    EXPECT_NE(both.find("no display to open the window on"), std::string::npos) << both;
    EXPECT_NE(both.find("status=1"), std::string::npos) << both;
    const std::string missing =
        Output(noDisplay + VEXLO_PROGRAM " a.mp4 gone.mp4; echo status=$?", dir.path());
    EXPECT_EQ(missing.find("no display"), std::string::npos) << missing;
    EXPECT_NE(missing.find("status=2"), std::string::npos) << missing;
}

// On a terminal the progress line also tells ffmpeg's speed and the time left: 3 s of
// media still to convert at twice real time.
TEST(CommandLine, TheProgressLineOnATerminalTellsSpeedAndTimeLeft) {
    TempDir dir;
    test::WriteFile(dir / "clip.mp4", "video");
    test::WriteFile(dir / "ffmpeg",
                    "#!/bin/sh\nprintf '  Duration: 00:00:04.00, start\\n' >&2\n"
                    "printf 'frame=1 time=00:00:01.00 bitrate=1 speed=2x\\n' >&2\n"
                    ": > out.ts\n",
                    true);
    // script(1) gives the program a terminal of its own.
    const std::string out =
        Output("script -qec '" VEXLO_PROGRAM " convert clip.mp4 out.ts' /dev/null", dir.path());
    EXPECT_NE(out.find("00:00:01.00 / 00:00:04.00 [#######"), std::string::npos) << out;
    EXPECT_NE(out.find("25%  2x, 0:02 left"), std::string::npos) << out;
}

// What a terminal shows of the program's output: each line as it stands after the carriage
// returns and the cursor moves, its escape sequences taken out.
std::vector<std::string> ShownLines(const std::string& out) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\x1b') {
            while (++i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i]))) {
            }
        } else if (out[i] == '\r' || out[i] == '\n') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += out[i];
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The progress line, and with --jobs the block of lines, fit the terminal (80 columns when
// its width is not known), long names shortened in the middle: a line one column too long
// wraps, and every update then scrolls instead of rewriting it in place.
TEST(CommandLine, TheProgressLinesFitTheTerminal) {
    TempDir dir;
    const std::string longName = std::string(70, 'a') + "-middle-" + std::string(30, 'z') + ".mp4";
    for (const std::string& name : {longName, std::string("b.mp4")}) {
        test::WriteFile(dir / name, "video");
    }
    std::filesystem::create_directory(dir / "out");
    test::WriteFile(dir / "ffmpeg",
                    "#!/bin/sh\nprintf '  Duration: 00:00:04.00, start\\n' >&2\n"
                    "printf 'frame=1 time=00:00:01.00 bitrate=1 speed=2x\\n' >&2\n"
                    "sleep 0.3\nfor a; do out=$a; done\n: > \"$out\"\n",
                    true);
    struct Width {
        const char* stty;
        std::size_t columns;
    };
    for (const Width width :
         {Width{"", 80}, Width{"stty cols 60;", 60}, Width{"stty cols 120;", 120}}) {
        for (const char* jobs : {"1", "2"}) {
            const std::string out =
                Output(std::string("script -qec '") + width.stty +
                           " TERM=xterm " VEXLO_PROGRAM " convert --jobs " + jobs +
                           " --out-dir out " + longName + " b.mp4' /dev/null",
                       dir.path());
            bool progress = false;
            for (const std::string& line : ShownLines(out)) {
                if (line.find('%') == std::string::npos) continue;
                progress = true;
                EXPECT_LT(line.size(), width.columns) << line << "\n" << out;
                if (std::string(jobs) == "2" && line.find("-middle-") == std::string::npos &&
                    line.find("b.mp4") == std::string::npos) {
                    EXPECT_NE(line.find("a..."), std::string::npos) << line;
                }
            }
            EXPECT_TRUE(progress) << out;
        }
    }
}

}  // namespace
}  // namespace vexlo
