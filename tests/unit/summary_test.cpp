// The count that heads a batch's summary, shared by the command line and both windows' queue:
// it reads as a sentence whatever the numbers, one file and none among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/queue/jobs.h"
#include "support/named_case.h"

namespace vexlo {
namespace {

using State = JobRecord::State;

// Each entry in `states` becomes one job record, in order; `failed` holds indices into `states`,
// and only an index whose state is Done turns that job's outcome into a failure; `said` is the
// expected first summary line.
struct CountCase {
    const char* name;
    std::vector<State> states;  // Done: converted, unless `failed` says which one failed
    std::vector<std::size_t> failed;
    std::wstring said;
};
VEXLO_PRINT_CASE_AS_NAME(CountCase)

class SummaryCount : public ::testing::TestWithParam<CountCase> {};

// Builds one record per case entry, named /v/0, /v/1 and so on, gives every Done record an
// outcome, tallies them with TallyOf and checks only the head line that SummaryLines returns.
TEST_P(SummaryCount, ReadsAsASentence) {
    std::vector<JobRecord> records;
    for (std::size_t i = 0; i < GetParam().states.size(); ++i) {
        const std::wstring name = L"/v/" + std::to_wstring(i);
        // Source and destination share the stem, so each record in a case has its own distinct
        // pair.
        JobRecord record{{name + L".mp4", name + L".ts"}, GetParam().states[i], {}};
        if (record.state == State::Done) {
            // Indices listed for records that are not Done never reach here, so they have no
            // effect.
            const bool failed = std::find(GetParam().failed.begin(), GetParam().failed.end(), i) !=
                                GetParam().failed.end();
            record.outcome = failed ? RunOutcome::Failed({ConverterExit::Kind::Exited, 1})
                                    : RunOutcome::Converted();
        }
        records.push_back(record);
    }
    // The reason callback returns fixed text; the head line under test must not depend on why a
    // file failed.
    const std::vector<std::wstring> lines =
        SummaryLines(TallyOf(records), [](const RunOutcome&) { return L"why"; });
    // ASSERT stops the test here, so front() is never called on an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), GetParam().said);
}

// For example, SomeOfSeveral has three Done jobs with index 1 failed, giving "2 of 3 files
// converted."; OneNeverStartedOneSkipped shows that a NotStarted job counts as not converted, just
// as a failed one does.
INSTANTIATE_TEST_SUITE_P(BatchModel, SummaryCount,
                         ::testing::Values(CountCase{"SomeOfSeveral",
                                                     {State::Done, State::Done, State::Done},
                                                     {1},
                                                     L"2 of 3 files converted."},
                                           CountCase{"AllOfSeveralAndASkip",
                                                     {State::Done, State::Skipped, State::Done},
                                                     {},
                                                     L"2 of 2 files converted, 1 skipped."},
                                           CountCase{"OneConvertedTheRestSkipped",
                                                     {State::Skipped, State::Done, State::Skipped},
                                                     {},
                                                     L"1 file converted, 2 skipped."},
                                           CountCase{"OneNotConvertedOneSkipped",
                                                     {State::Done, State::Skipped},
                                                     {0},
                                                     L"1 file not converted, 1 skipped."},
                                           CountCase{"OneNeverStartedOneSkipped",
                                                     {State::Skipped, State::NotStarted},
                                                     {},
                                                     L"1 file not converted, 1 skipped."},
                                           CountCase{
                                               "EverySkipped",
                                               {State::Skipped, State::Skipped, State::Skipped},
                                               {},
                                               L"3 files skipped; nothing to convert."}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vexlo
