// Permission checks tested as a user whom permissions bind (POSIX only): as root, who may
// read and write whatever a mode says, the check runs in a child that has become another
// user (65534, nobody) and owns the files it looks at; as anyone else it runs as it is.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace vexlo::test {

inline constexpr uid_t kAnotherUser = 65534;

// Gives `tree` (the folder and all in it, links themselves) to `user`, as root alone may.
inline void GiveAway(const std::filesystem::path& tree, uid_t user) {
    ASSERT_EQ(::lchown(tree.c_str(), user, user), 0) << tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
    }
}

// Runs `check` as a user whom permissions bind; as root, `tree` is given to that user first.
// The child's failed expectations fail the test through its exit status.
inline void AsUnprivilegedUser(const std::filesystem::path& tree,
                               const std::function<void()>& check) {
    if (::geteuid() != 0) {
        check();
        return;
    }
    GiveAway(tree, kAnotherUser);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kAnotherUser) != 0 ||
            ::setuid(kAnotherUser) != 0) {
            ::_exit(3);
        }
        check();
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 3) << "the child could not become user " << kAnotherUser;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check failed as user " << kAnotherUser;
    GiveAway(tree, ::geteuid());
}

}  // namespace vexlo::test
