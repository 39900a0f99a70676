// A works library in a temporary start-up directory, with a manual clock, a desktop double that
// records what the page asks of the desktop, a share double, and small generated works.
#pragma once

#include "gifmaking/ConvertClip.h"
#include "gifmaking/ThumbnailIndex.h"
#include "library/GifSharer.h"
#include "library/ui/CMovieLibraryDlg.h"
#include "library/ui/CMovieThumbnail.h"
#include "platform/DesktopServices.h"
#include "settings/AppPaths.h"
#include "settings/GameProfile.h"
#include "settings/RecorderSettings.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowHarness.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace vp::testing {

// Stands in for the desktop while it lives: a call is recorded in a public list, and the questions
// a user would answer are answered from saveAnswer and menuAnswer, which a test sets beforehand.
// The lists are not cleared between calls, so a test that acts twice reads back() or clears them
// itself.
class FakeDesktop final : public DesktopServices {
public:
    FakeDesktop() { setDesktopServices(this); }
    // The destructor leaves no desktop installed and does not bring back an earlier one, so two of
    // these must not overlap.
    ~FakeDesktop() override { setDesktopServices(nullptr); }

    bool openUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return true;
    }
    void showInFolder(const std::string& absolutePath, std::function<void()> failed) override {
        shownInFolder.push_back(absolutePath);
        // The callback runs inside this call, so whatever it reports is already recorded when
        // showInFolder returns.
        if (!fileManagerStarts)
            failed();
    }
    std::string askSaveFileName(QWidget*, const std::string&, const std::string& proposed,
                                const std::string& filters) override {
        proposedPaths.push_back(proposed);
        offeredFilters = filters;
        return saveAnswer;
    }
    void showError(QWidget*, const std::string&, const std::string& text) override {
        errors.push_back(text);
    }
    int trackPopupMenu(QWidget*, const std::vector<MenuItem>& items, QPoint) override {
        menus.push_back(items);
        // The answer does not depend on the items offered, so a test can pick a command without
        // looking for its position in the menu.
        return menuAnswer;
    }
    // What a drag carried, as another program would read it on the drop.
    struct Drag {
        QList<QUrl> urls;
        QStringList formats;
        QByteArray copiedFiles; // x-special/gnome-copied-files
        QSize picture;
    };
    void dragOut(QWidget*, QMimeData* data, const QImage& picture) override {
        // All that a test may ask for is copied out here, because the data object is gone after
        // the next statement.
        drags.push_back({data->urls(), data->formats(), data->data("x-special/gnome-copied-files"),
                         picture.size()});
        // The double owns the data it is handed, so a caller must not touch it after dragOut.
        delete data;
    }

    std::vector<std::string> openedUrls, shownInFolder, proposedPaths, errors;
    std::vector<std::vector<MenuItem>> menus;
    std::vector<Drag> drags;
    std::string offeredFilters;
    std::string saveAnswer;
    int menuAnswer = 0;
    bool fileManagerStarts = true;
};

class FakeSharer final : public GifSharer {
public:
    void ShareGif(const std::string& gifPath) override { shared.push_back(gifPath); }
    std::vector<std::string> shared;
};

inline std::vector<Frame> screenFrames(int count, int32_t width, int32_t height) {
    std::vector<Frame> frames;
    for (int t = 0; t < count; ++t)
        frames.push_back(screenFrame(width, height, t));
    return frames;
}

inline std::vector<Frame> noiseFrames(int count, int32_t width, int32_t height) {
    std::vector<Frame> frames;
    // Frame t is given seed t + 1, so three frames use the seeds 1, 2 and 3 and a test gets the
    // same seeds on each run.
    for (int t = 0; t < count; ++t)
        frames.push_back(randomFrame(width, height, static_cast<uint32_t>(t + 1)));
    return frames;
}

