// Reads the converter log line by line while ffmpeg is still writing it. Each read
// continues where the last one stopped; the end of the data is never final.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/files.h"

namespace vexlo {

class LogReadError : public std::runtime_error {
public:
    explicit LogReadError(std::wstring reason)
        : std::runtime_error("cannot read the converter log"), reason_(std::move(reason)) {}
    const std::wstring& reason() const { return reason_; }

private:
    std::wstring reason_;
};

class LogReader {
public:
    explicit LogReader(FileSystem& files) : files_(files) {}
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    // Opens an existing log, sharing it with its writer; false when it is not there yet.
    bool Open(const std::wstring& path);
    bool IsOpen() const { return file_ != nullptr; }

    // The next line without its line feed; a CR LF pair reads as a line feed. Returns
    // false, with an empty line, when not one character is available now. A line that
    // ends at the end of the data comes back with what has been written so far, except a
    // UTF-8 sequence cut by it, which waits for its rest. Throws LogReadError.
    bool ReadString(std::wstring& line);

    // Whether the line last returned was ended by a line feed.
    bool LastLineEnded() const { return lastEnded_; }

    void Close();

private:
    bool Fill();

    FileSystem& files_;
    std::unique_ptr<ReadableFile> file_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::string carry_;  // the start of a UTF-8 sequence cut by the end of the data
    bool lastEnded_ = false;
};

// ffmpeg writes UTF-8. A byte that is not part of a valid sequence stands for the
// character of the same value.
void DecodeLogBytes(const char* bytes, std::size_t count, std::wstring& out);

// How many bytes at the end of `bytes` are the valid start of an unfinished UTF-8 sequence.
std::size_t UnfinishedUtf8Tail(const std::string& bytes);

}  // namespace vexlo
