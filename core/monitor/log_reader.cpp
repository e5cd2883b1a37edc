/*
 * Splits a growing log into lines over a fixed buffer that Fill refills from the shared file.
 * ReadString gathers bytes into pending until a line feed. At the end of the data, HandOut returns
 * what later bytes cannot change and keeps the rest in carry_, which the next ReadString puts in
 * front and ReadRest flushes once the writer has ended. Close resets all of this state, and Open
 * calls it first.
 */
#include "core/monitor/log_reader.h"

#include <cstring>

#include "core/common/utf8.h"

namespace vexlo {
namespace {

constexpr std::size_t kBufferSize = LogReader::kMaxPiece;

}  // namespace

bool LogReader::Open(const std::wstring& path) {
    Close();
    file_ = files_.OpenShared(path);
    return file_ != nullptr;
}

void LogReader::Close() {
    file_.reset();
    buffer_.clear();
    carry_.clear();
    pos_ = 0;
    lastEnded_ = false;
}

ReadStatus LogReader::Fill(std::wstring& failure) {
    buffer_.resize(kBufferSize);
    pos_ = 0;
    ReadChunk chunk = file_->Read(buffer_.data(), buffer_.size());
    if (chunk.status == ReadStatus::Failed) {
        buffer_.clear();
        failure = chunk.error.empty() ? L"read failed" : std::move(chunk.error);
        return ReadStatus::Failed;
    }
    // Any status other than Data counts as the end of the data and leaves the buffer empty.
    buffer_.resize(chunk.status == ReadStatus::Data ? chunk.bytes : 0);
    return buffer_.empty() ? ReadStatus::EndOfData : ReadStatus::Data;
}

LineRead LogReader::ReadString(std::wstring& line) {
    line.clear();
    lastEnded_ = false;
    if (!file_) return {};

    // Held bytes start the new line; carry_ is cleared so that each exit decides anew what to
    // hold.
    std::string pending = std::move(carry_);
    carry_.clear();
    for (;;) {
        if (pos_ >= buffer_.size()) {
            // This is checked only once the buffer is used up: a line that has reached kMaxPiece
            // goes out as a piece before more is read.
            if (pending.size() >= kMaxPiece) return HandOut(pending, line);
            std::wstring failure;
            const ReadStatus filled = Fill(failure);
            // With no new bytes, what was gathered goes to HandOut.
            if (filled == ReadStatus::EndOfData) break;
            if (filled == ReadStatus::Failed) {
                // What was read before the failure is kept for the next attempt.
                carry_ = std::move(pending);
                return {LineRead::Status::Failed, std::move(failure)};
            }
        }
        const char* start = buffer_.data() + pos_;
        const std::size_t available = buffer_.size() - pos_;
        // A search for a byte in a buffer, not in a string: no terminator is involved.
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
        if (lf == nullptr) {
            pending.append(start, available);
            pos_ = buffer_.size();
            continue;
        }
        const auto length = static_cast<std::size_t>(lf - start);
        pos_ += length + 1;
        lastEnded_ = true;
        if (pending.empty()) {  // the whole line lies in the buffer
            // A CR just before the LF is dropped here; one that ended an earlier read is dropped
            // below, once it is in pending.
            const bool cr = length > 0 && start[length - 1] == '\r';
            DecodeUtf8({start, length - (cr ? 1 : 0)}, line, InvalidByte::Keep);
            return {LineRead::Status::Line, {}};
        }
        pending.append(start, length);
        // This also drops a CR that HandOut held back when its LF came in the next read; that CR
        // alone gives an empty line.
        if (pending.back() == '\r') pending.pop_back();
        DecodeUtf8(pending, line, InvalidByte::Keep);
        return {LineRead::Status::Line, {}};
    }

    return HandOut(pending, line);
}

LineRead LogReader::HandOut(std::string& pending, std::wstring& line) {
    std::size_t held = UnfinishedUtf8Tail(pending);
    // For example, "abc\r" hands out "abc" and keeps "\r" in carry_.
    if (held == 0 && !pending.empty() && pending.back() == '\r') held = 1;
    carry_.assign(pending, pending.size() - held, held);
    pending.resize(pending.size() - held);
    // When only held bytes were left, this reports no data rather than an empty line.
    if (pending.empty()) return {};
    DecodeUtf8(pending, line, InvalidByte::Keep);
    return {LineRead::Status::Line, {}};
}

bool LogReader::ReadRest(std::wstring& line) {
    line.clear();
    lastEnded_ = false;
    if (carry_.empty()) return false;
    DecodeUtf8(carry_, line, InvalidByte::Keep);
    carry_.clear();
    return true;
}

FileIdentity LogReader::Identity() const { return file_ ? file_->Identity() : FileIdentity{}; }

}  // namespace vexlo
