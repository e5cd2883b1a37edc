// A folder's names on Windows: the folder opened first (to tell what it is and to identify
// it), then its names as the system's search gives them, with their attributes.
#include <windows.h>

#include <string>

#include "platform/folder_list.h"
#include "platform/win32/win32_handle.h"
#include "platform/win32/win32_text.h"

namespace vexlo {
namespace {

// Builds a listing that carries only a result and the system's text for the error code; the
// identity, the entries and the cut flag keep their default values.
FolderListing Refused(FolderListing::Result result, DWORD error) {
    FolderListing listing;
    listing.result = result;
    listing.reason = win32::ErrorText(error);
    return listing;
}

// Sorts a Windows error code into the listing's result kinds. An invalid name counts as missing,
// and any code not named here, such as a sharing violation, becomes Failed.
FolderListing::Result ResultOf(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return FolderListing::Result::Missing;
        case ERROR_ACCESS_DENIED:
            return FolderListing::Result::Denied;
        case ERROR_DIRECTORY:
            return FolderListing::Result::NotAFolder;
        default:
            return FolderListing::Result::Failed;
    }
}

// A symbolic link or a junction leads elsewhere. Other reparse points (a cloud file's
// placeholder, a deduplicated file) are the file or folder they stand for.
bool LeadsElsewhere(DWORD attributes, DWORD tag) {
    // The tag is looked at only when the reparse attribute is set, so a plain entry never counts
    // as a link, whatever its tag field holds.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
    constexpr DWORD kWslLink = 0xA000001D;  // a link made by the Linux subsystem
    return tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT || tag == kWslLink;
}

}  // namespace

// The folder is opened and checked before the search runs on the same path. The identity and the
// kind come from that handle, and the names come from the search. At most limit names are kept;
// "." and ".." are never counted or kept.
FolderListing ListFolder(const std::wstring& folder, bool throughLink, std::size_t limit) {
    // The pattern built below reads folder.back(), which needs at least one character, so an empty
    // path is reported as missing here.
    if (folder.empty()) return Refused(FolderListing::Result::Missing, ERROR_PATH_NOT_FOUND);
    // Backup semantics let CreateFile open a directory at all. Without throughLink, opening the
    // reparse point gives a link or junction itself rather than where it leads.
    const DWORD open =
        FILE_FLAG_BACKUP_SEMANTICS | (throughLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    // All sharing is granted, so this open does not stop others from reading, writing, renaming or
    // deleting while the folder is listed.
    const win32::Handle own(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, open, nullptr));
    if (!own.valid()) {
        const DWORD error = GetLastError();
        return Refused(ResultOf(error), error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(own.get(), &info)) {
        const DWORD error = GetLastError();
        return Refused(FolderListing::Result::Failed, error);
    }
    // Anything but a directory is refused. So is a directory that is itself a reparse point when
    // links are not to be followed.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (!throughLink && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
        return Refused(FolderListing::Result::NotAFolder, ERROR_DIRECTORY);
    }
    FolderListing listing;
    listing.result = FolderListing::Result::Listed;
    // The volume serial and the 64-bit file index put together: for example, index high 1 and low
    // 2 give 0x100000002.
    listing.identity = {
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};

    const wchar_t last = folder.back();
    // For example, "C:\\" becomes "C:\\*" and "C:\\data" becomes "C:\\data\\*".
    const std::wstring pattern = folder + (last == L'\\' || last == L'/' ? L"*" : L"\\*");
    WIN32_FIND_DATAW data{};
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A drive's root holds no "." or "..": an empty one finds nothing at all.
        if (error == ERROR_FILE_NOT_FOUND) return listing;
        return Refused(ResultOf(error), error);
    }
    // The search's normal end code, so a stop at the limit, which sets no error, is not taken for
    // a failure.
    DWORD error = ERROR_NO_MORE_FILES;
    for (;;) {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..") {
            // Checked before adding, so cut means at least one more name existed. With a limit of
            // 0, the first real name sets cut and the entries stay empty.
            if (listing.entries.size() >= limit) {
                listing.cut = true;
                break;
            }
            FolderEntry found;
            found.name = name;
            const DWORD attributes = data.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                found.kind = FolderEntry::Kind::Folder;
            } else if (attributes & FILE_ATTRIBUTE_DEVICE) {
                found.kind = FolderEntry::Kind::Other;
            } else {
                found.kind = FolderEntry::Kind::File;
            }
            found.link = LeadsElsewhere(attributes, data.dwReserved0);
            found.hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
            listing.entries.push_back(std::move(found));
        }
        if (!FindNextFileW(search, &data)) {
            error = GetLastError();
            break;
        }
    }
    FindClose(search);
    // A search that stops for any reason but running out of names discards the entries gathered
    // and reports Failed.
    if (!listing.cut && error != ERROR_NO_MORE_FILES) {
        return Refused(FolderListing::Result::Failed, error);
    }
    return listing;
}

}  // namespace vexlo
