#include "library/ui/CMovieThumbnail.h"

#include "gifmaking/ClipPicture.h"
#include "gifmaking/ExportTexts.h"
#include "gifmaking/SizeTargeting.h"
#include "gifmaking/ThumbnailIndex.h"
#include "library/BottomUpImage.h"
#include "library/WorkFiles.h"
#include "library/WorkText.h"
#include "library/ui/CExportDlg.h"
#include "library/ui/CMovieLibraryDlg.h"
#include "library/ui/WorkDrag.h"
#include "platform/Desktop.h"
#include "platform/DesktopServices.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "settings/RecorderSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>

#include <unistd.h>

#include <filesystem>

namespace vp {

namespace {

constexpr uint32_t kPictureFill = 0x272727;
constexpr uint32_t kAccent = 0x83C02E;

DialogTemplate tileTemplate() {
    using K = ControlKind;
    const int w = CMovieThumbnail::kWidth, h = CMovieThumbnail::kHeight;
    return {CMovieThumbnail::kTemplateId,
            w,
            h,
            "",
            {{CMovieThumbnail::kPictureBarId, K::Label, "", Rect::fromSize(2, 2, 196, 96)},
             {CMovieThumbnail::kStatusBarId, K::Label, "", Rect::fromSize(2, 100, 198, 20)},
             {CMovieThumbnail::kCancelExportId, K::Button, "×", Rect::fromSize(178, 100, 20, 20)}}};
}

const char* stageCaption(ConversionStage stage) {
    switch (stage) {
    case ConversionStage::PrepareFrames:
        return VP_TRANSLATE_NOOP("Library", "视频生成");
    case ConversionStage::MatchColours:
        return VP_TRANSLATE_NOOP("Library", "最优色彩匹配");
    case ConversionStage::Minimise:
        return VP_TRANSLATE_NOOP("Library", "压缩到最小");
    case ConversionStage::SaveGif:
        return VP_TRANSLATE_NOOP("Library", "保存GIF文件");
    default:
        return nullptr;
    }
}

} // namespace

CMovieThumbnail::CMovieThumbnail(CMovieLibraryDlg& library, std::string name, QWidget* parent)
    : Dialog(tileTemplate(), parent, Qt::Widget), m_library(library), m_name(std::move(name)),
      m_playTimer([this] { playTick(); }) {
    setMouseTracking(true);
    setEraseColour(kDarkBackground);
}

CMovieThumbnail::~CMovieThumbnail() {
    Shutdown();
}

std::string CMovieThumbnail::gifPath() const {
    return GifPathOfWork(m_name);
}

std::string CMovieThumbnail::clipPath() const {
    return ClipPathOfWork(m_name);
}

void CMovieThumbnail::loadClip() {
    m_clip.reset();
    const std::string clipFile = clipPath();
    if (ReadableFileExists(clipFile)) {
        m_clip = std::make_unique<ClipFile>();
        if (!LoadClip(clipFile, *m_clip))
            m_clip.reset();
    }
}

void CMovieThumbnail::waitForTurn() {
    // A new conversion of the work: what an earlier export made is no longer its latest news.
    if (m_exportState == ExportState::Ended)
        m_exportState = ExportState::None;
    m_waiting = true;
    m_library.conversions().enqueue(*this);
    setStatus(translatedText("Library", "等待优化"));
}

void CMovieThumbnail::stopWaiting() {
    m_waiting = false;
    m_library.conversions().withdraw(*this);
}

void CMovieThumbnail::onInitDialog() {
    loadClip();

    m_pictureBar.attachAsLabel(*this, kPictureBarId, "");
    CStaticBar& picture = m_pictureBar.bar;
    picture.spriteLoaded = true; // an empty sprite paints the fill colour until a picture comes
    picture.spriteColumns = 1;
    picture.spriteRows = 1;
    picture.fitSprite = true;
    picture.fillColour = kPictureFill;
    picture.onPointerMove = [this](QPoint at, Qt::MouseButtons buttons) {
        pointerOver();
        picturePointerMove(at, buttons);
    };
    picture.onLeftDown = [this] { pictureLeftDown(); };
    picture.onLeftUp = [this] { pictureLeftUp(); };
    picture.onRightUp = [this] { showMenu(); };

    m_statusBar.attachAsLabel(*this, kStatusBarId, translatedText("Library", kFirstCaption));
    CStaticBar& status = m_statusBar.bar;
    status.textStyle.size = 12;
    status.progressColour = kAccent;
    status.onPointerMove = [this](QPoint, Qt::MouseButtons) { pointerOver(); };

    m_cancelExportButton.attachAsButton(*this, kCancelExportId, "");
    m_cancelExportButton.bar.textStyle.size = 12;
    m_cancelExportButton.bar.fillColour = m_cancelExportButton.bar.hoverFillColour = kPictureFill;
    m_cancelExportButton.bar.tooltip =
        QCoreApplication::translate("Library", "取消导出").toStdString();
    m_cancelExportButton.hideOverlay();

    if (!m_library.thumbnailsDeferred())
        DrawThumbnail(); // else the page draws it, those in view first
    Layout();

    if (m_clip) {
        waitForTurn();
        Layout();
    }
}

void CMovieThumbnail::setStatus(const std::string& caption) {
    m_statusBar.setOverlayText(caption);
}

std::string CMovieThumbnail::statusText() const {
    return m_statusBar.bar.text();
}

bool CMovieThumbnail::statusShown() const {
    return !m_statusBar.isHidden();
}

const QImage& CMovieThumbnail::picture() const {
    return m_pictureBar.bar.spriteImage;
}

void CMovieThumbnail::Layout() {
    m_pictureBar.moveOverlay(2, 2, 196, 96);
    m_pictureBar.show();
    m_statusBar.moveOverlay(2, 100, 198, 20);
    const std::string exporting = exportCaption();
    bool showStatus = m_converting || m_waiting || m_failed || m_trimming || !exporting.empty();
    if (m_hovered && m_gif) {
        setStatus(
            translatedText(DurationAndSizeShown(TotalDuration(*m_gif), MeasureFile(gifPath()))));
        showStatus = true;
    } else if (m_trimming) {
        setStatus(
            translatedText("Library", "剪辑中")); // again after the pointer's length and size line
    } else if (!m_converting && !m_waiting && !exporting.empty()) {
        // The worker runs one thing at a time: a running export is all that happens to the work.
        setStatus(exporting);
    } else if (m_failed && !m_converting && !m_waiting) {
        setStatus(m_failedCaption); // again after an export's line
    }
    m_statusBar.setVisible(showStatus);
    // The status line's progress shows the export's while it runs, the conversion's otherwise.
    if (m_exportState == ExportState::Running && !m_converting)
        m_statusBar.bar.setProgress(float(m_exportPercent) / 100.0f);
    const bool cancellable = isExporting() && !m_trimming;
    if (cancellable && showStatus) {
        m_cancelExportButton.moveOverlay(178, 100, 20, 20);
        m_cancelExportButton.show();
        m_cancelExportButton.raise();
    } else {
        m_cancelExportButton.hideOverlay();
    }
}

// Waiting, converting and size checking.

void CMovieThumbnail::conversionTurn() {
    m_waiting = false;
    startOrStop();
    if (!m_converting)
        m_library.conversions().passTurn(*this); // nothing to convert
}

void CMovieThumbnail::startOrStop() {
    if (m_converting) {
        StopConversion();
    } else if (m_clip && !m_clip->frames.empty()) {
        // The frame's own size, unless the clip is too long to convert at that size at once; with
        // 画质优先 the loop starts with a small probe and fills the budget from there.
        SizePlanInput plan;
        plan.frameWidth = static_cast<uint32_t>(std::max(m_clip->frames[0].width, 0));
        plan.frameHeight = static_cast<uint32_t>(std::max(m_clip->frames[0].height, 0));
        plan.frames = static_cast<uint32_t>(m_clip->frames.size());
        plan.clipBytes = m_clip->bytes.size();
        plan.limitBytes =
            SizeLimitBytes(static_cast<uint32_t>(TargetMegabytes(m_library.settings())));
        plan.best = m_library.settings().more.best;
        m_sizeLoop =
            std::make_unique<SizeLoop>(plan, MakeAppPath(gifPath()), MakeAppPath(kTempFolder));
        runPass(m_sizeLoop->first());
    } else if (m_clip) {
        // A clip without a single complete frame gives no GIF; it stays for the user to delete.
        failConversion(translatedText("Library", "录像文件已损坏"));
    }
    Layout();
}

void CMovieThumbnail::runPass(const SizeStep& step) {
    m_boxWidth = step.boxWidth;
    m_boxHeight = step.boxHeight;
    startConversion(m_sizeLoop->targetWidth(step), m_sizeLoop->targetHeight(step));
}

void CMovieThumbnail::startConversion(uint32_t targetWidth, uint32_t targetHeight) {
    m_converting = true;
    m_failed = false;
    m_statusBar.bar.setProgress(0);
    setStatus(translatedText("Library", "压缩大小"));
    m_statusBar.show();

    ConversionJob job;
    job.clip = m_clip.get();
    job.outputPath = m_sizeLoop->passPath(); // only the finished GIF goes into the works folder
    job.dither = m_library.settings().dither ? 1 : 0;
    job.targetWidth = targetWidth;
    job.targetHeight = targetHeight;
    job.best = m_library.settings().more.best;
    m_shownStage = ConversionStage::None;
    m_passStartMs = tickCountMs();
    m_library.conversions().startPass(*this, std::move(job));
}

void CMovieThumbnail::conversionProgress(ConversionStage stage, float progress) {
    m_statusBar.bar.setProgress(progress);
    if (stage != m_shownStage) {
        m_shownStage = stage;
        if (const char* caption = stageCaption(stage))
            setStatus(translatedText("Library", caption));
    }
}

void CMovieThumbnail::conversionEnded(bool written) {
    m_converting = false;
    m_statusBar.bar.setProgress(0);
    m_statusBar.hide();
    Layout();
    checkSize(written);
}

void CMovieThumbnail::checkSize(bool written) {
    // A run that put no GIF in place is measured as nothing: a GIF of that name from before (an
    // earlier run, or another work that once had the name) says nothing about this run.
    const SizeStep step =
        m_sizeLoop->next(written, static_cast<double>(tickCountMs() - m_passStartMs));
    // Every verdict but a smaller box ends the work's turn.
    if (step.verdict != SizeVerdict::Shrink)
        m_library.conversions().passTurn(*this);
    switch (step.verdict) {
    case SizeVerdict::Finished:
        m_sizeLoop.reset();
        ::unlink(MakeAppPath(clipPath()).c_str());
        m_clip.reset();
        m_shownFrame = -1;
        if (!m_hovered)
            DrawThumbnail();
        if (m_library.onGifReady)
            m_library.onGifReady(*this);
        break;
    case SizeVerdict::Shrink:
        runPass(step);
        break;
    case SizeVerdict::Unmeasurable:
        // No GIF came out of the run: the clip is all there is of the work, so it stays.
        failConversion(translatedText("Library", "GIF生成失败，录像已保留"));
        break;
    case SizeVerdict::TooSmall:
        // The Chinese names no size; a translation may say the target's with %1 (megabytes).
        failConversion(
            translatedText(ShownText{"Library",
                                     VP_TRANSLATE_NOOP("Library", "无法压缩到目标大小，录像已保留"),
                                     {std::to_string(TargetMegabytes(m_library.settings()))}}));
        break;
    }
    Layout();
}

void CMovieThumbnail::failConversion(const std::string& caption) {
    m_failed = true;
    m_failedCaption = caption;
    setStatus(caption);
}

void CMovieThumbnail::StopConversion() {
    if (!m_library.conversions().holdsTurn(*this))
        return; // not converting: no run was started, or its end has been seen already
    m_converting = false;
    m_library.conversions().withdraw(*this);
    m_sizeLoop.reset(); // the clip stays and converts again; a GIF kept aside goes
    m_statusBar.bar.setProgress(0);
}

void CMovieThumbnail::Shutdown() {
    if (m_shutDown)
        return; // the queue may be gone by the time a tile shut down earlier is destroyed
    // A pass that finished the work just before the program ends (its end not yet delivered)
    // still finishes it: its GIF is below the target, so the clip goes, as it would have a moment
    // later. Any other verdict leaves the clip to convert again at the next start.
    if (m_sizeLoop && m_library.conversions().passEndedWithGif(*this) &&
        m_sizeLoop->next(true, 0).verdict == SizeVerdict::Finished) {
        m_sizeLoop.reset();
        ::unlink(MakeAppPath(clipPath()).c_str());
        m_clip.reset();
    }
    StopConversion();
    stopWaiting();
    cancelExport();
    delete m_exportWindow.data();
    m_shutDown = true;
    m_playTimer.stop();
}

void CMovieThumbnail::Resume() {
    if (m_shutDown || m_trimming)
        return;
    if (m_clip && !ReadableFileExists(clipPath())) {
        m_clip.reset();
        stopWaiting();
        m_failed = false;
        m_shownFrame = -1;
        if (!m_hovered)
            DrawThumbnail();
    } else if (m_clip && !m_converting && !m_failed) {
        waitForTurn();
    }
    Layout();
}

void CMovieThumbnail::BeginTrim() {
    if (m_shutDown)
        return;
    StopConversion();
    stopWaiting();
    // The trim replaces the frames an export would read, and a choice made for them.
    cancelExport();
    delete m_exportWindow.data(); // the trim window asks for this, never the export window
    m_trimming = true;
    m_statusBeforeTrim = statusText();
    Layout(); // shows "剪辑中"
}

void CMovieThumbnail::EndTrim() {
    if (m_shutDown || !m_trimming)
        return;
    m_trimming = false;
    if (m_failed)
        setStatus(m_statusBeforeTrim); // why the clip stays is still true
    // A clip whose run was stopped for the trim takes its turn again.
    Resume();
}

void CMovieThumbnail::TakeUpTrimmedClip() {
    if (m_shutDown)
        return;
    m_trimming = false;
    if (m_hovered)
        endHover();
    m_gif.reset();
    m_failed = false;
    m_thumbnail = QImage(); // the database may hold a new picture for the work
    m_shownFrame = -1;
    loadClip();
    DrawThumbnail();
    if (m_clip)
        waitForTurn();
    Layout();
}

// Playing.

void CMovieThumbnail::mouseMoveEvent(QMouseEvent* event) {
    Dialog::mouseMoveEvent(event);
    pointerOver();
}

bool CMovieThumbnail::loadGif(GifAnimation& animation) const {
    return LoadGif(gifPath(), 0, 0, kWidth, kHeight, animation);
}

void CMovieThumbnail::pointerOver() {
    if (m_hovered || m_shutDown)
        return;
    m_hovered = true;
    m_frameNumber = 0;
    if (!m_clip) {
        auto animation = std::make_unique<GifAnimation>();
        if (loadGif(*animation))
            m_gif = std::move(animation);
    }
    m_lastStepMs = tickCountMs();
    m_playTimer.start(kPlayPeriodMs);
    Layout();
}

void CMovieThumbnail::playTick() {
    if (m_hovered) {
        const Point pointer = cursorPos();
        const QRect window(mapToGlobal(QPoint(0, 0)), size());
        if (window.contains(pointer.x, pointer.y)) {
            int32_t delay = kDefaultGifDelayMs;
            if (m_clip && m_frameNumber < static_cast<int>(m_clip->frames.size()))
                delay = m_clip->frames[static_cast<size_t>(m_frameNumber)].duration;
            else if (m_gif)
                delay = FrameDelayMs(*m_gif, m_frameNumber);
            const uint64_t now = tickCountMs();
            // Strictly more than the delay: on the 50 ms grid an 83 ms frame lasts 100 ms.
            if (static_cast<int64_t>(delay) < static_cast<int64_t>(now - m_lastStepMs)) {
                m_lastStepMs = now;
                advanceFrame();
            }
        } else {
            endHover();
        }
    }
    if (m_clip || m_gif)
        showFrame(m_frameNumber);
}

void CMovieThumbnail::endHover() {
    m_playTimer.stop();
    m_hovered = false;
    m_frameNumber = 0;
    // A GIF is let go; a clip that finished converting while it played leaves its last frame
    // behind, which the thumbnail replaces too.
    if (m_gif || (!m_clip && m_shownFrame >= 0)) {
        m_gif.reset();
        DrawThumbnail();
    }
    Layout();
}

void CMovieThumbnail::advanceFrame() {
    int count = 0;
    if (m_clip)
        count = static_cast<int>(m_clip->frames.size());
    else if (m_gif)
        count = m_gif->frameCount;
    if (count == 0)
        return;
    m_frameNumber = (m_frameNumber + 1) % count;
    showFrame(m_frameNumber);
}

void CMovieThumbnail::showFrame(int index) {
    if (index == m_shownFrame)
        return; // the picture shows this frame already
    QImage picture = framePicture(m_gif.get(), index);
    if (picture.isNull())
        return;
    setPicture(std::move(picture));
    m_shownFrame = index;
}

QImage CMovieThumbnail::framePicture(GifAnimation* gif, int index) const {
    if (m_clip) {
        ClipPicture frame;
        if (!RenderClipFrame(*m_clip, index, frame))
            return {};
        return ImageFromBottomUpRows(frame.pixels.data(), frame.width, frame.height,
                                     QImage::Format_RGB32);
    }
    std::vector<uint8_t> pixels;
    if (gif == nullptr || !RenderGifFrame(*gif, index, pixels))
        return {};
    return ImageFromBottomUpRows(pixels.data(), gif->width, gif->height, QImage::Format_ARGB32);
}

void CMovieThumbnail::setPicture(QImage image) {
    CStaticBar& bar = m_pictureBar.bar;
    bar.spriteImage = std::move(image);
    bar.spriteLoaded = true;
    bar.update();
}

bool CMovieThumbnail::DrawThumbnail() {
    if (m_thumbnail.isNull()) {
        const ThumbnailIndex* index = m_library.thumbnails();
        const ThumbnailEntry* entry = index != nullptr ? FindThumbnail(*index, m_name) : nullptr;
        if (entry == nullptr || entry->width <= 0 || entry->height <= 0 ||
            entry->pixels.size() < size_t(entry->width) * size_t(entry->height) * 4) {
            // A recording cut short never reached the database: its first frame stands in.
            m_thumbnail = firstFramePicture();
            if (m_thumbnail.isNull())
                return false;
        } else {
            m_thumbnail = ImageFromBottomUpRows(entry->pixels.data(), entry->width, entry->height,
                                                QImage::Format_RGB32);
        }
    }
    setPicture(m_thumbnail); // shares the pixels until either side changes
    m_shownFrame = -1;
    return true;
}

QImage CMovieThumbnail::firstFramePicture() {
    if (m_clip)
        return framePicture(nullptr, 0);
    GifAnimation animation;
    return loadGif(animation) ? framePicture(&animation, 0) : QImage();
}

// Commands.

void CMovieThumbnail::showMenu() {
    const std::vector<MenuItem> items = {
        {kCmdShare, translatedText("Library", "分享")},
        {kCmdTrim, translatedText("Library", "剪辑")},
        {kCmdOpenFolder, translatedText("Library", "打开文件夹")},
        {kCmdSaveAs, translatedText("Library", "另存为")},
        isExporting()
            ? MenuItem{kCmdCancelExport,
                       QCoreApplication::translate("Library", "取消导出").toStdString()}
            : MenuItem{kCmdExport, QCoreApplication::translate("Library", "导出为…").toStdString()},
        {kCmdDelete, translatedText("Library", "删除")}};
    const Point at = cursorPos();
    const int chosen = desktopServices().trackPopupMenu(this, items, QPoint(at.x, at.y));
    // The menu took the pointer, and what it leads to (the share window, a file dialog, a file
    // manager) usually lies over the tile: playing stops until the pointer moves over it again.
    if (m_hovered)
        endHover();
    if (chosen != 0)
        postCommand(chosen);
}

void CMovieThumbnail::onCommand(int id) {
    switch (id) {
    case kCmdDelete:
        m_library.DeleteWork(this);
        return; // the tile may be on its way out now
    case kCmdShare:
        share();
        return;
    case kCmdTrim:
        m_library.OpenTrimWindow(m_name);
        return;
    case kCmdOpenFolder:
        openFolder();
        return;
    case kCmdSaveAs:
        saveAs();
        return;
    case kCmdExport:
        exportAs();
        return;
    case kCmdCancelExport:
    case kCancelExportId:
        cancelExport();
        return;
    default:
        Dialog::onCommand(id);
        return;
    }
}

void CMovieThumbnail::share() {
    GifSharer* sharer = m_library.sharer();
    if (sharer == nullptr)
        return;
    if (!m_gif) {
        GifAnimation animation;
        if (!loadGif(animation))
            return; // no GIF yet (or a broken one): nothing to share
    }
    sharer->ShareGif(gifPath());
}

void CMovieThumbnail::openFolder() {
    const std::string path = MakeAppPath(gifPath());
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The tile may be gone when a slow file manager finally fails.
    QPointer<CMovieThumbnail> self(this);
    desktopServices().showInFolder(path, [self, folder] {
        desktopServices().showError(
            self, translatedText("Library", "打开文件夹"),
            QCoreApplication::translate("Library", "无法打开文件管理器。作品所在的文件夹:\n%1")
                .arg(QString::fromStdString(folder))
                .toStdString());
    });
}

void CMovieThumbnail::saveAs() {
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    std::string proposed = m_name + ".gif";
    if (!pictures.isEmpty())
        proposed = pictures.toStdString() + "/" + proposed;
    std::string target = desktopServices().askSaveFileName(
        this, translatedText("Library", "另存为"), proposed,
        translatedText("Library", "动图文件 (*.gif);;所有文件 (*.*)"));
    if (target.empty())
        return;
    // A name typed without an ending gets ".gif". The dialog checked only the typed name, so a
    // file already under the completed one is not overwritten.
    auto overwrite = std::filesystem::copy_options::overwrite_existing;
    if (std::filesystem::path(target).extension().empty()) {
        target += ".gif";
        overwrite = std::filesystem::copy_options::none;
    }
    std::error_code error;
    const std::string source = MakeAppPath(gifPath());
    if (!ReadableFileExists(source)) {
        desktopServices().showError(
            this, translatedText("Library", "另存为"),
            translatedText("Library", "这个作品还没有生成GIF文件，无法另存。"));
        return;
    }
    std::filesystem::copy_file(source, target, overwrite, error);
    if (error)
        desktopServices().showError(
            this, translatedText("Library", "另存为"),
            QCoreApplication::translate("Library", "无法保存到 %1:%2")
                .arg(QString::fromStdString(target), QString::fromStdString(error.message()))
                .toStdString());
}

} // namespace vp

