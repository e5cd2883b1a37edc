// Which leftover converter log or script a window run may replace: an empty file or one
// ffmpeg wrote, of the user's alone; never a file of the user's with other contents, and
// never one that another user owns or may write.
#include "core/convert/replace_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "support/named_case.h"

namespace vexlo {
namespace {

struct GuardCase {
    const char* name;
    ReplacedFile kind;
    std::string bytes;
    bool othersMayWrite;
    bool ownedByUser;
    bool replaced;
};
VEXLO_PRINT_CASE_AS_NAME(GuardCase)

class ReplaceGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(ReplaceGuard, ReplacesOnlyWhatLosesNothingOfTheUsers) {
    const GuardCase& c = GetParam();
    FileHead head;
    head.exists = true;
    head.readable = true;
    head.regular = true;
    head.size = c.bytes.size();
    head.bytes = c.bytes;
    head.ownedByUser = c.ownedByUser;
    head.othersMayWrite = c.othersMayWrite;
    EXPECT_EQ(MayReplace(head, c.kind), c.replaced);
}

constexpr auto kConverterLog = ReplacedFile::ConverterLog;
constexpr auto kConverterScript = ReplacedFile::ConverterScript;

INSTANTIATE_TEST_SUITE_P(
    Leftovers, ReplaceGuard,
    ::testing::Values(GuardCase{"EmptyLog", kConverterLog, "", false, true, true},
                      GuardCase{"EmptyScript", kConverterScript, "", false, true, true},
                      GuardCase{"FfmpegsLog", kConverterLog, "ffmpeg version 6.1 Copyright\n",
                                false, true, true},
                      GuardCase{"NotesMentioningFfmpeg", kConverterLog,
                                "my notes\nffmpeg version 6.1 is fine\n", false, true, false},
                      GuardCase{"UsersOwnText", kConverterLog, "notes", false, true, false},
                      GuardCase{"EmptyButOthersMayWrite", kConverterLog, "", true, true, false},
                      GuardCase{"FfmpegsLogOthersMayWrite", kConverterLog, "ffmpeg version 6.1\n",
                                true, true, false},
                      GuardCase{"EmptyOfAnotherUser", kConverterScript, "", false, false, false}),
    ::testing::PrintToStringParamName());

}  // namespace
}  // namespace vexlo
