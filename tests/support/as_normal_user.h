#pragma once

#include <functional>

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `check` as a user whom permissions hold back. Root passes every permission check, so a
// test that runs as root runs `check` in a child process that has given up root for the user
// "nobody" (65534); the check's own failures print there. Returns whether the check held. Files
// the check needs must be reachable by others (folders made by mkdtemp are not).
inline bool HoldsAsNormalUser(const std::function<bool()>& check) {
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 &&
                             ::setuid(65534) == 0 && ::geteuid() != 0;
        ::_exit(!dropped ? 2 : check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "no child process for the user nobody";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        ADD_FAILURE() << "could not become the user nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
