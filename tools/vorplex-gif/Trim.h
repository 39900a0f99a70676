// vorplex-gif trim: a work's GIF cut to a range less dropped stretches and converted again under
// the size target, from the work's clip when one is given and still exists.
#pragma once

#include <string>
#include <vector>

// Exit status 0 when the GIF was written, 1 for bad input (a bad number, a range outside the
// work, everything dropped, a file that is not a GIF, a GIF that cannot be written), 2 for bad
// usage (after printing the reason; `usage` prints the whole text).
int TrimCommand(const std::vector<std::string>& args, int (*usage)(const char* problem));
