// One work of the library: a 200 x 120 tile with the work's picture and a status line. While the
// work's clip is on disk the tile waits for its turn, converts the clip into the GIF on a
// conversion thread of the library's queue, converts again with a smaller box while the GIF is too
// big, and then deletes the clip. While the pointer rests on it, it plays the work; its menu shares
// the work, opens it for trimming, shows it in its folder, saves a copy, exports it to another
// format (on the queue's worker, after the conversions) and deletes it; dragged onto another
// program, it drops its GIF as a file. A trim saved into the work gives it a new clip, which the
// tile takes up and converts as it does a new recording's. Created and owned by the library page;
// user-interface thread only (the queue tells it of its turn, of each pass's and export's
// progress and of their ends on that thread).
#pragma once

#include "gifmaking/ClipFile.h"
#include "gifmaking/ConversionJob.h"
#include "gifmaking/GifAnimation.h"
#include "gifmaking/SizeLoop.h"
#include "library/ConversionQueue.h"
#include "library/ExportChoice.h"
#include "platform/ClockTimer.h"
#include "platform/Dialog.h"
#include "platform/ShownText.h"
#include "toolkit/ui/CNanoWnd.h"

#include <QImage>
#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace vp {

class CExportDlg;
class CMovieLibraryDlg;

class CMovieThumbnail : public Dialog, private ConversionClient, private ExportClient {
public:
    static constexpr int kTemplateId = 204;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 120;
    static constexpr int kPictureBarId = 1062;
    static constexpr int kStatusBarId = 1013;
    static constexpr int kCancelExportId = 1014; // the x at the status line's end while exporting
    static constexpr int kMenuId = 163;          // the context menu "缩略图"

    static constexpr int kPlayPeriodMs = 50;

    static constexpr int kCmdDelete = 32789;
    static constexpr int kCmdShare = 32793;
    static constexpr int kCmdOpenFolder = 32785;
    static constexpr int kCmdSaveAs = 32794;
    static constexpr int kCmdTrim = 32795;
    static constexpr int kCmdExport = 32796;       // "导出为…"
    static constexpr int kCmdCancelExport = 32797; // "取消导出", in its place while exporting

    static constexpr char kFirstCaption[] =
        VP_TRANSLATE_NOOP("Library", "为QQ、微博和贴吧进行优化");

    // A tile for the work `name` inside `parent` (the library's scrolled area). Nothing is
    // created before create(), whose initialisation loads the clip and starts waiting.
    CMovieThumbnail(CMovieLibraryDlg& library, std::string name, QWidget* parent);
    ~CMovieThumbnail() override;

    // Shows the work's picture from the thumbnail database, or its first frame when the database
    // has none (a recording cut short); false when neither can be had.
    bool DrawThumbnail();
    // Stops a running conversion and waits for its thread; the clip stays, and the turn goes on to
    // the next work.
    void StopConversion();
    // Stops the conversion and the playing, and leaves the queue: the tile does nothing more until
    // it is destroyed.
    void Shutdown();
    // Takes the work up again after its conversion was stopped and some of its files may have
    // gone (a deletion that did not finish): a clip still on disk waits for its turn again, a
    // clip that is gone leaves the tile with the GIF.
    void Resume();
    void Layout();
    // A trim is being saved into the work: the tile's own conversion stops (its clip may be the
    // trim's source), it waits for nothing and shows "剪辑中" until EndTrim or TakeUpTrimmedClip.
    void BeginTrim();
    // The trim failed: the tile takes its work up again as it was (its conversion too, when its
    // clip is still there).
    void EndTrim();
    // The trim put a new clip in the work's place: the tile lets go of the old clip and GIF, shows
    // the new first frame and converts the new clip as a new recording's, when its turn comes.
    void TakeUpTrimmedClip();

    const std::string& workName() const { return m_name; }
    std::string gifPath() const;
    std::string clipPath() const;
    bool hasClip() const { return m_clip != nullptr; }
    bool isConverting() const { return m_converting; }
    bool isWaiting() const { return m_waiting; }
    bool isHovered() const { return m_hovered; }
    bool isTrimming() const { return m_trimming; }
    bool hasGif() const { return m_gif != nullptr; }
    // The conversion failed for good in this session (no GIF to measure, or no box small enough);
    // the clip stays for the next start.
    bool hasFailed() const { return m_failed; }
    uint32_t boxWidth() const { return m_boxWidth; }
    uint32_t boxHeight() const { return m_boxHeight; }
    int frameNumber() const { return m_frameNumber; }
    // The status line's caption and whether it is shown.
    std::string statusText() const;
    bool statusShown() const;
    // The picture the picture bar shows (null when none).
    const QImage& picture() const;

