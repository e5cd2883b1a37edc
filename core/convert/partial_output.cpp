#include "core/convert/partial_output.h"

#include <algorithm>
#include <cstdint>

#include "core/common/utf8.h"
#include "core/convert/job_paths.h"

namespace vexlo {
namespace {

// The longest name a folder holds on the usual file systems: 255 bytes on Linux, 255
// UTF-16 units on Windows. A name's UTF-8 bytes are never fewer than either count.
constexpr std::size_t kLongestName = 255;

bool FitsAsName(std::wstring_view name) { return NameBytes(name).size() <= kLongestName; }

// The same for every run (a run killed outright leaves its partial output for the next one
// into that destination to find), and different for names that share their beginning.
std::wstring NameHash(std::wstring_view name) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const wchar_t c : name) {
        hash ^= static_cast<std::uint32_t>(c);
        hash *= 1099511628211ULL;
    }
    std::wstring text(16, L'0');
    for (std::size_t i = 16; i-- > 0; hash >>= 4) text[i] = L"0123456789abcdef"[hash & 0xF];
    return text;
}

}  // namespace

std::wstring PartialOutputPath(const std::wstring& destination, HostStyle style) {
    const std::wstring name = NamePart(destination, style);
    // The folder as written, its separator included (DirectoryPart drops it).
    const std::wstring folder = destination.substr(0, destination.size() - name.size());
    std::wstring partial = L"." + name + kPartialSuffix;
    if (FitsAsName(partial)) return folder + partial;
    // A destination named near the limit: the beginning of its name and a mark of the whole.
    const std::wstring mark = L"~" + NameHash(name) + kPartialSuffix;
    std::size_t kept = std::min(name.size(), kLongestName);
    do {
        partial = L"." + name.substr(0, kept) + mark;
    } while (!FitsAsName(partial) && kept-- > 0);
    // Never half of a UTF-16 pair, which no name may end with.
    if (kept > 0 && name[kept - 1] >= 0xD800 && name[kept - 1] < 0xDC00) {
        partial = L"." + name.substr(0, kept - 1) + mark;
    }
    return folder + partial;
}

}  // namespace vexlo
