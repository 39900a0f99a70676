/*
 * Turns work names into relative paths and back, and scans the two folders for the works to list.
 * A work with both files is listed once, by its GIF: the GIFs are gathered first, and a clip is
 * added only when no readable GIF of the same name exists. No state is kept, so each call sees the
 * disk as it is then.
 */
#include "library/WorkFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace vp {

namespace {

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file name of the path without the extension of `extensionBytes`.
std::string nameBefore(const std::string& path, size_t extensionBytes) {
    // The callers have checked the ending, so the subtraction cannot wrap. For "gif/a.gif" start
    // is 4, and 9 - 4 - 4 leaves the one letter "a".
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, path.size() - start - extensionBytes);
}

std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

} // namespace

std::string WorkNameFromPath(const std::string& path) {
    if (endsWith(path, ".gif"))
        return nameBefore(path, 4);
    if (endsWith(path, ".clip"))
        return nameBefore(path, 5);
    return {};
}

std::string GifPathOfWork(const std::string& name) {
    return std::string(kGifFolder) + "/" + name + ".gif";
}

std::string ClipPathOfWork(const std::string& name) {
    return std::string(kMoviesFolder) + "/" + name + ".clip";
}

bool ReadableFileExists(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here. A directory opens
    // too, so fstat has to decide.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular;
}

std::vector<std::string> ListWorkPaths(const std::string& gifFolder,
                                       const std::string& moviesFolder) {
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code error;
    // The error_code overloads do not throw; a missing folder ends the loop at once.
    for (fs::directory_iterator it(gifFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(error) && endsWith(name, ".gif"))
            paths.push_back(gifFolder + "/" + name);
    }
    error.clear();
    for (fs::directory_iterator it(moviesFolder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(error) || !endsWith(name, ".clip"))
            continue;
        const std::string work = name.substr(0, name.size() - 5);
        if (!ReadableFileExists(gifFolder + "/" + work + ".gif"))
            paths.push_back(moviesFolder + "/" + name);
    }
    // Compared without the folder, since by whole path every "movies/" entry would sort ahead of
    // every "gif/" one.
    std::sort(paths.begin(), paths.end(),
              [](const std::string& a, const std::string& b) { return fileName(a) > fileName(b); });
    return paths;
}

} // namespace vp