    // Shows the work's GIF in the share window; nothing when it has none yet.
    void share();
    // Shows the work's GIF in the file manager.
    void openFolder();

    // 导出为…: opens the export window (raises the one open); once it has chosen, asks where to
    // save and queues the export. Says why when the work has nothing to export yet.
    void exportAs();
    // Gives up the work's export, waiting or running; nothing when there is none.
    void cancelExport();
    // An export of the work waits for the worker or runs.
    bool isExporting() const;
    // The open export window, or null.
    CExportDlg* exportWindow() const;

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void pointerOver();
    // The clip of the work from disk, or none when it is gone or cannot be read.
    void loadClip();
    // Queues the work behind the others; the clip converts when its turn comes.
    void waitForTurn();
    // Out of the queue: no turn comes any more.
    void stopWaiting();
    void startOrStop();
    // Starts the pass of a step of the size loop.
    void runPass(const SizeStep& step);
    void startConversion(uint32_t targetWidth, uint32_t targetHeight);
    void checkSize(bool written);
    void conversionTurn() override;
    void conversionProgress(ConversionStage stage, float progress) override;
    void conversionEnded(bool written) override;
    void exportStarted() override;
    void exportProgress(int32_t percent) override;
    void exportEnded(const ExportOutcome& outcome) override;
    // Asks where to save the export of `choice` and queues it.
    void saveExport(const ExportChoice& choice);
    // The caption of an export under way, or the line its end left; empty when there is none.
    std::string exportCaption() const;
    // An export's failure as the message box says it, in the program's language.
    static std::string exportFailureText(const std::string& error);
    // A conversion that gives up for good: it keeps the clip and says why.
    void failConversion(const std::string& caption);
    // A left press on the picture, a move with the button held (a drag once it has gone the
    // desktop's drag distance) and the release (a click when no drag began).
    void pictureLeftDown();
    void picturePointerMove(QPoint at, Qt::MouseButtons buttons);
    void pictureLeftUp();
    void dragOut();
    void playTick();
    void endHover();
    void advanceFrame();
    void showFrame(int index);
    void setPicture(QImage image);
    void saveAs();
    void showMenu();
    void setStatus(const std::string& caption);
    bool loadGif(GifAnimation& animation) const;
    // Frame `index` of the clip, or of `gif` once the clip is gone; null when it cannot be had.
    QImage framePicture(GifAnimation* gif, int index) const;
    // The clip's first frame, or the GIF's once the clip is gone; null when there is neither.
    QImage firstFramePicture();

    CMovieLibraryDlg& m_library;
    std::string m_name;
    std::unique_ptr<ClipFile> m_clip;
    std::unique_ptr<GifAnimation> m_gif;
    QImage m_thumbnail; // made once from the database's picture
    CNanoWnd m_pictureBar;
    CNanoWnd m_statusBar;
    int m_frameNumber = 0;
    int m_shownFrame = -1; // the frame the picture shows; -1 when it shows something else
    bool m_hovered = false;
    bool m_waiting = false;
    bool m_converting = false;
    bool m_failed = false;
    bool m_shutDown = false;
    bool m_trimming = false;
    std::string m_statusBeforeTrim;
    uint64_t m_lastStepMs = 0;
    ClockTimer m_playTimer;
    ConversionStage m_shownStage = ConversionStage::None;
    uint32_t m_boxWidth = 0;
    uint32_t m_boxHeight = 0;
    std::unique_ptr<SizeLoop> m_sizeLoop; // the passes of the conversion under way
    uint64_t m_passStartMs = 0;
    std::string m_failedCaption; // why the conversion gave up, while m_failed

    enum class ExportState { None, Waiting, Running, Ended };
    ExportState m_exportState = ExportState::None;
    ExportFormat m_exportFormat = ExportFormat::Mp4; // the last one chosen, offered first again
    std::string m_exportNote; // what the last export made, or why it made nothing
    int32_t m_exportPercent = 0;
    QPointer<CExportDlg> m_exportWindow;
    CNanoWnd m_cancelExportButton;

    bool m_leftPressed = false;
    bool m_dragging = false;
    QPoint m_leftPressAt; // in the picture bar's coordinates
};

} // namespace vp
