// vorplex-gif convert --format and vorplex-gif export: a clip or a work's GIF written as MP4,
// WebM, animated WebP, APNG or GIF below the size target, with the frames' own delays.
#pragma once

#include <string>
#include <vector>

enum class ExportInput { Clip, Gif };

// Exit status 0 when the file was written, 1 for bad input (a file that cannot be read, a target
// the recording cannot fit, a file that cannot be written), 2 for bad usage (after printing the
// reason; `usage` prints the whole text).
int ExportCommand(const std::vector<std::string>& args, ExportInput input,
                  int (*usage)(const char* problem));

// True when `args` (of convert) ask for another format than the GIF of an ordinary conversion.
bool AsksForExport(const std::vector<std::string>& args);
