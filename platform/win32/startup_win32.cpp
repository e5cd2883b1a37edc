#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/startup.h"

namespace vexlo {

bool OpenClosedStandardStreams() {
    struct Stream {
        DWORD id;
        std::FILE* file;
        DWORD access;
        const char* mode;
    };
    bool ok = true;
    for (const Stream& s : {Stream{STD_INPUT_HANDLE, stdin, GENERIC_READ, "r"},
                            Stream{STD_OUTPUT_HANDLE, stdout, GENERIC_WRITE, "w"},
                            Stream{STD_ERROR_HANDLE, stderr, GENERIC_WRITE, "w"}}) {
        const HANDLE h = GetStdHandle(s.id);
        if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        const HANDLE null = CreateFileW(L"NUL", s.access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        &inheritable, OPEN_EXISTING, 0, nullptr);
        if (null == INVALID_HANDLE_VALUE || !SetStdHandle(s.id, null)) {
            ok = false;
            continue;
        }
        // The C run-time's stream has no descriptor without a standard handle: it gets one.
        if (_fileno(s.file) < 0 && !std::freopen("NUL", s.mode, s.file)) ok = false;
    }
    return ok;
}

std::wstring CurrentDirectory() {
    std::wstring buffer(256, L'\0');
    for (;;) {
        const DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return L".";
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n);  // n counts the terminator when the buffer was too small
    }
}

namespace {

std::wstring Capitals(const std::wstring& text) {
    std::wstring capitals(text.size(), L'\0');
    const int n = static_cast<int>(text.size());
    if (n == 0 || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(), n,
                                capitals.data(), n, nullptr, nullptr, 0) != n) {
        return text;
    }
    return capitals;
}

// Whether `name` matches `pattern`, both in capitals: * any run of characters, ? any one.
bool Matches(const std::wstring& pattern, const std::wstring& name) {
    std::size_t p = 0, n = 0, star = std::wstring::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (star != std::wstring::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<std::wstring> ExpandWildcards(const std::wstring& operand) {
    const std::size_t cut = operand.find_last_of(L"\\/:");
    const std::wstring folder = cut == std::wstring::npos ? L"" : operand.substr(0, cut + 1);
    std::wstring pattern = operand.substr(folder.size());
    // Folders are not expanded, as in every Windows program.
    if (pattern.find_first_of(L"*?") == std::wstring::npos ||
        folder.find_first_of(L"*?") != std::wstring::npos) {
        return {operand};
    }
    // "*.*" is every name, with a dot or without, as the system's own programs take it.
    if (pattern == L"*.*") pattern = L"*";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(operand.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return {operand};
    const std::wstring wanted = Capitals(pattern);
    std::vector<std::wstring> names;
    do {
        // The system matches the short names too ("*.htm" finds "page.html" by PAGE~1.HTM):
        // only a file whose own name matches counts.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            Matches(wanted, Capitals(found.cFileName))) {
            names.emplace_back(found.cFileName);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    if (names.empty()) return {operand};
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                    static_cast<int>(b.size()), TRUE) == CSTR_LESS_THAN;
    });
    for (std::wstring& name : names) name.insert(0, folder);
    return names;
}

std::wstring ProgramDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);  // cut short: try again with more room
    }
    const std::size_t slash = buffer.rfind(L'\\');
    if (slash == std::wstring::npos) return {};
    return buffer.substr(0, slash);
}

// A Windows session always has a desktop to open a window on.
bool HasDisplay() { return true; }

}  // namespace vexlo
