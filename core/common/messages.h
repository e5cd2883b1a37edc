// Every text the program puts into the log pane, in one place.
#pragma once

#include <string>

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

std::wstring CannotWriteScript(const std::wstring& reason);
std::wstring CannotPassPath(const std::wstring& path);
std::wstring NotOurFile(const std::wstring& path);
std::wstring ConverterNotFound(const std::wstring& searched);
std::wstring CannotStartConverter(const std::wstring& reason);
std::wstring ConversionFailed(const ConverterExit& exit);
std::wstring CannotReadLog(const std::wstring& reason);
std::wstring CannotCreateLog(const std::wstring& reason);
std::wstring NotUsersAlone(const std::wstring& path);
std::wstring IsRunFile(const std::wstring& path);
std::wstring SequencePattern(const std::wstring& path);
std::wstring ConverterSkipped(const std::wstring& why);
std::wstring WorkDirectoryBusy(const std::wstring& directory);
std::wstring OthersMayRename(const std::wstring& directory, const std::wstring& why);
std::wstring DestinationBusy(const std::wstring& destination);
std::wstring CannotLock(const std::wstring& directory, const std::wstring& reason);
std::wstring ShortOfDuration(const std::wstring& reached, const std::wstring& duration);
std::wstring OutputRemoved(const std::wstring& path);
std::wstring ReplaceQuestion(const std::wstring& path);

}  // namespace vexlo::messages
