// vorplex-gif record: the recording threads run from the command line on the current X display.
#pragma once

#include <string>
#include <vector>

// Exit status 0 when the clip was written, 1 for no display or no clip, 2 for bad usage (after
// printing the reason; `usage` prints the whole text).
int RecordCommand(const std::vector<std::string>& args, int (*usage)(const char* problem));
