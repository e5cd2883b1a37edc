#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/posix/native_name.h"
#include "platform/private_dir.h"

namespace vexlo {
namespace {

// $TMPDIR when it names a directory by an absolute path, as the other tools take it.
std::string TemporaryBase() {
    const char* variable = std::getenv("TMPDIR");
    struct stat st {};
    if (variable && variable[0] == '/' && ::stat(variable, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string base = variable;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        return base;
    }
    return "/tmp";
}

}  // namespace

PrivateDirectoryResult MakePrivateDirectory(const std::wstring& prefix) {
    const auto name = posix::EncodeName(prefix);
    if (!name || name->find('/') != std::string::npos) {
        return {{}, posix::ErrorText(EINVAL)};
    }
    const std::string base = TemporaryBase();
    // Another user who may rename what the base holds could put a directory of theirs in
    // the place of this one, and a link in it for the converter log.
    if (const std::wstring why = posix::WhyOthersMayRename(base); !why.empty()) {
        return {{}, why + L" (set TMPDIR to a folder of your own)"};
    }
    std::string pattern = base + "/" + *name + "XXXXXX";
    // mkdtemp makes the directory with mode 0700 and fails on any name that exists.
    if (!::mkdtemp(pattern.data())) return {{}, posix::ErrorText(errno)};
    return {posix::DecodeName(pattern), {}};
}

bool RemovePrivateDirectory(const std::wstring& path) {
    const std::string name = posix::NativeName(path);
    if (name.empty()) return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string entryName = entry->d_name;
                if (entryName == "." || entryName == "..") continue;
                // Without AT_REMOVEDIR a directory stays, and a link goes, not its target.
                (void)::unlinkat(::dirfd(dir), entryName.c_str(), 0);
            }
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    return ::rmdir(name.c_str()) == 0 || errno == ENOENT;
}

}  // namespace vexlo
