// The file system as the conversion and the monitor need it. One implementation per
// platform (files_posix.cpp, files_win32.cpp); tests substitute failures through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vexlo {

enum class ReadStatus { Data, EndOfData, Failed };

struct ReadChunk {
    ReadStatus status = ReadStatus::EndOfData;
    std::size_t bytes = 0;
    std::wstring error;  // set when status is Failed
};

// An open file that another process may still be writing. A read at the end of the
// data is never final: a later read returns what has been appended since.
class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    virtual ReadChunk Read(char* buffer, std::size_t capacity) = 0;
};

enum class WriteResult { Written, CannotCreate, CannotWrite };

struct WriteOutcome {
    WriteResult result = WriteResult::Written;
    std::wstring reason;  // the system's words for a failure
};

struct FileHead {
    bool exists = false;
    bool readable = false;
    std::uintmax_t size = 0;
    std::string bytes;  // the first bytes, up to the limit asked for
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens an existing file read-only, sharing reading and writing with its writer.
    // Never creates the file; nullptr when it cannot be opened.
    virtual std::unique_ptr<ReadableFile> OpenShared(const std::wstring& path) = 0;

    // Creates or truncates the file, writes every byte and closes it. When writing or
    // closing fails the partly written file is removed again.
    virtual WriteOutcome WriteNewFile(const std::wstring& path, std::string_view bytes) = 0;

    // False when the file is still there afterwards.
    [[nodiscard]] virtual bool Remove(const std::wstring& path) = 0;

    // True when both names lead to one existing file, whatever their spelling or links.
    virtual bool SameFile(const std::wstring& a, const std::wstring& b) = 0;

    virtual FileHead ReadHead(const std::wstring& path, std::size_t limit) = 0;
};

}  // namespace vexlo
