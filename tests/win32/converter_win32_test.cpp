// Where the Windows port finds ffmpeg.exe, under wine with real access lists: the start-up
// folder first, passing over a program other users may change, then the PATH.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
// The dialog's own control ids carry these names (with the same values).
#undef IDOK
#undef IDCANCEL

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/common/messages.h"
#include "foreign_file.h"
#include "platform/native.h"
#include "support/temp_dir.h"

namespace vexlo {
namespace {

// PATH set to one folder for as long as it lives.
class PathSetTo {
public:
    explicit PathSetTo(const std::wstring& folder) {
        const DWORD n = GetEnvironmentVariableW(L"PATH", nullptr, 0);
        saved_.resize(n);
        saved_.resize(n ? GetEnvironmentVariableW(L"PATH", saved_.data(), n) : 0);
        SetEnvironmentVariableW(L"PATH", folder.c_str());
    }
    ~PathSetTo() { SetEnvironmentVariableW(L"PATH", saved_.c_str()); }
    PathSetTo(const PathSetTo&) = delete;
    PathSetTo& operator=(const PathSetTo&) = delete;

private:
    std::wstring saved_;
};

// Adds to the file's access list an entry that lets everyone write it, as a folder shared
// with other users may give its files. True once the file's access list, read back, says so.
bool LetEveryoneWrite(const std::wstring& file) {
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &old, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    EXPLICIT_ACCESSW entry{};
    entry.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL changed = nullptr;
    bool set = SetEntriesInAclW(1, &entry, old, &changed) == ERROR_SUCCESS &&
               SetNamedSecurityInfoW(const_cast<LPWSTR>(file.c_str()), SE_FILE_OBJECT,
                                     DACL_SECURITY_INFORMATION, nullptr, nullptr, changed,
                                     nullptr) == ERROR_SUCCESS;
    if (changed) LocalFree(changed);
    LocalFree(descriptor);
    // Read back: the entry must be kept for the test to mean anything.
    PACL now = nullptr;
    descriptor = nullptr;
    bool kept = false;
    if (set &&
        GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &now, nullptr, &descriptor) == ERROR_SUCCESS &&
        now) {
        for (DWORD i = 0; i < now->AceCount && !kept; ++i) {
            void* ace = nullptr;
            if (!GetAce(now, i, &ace)) continue;
            const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
            kept = allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                   (allowed->Mask & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL)) != 0 &&
                   EqualSid(const_cast<DWORD*>(&allowed->SidStart), everyone);
        }
    }
    if (descriptor) LocalFree(descriptor);
    FreeSid(everyone);
    return kept;
}

// An ffmpeg.exe in the start-up folder is run only while no one else may change it: one
// whose access list lets everyone write it is passed over, with a line saying so, and the
// next one in the search order (here on the PATH) is taken.
TEST(Win32Converter, AnFfmpegOthersMayChangeIsPassedOverAndSaid) {
    test::TempDir start, onPath;
    std::filesystem::copy_file(VEXLO_STANDIN, start / "ffmpeg.exe");
    std::filesystem::copy_file(VEXLO_STANDIN, onPath / "ffmpeg.exe");
    const PathSetTo path(onPath.wide());

    const ConverterLocation mine = NativeLauncher().LocateConverter(start.wide());
    ASSERT_TRUE(mine.path);
    EXPECT_EQ(*mine.path, start.Wide("ffmpeg.exe"));
    EXPECT_TRUE(mine.skipped.empty());

    ASSERT_TRUE(LetEveryoneWrite(start.Wide("ffmpeg.exe")));
    const ConverterLocation where = NativeLauncher().LocateConverter(start.wide());
    ASSERT_TRUE(where.path);
    EXPECT_EQ(*where.path, onPath.Wide("ffmpeg.exe"));
    EXPECT_EQ(where.skipped, start.Wide("ffmpeg.exe"));
    EXPECT_EQ(messages::ConverterSkipped(where.skipped, where.skippedWhy),
              L"Not running " + start.Wide("ffmpeg.exe") +
                  L" : other users may change it; looking for ffmpeg in the next place.");
}

// An ffmpeg.exe that another user owns is passed over too, though no one else may write it.
TEST(Win32Converter, AnotherUsersFfmpegIsPassedOverAndSaid) {
    const std::filesystem::path theirs = test::TheirProgram();
    if (!std::filesystem::exists(theirs)) {
        GTEST_SKIP() << "no program of another user here (the test runner makes one as root)";
    }
    test::TempDir onPath;
    std::filesystem::copy_file(VEXLO_STANDIN, onPath / "ffmpeg.exe");
    const PathSetTo path(onPath.wide());
    const ConverterLocation where =
        NativeLauncher().LocateConverter(theirs.parent_path().wstring());
    ASSERT_TRUE(where.path);
    EXPECT_EQ(*where.path, onPath.Wide("ffmpeg.exe"));
    EXPECT_EQ(where.skipped, theirs.wstring());
    EXPECT_EQ(where.skippedWhy, ConverterSkip::OwnedByAnotherUser);
}

}  // namespace
}  // namespace vexlo
