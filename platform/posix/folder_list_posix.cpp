// A folder's names on Linux: the folder opened once, its names read and each looked at
// relative to that descriptor, so that what is said of a name is said of this folder's.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/folder_list.h"
#include "platform/posix/native_name.h"

namespace vexlo {
namespace {

FolderListing Refused(FolderListing::Result result, int error) {
    FolderListing listing;
    listing.result = result;
    listing.reason = posix::ErrorText(error);
    return listing;
}

FolderListing::Result ResultOf(int error) {
    switch (error) {
        case ENOENT:
            return FolderListing::Result::Missing;
        case EACCES:
        case EPERM:
            return FolderListing::Result::Denied;
        case ENOTDIR:
        case ELOOP:
            return FolderListing::Result::NotAFolder;
        default:
            return FolderListing::Result::Failed;
    }
}

FolderEntry::Kind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FolderEntry::Kind::File;
    if (S_ISDIR(mode)) return FolderEntry::Kind::Folder;
    return FolderEntry::Kind::Other;
}

}  // namespace

FolderListing ListFolder(const std::wstring& folder, bool throughLink, std::size_t limit) {
    const std::string name = posix::NativeName(folder);
    if (name.empty()) return Refused(FolderListing::Result::Missing, ENOENT);
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (throughLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(name.c_str(), flags);
    if (fd < 0) return Refused(ResultOf(errno), errno);
    struct stat own {};
    if (::fstat(fd, &own) != 0) {
        const int error = errno;
        ::close(fd);
        return Refused(FolderListing::Result::Failed, error);
    }
    // The stream owns the descriptor from here on.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        return Refused(FolderListing::Result::Failed, error);
    }
    FolderListing listing;
    listing.result = FolderListing::Result::Listed;
    listing.identity = {static_cast<std::uint64_t>(own.st_dev),
                        static_cast<std::uint64_t>(own.st_ino)};
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
        if (listing.entries.size() >= limit) {
            listing.cut = true;
            break;
        }
        FolderEntry found;
        found.name = posix::DecodeName(raw);
        struct stat st {};
        if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            found.link = S_ISLNK(st.st_mode);
            // A link is what it leads to; one that leads nowhere stays Other.
            const bool known = !found.link || ::fstatat(fd, raw, &st, 0) == 0;
            if (known) found.kind = KindOf(st.st_mode);
        }
        listing.entries.push_back(std::move(found));
        errno = 0;
    }
    // A read that failed part way is no listing: what it holds would be said to be all.
    if (errno != 0 && !listing.cut) {
        const int error = errno;
        ::closedir(dir);
        return Refused(FolderListing::Result::Failed, error);
    }
    ::closedir(dir);
    return listing;
}

}  // namespace vexlo
