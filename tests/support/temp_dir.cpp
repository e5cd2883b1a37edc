/*
 * Makes a fresh directory under the system's temporary directory for one test and removes it with
 * everything in it, plus helpers to write, read and list files and to convert between eight-bit
 * names and the program's wide text through the native codec.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/native.h"

namespace vexlo::test {

TempDir::TempDir() {
    std::random_device random;
    // create_directory returns false when the name already exists, so a clash tries another random
    // name instead of sharing a directory; 100 misses in a row throw.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() /
            ("vexlo-test-" + std::to_string(random()) + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a failed removal leaves the
    // directory behind.
    std::filesystem::remove_all(path_, ignored);
}

std::wstring TempDir::wide() const { return Widen(path_.string()); }

std::wstring TempDir::Wide(const std::string& name) const { return Widen((path_ / name).string()); }

void WriteFile(const std::filesystem::path& file, const std::string& bytes, bool executable) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (executable) {
        // Sets the whole mode: owner rwx, group r-x, others nothing.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec);
    }
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no set order, so tests compare a sorted list.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring Widen(const std::string& utf8) { return NativeCodec().FromEightBit(utf8); }

// value() throws when the text has no eight-bit form.
std::string Narrow(const std::wstring& text) { return NativeCodec().ToEightBit(text).value(); }

}  // namespace vexlo::test
