/*
 * Finds the running program's path through /proc and starts programs with posix_spawn.
 * RestartProgram does not look the path up itself: the caller passes it in, and the spawn function
 * it is given does the starting.
 */
#include "update/ProgramRestart.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace vp {

std::string RunningProgramPath() {
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a completely filled buffer counts as unknown;
    // 4095 bytes is the longest path accepted.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

bool SpawnDetached(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t none;
    sigemptyset(&none);
    // The child would otherwise inherit the signals blocked in the calling thread.
    posix_spawnattr_setsigmask(&attributes, &none);
    // A session of its own, so the new copy outlives this process and its terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    int error = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0;
}

bool RestartProgram(const std::string& programPath, const SpawnFunction& spawn) {
    if (programPath.empty() || !spawn)
        return false;
    return spawn(programPath, {programPath});
}

} // namespace vp
