#pragma once

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// What a command-line program of the project said and how it ended.
struct ToolRun {
    int status = -1; // the exit status; -1 when it did not end normally or could not start
    std::string out;
    std::string err;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `program` with `args` passed as they are, under `timeout`: a program that hangs is
// killed after `seconds` and the run ends with timeout's status. Standard output and error are
// caught through files in `folder`; standard error goes to `stderrFd` instead when it is given.
inline ToolRun RunTool(const std::string& folder, const std::string& program,
                       const std::vector<std::string>& args, int seconds = 10, int stderrFd = -1) {
    const std::string outPath = folder + "/.stdout";
    const std::string errPath = folder + "/.stderr";
    std::vector<std::string> command = {"timeout", std::to_string(seconds), program};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    ToolRun r;
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(outPath);
    if (stderrFd < 0)
        r.err = Slurp(errPath);
    return r;
}
