// The works library page on its own, for looking at it: fills a temporary start-up directory with
// a few generated works and one fresh recording that converts, shows the page at the top-left of
// the screen and prints "ready X Y" with the screen point of the middle of the second tile, where
// a script can rest the pointer to play that work. Ends after --quit-after-ms N.
#include "gifmaking/ConvertClip.h"
#include "gifmaking/ThumbnailIndex.h"
#include "library/GifSharer.h"
#include "library/ui/CMovieLibraryDlg.h"
#include "library/ui/CMovieThumbnail.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "settings/GameProfile.h"
#include "settings/RecorderSettings.h"
#include "tests/gifmaking/TestFrames.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace vp;

class NoSharer final : public GifSharer {
public:
    void ShareGif(const std::string&) override {}
};

// A little scene per work: the generated desktop, its window moved along with time.
std::vector<testing::Frame> scene(int count, int width, int height, int shift) {
    std::vector<testing::Frame> frames;
    for (int t = 0; t < count; ++t)
        frames.push_back(testing::screenFrame(width, height, t + shift));
    return frames;
}

void makeWork(ThumbnailIndex& thumbnails, const std::string& name, int width, int height, int shift,
              bool convert) {
    const std::vector<testing::Frame> frames = scene(24, width, height, shift);
    const std::string clipPath = (convert ? "temp/" : "movies/") + name + ".clip";
    testing::writeClip(clipPath, frames, width, height, 125);
    // The thumbnail as the recorder keeps it: frame 0, at most 200 wide.
    const int thumbWidth = std::min(width, 200), thumbHeight = height * thumbWidth / width;
    AddThumbnail(thumbnails, name, thumbWidth, thumbHeight,
                 testing::screenFrame(thumbWidth, thumbHeight, shift));
    if (!convert)
        return;
    ClipFile clip;
    LoadClip(clipPath, clip);
    std::atomic<uint8_t> done{0}, cancel{0};
    ConversionJob job;
    job.clip = &clip;
    job.outputPath = "gif/" + name + ".gif";
    job.done = &done;
    job.cancel = &cancel;
    ConvertClip(job);
    std::filesystem::remove(clipPath);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The desktop's language, as the program chooses it when the settings leave it to the desktop.
    InstallTranslations(ChooseLanguage("auto", QLocale::system().name().toStdString()));
    int quitAfterMs = 0;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quit-after-ms") == 0 && i + 1 < argc)
            quitAfterMs = std::stoi(argv[++i]);

    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("vorplex-library-preview-" + std::to_string(::getpid()));
    fs::create_directories(root);
    fs::current_path(root);
    InitStartupDirectory();
    CreateWorkingFolders();

    ThumbnailIndex thumbnails;
    makeWork(thumbnails, "2014.01.14.11.06.50", 320, 200, 0, true);
    makeWork(thumbnails, "2014.01.20.18.30.12", 480, 270, 9, true);
    makeWork(thumbnails, "2014.02.01.09.00.00", 400, 300, 17, true);
    makeWork(thumbnails, "2014.02.03.21.45.07", 480, 320, 4, true);
    GameProfile profile;
    profile.tiebaTitle = "Vorplex动图贴吧";
    profile.tiebaUrl = "https://tieba.example.invalid/";
    RecorderSettings settings;
    NoSharer sharer;

    CMovieLibraryDlg library(nullptr, settings, &sharer, &thumbnails, &profile);
    library.setPageSize(CMovieLibraryDlg::kPageWidth, 560);
    library.create();
    library.move(0, 0);
    library.show();
    // A recording that has just finished: big enough to be seen converting for a while.
    makeWork(thumbnails, "2014.02.05.10.12.33", 480, 320, 30, false);
    {
        std::vector<testing::Frame> more = scene(160, 480, 320, 30);
        testing::writeClip("movies/2014.02.05.10.12.33.clip", more, 480, 320, 83);
    }
    library.AddRecordedWork("movies/2014.02.05.10.12.33.clip");

    QTimer::singleShot(200, [&library] {
        const QPoint middle = library.tiles().at(1)->mapToGlobal(QPoint(100, 50));
        std::printf("ready %d %d\n", middle.x(), middle.y());
        std::fflush(stdout);
    });
    if (quitAfterMs > 0)
        QTimer::singleShot(quitAfterMs, &application, &QApplication::quit);
    const int result = application.exec();
    library.StopConversionsAndDestroyTiles();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    return result;
}
