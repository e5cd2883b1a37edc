// Where the converter is found and which one is passed over, written once for every
// platform: here over facts a test gives, the same on every platform.
#include "platform/converter_search.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/named_case.h"

namespace vexlo {
namespace {

constexpr WhoMayWrite kMine{FileOwner::User, false};
constexpr WhoMayWrite kSystems{FileOwner::System, false};
constexpr WhoMayWrite kTheirs{FileOwner::AnotherUser, false};
constexpr WhoMayWrite kOpenToOthers{FileOwner::User, true};

// A system of folders, each with or without a program, and who may change each.
class FakeFacts final : public ConverterFacts {
public:
    std::wstring FileIn(const std::wstring& folder) const override { return folder + L"/ffmpeg"; }
    std::wstring ProgramFolder() const override { return programFolder; }
    bool SameFolder(const std::wstring& a, const std::wstring& b) const override { return a == b; }
    std::vector<std::wstring> PathEntries() const override { return path; }
    bool IsFullPath(const std::wstring& folder) const override {
        return !folder.empty() && folder.front() == L'/';
    }
    bool Runnable(const std::wstring& file) const override { return programs.count(file) != 0; }
    RenameRisk WhyOthersMayRedirect(const std::wstring& file) const override {
        const auto it = ways.find(file);
        return it == ways.end() ? RenameRisk{} : it->second;
    }
    std::vector<WhoMayWrite> Writers(const std::wstring& file) const override {
        const auto it = programs.find(file);
        return it == programs.end() ? std::vector<WhoMayWrite>{} : it->second;
    }

