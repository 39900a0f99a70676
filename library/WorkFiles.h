// The works on disk and their names: a work "2014.01.14.11.06.50" is the GIF
// "gif/2014.01.14.11.06.50.gif" and, until its conversion has finished, the clip
// "movies/2014.01.14.11.06.50.clip". Paths are relative to the start-up directory, which is the
// current directory. Any thread.
#pragma once

#include <string>
#include <vector>

namespace vp {

inline constexpr char kGifFolder[] = "gif";
inline constexpr char kMoviesFolder[] = "movies";

// The work's name taken from a path: for one ending in ".gif" the 19 characters before it, for
// one ending in ".clip" the same, whatever the folder part; any other path gives the empty text.
// A shorter path gives all it has before the extension.
std::string WorkNameFromPath(const std::string& path);
std::string GifPathOfWork(const std::string& name);  // "gif/<name>.gif"
std::string ClipPathOfWork(const std::string& name); // "movies/<name>.clip"

// The works to list, newest first (file names in descending byte order): every regular file of
// `gifFolder` whose name contains ".gif" (our own unfinished "*.gif.part" excepted), and every
// "*.clip" of `moviesFolder` that has no GIF yet (a recording or conversion the program did not
// live to finish), which then still waits for its conversion. Missing folders list nothing.
std::vector<std::string> ListWorkPaths(const std::string& gifFolder = kGifFolder,
                                       const std::string& moviesFolder = kMoviesFolder);

// Whether the path names a regular file that can be opened for reading.
bool ReadableFileExists(const std::string& path);

} // namespace vp
