// Every text the program shows the user, in one place: the dialog's captions, labels and
// accessible names, what it puts into the log pane, the windows' titles, questions, file
// choosers and menus, and the command line's messages and usage. Only figures and names are
// put together elsewhere: the bit-rate list's entries are the rate table's ("2500 Kb/s",
// core/convert/bit_rates.h), the window's caption is the program's name and version
// (DialogCaption). A check of the tests fails on a sentence spelled in a front end, a port
// or the program's entry instead (tests/texts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "platform/run_lock.h"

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
inline constexpr const wchar_t* kOutputCutShort =
    L"\r\nError during conversion\r\nffmpeg could not write the end of the output !";
inline constexpr const wchar_t* kLogReplaced =
    L"\r\nError during conversion\r\nThe converter log was replaced by another file !";
inline constexpr const wchar_t* kSourceMissing = L"\r\nThe source is missing !";
inline constexpr const wchar_t* kDestinationNotTs = L"\r\nThe destination must end in .ts !";
// The dialog's controls (its template): the buttons' captions, CONVERT becoming STOP while
// a run is in progress, and the labels.
inline constexpr const wchar_t* kConvertCaption = L"CONVERT";
inline constexpr const wchar_t* kStopCaption = L"STOP";
inline constexpr const wchar_t* kQuitCaption = L"QUIT";
inline constexpr const wchar_t* kBrowseCaption = L"...";
inline constexpr const wchar_t* kSourceLabel = L"Source (*.avi; *.mp4...) :";
inline constexpr const wchar_t* kDestinationLabel = L"Destination (*.ts) :";
inline constexpr const wchar_t* kBitRateLabel = L"Bit rate :";
// What a screen reader announces for the controls whose own text does not say what they
// are.
inline constexpr const wchar_t* kAccessibleBrowseSource = L"Choose the source file";
inline constexpr const wchar_t* kAccessibleBrowseDest = L"Choose the destination file";
inline constexpr const wchar_t* kAccessibleBrowseFolder = L"Choose a folder of videos to queue";
inline constexpr const wchar_t* kAccessibleLog = L"Converter log";
inline constexpr const wchar_t* kAccessibleProgress = L"Conversion progress";
inline constexpr const wchar_t* kAccessibleOpenFolder = L"Open the folder of the converted file";
inline constexpr const wchar_t* kAccessibleQueueFiles = L"Queued files";
inline constexpr const wchar_t* kAccessibleQueueRemove = L"Take the chosen file out of the queue";
// The buttons beside the status line: the converted file's folder, and a queued file taken
// out of the queue.
inline constexpr const wchar_t* kOpenFolderCaption = L"Open folder";
inline constexpr const wchar_t* kQueueRemoveCaption = L"Remove";
inline constexpr const wchar_t* kBrowseFolderCaption = L"Folder...";
// After "Conversion OK": the destination's full path and its size ("12.3 MB").
std::wstring SavedAs(const std::wstring& path, std::uintmax_t bytes);
std::wstring SizeText(std::uintmax_t bytes);
// The converted file's folder could not be shown: nothing on the desktop opens folders.
std::wstring FolderNotShown(const std::wstring& folder);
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

// The command line's usage: what `--help` says (`program` is the name it was started
// as; `opensWindow` whether that program also opens the window), and its usage errors.
inline constexpr const wchar_t* kAbout =
    L"Vexlo turns video files into MPEG transport streams (.ts) with ffmpeg.";
inline constexpr const wchar_t* kAboutWindow = L"Without arguments it opens its window.";
inline constexpr const wchar_t* kConvertHelp =
    L"Convert each SOURCE into NAME.ts beside it, into a folder, or into DESTINATION";
// The usage lines of `--help`, and of `convert --help` when `convert`.
std::wstring Usage(const std::wstring& program, bool opensWindow, bool convert);
// The words for the options' values in the help, which the descriptions name.
inline constexpr const wchar_t* kRateValue = L"KBPS";
inline constexpr const wchar_t* kOutputValue = L"DEST";
inline constexpr const wchar_t* kOutDirValue = L"DIR";
inline constexpr const wchar_t* kJobsValue = L"N";
// --rate: the rates offered and the one taken without it.
std::wstring RateHelp(const std::vector<int>& offered, int standard);
inline constexpr const wchar_t* kOutDirHelp =
    L"Convert every SOURCE into the folder DIR, made if it is missing";
