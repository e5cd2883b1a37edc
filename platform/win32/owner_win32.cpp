#include <aclapi.h>
#include <windows.h>

#include <vector>

#include "platform/win32/win32_owner.h"

namespace vexlo::win32 {
namespace {

// The SIDs this process's files belong to: the token's user and the token's default owner
// for new objects. The token does not change while the program runs.
struct OwnSids {
    std::vector<BYTE> user, owner;
};

std::vector<BYTE> TokenSid(HANDLE token, TOKEN_INFORMATION_CLASS which) {
    DWORD size = 0;
    GetTokenInformation(token, which, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (size == 0 || !GetTokenInformation(token, which, buffer.data(), size, &size)) return {};
    PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                  : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
    if (!sid || !IsValidSid(sid)) return {};
    const auto* bytes = static_cast<const BYTE*>(sid);
    return {bytes, bytes + GetLengthSid(sid)};
}

// Read only once made; not const, as the system's SID functions take SIDs they only read
// through non-const pointers.
OwnSids& Own() {
    static OwnSids sids = [] {
        OwnSids own;
        HANDLE token = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            own.user = TokenSid(token, TokenUser);
            own.owner = TokenSid(token, TokenOwner);
            CloseHandle(token);
        }
        return own;
    }();
    return sids;
}

bool Equal(PSID sid, std::vector<BYTE>& known) {
    return !known.empty() && EqualSid(sid, known.data());
}

// Whether the file's volume records owners that this machine's accounts can be compared
// with. A FAT or exFAT drive records none; a network share records the server's accounts.
// There every file counts as the user's, as on Linux a FAT drive's files are the user's
// who mounted it.
bool OwnersComparable(HANDLE file) {
    DWORD flags = 0;
    if (GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
        !(flags & FILE_PERSISTENT_ACLS)) {
        return false;
    }
    FILE_REMOTE_PROTOCOL_INFO remote{};
    return !GetFileInformationByHandleEx(file, FileRemoteProtocolInfo, &remote, sizeof remote);
}

// Calls `judge` with the file's owner; false when there is none to judge, true where
// owners cannot be compared.
template <typename Judge>
bool JudgeOwner(HANDLE file, Judge judge) {
    if (!OwnersComparable(file)) return true;
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                        nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const bool judged = owner && IsValidSid(owner) && judge(owner);
    LocalFree(descriptor);
    return judged;
}

bool IsUsers(PSID owner) {
    OwnSids& own = Own();
    return Equal(owner, own.user) || Equal(owner, own.owner);
}

}  // namespace

bool OwnedByUser(HANDLE file) { return JudgeOwner(file, IsUsers); }

bool OwnedByUserOrSystem(HANDLE file) {
    return JudgeOwner(file, [](PSID owner) {
        return IsUsers(owner) || IsWellKnownSid(owner, WinLocalSystemSid) ||
               IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
    });
}

}  // namespace vexlo::win32
