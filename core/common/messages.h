// The texts the program shows the user: what it puts into the log pane, the question
// when a window closes during a run, and the command line's own messages. The dialog's
// template (labels, captions) and the command line's usage texts are elsewhere.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/process.h"

namespace vexlo::messages {

inline constexpr const wchar_t* kConversionOk = L"Conversion OK";
inline constexpr const wchar_t* kCannotCreateScript = L"\r\nCannot create script !";
inline constexpr const wchar_t* kCannotOpenLog =
    L"\n\nError during conversion\r\nCan not open log file !";
inline constexpr const wchar_t* kNoBitRate = L"\r\nNo bit rate selected !";
inline constexpr const wchar_t* kSameFile = L"\r\nSource and destination are the same file !";
inline constexpr const wchar_t* kStopped = L"\r\nConversion stopped !";
inline constexpr const wchar_t* kNoOutput =
    L"\r\nError during conversion\r\nffmpeg ended with status 0 but wrote no output !";
inline constexpr const wchar_t* kLogReplaced =
    L"\r\nError during conversion\r\nThe converter log was replaced by another file !";
inline constexpr const wchar_t* kSourceMissing = L"\r\nThe source is missing !";
inline constexpr const wchar_t* kDestinationNotTs = L"\r\nThe destination must end in .ts !";
// The buttons' captions: CONVERT becomes STOP while a run is in progress.
inline constexpr const wchar_t* kConvertCaption = L"CONVERT";
inline constexpr const wchar_t* kStopCaption = L"STOP";
// What stands in a log pane line's place past its length limit.
inline constexpr const wchar_t* kLineCut = L" [... rest of the line not shown]";

// The question when the window is closed during a run: the Qt window's box with its two
// buttons, and the Windows message box, whose buttons are Yes, No and Cancel.
inline constexpr const wchar_t* kCloseRunning = L"A conversion is running.";
inline constexpr const wchar_t* kCloseChoice =
    L"Stop it, or let it finish in the background after the window closes?";
inline constexpr const wchar_t* kCloseStop = L"Stop the conversion";
inline constexpr const wchar_t* kCloseLetFinish = L"Let it finish";
inline constexpr const wchar_t* kCloseYesNoCancel =
    L"Yes: stop the conversion.\n"
    L"No: let it finish in the background after the window closes.\n"
    L"Cancel: keep the window open.";

// The command line's: a job that started no run, and what Ctrl-C did.
inline constexpr const wchar_t* kNothingStarted = L"Nothing was started !";
std::wstring CannotMakePrivateDirectory(const std::wstring& reason);
std::wstring Interrupted(std::size_t converters);
// --skip-existing: the names as shown.
std::wstring Skipped(const std::wstring& source, const std::wstring& destination);
// A progress line's words: a conversion not yet reporting, and the time still to go
// ("1:05 left").
inline constexpr const wchar_t* kStarting = L"starting";
std::wstring TimeLeft(const std::wstring& clock);

// A check before anything starts: the name and the system's reason in brackets.
std::wstring SourceMissing(const std::wstring& path, const std::wstring& reason);
std::wstring CannotReadSource(const std::wstring& path, const std::wstring& reason);
std::wstring CannotCreateScript(const std::wstring& path, const std::wstring& reason);
std::wstring CannotWriteDestinationFolder(const std::wstring& folder, const std::wstring& reason);

// Many files: the summary the command line and the windows share (names as shown).
std::wstring FilesConverted(std::size_t converted, std::size_t total, std::size_t skipped);
std::wstring NotConverted(const std::wstring& name, const std::wstring& reason);
std::wstring NotStarted(const std::wstring& name);
std::wstring SameDestination(const std::wstring& first, const std::wstring& second,
                             const std::wstring& destination);
std::wstring DestinationIsSource(const std::wstring& source, const std::wstring& destination,
                                 const std::wstring& otherSource);

// The windows' queue: each file's line in the summary, where the queue stands, a source
// gone before its turn, and the two questions with their answers.
std::wstring QueuedFiles(std::size_t count);
std::wstring QueueFileConverted(const std::wstring& name);
std::wstring QueueFileFailed(const std::wstring& name, const std::wstring& reason);
std::wstring QueueFileRefused(const std::wstring& name, const std::wstring& reason);
std::wstring QueueFileStopped(const std::wstring& name);
std::wstring QueuePosition(std::size_t number, std::size_t count, const std::wstring& name);
std::wstring SourceGone(const std::wstring& path);
std::wstring GoOnQuestion(std::size_t remaining);
inline constexpr const wchar_t* kGoOn = L"Go on with the rest";
inline constexpr const wchar_t* kDropRest = L"Drop the rest";
// The Windows message box's buttons are Yes and No.
inline constexpr const wchar_t* kGoOnYesNo = L"Yes: go on with the rest.\nNo: drop the rest.";
std::wstring ExistingQuestion(const std::vector<std::wstring>& destinations);
inline constexpr const wchar_t* kReplaceAll = L"Replace all";
inline constexpr const wchar_t* kSkipExisting = L"Skip existing";
// The Windows message box's buttons are Yes, No and Cancel.
inline constexpr const wchar_t* kExistingYesNoCancel =
    L"Yes: replace them all.\nNo: skip the files whose destination exists.\n"
    L"Cancel: convert nothing.";
// The source box's text while it holds a queue, and the destination box's meaning then.
std::wstring QueueSourceText(const std::vector<std::wstring>& names);
inline constexpr const wchar_t* kChooseDestinationFolder = L"Destination folder";

// The reason a destination is not taken when, between its check and its lock, another
// user's file or link took its name (said the same by every platform's lock).
inline constexpr const wchar_t* kPlantedInPlace = L"another user's file or link is in its place";
// A destination such as "out.ts:x.ts": on Windows a hidden stream of the file out.ts.
inline constexpr const wchar_t* kNamesAStream =
    L"a colon in a name makes it a hidden stream of another file";

std::wstring CannotWriteScript(const std::wstring& reason);
// `lacking`: the characters of the name that the converter script's code page lacks.
std::wstring CannotPassPath(const std::wstring& path, const std::vector<char32_t>& lacking = {});
std::wstring NotOurFile(const std::wstring& path);
// `searched`: the folders looked in before the PATH.
std::wstring ConverterNotFound(const std::vector<std::wstring>& searched);
std::wstring CannotStartConverter(const std::wstring& reason);
// Why a launch failed: the system's reason, or the words for a refusal of the script's place.
std::wstring LaunchFailure(const LaunchResult& launched);
std::wstring ConversionFailed(const ConverterExit& exit);
std::wstring CannotReadLog(const std::wstring& reason);
std::wstring CannotCreateLog(const std::wstring& reason);
std::wstring NotUsersAlone(const std::wstring& path);
std::wstring IsRunFile(const std::wstring& path);
std::wstring SequencePattern(const std::wstring& path);
std::wstring ConverterSkipped(const std::wstring& path, const std::wstring& why);
std::wstring WorkDirectoryBusy(const std::wstring& directory);
std::wstring OthersMayRename(const std::wstring& directory, const std::wstring& why);
std::wstring DestinationBusy(const std::wstring& destination);
std::wstring CannotLock(const std::wstring& directory, const std::wstring& reason);
std::wstring ShortOfDuration(const std::wstring& reached, const std::wstring& duration);
std::wstring OutputRemoved(const std::wstring& path);
std::wstring CannotCreateOutput(const std::wstring& path, const std::wstring& reason);
std::wstring CannotPlaceOutput(const std::wstring& path, const std::wstring& reason);
std::wstring ReplaceQuestion(const std::wstring& path);

}  // namespace vexlo::messages
