#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <random>
#include <string>

#include "platform/private_dir.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

// "D:P(A;OICI;FA;;;<user>)": full access for the user who runs the program, nothing
// inherited from the temporary directory, nobody else named.
std::wstring UserOnlyDescriptor() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::wstring sddl;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
        wchar_t* sid = nullptr;
        if (ConvertSidToStringSidW(user->User.Sid, &sid)) {
            sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return sddl;
}

std::wstring RandomSuffix() {
    static constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device random;
    std::wstring suffix;
    for (int i = 0; i < 10; ++i) suffix += kDigits[random() % 36];
    return suffix;
}

}  // namespace

PrivateDirectoryResult MakePrivateDirectory(const std::wstring& prefix) {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, base);
    if (n == 0 || n > MAX_PATH) return {{}, win32::ErrorText(GetLastError()), nullptr};
    const std::wstring sddl = UserOnlyDescriptor();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                            sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return {{}, win32::ErrorText(GetLastError()), nullptr};
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    PrivateDirectoryResult result;
    // CreateDirectory fails on a name that exists: a clash is a new try, not a reuse.
    for (int attempt = 0; attempt < 100 && result.path.empty(); ++attempt) {
        const std::wstring path = std::wstring(base, n) + prefix + RandomSuffix();
        if (CreateDirectoryW(path.c_str(), &attributes)) {
            result.path = path;
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            result.error = win32::ErrorText(GetLastError());
            break;
        }
    }
    if (result.path.empty() && result.error.empty()) {
        result.error = win32::ErrorText(ERROR_ALREADY_EXISTS);
    }
    LocalFree(descriptor);
    return result;
}

bool RemovePrivateDirectory(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Directories and links to them stay; DeleteFile removes a link, not its target.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                DeleteFileW((path + L"\\" + found.cFileName).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace vexlo