inline constexpr const wchar_t* kOutputHelp =
    L"Convert the SOURCE into DEST; a folder DEST (one there, or a name ending in /) takes "
    L"every SOURCE, as --out-dir does";
inline constexpr const wchar_t* kVerboseHelp =
    L"Show ffmpeg's messages always, not only on failure";
inline constexpr const wchar_t* kQuietHelp =
    L"Show errors only: no progress, no line for a file converted, no summary";
std::wstring JobsHelp(std::size_t most, std::size_t standard);
inline constexpr const wchar_t* kJsonHelp = L"Print one JSON object per line for each event";
inline constexpr const wchar_t* kSkipExistingHelp =
    L"Skip each SOURCE whose destination is there already (not empty)";
inline constexpr const wchar_t* kFilesHelp =
    L"The files to convert, then a DESTINATION or a folder if you like (see below)";
// What the names after `convert` mean, below the options of both helps.
std::wstring OperandsHelp(const std::wstring& program);
std::wstring HelpFooter(const std::wstring& program, bool opensWindow);
inline constexpr const wchar_t* kRunWithHelp = L"Run with --help for more information.";
// `nearConvert`: what was typed is a letter or two from "convert".
std::wstring UnknownCommand(const std::wstring& program, const std::wstring& typed,
                            bool nearConvert);
// An option `where` (the program, or "convert") does not take; `near` the one it likely
// was meant to be, empty when none is near.
std::wstring UnknownOption(const std::wstring& where, const std::wstring& typed,
                           const std::wstring& near);
inline constexpr const wchar_t* kGiveFiles =
    L"convert: give the files to convert, then a DESTINATION or a folder if you like.";
// -o DEST with a name that is no folder: one SOURCE, and no more.
inline constexpr const wchar_t* kOutputTakesOneSource =
    L"convert: -o DEST takes one SOURCE; for several, give it a folder (a name ending in /).";
inline constexpr const wchar_t* kOutputAndOutDir = L"convert: give -o or --out-dir, not both.";
// Of two names the second, a .ts, holds a finished file: it may be a second source a pattern
// gave, and is taken for the DESTINATION only when -o names it.
std::wstring SecondNameThere(const std::wstring& source, const std::wstring& name);
// The last name is a folder only by being there, and holds finished files of these names.
std::wstring FolderNotNamedHolds(const std::wstring& folder, wchar_t separator,
                                 const std::vector<std::wstring>& existing);
// NAME.ts beside the sources, which no one named, holds finished files of these names.
std::wstring BesideHolds(const std::vector<std::wstring>& existing);
// --quiet with an option that shows more than errors (--json, --verbose).
std::wstring QuietWith(const std::wstring& option);
inline constexpr const wchar_t* kEmptyOutDir =
    L"convert: --out-dir needs a directory; it was given an empty name.";
// An operand given as an empty name: SOURCE, or DESTINATION when `destination`.
std::wstring EmptyOperand(bool destination);
// --rate given something that is not one of the rates offered.
std::wstring BadRate(const std::wstring& given, const std::vector<int>& offered);
// --jobs: fewer converters at once than asked, as the system would start no more threads.
std::wstring FewerConverters(std::size_t started, std::size_t asked, const std::wstring& reason,
                             SystemLimit limit = SystemLimit::None);
// --out-dir: a missing folder made, a file in its place, a folder that cannot be made.
std::wstring MadeOutDir(const std::wstring& folder);
std::wstring OutDirIsAFile(const std::wstring& folder);
std::wstring CannotMakeOutDir(const std::wstring& folder, const std::wstring& reason);
std::wstring OutDirNotSafe(const std::wstring& folder, const RenameRisk& why);
// `watch`: its help and usage errors. The options it shares with `convert` are said alike.
inline constexpr const wchar_t* kWatchHelp =
    L"Convert each video that arrives in FOLDER into NAME.ts in the folder DIR, as it arrives";
std::wstring WatchUsage(const std::wstring& program);
inline constexpr const wchar_t* kWatchOutDirHelp =
    L"Put each NAME.ts into the folder DIR, made if it is missing (required)";
inline constexpr const wchar_t* kSettleValue = L"SECONDS";
std::wstring SettleHelp(int standard);
inline constexpr const wchar_t* kDoneDirHelp =
    L"Move each converted video into the folder DIR, on the same file system as FOLDER and "
    L"not inside it; a name taken there is never replaced";
inline constexpr const wchar_t* kFolderHelp = L"The folder to watch";
inline constexpr const wchar_t* kWatchGiveOutDir =
    L"watch: give --out-dir DIR, the folder for the .ts files.";