// Gives a test its own start-up directory, doubles and settings, but no page: the test first
// writes the works it wants and then calls open(). Paths such as gif/ and movies/ are relative, so
// they depend on the start-up directory set in the constructor.
class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() {
        InitStartupDirectory();
        CreateWorkingFolders();
        // The trash of these tests lies in their own directory.
        const char* previous = std::getenv("XDG_DATA_HOME");
        // The value is copied because setenv may invalidate the pointer getenv returned. The
        // separate flag tells a variable that was unset from one set to an empty text, so that the
        // destructor can restore either state.
        m_previousDataHome = previous != nullptr ? previous : "";
        m_hadDataHome = previous != nullptr;
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        settings.fileMega = 1;
    }
    ~LibraryTest() override {
        // The page goes first, and the events it leaves behind are handled while the desktop, the
        // sharer and the thumbnails still exist.
        library.reset();
        WindowHarness::processEvents(); // tiles deleted later
        if (m_hadDataHome)
            ::setenv("XDG_DATA_HOME", m_previousDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    void open(int pageHeight = 400) {
        library =
            std::make_unique<CMovieLibraryDlg>(nullptr, settings, &sharer, &thumbnails, &profile);
        library->setPageSize(CMovieLibraryDlg::kPageWidth, pageHeight);
        library->create();
        // A failed assertion ends only open() and not the test that called it, so the test runs on
        // with a page that may not be showing.
        ASSERT_TRUE(WindowHarness::showAndExpose(library.get()));
    }

    // Index 0 is the top tile. An index past the end throws instead of reading a stray pointer.
    CMovieThumbnail* tile(size_t index) const { return library->tiles().at(index); }

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (CMovieThumbnail* t : library->tiles())
            result.push_back(t->workName());
        return result;
    }

    // Steps the clock by 100 ms at a time, letting the real conversion threads work, until the
    // condition holds or a minute of real time has passed. `each` runs after every step.
    bool stepUntil(const std::function<bool()>& condition, const std::function<void()>& each = {}) {
        // Two clocks run here: the deadline counts real time, while the page sees only the manual
        // clock. The condition is tested before the first step, so if it already holds, the clock
        // does not move and `each` is not called.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            harness.advance(100);
            if (each)
                each();
            // The real pause gives the conversion threads processor time; the manual clock alone
            // would race ahead of them.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Steps the tile's conversion to its end (clip gone or failed), noting each new box width.
    bool convertNoting(CMovieThumbnail& tile, std::vector<uint32_t>& widths) {
        // A failed conversion also ends the wait with true, so a caller that needs success must
        // ask hasFailed() as well. A width is noted only when it differs from the last one: 320,
        // 320, 240 leaves 320, 240.
        return stepUntil([&] { return !tile.hasClip() || tile.hasFailed(); },
                         [&] {
                             if (tile.isConverting() &&
                                 (widths.empty() || widths.back() != tile.boxWidth()))
                                 widths.push_back(tile.boxWidth());
                         });
    }

    static bool clipWritten(const std::string& name, const std::vector<Frame>& frames,
                            int32_t width, int32_t height, int32_t delayMs = 125) {
        return writeClip("movies/" + name + ".clip", frames, width, height, delayMs);
    }

    // A finished work: its GIF made from generated frames, no clip left.
    static bool gifWritten(const std::string& name, const std::vector<Frame>& frames, int32_t width,
                           int32_t height, int32_t delayMs = 125) {
        // The clip it is made from is written under temp/ and not movies/, where the page would
        // take it for a recording.
        return writeGifOfFrames("temp/" + name + ".clip", "gif/" + name + ".gif", frames, width,
                                height, delayMs);
    }

    void addThumbnail(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
        // Four bytes a pixel; the cast comes first so that the whole product is computed as
        // size_t.
        Frame pixels(size_t(width) * height * 4);
        fill(pixels, colour);
        AddThumbnail(thumbnails, name, width, height, pixels);
    }

    static std::vector<std::string> filesIn(const std::string& folder) {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to be comparable
        // with a fixed list.
        std::sort(files.begin(), files.end());
        return files;
    }

    // The order of these members matters. The directory is made first and removed last, and the
    // page, declared after everything it is given a reference or pointer to, is destroyed before
    // any of it.
    TempDir dir;
    WindowHarness harness;
    FakeDesktop desktop;
    FakeSharer sharer;
    RecorderSettings settings;
    ThumbnailIndex thumbnails;
    GameProfile profile;
    std::unique_ptr<CMovieLibraryDlg> library;

private:
    std::string m_previousDataHome;
    bool m_hadDataHome = false;
};

} // namespace vp::testing
