// How a run's outcome is said to a screen reader by either window.
#include "core/common/outcome.h"

#include <gtest/gtest.h>

namespace vexlo {
namespace {

TEST(SpokenOutcome, TheMessageWithoutThePanesSpacingAndWithOneKindOfLineBreak) {
    EXPECT_EQ(SpokenOutcome(L"Conversion OK"), L"Conversion OK");
    EXPECT_EQ(SpokenOutcome(L"\r\nError during conversion\r\nffmpeg ended with status 1\r\n"),
              L"Error during conversion\nffmpeg ended with status 1");
    EXPECT_EQ(SpokenOutcome(L"\n\na\rb \t"), L"a\nb");
    EXPECT_EQ(SpokenOutcome(L"\r\n \n"), L"");
}

}  // namespace
}  // namespace vexlo
