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
// Where the size loop of a work keeps the GIFs of its passes until one is the work's GIF.
inline constexpr char kTempFolder[] = "temp";

// The work's name taken from a path: the whole file name without its ".gif" or ".clip", so that a
// work keeps the name of the file it was listed from ("Copy of 2014.01.14.11.06.50" included) and
// its paths lead back to that file; any other path gives the empty text.
std::string WorkNameFromPath(const std::string& path);
std::string GifPathOfWork(const std::string& name);  // "gif/<name>.gif"
std::string ClipPathOfWork(const std::string& name); // "movies/<name>.clip"

// The works to list, newest first (file names in descending byte order): every regular file of
// `gifFolder` whose name ends in ".gif", and every "*.clip" of `moviesFolder` that has no GIF yet
// (a recording or conversion the program did not live to finish), which then still waits for its
// conversion. Missing folders list nothing.
std::vector<std::string> ListWorkPaths(const std::string& gifFolder = kGifFolder,
                                       const std::string& moviesFolder = kMoviesFolder);

// Whether the path names a regular file that can be opened for reading.
bool ReadableFileExists(const std::string& path);

} // namespace vp
