#include <aclapi.h>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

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

bool IsTrustedInstaller(PSID sid) {
    static std::vector<BYTE> installer = [] {
        std::vector<BYTE> bytes;
        PSID made = nullptr;
        if (ConvertStringSidToSidW(
                L"S-1-5-80-956008885-3418522649-1831038044-1851650227-2271478464", &made)) {
            const auto* first = static_cast<const BYTE*>(made);
            bytes.assign(first, first + GetLengthSid(made));
            LocalFree(made);
        }
        return bytes;
    }();
    return Equal(sid, installer);
}

// The accounts that run the system and install its programs.
bool IsSystem(PSID sid) {
    return IsWellKnownSid(sid, WinLocalSystemSid) ||
           IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsTrustedInstaller(sid);
}

// Whether an entry that allows anything lets someone besides the user and the system
// change the file. Entries that deny only take away; inherit-only ones are for what a
// folder holds, not for the file itself.
bool OthersMayWrite(PACL list) {
    if (!list) return true;  // no access list at all: everyone may do everything
    constexpr ACCESS_MASK kChanges =
        FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    for (DWORD i = 0; i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(list, i, &entry)) return true;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceFlags & INHERIT_ONLY_ACE) continue;
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
            header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE) {
            continue;
        }
        // The callback entry begins as the plain one does.
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        if (!(allowed->Mask & kChanges)) continue;
        PSID sid = &allowed->SidStart;
        // The owner's placeholders stand for the owner, judged apart.
        if (IsUsers(sid) || IsSystem(sid) || IsWellKnownSid(sid, WinCreatorOwnerSid) ||
            IsWellKnownSid(sid, WinCreatorOwnerRightsSid)) {
            continue;
        }
        return true;
    }
    return false;
}

}  // namespace

bool OwnedByUser(HANDLE file) { return JudgeOwner(file, IsUsers); }

bool OwnedByUserOrSystem(HANDLE file) {
    return JudgeOwner(file, [](PSID owner) { return IsUsers(owner) || IsSystem(owner); });
}

WhoMayWrite WhoMayWriteFile(HANDLE file) {
    if (!OwnersComparable(file)) return {FileOwner::User, false};
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                        &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    WhoMayWrite who;
    if (owner && IsValidSid(owner)) {
        who.owner = IsUsers(owner)    ? FileOwner::User
                    : IsSystem(owner) ? FileOwner::System
                                      : FileOwner::AnotherUser;
    }
    who.othersMayWrite = OthersMayWrite(list);
    LocalFree(descriptor);
    return who;
}

}  // namespace vexlo::win32
