#include "support/fakes.h"

#include <utility>

namespace vexlo::test {
namespace {

class MemoryReadable : public ReadableFile {
public:
    MemoryReadable(std::shared_ptr<std::string> data, const bool& fail,
                   std::function<void()>& atEnd)
        : data_(std::move(data)), fail_(fail), atEnd_(atEnd) {}
    ReadChunk Read(char* buffer, std::size_t capacity) override {
        if (fail_) return {ReadStatus::Failed, 0, L"Input/output error"};
        const std::size_t n = std::min(capacity, data_->size() - pos_);
        if (n == 0) {
            if (atEnd_) std::exchange(atEnd_, nullptr)();
            return {ReadStatus::EndOfData, 0, {}};
        }
        data_->copy(buffer, n, pos_);
        pos_ += n;
        return {ReadStatus::Data, n, {}};
    }

private:
    std::shared_ptr<std::string> data_;
    const bool& fail_;
    std::function<void()>& atEnd_;
    std::size_t pos_ = 0;
};

class FakeRun : public ConverterRun {
public:
    explicit FakeRun(std::shared_ptr<FakeConverterState> state) : state_(std::move(state)) {}
    std::optional<ConverterExit> Poll() override { return state_->exit; }
    void Stop() override {
        state_->stopped = true;
        state_->exit = ConverterExit{ConverterExit::Kind::Signalled, 15};
    }

private:
    std::shared_ptr<FakeConverterState> state_;
};

}  // namespace

std::unique_ptr<ReadableFile> MemoryFiles::OpenShared(const std::wstring& path) {
    const auto it = files_.find(path);
    if (it == files_.end()) return nullptr;
    return std::make_unique<MemoryReadable>(it->second, failRead, atEndOfData);
}

WriteOutcome MemoryFiles::WriteNewFile(const std::wstring& path, std::string_view bytes) {
    if (failCreate) return {WriteResult::CannotCreate, L"Permission denied"};
    if (failWrite) return {WriteResult::CannotWrite, L"No space left on device"};
    files_[path] = std::make_shared<std::string>(bytes);
    return {WriteResult::Written, {}};
}

bool MemoryFiles::Remove(const std::wstring& path) {
    removed.push_back(path);
    return files_.erase(path) != 0;
}

bool MemoryFiles::SameFile(const std::wstring& a, const std::wstring& b) {
    return a == b && files_.count(a) != 0;
}

FileHead MemoryFiles::ReadHead(const std::wstring& path, std::size_t limit) {
    FileHead head;
    const auto it = files_.find(path);
    if (it == files_.end()) return head;
    head.exists = head.readable = true;
    head.size = it->second->size();
    head.bytes = it->second->substr(0, limit);
    return head;
}

void MemoryFiles::Append(const std::wstring& path, const std::string& bytes) {
    auto& file = files_[path];
    if (!file) file = std::make_shared<std::string>();
    file->append(bytes);
}

std::string MemoryFiles::Contents(const std::wstring& path) const {
    const auto it = files_.find(path);
    return it == files_.end() ? std::string() : *it->second;
}

ConverterLocation FakeLauncher::LocateConverter(const std::wstring& startDir) {
    ConverterLocation where{std::nullopt, startDir + L" and on the PATH"};
    if (converterPresent) where.path = startDir + L"/ffmpeg";
    return where;
}

LaunchResult FakeLauncher::Launch(const std::wstring& scriptPath) {
    if (failLaunch) return {nullptr, L"Resource temporarily unavailable"};
    launched.push_back(scriptPath);
    state = std::make_shared<FakeConverterState>();
    return {std::make_unique<FakeRun>(state), {}};
}

}  // namespace vexlo::test
