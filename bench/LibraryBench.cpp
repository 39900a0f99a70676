// Benchmarks of the works library on the real clock: opening a library of 500 works (time and
// peak memory), the time from the pointer resting on a 3 MB work to its first frame, and the CPU
// that playing a 200 x 120 work costs. Runs on Qt's offscreen platform unless told otherwise;
// prints one line per figure.
#include "gifmaking/ConvertClip.h"
#include "gifmaking/ThumbnailIndex.h"
#include "library/GifSharer.h"
#include "library/ui/CMovieLibraryDlg.h"
#include "library/ui/CMovieThumbnail.h"
#include "settings/AppPaths.h"
#include "settings/RecorderSettings.h"
#include "tests/gifmaking/TestFrames.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace vp;
namespace fs = std::filesystem;

// Gives the dialog a sharer that does nothing, so the benchmark needs no sharing service.
class NoSharer final : public GifSharer {
public:
    void ShareGif(const std::string&) override {}
};

// User plus system time of the whole process, all threads together. Only the difference between
// two readings is of use.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The highest resident size so far, in kilobytes on Linux. It never falls, so a reading also
// covers everything that ran before it.
long peakRssKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Converts generated frames into gif/<name>.gif.
bool makeGif(const std::string& name, const std::vector<testing::Frame>& frames, int32_t width,
             int32_t height, int32_t delayMs) {
    // The paths are relative, so the working folder must be set and its subfolders made before the
    // first call.
    return testing::writeGifOfFrames("temp/" + name + ".clip", "gif/" + name + ".gif", frames,
                                     width, height, delayMs);
}

std::string workName(int i) {
    char name[32];
    // Names stay unique for i below 500: the day changes every 20 works, the minute tells those 20
    // apart, and the month changes at 400, where the days start again. For example, 437 gives
    // month 2, day 2, hour 19, minute 17.
    std::snprintf(name, sizeof name, "2014.%02d.%02d.%02d.%02d.%02d", 1 + i / 400 % 12,
                  1 + i / 20 % 20, i / 10 % 24, i % 60, 7);
    return name;
}

