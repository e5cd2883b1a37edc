// Reads the converter log line by line while ffmpeg is still writing it. Each read
// continues where the last one stopped; the end of the data is never final.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace vexlo {

// What one ReadString found: a line, nothing for now, or a read that failed.
struct LineRead {
    enum class Status { Line, NoData, Failed };
    Status status = Status::NoData;
    std::wstring error;  // the system's words, for Failed

    explicit operator bool() const { return status == Status::Line; }
    bool Failed() const { return status == Status::Failed; }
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
    // ends at the end of the data comes back with what has been written so far, except
    // what the next bytes may still change: a UTF-8 sequence cut by the end, which waits
    // for its rest, and a last CR, which waits to see whether a LF follows. A line
    // longer than kMaxPiece bytes comes back in pieces, so that memory stays bounded.
    // Whatever the read boundaries, the pieces and lines join into the same text. A
    // failed read is reported, not thrown; the reader stays open.
    LineRead ReadString(std::wstring& line);

    // Once the writer has ended: the bytes held back at the end of the data, each
    // invalid byte as its own character. False when there are none.
    bool ReadRest(std::wstring& line);

    // The file that is open; the default identity when none is.
    FileIdentity Identity() const;

    // The longest piece of one line that a read hands out.
    static constexpr std::size_t kMaxPiece = std::size_t{64} * 1024;

    // Whether the line last returned was ended by a line feed.
    bool LastLineEnded() const { return lastEnded_; }

    void Close();

private:
    // Refills the buffer from the file; a failure's words go into `failure`.
    ReadStatus Fill(std::wstring& failure);
    // Hands out `pending` as an unended line, keeping back what the next bytes may change.
    LineRead HandOut(std::string& pending, std::wstring& line);

    FileSystem& files_;
    std::unique_ptr<ReadableFile> file_;
    std::string buffer_;
    std::size_t pos_ = 0;
    std::string carry_;  // held back: a cut UTF-8 sequence, or a CR that a LF may follow
    bool lastEnded_ = false;
};

}  // namespace vexlo