inline constexpr const wchar_t* kWatchGiveFolder = L"watch: give the FOLDER to watch.";
inline constexpr const wchar_t* kWatchEmptyName = L"watch: a folder was given an empty name.";
std::wstring BadSettle(const std::wstring& given);
std::wstring CannotWatch(const std::wstring& folder, const std::wstring& reason);
std::wstring DoneDirNotThere(const std::wstring& folder, const std::wstring& reason);
inline constexpr const wchar_t* kNotAFolder = L"it is not a folder";
std::wstring DoneDirOtherFileSystem(const std::wstring& doneDir, const std::wstring& folder);
std::wstring DoneDirInside(const std::wstring& doneDir, const std::wstring& folder);
// `watch` as it runs: its start, a name left alone and why, the folder gone and back, a
// converted source moved to --done-dir or left where it is, and its end.
std::wstring Watching(const std::wstring& folder, const std::wstring& out);
std::wstring PassedOver(const std::wstring& name, const std::wstring& why);
inline constexpr const wchar_t* kPassedHidden = L"a hidden name";
inline constexpr const wchar_t* kPassedUnfinished =
    L"the name of a download or a copy still under way";
inline constexpr const wchar_t* kPassedTemporary = L"the name of a temporary file";
inline constexpr const wchar_t* kPassedOfficeLock = L"the lock of an open document";
inline constexpr const wchar_t* kPassedNotVideo = L"not a video file";
std::wstring WatchedFolderGone(const std::wstring& folder);
std::wstring WatchedFolderBack(const std::wstring& folder);
std::wstring CannotReadWatchedFolder(const std::wstring& folder, const std::wstring& reason);
std::wstring MovedToDoneDir(const std::wstring& source, const std::wstring& moved);
std::wstring DoneNameTaken(const std::wstring& source, const std::wstring& taken);
std::wstring CannotMoveToDoneDir(const std::wstring& source, const std::wstring& reason);
// Two videos of one base name: the second's .ts would be the first's, which is converting.
std::wstring DestinationInHand(const std::wstring& source, const std::wstring& other,
                               const std::wstring& destination);
std::wstring WatchEnded(std::size_t converted, std::size_t total);
// Standard output could not take every line.
std::wstring WriteError(const std::wstring& program, const std::wstring& error);
// Without a display the window cannot open; the command line still can convert.
inline constexpr const wchar_t* kNoDisplay =
    L"vexlo: no display to open the window on.\n"
    L"Start it from a desktop session, or under a virtual display:\n"
    L"    xvfb-run vexlo\n"
    L"To convert without a window: vexlo convert SOURCE DESTINATION (see vexlo --help).\n";
// The window's library that `vexlo` loads to open a window, and why it would not: its
// folder unknown, missing, another user may change it, or the loader's own words. The hint
// follows each.
inline constexpr const wchar_t* kWindowLibraryNoFolder =
    L"vexlo: the window's library cannot be found: the program's own folder is unknown.\n";
std::wstring WindowLibraryMissing(const std::wstring& path, const std::wstring& reason);
std::wstring WindowLibraryOthersMayChange(const std::wstring& path);
std::wstring WindowLibraryNotLoadable(const std::wstring& loaderSays);
inline constexpr const wchar_t* kWindowLibraryHint =
    L"Reinstall Vexlo to have its window.\n"
    L"To convert without a window: vexlo convert SOURCE DESTINATION (see vexlo --help).\n";
std::wstring CannotMakePrivateDirectory(const PrivateDirectoryResult& failed);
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
std::wstring CannotWriteDestination(const std::wstring& path, const std::wstring& reason);

// Many files: the summary the command line and the windows share (names as shown). Counts
// of one read as such: "1 file converted, 2 skipped.", "3 files skipped; nothing to convert."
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
// The file choosers' titles and the names of their filters.
inline constexpr const wchar_t* kSourceChooser = L"Source";
inline constexpr const wchar_t* kDestinationChooser = L"Destination";
inline constexpr const wchar_t* kVideoFilter = L"Video files";
inline constexpr const wchar_t* kAllFilesFilter = L"All files";
inline constexpr const wchar_t* kDestinationFilter = L"destination";
// The log pane's context menu (the '&' marks the key that chooses an entry).
inline constexpr const wchar_t* kPaneCopy = L"&Copy";
inline constexpr const wchar_t* kPaneSelectAll = L"Select &All";

