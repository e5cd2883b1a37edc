// What the names after `convert` mean, the short options, and the help that explains them,
// run as the program itself with a stand-in converter.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/named_case.h"
#include "support/native_run.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

using test::Ran;
using test::ReadFile;
using test::RunVexlo;
using test::TempDir;

// A stand-in that fails on an input that holds "bad", naming it as ffmpeg does.
constexpr const char* kFailsOnBad =
    "prev=; for a; do [ \"$prev\" = -i ] && in=${a#file:}; prev=$a; out=${a#file:}; done\n"
    "grep -q bad \"$in\" && { printf '%s: Invalid data found\\n' \"$in\" >&2; exit 1; }\n"
    "printf ts > \"$out\"\n";

// Every .ts under `folder`, by its path there.
std::set<std::string> OutputsIn(const std::filesystem::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".ts") {
            found.insert(entry.path().lexically_relative(folder).generic_string());
        }
    }
    return found;
}

class Operands : public ::testing::Test {
protected:
    Operands() {
        std::filesystem::create_directories(dir / "sub");
        std::filesystem::create_directories(dir / "folder");
        for (const char* source : {"sub/a.mp4", "b.avi", "c.mkv", "c.avi"}) {
            test::WriteFile(dir / source, "video");
        }
        test::WriteFile(dir / "bad.mp4", "bad video");
        test::InstallStandIn(dir, kFailsOnBad, false);
    }

    Ran Run(const std::vector<std::string>& args) const { return RunVexlo(args, dir.path()); }

    TempDir dir;
};

struct FormCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::set<std::string> made;  // every .ts there afterwards
    std::string said;            // on standard error, when something is
};
VEXLO_PRINT_CASE_AS_NAME(FormCase)

class OperandForms : public Operands, public ::testing::WithParamInterface<FormCase> {};

TEST_P(OperandForms, PutEachOutputWhereTheNamesSay) {
    const Ran ran = Run(GetParam().args);
    EXPECT_EQ(ran.status, GetParam().status) << ran.out << ran.err;
    EXPECT_EQ(OutputsIn(dir.path()), GetParam().made) << ran.out << ran.err;
    for (const std::string& made : GetParam().made) EXPECT_EQ(ReadFile(dir / made), "ts") << made;
    EXPECT_NE(ran.err.find(GetParam().said), std::string::npos) << ran.err;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, OperandForms,
    ::testing::Values(
        // As the window suggests: NAME.ts beside each source.
        FormCase{"OneSourceBesideIt", {"convert", "sub/a.mp4"}, 0, {"sub/a.ts"}, ""},
        FormCase{
            "TwoSourcesBesideEach", {"convert", "sub/a.mp4", "b.avi"}, 0, {"sub/a.ts", "b.ts"}, ""},
        FormCase{"ThreeSourcesBesideEach",
                 {"convert", "b.avi", "sub/a.mp4", "c.mkv"},
                 0,
                 {"b.ts", "sub/a.ts", "c.ts"},
                 ""},
        FormCase{"TwoSourcesOfOneName",
                 {"convert", "c.mkv", "c.avi"},
                 2,
                 {},
                 "c.mkv and c.avi would both become c.ts; nothing converted."},
        // A destination: the second of two names ending in .ts, or -o.
        FormCase{"SourceAndDestination", {"convert", "b.avi", "out.ts"}, 0, {"out.ts"}, ""},
        FormCase{"DashO", {"convert", "b.avi", "-o", "made.ts"}, 0, {"made.ts"}, ""},
        FormCase{"DashOFirst", {"convert", "-o", "sub/made.ts", "b.avi"}, 0, {"sub/made.ts"}, ""},
        FormCase{
            "OutputWithItsValue", {"convert", "--output=made.ts", "b.avi"}, 0, {"made.ts"}, ""},
        FormCase{"DashOWithTwoSources",
                 {"convert", "-o", "made.ts", "b.avi", "c.mkv"},
                 2,
                 {},
                 "convert: -o DEST takes one SOURCE"},
        FormCase{"DashOAndOutDir",
                 {"convert", "-o", "made.ts", "--out-dir", "folder", "b.avi"},
                 2,
                 {},
                 "convert: give -o or --out-dir, not both."},
        // A second name that is no file is a destination, refused for what it is.
        FormCase{"SecondNameNotThere",
                 {"convert", "b.avi", "out.mp4"},
                 1,
                 {},
                 "The destination must end in .ts !"},
        // A folder: --out-dir, the last name when it is one or ends in /, or -o.
        FormCase{"OutDir", {"convert", "--out-dir", "folder", "b.avi"}, 0, {"folder/b.ts"}, ""},
        FormCase{"LastNameAFolder",
                 {"convert", "sub/a.mp4", "b.avi", "folder"},
                 0,
                 {"folder/a.ts", "folder/b.ts"},
                 ""},
        FormCase{"LastNameEndingInASlash",
                 {"convert", "b.avi", "new/"},
                 0,
                 {"new/b.ts"},
                 "convert: made the directory new."},
        FormCase{"DashOAFolder",
                 {"convert", "-o", "new/deeper/", "sub/a.mp4", "b.avi"},
                 0,
                 {"new/deeper/a.ts", "new/deeper/b.ts"},
                 ""},
        FormCase{
            "DashOAFolderThere", {"convert", "-o", "folder", "b.avi"}, 0, {"folder/b.ts"}, ""}),
    [](const auto& p) { return std::string(p.param.name); });

