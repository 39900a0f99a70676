// Starting the program again after an update installed a new copy of it: a new process in a
// session of its own, from the program's path, while the running one goes on to end. Called on
// the user-interface thread; the spawn is a parameter so tests can see what would be started.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vp {

using SpawnFunction =
    std::function<bool(const std::string& path, const std::vector<std::string>& arguments)>;

// The full path of the running program's file (from /proc/self/exe); empty when unknown. Read
// it before an update moves the file: afterwards the link names the moved-away copy.
std::string RunningProgramPath();

// Starts path with the arguments (the first is the program's own name) as a detached process:
// its own session, default signal mask, the current directory and environment inherited.
bool SpawnDetached(const std::string& path, const std::vector<std::string>& arguments);

// Starts the program at programPath again through spawn. False when the path is empty or the
// spawn fails.
bool RestartProgram(const std::string& programPath, const SpawnFunction& spawn = SpawnDetached);

} // namespace vp