namespace vp {

// Exporting.

CExportDlg* CMovieThumbnail::exportWindow() const {
    return m_exportWindow.data();
}

bool CMovieThumbnail::isExporting() const {
    return m_library.conversions().hasExport(*this);
}

std::string CMovieThumbnail::exportCaption() const {
    const QString format = QString::fromUtf8(ExportFormatLabel(m_exportFormat));
    switch (m_exportState) {
    case ExportState::Waiting:
        return QCoreApplication::translate("Library", "等待导出 %1").arg(format).toStdString();
    case ExportState::Running:
        return QCoreApplication::translate("Library", "正在导出 %1").arg(format).toStdString();
    case ExportState::Ended:
        return m_exportNote;
    default:
        return {};
    }
}

std::string CMovieThumbnail::exportFailureText(const std::string& error) {
    // The engine's sentences carry the values they were made with; the queue's own are plain.
    if (const std::optional<ShownText> shown = RecogniseExportText(error))
        return translatedText(*shown);
    return translatedText("Library", error.c_str());
}

void CMovieThumbnail::exportAs() {
    if (m_shutDown)
        return;
    if (m_exportWindow) {
        m_exportWindow->Open();
        return;
    }
    const QString title = QCoreApplication::translate("Library", "导出为");
    if (m_trimming) {
        desktopServices().showError(
            this, title.toStdString(),
            QCoreApplication::translate("Library", "这个作品正在剪辑，请稍后再导出。")
                .toStdString());
        return;
    }
    if (isExporting()) {
        desktopServices().showError(
            this, title.toStdString(),
            QCoreApplication::translate("Library", "这个作品正在导出，请等它完成或先取消。")
                .toStdString());
        return;
    }
    // The export takes the clip's frames while it exists, else the GIF's.
    if (!m_clip && !ReadableFileExists(gifPath())) {
        desktopServices().showError(
            this, title.toStdString(),
            QCoreApplication::translate("Library", "这个作品还没有生成GIF文件，无法导出。")
                .toStdString());
        return;
    }
    ExportChoice initial;
    initial.format = m_exportFormat;
    initial.megabytes = TargetMegabytes(m_library.settings());
    auto* window = new CExportDlg(m_name, initial, this->window());
    m_exportWindow = window;
    // The window goes once it has chosen or closed; the tile may be gone by the time it is
    // deleted.
    window->onChosen = [this, window](const ExportChoice& choice) {
        window->deleteLater();
        saveExport(choice);
    };
    window->onClosed = [window] { window->deleteLater(); };
    window->Open();
}

void CMovieThumbnail::saveExport(const ExportChoice& choice) {
    if (m_shutDown || m_trimming || isExporting())
        return;
    const std::string extension(ExportExtension(choice.format));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    std::string proposed = m_name + extension;
    if (!pictures.isEmpty())
        proposed = pictures.toStdString() + "/" + proposed;
    const QString label = QString::fromUtf8(ExportFormatLabel(choice.format));
    const std::string filters =
        QCoreApplication::translate("Library", "%1 文件 (*%2);;所有文件 (*.*)")
            .arg(label, QString::fromStdString(extension))
            .toStdString();
    const std::string title = QCoreApplication::translate("Library", "导出为").toStdString();
    std::string target = desktopServices().askSaveFileName(this, title, proposed, filters);
    if (target.empty())
        return;
    // A name typed without an ending gets the format's. The dialog asked about the typed name
    // only, so a file already under the completed one is not replaced.
    if (std::filesystem::path(target).extension().empty()) {
        target += extension;
        if (std::filesystem::exists(target)) {
            desktopServices().showError(
                this, title,
                QCoreApplication::translate("Library", "%1 已经存在，没有覆盖。")
                    .arg(QString::fromStdString(target))
                    .toStdString());
            return;
        }
    }
    ExportJob job;
    job.clipPath = MakeAppPath(clipPath());
    job.gifPath = MakeAppPath(gifPath());
    job.outputPath = target;
    job.format = choice.format;
    job.limitBytes = SizeLimitBytes(static_cast<uint32_t>(choice.megabytes));
    job.dither = m_library.settings().dither ? 1 : 0;
    if (!m_library.conversions().enqueueExport(*this, std::move(job)))
        return;
    m_exportFormat = choice.format;
    m_exportState = ExportState::Waiting;
    m_exportPercent = 0;
    Layout();
}

void CMovieThumbnail::cancelExport() {
    if (!m_library.conversions().cancelExport(*this))
        return;
    const bool running = m_exportState == ExportState::Running;
    m_exportState = ExportState::Ended;
    m_exportNote = QCoreApplication::translate("Library", "已取消导出").toStdString();
    if (running)
        m_statusBar.bar.setProgress(0);
    Layout();
}

void CMovieThumbnail::exportStarted() {
    m_exportState = ExportState::Running;
    m_exportPercent = 0;
    Layout();
}

void CMovieThumbnail::exportProgress(int32_t percent) {
    m_exportPercent = std::clamp(percent, 0, 100);
    if (!m_converting)
        m_statusBar.bar.setProgress(float(m_exportPercent) / 100.0f);
}

void CMovieThumbnail::exportEnded(const ExportOutcome& outcome) {
    m_exportState = ExportState::Ended;
    m_statusBar.bar.setProgress(0);
    const QString format = QString::fromUtf8(ExportFormatLabel(m_exportFormat));
    if (outcome.ok()) {
        m_exportNote = QCoreApplication::translate("Library", "已导出 %1：%2，%3×%4")
                           .arg(format, QString::fromStdString(ExportSizeText(outcome.fileBytes)))
                           .arg(outcome.width)
                           .arg(outcome.height)
                           .toStdString();
    } else if (outcome.cancelled) {
        m_exportNote = QCoreApplication::translate("Library", "已取消导出").toStdString();
    } else {
        m_exportNote =
            QCoreApplication::translate("Library", "导出 %1 失败").arg(format).toStdString();
    }
    Layout();
    if (!outcome.ok() && !outcome.cancelled)
        desktopServices().showError(this,
                                    QCoreApplication::translate("Library", "导出为").toStdString(),
                                    exportFailureText(outcome.error));
}

// Dragging the work out.

void CMovieThumbnail::pictureLeftDown() {
    m_leftPressed = true;
    m_dragging = false;
    m_leftPressAt = m_pictureBar.bar.leftPressAt;
}

void CMovieThumbnail::picturePointerMove(QPoint at, Qt::MouseButtons buttons) {
    if (!m_leftPressed || m_dragging)
        return;
    if (!(buttons & Qt::LeftButton)) {
        m_leftPressed = false; // the release went elsewhere
        return;
    }
    if ((at - m_leftPressAt).manhattanLength() < QApplication::startDragDistance())
        return; // still a click
    m_dragging = true;
    dragOut();
}

void CMovieThumbnail::pictureLeftUp() {
    const bool click = m_leftPressed && !m_dragging;
    m_leftPressed = false;
    m_dragging = false;
    if (click && m_gif)
        share();
}

void CMovieThumbnail::dragOut() {
    const std::string gif = MakeAppPath(gifPath());
    if (!ReadableFileExists(gif))
        return; // a work still converting has no file to give yet
    // The drag takes the pointer, and the drop usually lands in a window over the tile.
    if (m_hovered)
        endHover();
    QPointer<CMovieThumbnail> self(this);
    desktopServices().dragOut(this, MakeWorkDragData(gif),
                              WorkDragPicture(m_thumbnail.isNull() ? picture() : m_thumbnail));
    if (self) {
        m_leftPressed = false;
        m_dragging = false;
    }
}

} // namespace vp
