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

std::wstring CannotWriteScript(const std::wstring& reason);
std::wstring CannotPassPath(const std::wstring& path);
std::wstring NotOurFile(const std::wstring& path);
std::wstring ConverterNotFound(const std::wstring& searched);
std::wstring CannotStartConverter(const std::wstring& reason);
std::wstring ConversionFailed(const ConverterExit& exit);
std::wstring CannotReadLog(const std::wstring& reason);

}  // namespace vexlo::messages
