// A fresh directory under the system's temporary directory, removed with everything in it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vexlo::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The directory as the program's wide text.
    std::wstring wide() const;
    std::wstring Wide(const std::string& name) const;  // a file in it
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& file, const std::string& bytes,
               bool executable = false);
std::string ReadFile(const std::filesystem::path& file);
// The names in `folder`, in sorted order.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& text);

}  // namespace vexlo::test