// A folder dropped, chosen or given to open: its videos are queued. What is said of it in
// the pane, and the question when its sub-folders hold videos too.
inline constexpr const wchar_t* kSourceFolderChooser = L"Source folder";
std::wstring NoVideosInFolder(const std::wstring& folder);
std::wstring FolderNotRead(const std::wstring& folder, const std::wstring& reason);
std::wstring FolderLinkNotFollowed(const std::wstring& link);
std::wstring FolderLimitReached(std::size_t taken);
std::wstring SubfoldersQuestion(std::size_t here, std::size_t below);
inline constexpr const wchar_t* kIncludeSubfolders = L"Include sub-folders";
inline constexpr const wchar_t* kOnlyThisFolder = L"Only this folder";
// The Windows message box's buttons are Yes, No and Cancel.
inline constexpr const wchar_t* kSubfoldersYesNoCancel =
    L"Yes: include the sub-folders.\nNo: only this folder.\nCancel: queue nothing.";

// The source box's text while it holds a queue, and the destination box's meaning then.
std::wstring QueueSourceText(const std::vector<std::wstring>& names);
inline constexpr const wchar_t* kChooseDestinationFolder = L"Destination folder";

// The reason a destination is not taken when, between its check and its lock, another
// user's file or link took its name (said the same by every platform's lock).
inline constexpr const wchar_t* kPlantedInPlace = L"another user's file or link is in its place";
// A destination such as "out.ts:x.ts": on Windows a hidden stream of the file out.ts.
inline constexpr const wchar_t* kNamesAStream =
    L"a colon in a name makes it a hidden stream of another file";
// A destination such as "LPT1.ts" or "PRN.ts": on Windows a device, whatever follows the dot.
inline constexpr const wchar_t* kNamesADevice =
    L"Windows takes a name such as LPT1, COM1, PRN, AUX or CON for a device, not a file: "
    L"choose another name";
// The reason a finished output is not put in its destination's place: the name the run
// wrote no longer leads to the file it made.
inline constexpr const wchar_t* kAnotherFileInPlace = L"another file is in its place";
// Why a lock failed: the words for its refusal, else the system's; empty for none.
std::wstring LockFailure(const LockResult& lock);
// Why a move failed, as LockFailure; empty when it was done.
std::wstring MoveFailure(const MoveOutcome& moved);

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
// `via`: for OthersMayReplace, the folder or link through which another user could.
std::wstring ConverterSkipped(const std::wstring& path, ConverterSkip why,
                              const std::wstring& via = {});
std::wstring WorkDirectoryBusy(const std::wstring& directory);
std::wstring OthersMayRename(const std::wstring& directory, const RenameRisk& why);
// Another user could have the destination's name lead elsewhere before the output is in place.
std::wstring DestinationOthersMayRename(const std::wstring& destination, const RenameRisk& why);
std::wstring DestinationBusy(const std::wstring& destination);
std::wstring CannotLock(const std::wstring& directory, const std::wstring& reason);
std::wstring ShortOfDuration(const std::wstring& reached, const std::wstring& duration);
std::wstring OutputRemoved(const std::wstring& path);
std::wstring CannotCreateOutput(const std::wstring& path, const std::wstring& reason);
std::wstring CannotPlaceOutput(const std::wstring& path, const std::wstring& reason);
// A converted file that could not take the destination's place, kept where it is.
std::wstring ConversionKept(const std::wstring& path);
// A replaced destination had other names (hard links), which still lead to the earlier file.
std::wstring OtherNamesKeptEarlier(const std::wstring& path, std::uint64_t otherNames);
// A destination written in place is first set aside under a hidden name (`aside`): it could
// not be, a file of that name is in the way (left by a run that never ended), it could not be
// put back after a run that made nothing, or it is kept after all once converted.
std::wstring CannotSetAside(const std::wstring& path, const std::wstring& reason);
std::wstring SetAsideInTheWay(const std::wstring& path, const std::wstring& aside);
// The hidden name is taken by a file that is not the user's (in a shared folder another user
// may put one there): not an earlier file of the user's, and not Vexlo's to touch.
std::wstring SetAsideNameNotYours(const std::wstring& path, const std::wstring& aside);
std::wstring EarlierNotPutBack(const std::wstring& path, const std::wstring& aside,
                               const std::wstring& reason);
std::wstring EarlierKept(const std::wstring& aside);
std::wstring ReplaceQuestion(const std::wstring& path);

}  // namespace vexlo::messages