struct ThereCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> there;  // files there before, with "earlier" in them
    const char* leftover;            // an empty file there before, as a killed run leaves one
    int status;
    std::set<std::string> converted;  // every .ts that holds a conversion afterwards
    std::string said;                 // on standard error, when something is
};
VEXLO_PRINT_CASE_AS_NAME(ThereCase)

class NamesThere : public Operands, public ::testing::WithParamInterface<ThereCase> {};

// A finished file there already is replaced only where the user named the destination as one
// (-o, a folder ending in / or --out-dir): `vexlo convert *.ts` in a folder of two files, or
// a pattern whose last match is a folder, replaces nothing of the user's.
TEST_P(NamesThere, AreReplacedOnlyWhenNamedAsTheDestination) {
    for (const char* earlier : GetParam().there) test::WriteFile(dir / earlier, "earlier");
    if (GetParam().leftover) test::WriteFile(dir / GetParam().leftover, "");
    const Ran ran = Run(GetParam().args);
    EXPECT_EQ(ran.status, GetParam().status) << ran.out << ran.err;
    std::set<std::string> converted;
    for (const std::string& output : OutputsIn(dir.path())) {
        const std::string held = ReadFile(dir / output);
        if (held == "ts") {
            converted.insert(output);
        } else {
            EXPECT_EQ(held, "earlier") << output;
        }
    }
    EXPECT_EQ(converted, GetParam().converted) << ran.out << ran.err;
    for (const char* earlier : GetParam().there) {
        EXPECT_TRUE(std::filesystem::exists(dir / earlier)) << earlier;
    }
    EXPECT_NE(ran.err.find(GetParam().said), std::string::npos) << ran.err;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, NamesThere,
    ::testing::Values(
        // Of two names, a second .ts that holds a finished file may be a second source.
        ThereCase{"TwoFilesOfAPattern",
                  {"convert", "a.ts", "b.ts"},
                  {"a.ts", "b.ts"},
                  nullptr,
                  2,
                  {},
                  "convert: b.ts is there already: to replace it with a.ts converted, name it "
                  "with -o (-o b.ts). Nothing converted."},
        ThereCase{"ADestinationThere",
                  {"convert", "b.avi", "out.ts"},
                  {"out.ts"},
                  nullptr,
                  2,
                  {},
                  "name it with -o (-o out.ts)"},
        ThereCase{"ADestinationThereWithSkipExisting",
                  {"convert", "-n", "b.avi", "out.ts"},
                  {"out.ts"},
                  nullptr,
                  2,
                  {},
                  "name it with -o (-o out.ts)"},
        ThereCase{"DashONamesOneThere",
                  {"convert", "b.avi", "-o", "out.ts"},
                  {"out.ts"},
                  nullptr,
                  0,
                  {"out.ts"},
                  ""},
        // An empty file is no finished file: the next run into it takes it.
        ThereCase{"AnEmptyDestinationLeftBehind",
                  {"convert", "b.avi", "out.ts"},
                  {},
                  "out.ts",
                  0,
                  {"out.ts"},
                  ""},
        // NAME.ts beside a source, which no one named, is replaced only once named.
        ThereCase{"BesideTheSource",
                  {"convert", "b.avi"},
                  {"b.ts"},
                  nullptr,
                  2,
                  {},
                  "convert: b.ts is there already: to replace it, name it with -o (-o b.ts); to "
                  "keep it, -n. Nothing converted."},
        ThereCase{"BesideTwoSources",
                  {"convert", "b.avi", "c.mkv"},
                  {"b.ts", "c.ts"},
                  nullptr,
                  2,
                  {},
                  "convert: b.ts and 1 more are there already: to replace them, name each with "
                  "-o, or their folder with --out-dir; to convert only the rest, -n."},
        ThereCase{"BesideWithSkipExisting",
                  {"convert", "-n", "b.avi", "c.mkv"},
                  {"b.ts"},
                  nullptr,
                  0,
                  {"c.ts"},
                  ""},
        // A folder named only by being there takes new files and replaces none.
        ThereCase{"AFolderOnlyThere",
                  {"convert", "b.avi", "c.mkv", "folder"},
                  {"folder/b.ts"},
                  nullptr,
                  2,
                  {},
                  "convert: folder/b.ts is there already in folder, which is named only by "
                  "being there: to replace it, give folder/ or --out-dir folder; to convert "
                  "only the rest, -n. Nothing converted."},
        ThereCase{"AFolderOnlyThereHoldingTwo",
                  {"convert", "b.avi", "c.mkv", "folder"},
                  {"folder/b.ts", "folder/c.ts"},
                  nullptr,
                  2,
                  {},
                  "convert: folder/b.ts and 1 more are there already in folder"},
        ThereCase{"AFolderOnlyThereWithSkipExisting",
                  {"convert", "-n", "b.avi", "c.mkv", "folder"},
                  {"folder/b.ts"},
                  nullptr,
                  0,
                  {"folder/c.ts"},
                  ""},
        ThereCase{"AFolderEndingInASlash",
                  {"convert", "b.avi", "c.mkv", "folder/"},
                  {"folder/b.ts"},
                  nullptr,
                  0,
                  {"folder/b.ts", "folder/c.ts"},
                  ""},
        ThereCase{"OutDir",
                  {"convert", "--out-dir", "folder", "b.avi"},
                  {"folder/b.ts"},
                  nullptr,
                  0,
                  {"folder/b.ts"},
                  ""},
        ThereCase{"DashOAFolder",
                  {"convert", "-o", "folder", "b.avi"},
                  {"folder/b.ts"},
                  nullptr,
                  0,
                  {"folder/b.ts"},
                  ""}),
    [](const auto& p) { return std::string(p.param.name); });

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> earlier;  // destinations there before, with "earlier" in them
    int status;
    std::string out;                  // standard output, whole
    std::vector<std::string> said;    // on standard error
    std::vector<std::string> unsaid;  // nowhere
};
VEXLO_PRINT_CASE_AS_NAME(OptionCase)

