// `--json`: one JSON object per line on standard output for each event of a batch, for a
// scheduler, a dashboard or a script to follow without reading text meant for people.
//
//   {"event":"started","source":"a.mp4","destination":"out/a.ts"}
//   {"event":"progress","source":"a.mp4","time":"00:00:01.00","time_seconds":1.0,
//    "duration":"00:00:02.00","duration_seconds":2.0,"percent":50,"speed":1.5}
//   {"event":"finished","source":"a.mp4","destination":"out/a.ts","outcome":"converted",
//    "message":"Conversion OK"}
//   {"event":"summary","files":3,"converted":2,"interrupted":false}
//
// With --skip-existing a source whose destination is there already gives only
//   {"event":"skipped","source":"a.mp4","destination":"out/a.ts"}
// and the summary counts it in "skipped", not in "files". After Ctrl-C each file never
// started gives {"event":"not-started",...} before the summary.
//
// `watch` adds, at its start and for each name it leaves alone,
//   {"event":"watching","folder":"in","out_dir":"out"}
//   {"event":"passed-over","source":"in/a.part","reason":"unfinished","message":"..."}
// ("reason": "hidden", "unfinished", "temporary", "office-lock" or "not-video"), what it says
// of its folder or a source ("folder-gone", "folder-back", "folder-unreadable", "moved",
// "not-moved", with "path" and "message"), and a summary with "watch": true.
//
// A failure's "finished" also has "exit_status" (or "signal") and "converter_messages",
// ffmpeg's last lines. Names and messages are escaped to plain ASCII.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "frontends/cli/batch_view.h"

namespace vexlo {

std::string StartedEvent(const Job& job);
std::string ProgressEvent(const Job& job, const Progress& progress);
std::string FinishedEvent(const Job& job, const RunOutcome& outcome);
std::string SummaryEvent(std::size_t files, std::size_t converted, bool interrupted,
                         std::size_t skipped = 0);

// The outcome's kind as the events name it: "converted", "failed", "refused",
// "could-not-start", "log-unreadable", "stopped".
const char* OutcomeName(RunOutcome::Kind kind);

// Standard output holds nothing but the events; ffmpeg's messages (with --verbose) go
// to standard error, labelled with their source.
std::unique_ptr<BatchView> MakeJsonView();

}  // namespace vexlo