// Runs the event loop until the condition holds; the milliseconds it took.
template <typename Condition> double runUntil(Condition condition, double limitMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested first, so one that already holds costs almost nothing. On a timeout
    // the function simply returns about limitMs, and the caller cannot tell this from a late
    // success. The loop polls without sleeping, which makes it unfit for measuring processor use.
    while (!condition() && timer.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

// Runs three measurements in a scratch folder: opening 500 works, the first frame of a big one,
// and playing a small one. Each has its own block, so its dialog and index are gone before the
// files are cleared for the next. With the argument "open" it ends after the first.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const fs::path root =
        fs::temp_directory_path() / ("vorplex-library-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    // Everything below uses relative paths such as gif/, so the move comes before the folders are
    // made.
    fs::current_path(root);
    InitStartupDirectory();
    CreateWorkingFolders();
    RecorderSettings settings;
    NoSharer sharer;

    // 500 works: one generated 200 x 120 GIF of 20 frames under 500 names, each with its
    // thumbnail in the database.
    const auto frames = [](int count, int w, int h) {
        std::vector<testing::Frame> result;
        for (int t = 0; t < count; ++t)
            result.push_back(testing::screenFrame(w, h, t));
        return result;
    };
    if (!makeGif("model", frames(20, 200, 120), 200, 120, 100))
        return 1;
    {
        // This index only fills the database; its block ends before the measurement, which reads
        // the records back into a new one.
        ThumbnailIndex seed;
        const testing::Frame picture = testing::screenFrame(200, 113, 0);
        for (int i = 0; i < 500; ++i) {
            // Copying one encoded file is far quicker than encoding 500.
            fs::copy_file("gif/model.gif", "gif/" + workName(i) + ".gif");
            AddThumbnail(seed, workName(i), 200, 113, picture);
        }
        // The model has no thumbnail record, and would otherwise show up as one work too many.
        fs::remove("gif/model.gif");
    }
    const bool openOnly = argc > 1 && std::string(argv[1]) == "open";
    // Taken after the works are made, so their cost is already in the "before" figure.
    const long rssBefore = peakRssKb();
    {
        QElapsedTimer timer;
        timer.start();
        // All the readings below count from this one start, and the printed steps are differences:
        // load 40, create 100 and open 130 ms would print as 40, 60 and 30.
        const double cpuStart = cpuSeconds();
        ThumbnailIndex thumbnails;
        LoadThumbnailRecords(thumbnails); // as the program reads them at start
        const double loadCpuMs = (cpuSeconds() - cpuStart) * 1000;
        const double loadMs = double(timer.nsecsElapsed()) / 1e6;
        CMovieLibraryDlg library(nullptr, settings, &sharer, &thumbnails);
        library.setPageSize(210, 700);
        library.create();
        const double createMs = double(timer.nsecsElapsed()) / 1e6;
        library.show();
        // show() only asks for painting; the first paint happens while these events are handled.
        QApplication::processEvents();
        const double openMs = double(timer.nsecsElapsed()) / 1e6;
        const double openCpuMs = (cpuSeconds() - cpuStart) * 1000;
        std::printf("open 500 works: CPU time %.0f ms in all, %.0f ms of it the thumbnail "
                    "database (wall time depends on the machine's load)\n",
                    openCpuMs, loadCpuMs);
        std::printf("open 500 works: thumbnail database %.0f ms, page and tiles %.0f ms, first "
                    "paint %.0f ms\n",
                    loadMs, createMs - loadMs, openMs - createMs);
        std::printf(
            "open 500 works: %.0f ms (thumbnails loaded, page created and shown), %zu tiles\n",
            openMs, library.tiles().size());
        // Tiles out of view are drawn later from the event loop, so this keeps it running for up
        // to a minute. The peak memory is read afterwards and includes them.
        const double rest = runUntil([&] { return library.thumbnailsToDraw() == 0; }, 60000);
        std::printf("open 500 works: the thumbnails of the tiles out of view drawn %.0f ms later\n",
                    rest);
        std::printf("open 500 works: peak resident memory %.1f MB (%.1f MB before opening)\n",
                    double(peakRssKb()) / 1024.0, double(rssBefore) / 1024.0);
    }
    // With the folder empty, the next library holds a single work, and tiles().at(0) is sure to be
    // it.
    for (const auto& entry : fs::directory_iterator("gif"))
        fs::remove(entry.path());
    fs::remove(kThumbnailDbPath);
    if (openOnly) {
        // Steps out of the scratch folder before deleting it, so the process is not left in a
        // folder that no longer exists.
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
        return 0;
    }

    // A 3 MB work: noise packs badly, so 640 x 480 frames make a big file quickly.
    {
        // Eight frames of 307,200 pixels make about 2.5 million indexes that hardly compress; a
        // different seed for each keeps the frames from repeating.
        std::vector<testing::Frame> noise;
        for (int t = 0; t < 8; ++t)
            noise.push_back(testing::randomFrame(640, 480, uint32_t(t + 1)));
        if (!makeGif("2014.05.05.05.05.05", noise, 640, 480, 100))
            return 1;
        ThumbnailIndex thumbnails;
        CMovieLibraryDlg library(nullptr, settings, &sharer, &thumbnails);
        library.setPageSize(210, 400);
        library.create();
        library.show();
        QApplication::processEvents();
        CMovieThumbnail* tile = library.tiles().at(0);
        double worstMs = 0, sumMs = 0;
        const int rounds = 10;
        for (int round = 0; round < rounds; ++round) {
            QCursor::setPos(-1000, -1000);
            // Each round waits for the tile to let its picture go, so that the GIF has to be read
            // again.
            runUntil([&] { return !tile->isHovered() && tile->picture().isNull(); }, 500);
            QCursor::setPos(tile->mapToGlobal(QPoint(100, 50)));
            // A width of 640 is the GIF's own, which tells its frame from a smaller picture. The
            // time runs from the pointer move, so any wait before loading is included.
            const double ms =
                runUntil([&] { return tile->hasGif() && tile->picture().width() == 640; });
            worstMs = std::max(worstMs, ms);
            sumMs += ms;
        }
        std::printf(
            "first frame of a %.1f MB GIF after the pointer rests: mean %.1f ms, worst %.1f ms "
            "(of %d)\n",
            double(fs::file_size("gif/2014.05.05.05.05.05.gif")) / 1048576.0, sumMs / rounds,
            worstMs, rounds);
        QCursor::setPos(-1000, -1000);
        runUntil([&] { return !tile->isHovered(); }, 500);
    }
    for (const auto& entry : fs::directory_iterator("gif"))
        fs::remove(entry.path());

    // Playing a 200 x 120 work for ten seconds.
    {
        // 40 frames of 83 ms last about 3.3 seconds, so ten seconds show the work about three
        // times.
        if (!makeGif("2014.06.06.06.06.06", frames(40, 200, 120), 200, 120, 83))
            return 1;
        ThumbnailIndex thumbnails;
        CMovieLibraryDlg library(nullptr, settings, &sharer, &thumbnails);
        library.setPageSize(210, 400);
        library.create();
        library.show();
        QApplication::processEvents();
        CMovieThumbnail* tile = library.tiles().at(0);
        QCursor::setPos(tile->mapToGlobal(QPoint(100, 50)));
        // Loading is over before the processor time is first read, so only playing is counted.
        runUntil([&] { return tile->hasGif(); });
        // The event loop sleeps between the timers; once a second the frame shown is noted, to
        // show that the work kept playing.
        std::vector<int> shown;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] { shown.push_back(tile->frameNumber()); });
        sampler.start(1000);
        QEventLoop loop;
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        const double cpuStart = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        loop.exec();
        const double cpu = cpuSeconds() - cpuStart;
        std::string frames;
        for (int frame : shown)
            frames += " " + std::to_string(frame);
        // Divides by the time measured, not the ten seconds asked for: 0.25 s of processor time
        // over 10 s prints 2.50 %.
        std::printf("playing a 200 x 120 work: %.2f %% of one core over %.1f s (frames shown each "
                    "second:%s)\n",
                    100.0 * cpu / (double(wall.elapsed()) / 1000.0),
                    double(wall.elapsed()) / 1000.0, frames.c_str());
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return 0;
}
