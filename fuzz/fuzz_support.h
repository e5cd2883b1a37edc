// What the fuzz targets share: a log file in memory that grows as the converter writes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/files.h"

namespace vexlo::fuzz {

class GrowingFile : public ReadableFile {
public:
    explicit GrowingFile(std::shared_ptr<std::string> data) : data_(std::move(data)) {}
    ReadChunk Read(char* buffer, std::size_t capacity) override {
        const std::size_t n = std::min(capacity, data_->size() - pos_);
        if (n == 0) return {ReadStatus::EndOfData, 0, {}};
        data_->copy(buffer, n, pos_);
        pos_ += n;
        return {ReadStatus::Data, n, {}};
    }
    FileIdentity Identity() const override { return {1, 1}; }

private:
    std::shared_ptr<std::string> data_;
    std::size_t pos_ = 0;
};

// One file, the log, that a test appends to.
class OneLogFile : public FileSystem {
public:
    std::shared_ptr<std::string> log = std::make_shared<std::string>();

    std::unique_ptr<ReadableFile> OpenShared(const std::wstring&) override {
        return std::make_unique<GrowingFile>(log);
    }
    WriteOutcome WriteNewFile(const std::wstring&, std::string_view) override {
        return {WriteResult::CannotCreate, L"read-only", {}};
    }
    bool Remove(const std::wstring&) override { return false; }
    bool RemoveWhereItLeads(const std::wstring&) override { return false; }
    bool SameFile(const std::wstring&, const std::wstring&) override { return false; }
    FileHead ReadHead(const std::wstring&, std::size_t) override { return {}; }
    std::optional<FileStamp> Stat(const std::wstring&) override { return std::nullopt; }
    Unusable WhyCannotRead(const std::wstring&) override { return {}; }
    Unusable WhyCannotWriteIn(const std::wstring&) override { return {}; }
    FolderOutcome MakeFolders(const std::wstring&) override { return {}; }
};

// Splits the input at a separator byte into at most `count` texts (the rest stay empty).
template <std::size_t N>
std::array<std::string, N> Split(const std::uint8_t* data, std::size_t size, char separator) {
    std::array<std::string, N> parts;
    std::size_t part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == separator && part + 1 < N) {
            ++part;
        } else {
            parts[part] += c;
        }
    }
    return parts;
}

}  // namespace vexlo::fuzz
