/*
 * Answers the converter search's questions on Windows: where the converter file would sit in a
 * folder, the program's own folder, whether two folders are one, the PATH's entries, whether a
 * folder is a full path, whether a name is a runnable file, and who may write a name or redirect
 * it. Folder comparison ignores case, and the writers of a link are read both for the link itself
 * and for its target. One static instance is handed out by NativeConverterFacts.
 */
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/converter_search.h"
#include "platform/native.h"
#include "platform/startup.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_owner.h"

namespace vexlo {
namespace {

using win32::kShareAll;

WhoMayWrite WritersOf(const std::wstring& file, DWORD flags) {
    // Opened for READ_CONTROL only, to read the security descriptor; backup semantics lets a
    // folder open too. A name that cannot be opened yields a default WhoMayWrite.
    const win32::Handle h(CreateFileW(file.c_str(), READ_CONTROL, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
    return h.valid() ? win32::WhoMayWriteFile(h.get()) : WhoMayWrite{};
}

class Win32ConverterFacts final : public ConverterFacts {
public:
    std::wstring FileIn(const std::wstring& folder) const override {
        // "C:\tools" and "C:\tools\" both give "C:\tools\ffmpeg.exe", with no doubled separator.
        const bool separated = folder.ends_with(L'\\') || folder.ends_with(L'/');
        return folder + (separated ? L"" : L"\\") + kConverterFileName;
    }

    std::wstring ProgramFolder() const override { return ProgramDirectory(); }

    bool SameFolder(const std::wstring& a, const std::wstring& b) const override {
        return _wcsicmp(a.c_str(), b.c_str()) == 0;
    }

    // Split at each ";", an entry's surrounding quotes taken off.
    std::vector<std::wstring> PathEntries() const override {
        const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
        std::wstring path(n, L'\0');
        // The first call's count includes the terminating null and the second's does not, so the
        // resize drops it: 12 becomes 11. An unset PATH gives 0 and no entries.
        path.resize(n ? GetEnvironmentVariableW(L"PATH", path.data(), n) : 0);
        std::vector<std::wstring> entries;
        for (std::size_t begin = 0; begin < path.size();) {
            std::size_t end = path.find(L';', begin);
            if (end == std::wstring::npos) end = path.size();
            std::wstring entry = path.substr(begin, end - begin);
            // An empty entry between ";;" is kept as an empty string; a trailing ";" adds none,
            // since begin then reaches the end.
            begin = end + 1;
            if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') {
                entry = entry.substr(1, entry.size() - 2);
            }
            entries.push_back(std::move(entry));
        }
        return entries;
    }

    // A drive's ("C:\...") or a share's ("\\server\share\...").
    bool IsFullPath(const std::wstring& folder) const override {
        // "C:tools" and a bare "C:" are relative to the drive's current folder, so they are not
        // full.
        return (folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\') ||
               folder.starts_with(L"\\\\");
    }

    bool Runnable(const std::wstring& file) const override {
        const DWORD attributes = GetFileAttributesW(file.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    // The name itself and, for a link, the file it leads to, from their security
    // descriptors.
    std::vector<WhoMayWrite> Writers(const std::wstring& file) const override {
        const DWORD attributes = GetFileAttributesW(file.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return {};
        // The name itself is read without following it; for a reparse point, the second open
        // follows it to where it leads.
        std::vector<WhoMayWrite> writers{WritersOf(file, FILE_FLAG_OPEN_REPARSE_POINT)};
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) writers.push_back(WritersOf(file, 0));
        return writers;
    }

    RenameRisk WhyOthersMayRedirect(const std::wstring& file) const override {
        return NativeFiles().WhyOthersMayRedirect(file);
    }
};

}  // namespace

const wchar_t* const kConverterFileName = L"ffmpeg.exe";

const ConverterFacts& NativeConverterFacts() {
    // Made on first call; every caller shares it.
    static const Win32ConverterFacts facts;
    return facts;
}

}  // namespace vexlo
