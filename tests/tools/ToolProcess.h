// Runs vorplex-gif as a child process the test can kill, optionally with a file size limit that
// stands for a full disk (writes past it fail with EFBIG instead of stopping the process).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace vp::testing {

inline pid_t StartTool(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    std::vector<char*> argv;
    std::string program = VP_GIF_TOOL;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (fileSizeLimit != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN); // kept across exec
            rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// The exit status, or -signal when the child was killed.
inline int WaitTool(pid_t child) {
    int raw = 0;
    if (::waitpid(child, &raw, 0) != child)
        return -1000;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
}

inline int RunTool(const std::vector<std::string>& args, rlim_t fileSizeLimit = RLIM_INFINITY) {
    return WaitTool(StartTool(args, fileSizeLimit));
}

} // namespace vp::testing