class ShortOptions : public Operands, public ::testing::WithParamInterface<OptionCase> {};

// -n is --skip-existing; -q leaves what went wrong alone, on standard error; each count of the
// summary reads as a sentence.
TEST_P(ShortOptions, DoWhatTheirLongNamesDo) {
    for (const char* earlier : GetParam().earlier) test::WriteFile(dir / earlier, "earlier");
    const Ran ran = Run(GetParam().args);
    EXPECT_EQ(ran.status, GetParam().status) << ran.out << ran.err;
    EXPECT_EQ(ran.out, GetParam().out) << ran.err;
    for (const std::string& said : GetParam().said) {
        EXPECT_NE(ran.err.find(said), std::string::npos) << said << "\n" << ran.err;
    }
    for (const std::string& unsaid : GetParam().unsaid) {
        EXPECT_EQ((ran.out + ran.err).find(unsaid), std::string::npos) << unsaid;
    }
    for (const char* earlier : GetParam().earlier) EXPECT_EQ(ReadFile(dir / earlier), "earlier");
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ShortOptions,
    ::testing::Values(OptionCase{"SkipOneOfTwo",
                                 {"convert", "-n", "--jobs", "1", "b.avi", "c.mkv"},
                                 {"b.ts"},
                                 0,
                                 "Skipped: b.avi (b.ts exists)\nc.mkv -> c.ts\nConversion OK\n\n"
                                 "1 file converted, 1 skipped.\n",
                                 {},
                                 {}},
                      OptionCase{"SkipEvery",
                                 {"convert", "-n", "b.avi", "c.mkv"},
                                 {"b.ts", "c.ts"},
                                 0,
                                 "Skipped: b.avi (b.ts exists)\nSkipped: c.mkv (c.ts exists)\n\n"
                                 "2 files skipped; nothing to convert.\n",
                                 {},
                                 {}},
                      OptionCase{
                          "QuietOneFile", {"convert", "-q", "b.avi"}, {}, 0, "", {}, {"->", "OK"}},
                      OptionCase{"QuietAndSkipTogether",
                                 {"convert", "-nq", "b.avi", "c.mkv"},
                                 {"b.ts"},
                                 0,
                                 "",
                                 {},
                                 {"Skipped", "converted"}},
                      // Each failure with its file's name, and nothing of the rest: no folder made,
                      // no summary.
                      OptionCase{"QuietBatchWithAFailure",
                                 {"convert", "--quiet", "b.avi", "bad.mp4", "new/"},
                                 {},
                                 1,
                                 "",
                                 {"[bad.mp4] bad.mp4: Invalid data found"},
                                 {"made the directory", "converted", "b.avi"}},
                      OptionCase{"QuietWithJson",
                                 {"convert", "-q", "--json", "b.avi"},
                                 {},
                                 2,
                                 "",
                                 {"convert: --quiet and --json do not go together"},
                                 {}},
                      OptionCase{"QuietWithVerbose",
                                 {"convert", "--quiet", "--verbose", "b.avi"},
                                 {},
                                 2,
                                 "",
                                 {"convert: --quiet and --verbose do not go together"},
                                 {}}),
    [](const auto& p) { return std::string(p.param.name); });

