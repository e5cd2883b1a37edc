/*
 * Answers questions about the converter program on POSIX: where its file would sit in a folder,
 * which folders PATH names, whether a file can be run, and who may write a file and any link that
 * leads to it. One instance, made on the first call to NativeConverterFacts, serves every caller.
 * Questions about redirection are passed on to the native file system.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/converter_search.h"
#include "platform/native.h"
#include "platform/posix/native_name.h"
#include "platform/startup.h"

namespace vexlo {
namespace {

// The owner is the effective user (User), root with uid 0 (System), or anyone else (AnotherUser).
// Either the group or the others write bit is enough for othersMayWrite.
WhoMayWrite WritersOf(const struct stat& st) {
    const uid_t me = ::geteuid();
    WhoMayWrite who;
    who.owner = st.st_uid == me  ? FileOwner::User
                : st.st_uid == 0 ? FileOwner::System
                                 : FileOwner::AnotherUser;
    // A link's own mode means nothing: only its owner may change where it leads.
    who.othersMayWrite = !S_ISLNK(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return who;
}

class PosixConverterFacts final : public ConverterFacts {
public:
    std::wstring FileIn(const std::wstring& folder) const override {
        // Both "/usr/bin" and "/usr/bin/" give "/usr/bin/ffmpeg".
        return folder + (folder.ends_with(L'/') ? L"" : L"/") + kConverterFileName;
    }

    std::wstring ProgramFolder() const override { return ProgramDirectory(); }

    // Only the spelling is compared, so "/a" and "/a/" count as different folders.
    bool SameFolder(const std::wstring& a, const std::wstring& b) const override { return a == b; }

    std::vector<std::wstring> PathEntries() const override {
        const char* variable = std::getenv("PATH");
        const std::string path = variable ? variable : "";
        std::vector<std::wstring> entries;
        // Empty fields are kept. "/bin::/usr/bin" gives "/bin", "" and "/usr/bin", and "a:" gives
        // "a" and "". An unset PATH gives a single empty entry.
        for (std::size_t begin = 0; begin <= path.size();) {
            std::size_t end = path.find(':', begin);
            if (end == std::string::npos) end = path.size();
            entries.push_back(posix::DecodeName(path.substr(begin, end - begin)));
            begin = end + 1;
        }
        return entries;
    }

    bool IsFullPath(const std::wstring& folder) const override {
        return !folder.empty() && folder.front() == L'/';
    }

    bool Runnable(const std::wstring& file) const override {
        const std::string name = posix::NativeName(file);
        struct stat st {};
        // The stat follows links, so a link counts if its target is a regular file that access()
        // allows to be executed.
        return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               ::access(name.c_str(), X_OK) == 0;
    }

    // The name itself and, for a link, the file it leads to.
    std::vector<WhoMayWrite> Writers(const std::wstring& file) const override {
        const std::string name = posix::NativeName(file);
        struct stat link {
        }, target{};
        // If either look fails, the result is empty, so a link that leads nowhere reports no
        // writers at all.
        if (name.empty() || ::lstat(name.c_str(), &link) != 0 ||
            ::stat(name.c_str(), &target) != 0) {
            return {};
        }
        if (!S_ISLNK(link.st_mode)) return {WritersOf(target)};
        return {WritersOf(link), WritersOf(target)};
    }

    RenameRisk WhyOthersMayRedirect(const std::wstring& file) const override {
        return NativeFiles().WhyOthersMayRedirect(file);
    }
};

}  // namespace

const wchar_t* const kConverterFileName = L"ffmpeg";

const ConverterFacts& NativeConverterFacts() {
    static const PosixConverterFacts facts;
    return facts;
}

}  // namespace vexlo
