// The name and the clip file of a new recording. A recording is named after the local time of its
// start ("2014.01.14.11.06.50"); a name that a work has already (its clip, its GIF, or a tile of
// the library) moves on to the next second until one is free, so two recordings started within
// one second, or in the hour that repeats when the clock goes back, never share their files. The
// clip is created here, exclusively, which reserves the name. Any thread; paths are relative to
// the start-up directory.
#pragma once

#include <ctime>
#include <functional>
#include <string>

namespace vp {

struct NewClip {
    std::string name; // "2014.01.14.11.06.50"
    std::string path; // "movies/<name>.clip", created empty
    int error = 0;    // the system's error number when no clip could be created
};

// Tries the names of `when` and the seconds after it; `taken` names works the files do not show
// (the library's tiles). Creates the clip of the first free name. False with `error` set when a
// clip cannot be created for a reason other than its name (a full disk, a folder that cannot be
// written), or when no name of the next day is free.
bool CreateNewClip(std::time_t when, const std::function<bool(const std::string&)>& taken,
                   NewClip& clip);

} // namespace vp