// The help names each value in words, and each form of the command in its usage line.
TEST(CommandLine, HelpNamesValuesInWordsAndEveryForm) {
    TempDir dir;
    const Ran help = RunVexlo({"--help"}, dir.path());
    const Ran convertHelp = RunVexlo({"convert", "--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(convertHelp.status, 0);
    for (const std::string& text : {help.out, convertHelp.out}) {
        for (const char* type : {"INT", "UINT", "TEXT", "in [", "{2500,4000}", "SUBCOMMAND"}) {
            EXPECT_EQ(text.find(type), std::string::npos) << type << "\n" << text;
        }
        for (const char* said : {"Usage: vexlo convert [OPTIONS] SOURCE... [DESTINATION | FOLDER]",
                                 "SOURCE, DESTINATION and FOLDER", "ends in /"}) {
            EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
        }
    }
    EXPECT_NE(help.out.find("\n       vexlo [FILE...]\n"), std::string::npos) << help.out;
    for (const char* said :
         {"--rate KBPS", "2500 or 4000 (default 2500)", "--jobs N", "1 to 64 (default 2)",
          "-o,--output DEST", "--out-dir DIR", "-q,--quiet", "-n,--skip-existing"}) {
        EXPECT_NE(convertHelp.out.find(said), std::string::npos) << said << "\n" << convertHelp.out;
    }
}

}  // namespace
}  // namespace vexlo
