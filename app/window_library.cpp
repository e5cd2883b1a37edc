#include "app/window_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/native.h"
#include "platform/startup.h"

namespace vexlo {
namespace {

// Who may have put a file there: the system, the user, or whoever installed the program
// (who could change the program itself as well).
bool TrustedOwner(uid_t owner, uid_t programOwner) {
    return owner == 0 || owner == ::geteuid() || owner == programOwner;
}

// A folder others may write in lets them swap what it holds, unless its sticky bit keeps
// each entry to its owner, whom the next step checks.
bool OthersMayChange(const struct stat& st, uid_t programOwner) {
    if (!TrustedOwner(st.st_uid, programOwner)) return true;
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return othersWrite && !(S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0);
}

}  // namespace

WindowLibrary LoadWindowLibrary(const std::string& relative) {
    WindowLibrary library;
    const std::wstring programDir = ProgramDirectory();
    const std::optional<std::string> dir = NativeCodec().ToEightBit(programDir);
    struct stat program {};
    if (programDir.empty() || !dir || ::stat("/proc/self/exe", &program) != 0) {
        library.problem = WindowLibraryProblem::Missing;
        return library;
    }
    // Shown as the folders read, should it not be there.
    library.path = std::filesystem::path(*dir + "/" + relative).lexically_normal().string();

    char resolved[PATH_MAX];
    if (::realpath(library.path.c_str(), resolved) == nullptr) {
        library.problem = WindowLibraryProblem::Missing;
        library.detail = std::strerror(errno);
        return library;
    }
    library.path = resolved;
    // Every folder from the root down, then the file: with none of them open to others,
    // what is checked here is what the loader then opens.
    for (std::size_t slash = 0; slash != std::string::npos;
         slash = library.path.find('/', slash + 1)) {
        const std::string part = slash == 0 ? "/" : library.path.substr(0, slash);
        struct stat st {};
        if (::stat(part.c_str(), &st) != 0 || OthersMayChange(st, program.st_uid)) {
            library.problem = WindowLibraryProblem::OthersMayChange;
            return library;
        }
    }
    struct stat file {};
    if (::stat(resolved, &file) != 0 || OthersMayChange(file, program.st_uid)) {
        library.problem = WindowLibraryProblem::OthersMayChange;
        return library;
    }

    // Never closed: the toolkit's own clean-up runs at the program's exit.
    void* handle = ::dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) {
        library.entry = reinterpret_cast<WindowEntry>(::dlsym(handle, kWindowEntryName));
    }
    if (library.entry == nullptr) {
        library.problem = WindowLibraryProblem::NotLoadable;
        const char* why = ::dlerror();
        library.detail = why ? why : "";
    }
    return library;
}

}  // namespace vexlo