    std::wstring programFolder = L"/opt/vexlo";
    std::vector<std::wstring> path{L"/usr/bin"};
    std::map<std::wstring, std::vector<WhoMayWrite>> programs;
    std::map<std::wstring, RenameRisk> ways;  // names another user may make lead elsewhere
};

struct SearchCase {
    const char* name;
    std::map<std::wstring, std::vector<WhoMayWrite>> programs;
    std::optional<std::wstring> taken;
    std::wstring skipped;
    ConverterSkip why;
};
VEXLO_PRINT_CASE_AS_NAME(SearchCase)

class Search : public ::testing::TestWithParam<SearchCase> {};

// The start-up folder, then the program's folder, then the PATH, each under the trust rule;
// the first program passed over is said with its reason.
TEST_P(Search, TakesTheFirstTrustedAndSaysTheFirstPassedOver) {
    const SearchCase& c = GetParam();
    FakeFacts facts;
    facts.programs = c.programs;
    const ConverterLocation where = LocateConverterWith(facts, L"/home/me/videos");
    EXPECT_EQ(where.path, c.taken);
    EXPECT_EQ(where.skipped, c.skipped);
    EXPECT_EQ(where.skippedWhy, c.why);
    EXPECT_EQ(where.searched, (std::vector<std::wstring>{L"/home/me/videos", L"/opt/vexlo"}));
}

const std::wstring kStart = L"/home/me/videos/ffmpeg";
const std::wstring kBeside = L"/opt/vexlo/ffmpeg";
const std::wstring kOnPath = L"/usr/bin/ffmpeg";

INSTANTIATE_TEST_SUITE_P(
    ConverterSearch, Search,
    ::testing::Values(SearchCase{"TheUsersOwnInTheStartUpFolder",
                                 {{kStart, {kMine}}, {kBeside, {kMine}}, {kOnPath, {kSystems}}},
                                 kStart,
                                 {},
                                 ConverterSkip::None},
                      SearchCase{"TheSystemsInTheStartUpFolder",
                                 {{kStart, {kSystems}}},
                                 kStart,
                                 {},
                                 ConverterSkip::None},
                      SearchCase{"OthersMayChangeIt",
                                 {{kStart, {kOpenToOthers}}, {kBeside, {kMine}}},
                                 kBeside,
                                 kStart,
                                 ConverterSkip::OthersMayChange},
                      SearchCase{"AnotherUsers",
                                 {{kStart, {kTheirs}}, {kOnPath, {kSystems}}},
                                 kOnPath,
                                 kStart,
                                 ConverterSkip::OwnedByAnotherUser},
                      SearchCase{"TheUsersLinkToAnotherUsersProgram",
                                 {{kStart, {kMine, kTheirs}}, {kOnPath, {kSystems}}},
                                 kOnPath,
                                 kStart,
                                 ConverterSkip::OwnedByAnotherUser},
                      SearchCase{"AnotherUsersLinkToTheUsersProgram",
                                 {{kStart, {kTheirs, kMine}}, {kOnPath, {kSystems}}},
                                 kOnPath,
                                 kStart,
                                 ConverterSkip::OwnedByAnotherUser},
                      SearchCase{"TheSystemsLinkToAProgramOthersMayChange",
                                 {{kStart, {kSystems, kOpenToOthers}}, {kOnPath, {kSystems}}},
                                 kOnPath,
                                 kStart,
                                 ConverterSkip::OthersMayChange},
                      SearchCase{"NothingLearnedOfIt",
                                 {{kStart, {}}, {kOnPath, {kSystems}}},
                                 kOnPath,
                                 kStart,
                                 ConverterSkip::OwnedByAnotherUser},
                      SearchCase{
                          "TheFirstPassedOverIsSaid",
                          {{kStart, {kOpenToOthers}}, {kBeside, {kTheirs}}, {kOnPath, {kSystems}}},
                          kOnPath,
                          kStart,
                          ConverterSkip::OthersMayChange},
                      SearchCase{"BesideTheProgramWhenTheStartUpFolderHasNone",
                                 {{kBeside, {kMine}}, {kOnPath, {kSystems}}},
                                 kBeside,
                                 {},
                                 ConverterSkip::None},
                      // A folder on the PATH that others may write in (a shared bin
                      // folder) would run their program in the user's name.
                      SearchCase{"OnThePathOthersMayChangeIt",
                                 {{kOnPath, {kOpenToOthers}}},
                                 std::nullopt,
                                 kOnPath,
                                 ConverterSkip::OthersMayChange},
                      SearchCase{"AnotherUsersOnThePath",
                                 {{kOnPath, {kTheirs}}},
                                 std::nullopt,
                                 kOnPath,
                                 ConverterSkip::OwnedByAnotherUser},
                      SearchCase{"PassedOverAndNoneElse",
                                 {{kStart, {kTheirs}}},
                                 std::nullopt,
                                 kStart,
                                 ConverterSkip::OwnedByAnotherUser},
                      SearchCase{"None", {}, std::nullopt, {}, ConverterSkip::None}),
    [](const auto& p) { return std::string(p.param.name); });

// A program no one else may change, under a name another user may make lead to another
// file, is passed over as well, with the folder or link that allows it.
TEST(ConverterSearch, ANameOthersMayRedirectIsPassedOverWithWhatAllowsIt) {
    FakeFacts facts;
    facts.programs = {{kStart, {kMine}}, {kBeside, {kSystems}}};
    facts.ways[kStart] = {RenameRisk::Kind::OpenWithoutStickyBit, L"/home/me"};
    const ConverterLocation where = LocateConverterWith(facts, L"/home/me/videos");
    EXPECT_EQ(where.path, kBeside);
    EXPECT_EQ(where.skipped, kStart);
    EXPECT_EQ(where.skippedWhy, ConverterSkip::OthersMayReplace);
    EXPECT_EQ(where.skippedVia, L"/home/me");
}

// The program's own folder is searched once when it is the start-up folder; an empty or
// relative PATH entry (wherever the program happens to start) is never searched.
TEST(ConverterSearch, EachFolderOnceAndOnlyTheFullPathEntries) {
    FakeFacts facts;
    facts.programFolder = L"/home/me/videos";
    facts.path = {L"", L".", L"bin", L"./bin", L"/usr/local/bin", L"/usr/bin"};
    for (const std::wstring relative : {L"/ffmpeg", L"./ffmpeg", L"bin/ffmpeg", L"./bin/ffmpeg"}) {
        facts.programs[relative] = {kMine};
    }
    facts.programs[kOnPath] = {kSystems};
    const ConverterLocation where = LocateConverterWith(facts, L"/home/me/videos");
    EXPECT_EQ(where.searched, std::vector<std::wstring>{L"/home/me/videos"});
    EXPECT_EQ(where.path, kOnPath);
    facts.programFolder.clear();
    EXPECT_EQ(LocateConverterWith(facts, L"/home/me/videos").searched,
              std::vector<std::wstring>{L"/home/me/videos"});
}

// A program passed over on the PATH leaves the search to go on along it, and is said.
TEST(ConverterSearch, APathEntryPassedOverLeavesTheNextOne) {
    FakeFacts facts;
    facts.path = {L"/tmp/shared", L"/usr/local/bin", L"/usr/bin"};
    facts.programs = {{L"/tmp/shared/ffmpeg", {kMine}}, {kOnPath, {kSystems}}};
    facts.programs[L"/usr/local/bin/ffmpeg"] = {kTheirs};
    facts.ways[L"/tmp/shared/ffmpeg"] = {RenameRisk::Kind::AnotherUsersFolder, L"/tmp/shared"};
    const ConverterLocation where = LocateConverterWith(facts, L"/home/me/videos");
    EXPECT_EQ(where.path, kOnPath);
    EXPECT_EQ(where.skipped, L"/tmp/shared/ffmpeg");
    EXPECT_EQ(where.skippedWhy, ConverterSkip::OthersMayReplace);
    EXPECT_EQ(where.skippedVia, L"/tmp/shared");
}

}  // namespace
}  // namespace vexlo
