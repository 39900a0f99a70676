#include "library/ui/CMovieLibraryDlg.h"

#include "gifmaking/ExportWork.h"
#include "gifmaking/ThumbnailIndex.h"
#include "library/ConversionThread.h"
#include "library/TrimSaving.h"
#include "library/UserTrash.h"
#include "library/WorkFiles.h"
#include "library/WorkText.h"
#include "library/ui/CMovieThumbnail.h"
#include "library/ui/CTrimDlg.h"
#include "platform/DesktopServices.h"
#include "platform/Messages.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"
#include "settings/GameProfile.h"
#include "toolkit/ui/CDlgView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <set>
#include <system_error>

namespace vp {

namespace {

DialogTemplate libraryTemplate() {
    using K = ControlKind;
    return {CMovieLibraryDlg::kTemplateId,
            CMovieLibraryDlg::kPageWidth,
            400,
            "",
            {{CMovieLibraryDlg::kForumButtonId, K::Button,
              translatedText("Library", "Vorplex动图贴吧"), Rect::fromSize(10, 370, 30, 30)}}};
}

// A thin scroll bar in the colours of the dark look: button face on the page background, the
// accent under the pointer.
constexpr char kScrollBarStyle[] =
    "QScrollBar:vertical { background: #272727; width: 6px; margin: 0; border: none; }"
    "QScrollBar::handle:vertical { background: #4E4E4E; min-height: 24px; border-radius: 3px; }"
    "QScrollBar::handle:vertical:hover { background: #83C02E; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }";

} // namespace

CMovieLibraryDlg::CMovieLibraryDlg(QWidget* parent, const RecorderSettings& settings,
                                   GifSharer* sharer, ThumbnailIndex* thumbnails,
                                   const GameProfile* profile)
    : Dialog(libraryTemplate(), parent, parent != nullptr ? Qt::Widget : Qt::Window),
      m_settings(settings), m_sharer(sharer), m_thumbnails(thumbnails), m_profile(profile) {
    setEraseColour(kDarkBackground);
    m_conversions.setExporter(&ExportWork);
}

CMovieLibraryDlg::~CMovieLibraryDlg() {
    StopConversionsAndDestroyTiles();
}

void CMovieLibraryDlg::setPageSize(int width, int height) {
    m_pageWidth = width;
    m_pageHeight = height;
}

void CMovieLibraryDlg::setHotkeyText(const std::string& text) {
    m_hotkeyText = text;
    if (m_firstWorkHint != nullptr)
        m_firstWorkHint->setText(
            QString::fromStdString(translatedText(FirstWorkHintShown(m_hotkeyText))));
}

const QLabel* CMovieLibraryDlg::firstWorkHint() const {
    return m_firstWorkHint != nullptr && !m_firstWorkHint->isHidden() ? m_firstWorkHint : nullptr;
}

void CMovieLibraryDlg::onInitDialog() {
    setGeometry(0, 0, m_pageWidth, m_pageHeight);
    m_view = new CDlgView(this);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->verticalScrollBar()->setStyleSheet(kScrollBarStyle);
    m_view->verticalScrollBar()->setSingleStep(kCellHeight / 4);
    m_view->setGeometry(0, 0, m_pageWidth, std::max(m_pageHeight - 40, 0));
    m_view->show();

    m_firstWorkHint = new QLabel(m_view->viewport());
    m_firstWorkHint->setAlignment(Qt::AlignCenter);
    m_firstWorkHint->setWordWrap(true);
    m_firstWorkHint->setStyleSheet("QLabel { color: #B4B4B4; background: transparent; }");
    m_firstWorkHint->setGeometry(2, 2, CMovieThumbnail::kWidth, CMovieThumbnail::kHeight);
    setHotkeyText(m_hotkeyText);

    // A trim's save that the last run did not live to finish is finished or undone first, so
    // that its work is listed once, from the files that hold it now; a conversion's GIFs left
    // aside go.
    RecoverInterruptedSaves();
    // AddWork puts each tile at the top, so the list is walked from its oldest work up.
    const std::vector<std::string> paths = ListWorkPaths();
    m_deferThumbnails = true;
    for (auto it = paths.rbegin(); it != paths.rend(); ++it)
        AddWork(*it);
    m_deferThumbnails = false;
    Layout();
    // The thumbnails of the tiles in view are drawn now; the others a few at a time while the
    // program is otherwise idle, and any scrolled into view before then at once.
    m_thumbnailsToDraw.assign(m_tiles.begin(), m_tiles.end());
    drawThumbnailsInView();
    if (!m_thumbnailsToDraw.empty()) {
        m_thumbnailTimer = new QTimer(this);
        m_thumbnailTimer->setInterval(0);
        QObject::connect(m_thumbnailTimer, &QTimer::timeout, this,
                         [this] { drawSomeThumbnails(); });
        QObject::connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                         [this] { drawThumbnailsInView(); });
        m_thumbnailTimer->start();
    }

    m_forumButton.attachAsButton(*this, kForumButtonId, "吧");
    CStaticBar& forum = m_forumButton.bar;
    forum.fillColour = kDarkBackground;
    if (m_profile != nullptr) {
        forum.tooltip = m_profile->tiebaTitle;
        if (!m_profile->tiebaButtonBitmap.empty())
            forum.loadSprite(MakeAppPath(m_profile->tiebaButtonBitmap));
    }
    // A product without a forum page has no use for the button.
    if (m_profile == nullptr || m_profile->tiebaUrl.empty())
        m_forumButton.hideOverlay();
    resizeEvent(nullptr);
}

void CMovieLibraryDlg::drawThumbnailsInView() {
    // The view's own size: its viewport takes its size only when first shown.
    const QRect inView(QPoint(0, m_view->verticalScrollBar()->value()), m_view->size());
    std::erase_if(m_thumbnailsToDraw, [&](const QPointer<CMovieThumbnail>& tile) {
        if (!tile)
            return true;
        if (!tile->geometry().intersects(inView))
            return false;
        if (tile->picture().isNull() && !tile->isHovered())
            tile->DrawThumbnail();
        return true;
    });
}

void CMovieLibraryDlg::drawSomeThumbnails() {
    constexpr size_t kPerTurn = 8; // about a millisecond of decoding
    size_t drawn = 0;
    while (!m_thumbnailsToDraw.empty() && drawn < kPerTurn) {
        QPointer<CMovieThumbnail> tile = m_thumbnailsToDraw.front();
        m_thumbnailsToDraw.erase(m_thumbnailsToDraw.begin());
        if (tile && tile->picture().isNull() && !tile->isHovered()) {
            tile->DrawThumbnail();
            ++drawn;
        }
    }
    if (m_thumbnailsToDraw.empty() && m_thumbnailTimer != nullptr)
        m_thumbnailTimer->stop(); // nothing left: the page wakes no more
}

void CMovieLibraryDlg::resizeEvent(QResizeEvent* event) {
    if (event != nullptr)
        Dialog::resizeEvent(event);
    if (m_view == nullptr)
        return;
    const int w = width(), h = height();
    m_view->setGeometry(0, 0, std::max(w - 2, 0), std::max(h - 40, 0));
    Layout();
    if (m_forumButton.attached)
        m_forumButton.moveOverlay(10, h - 30, 30, 30);
}

CMovieThumbnail* CMovieLibraryDlg::AddWork(const std::string& path) {
    auto* tile = new CMovieThumbnail(*this, WorkNameFromPath(path), m_view->content());
    tile->create();
    m_tiles.insert(m_tiles.begin(), tile);
    return tile;
}

void CMovieLibraryDlg::Layout() {
    if (m_view == nullptr)
        return;
    const int count = static_cast<int>(m_tiles.size());
    m_firstWorkHint->setVisible(count == 0);
    m_view->setScrollSizes(kCellWidth, count * kCellHeight);
    // A view narrower than one cell still shows one column.
    const int columns = std::max(m_view->viewport()->width() / kCellWidth, 1);
    // Tiles live in the scrolled area, which the view itself moves by the scroll position.
    for (int i = 0; i < count; ++i) {
        CMovieThumbnail* tile = m_tiles[static_cast<size_t>(i)];
        tile->setGeometry((i % columns) * kCellWidth + 2, (i / columns) * kCellHeight + 2,
                          CMovieThumbnail::kWidth, CMovieThumbnail::kHeight);
        tile->show();
        tile->Layout();
    }
}

int CMovieLibraryDlg::CountConverting() const {
    return static_cast<int>(
        std::count_if(m_tiles.begin(), m_tiles.end(),
                      [](const CMovieThumbnail* tile) { return tile->isConverting(); }));
}

bool CMovieLibraryDlg::shareWork(const std::string& workName) {
    CMovieThumbnail* tile = findTile(workName);
    if (tile != nullptr)
        tile->share();
    return tile != nullptr;
}

bool CMovieLibraryDlg::showWorkInFolder(const std::string& workName) {
    CMovieThumbnail* tile = findTile(workName);
    if (tile != nullptr)
        tile->openFolder();
    return tile != nullptr;
}

bool CMovieLibraryDlg::DeleteWork(CMovieThumbnail* tile) {
    auto found = std::find(m_tiles.begin(), m_tiles.end(), tile);
    if (found == m_tiles.end())
        return false;
    if (tile->isTrimming()) {
        // The trim's thread is about to move the work's files: they are not ours to trash now.
        desktopServices().showError(
            this, translatedText("Library", "删除"),
            translatedText("Library", "这个作品正在保存剪辑，请稍后再删除。"));
        return false;
    }
    tile->StopConversion(); // its thread may be writing the GIF
    // The clip first: when it cannot go, nothing of the work has gone; when only the GIF stays,
    // the tile shows the finished work.
    for (const std::string& path : {tile->clipPath(), tile->gifPath()}) {
        if (!ReadableFileExists(path) || MoveFileToTrashOrDelete(MakeAppPath(path)))
            continue;
        tile->Resume();
        desktopServices().showError(
            this, translatedText("Library", "删除"),
            QCoreApplication::translate("Library", "无法把 %1 移到回收站，作品仍保留。")
                .arg(QString::fromStdString(MakeAppPath(path)))
                .toStdString());
        return false;
    }
    tile->Shutdown();
    if (CTrimDlg* window = trimWindow(tile->workName()))
        window->close(); // its work is gone
    m_tiles.erase(std::find(m_tiles.begin(), m_tiles.end(), tile));
    tile->hide();
    // Later, not now: the request may come from inside one of the tile's own handlers.
    tile->deleteLater();
    Layout();
    return true;
}

void CMovieLibraryDlg::StopConversionsAndDestroyTiles() {
    joinTrimSaves();
    for (auto& [name, window] : m_trimWindows)
        delete window.data(); // it asks this page to save: it does not outlive it
    m_trimWindows.clear();
    std::vector<CMovieThumbnail*> tiles;
    tiles.swap(m_tiles);
    for (CMovieThumbnail* tile : tiles)
        tile->Shutdown();
    for (CMovieThumbnail* tile : tiles)
        delete tile;
    if (m_view != nullptr)
        m_view->setScrollSizes(kCellWidth, 0);
}

CMovieThumbnail* CMovieLibraryDlg::findTile(const std::string& workName) const {
    auto found = std::find_if(m_tiles.begin(), m_tiles.end(), [&](const CMovieThumbnail* tile) {
        return tile->workName() == workName;
    });
    return found != m_tiles.end() ? *found : nullptr;
}

// Trimming.

void CMovieLibraryDlg::OpenTrimWindow(const std::string& workName) {
    std::erase_if(m_trimWindows, [](const auto& entry) { return entry.second.isNull(); });
    QPointer<CTrimDlg>& window = m_trimWindows[workName];
    if (!window)
        window = new CTrimDlg(*this, workName, this->window());
    window->Open();
}

CTrimDlg* CMovieLibraryDlg::trimWindow(const std::string& workName) const {
    auto found = m_trimWindows.find(workName);
    return found != m_trimWindows.end() ? found->second.data() : nullptr;
}

void CMovieLibraryDlg::SaveTrim(const std::string& workName, const TrimRequest& request,
                                TrimTarget target) {
    CMovieThumbnail* tile = findTile(workName);
    if (tile == nullptr) {
        desktopServices().showError(
            this, translatedText("Library", "剪辑"),
            translatedText("Library", "剪辑失败：这个作品已不在作品库里。"));
        return;
    }
    // One save of a work at a time: a save into the work moves the files another one reads.
    const bool busy = std::any_of(m_trimSaves.begin(), m_trimSaves.end(),
                                  [&](const auto& save) { return save->tile == tile; });
    if (busy) {
        desktopServices().showError(
            this, translatedText("Library", "剪辑"),
            translatedText("Library", "剪辑失败：这个作品的剪辑正在保存，请稍候。"));
        return;
    }
    TrimSaveJob job;
    job.workName = workName;
    job.request = request;
    job.target = target;
    job.now = std::time(nullptr);
    // The names the tiles hold, taken now: the thread must not look at the tiles.
    std::set<std::string> names;
    for (const CMovieThumbnail* each : m_tiles)
        names.insert(each->workName());
    job.taken = [names = std::move(names)](const std::string& name) {
        return names.count(name) != 0;
    };

    auto save = std::make_unique<TrimSave>();
    job.cancel = &save->cancel;
    save->id = ++m_lastTrimId;
    save->target = target;
    save->tile = tile;
    if (target == TrimTarget::SameWork)
        tile->BeginTrim(); // before the thread reads the clip the tile may be converting
    TrimSave* running = save.get();
    try {
        running->thread = std::thread([this, running, job = std::move(job)] {
            LowerCurrentThreadPriority(); // below the user interface, as a conversion runs
            running->outcome = SaveTrimmedWork(job);
            const uint64_t id = running->id;
            // The page joins this thread before it goes, so it is there to be told.
            QMetaObject::invokeMethod(
                this, [this, id] { trimSaved(id); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        if (target == TrimTarget::SameWork)
            tile->EndTrim();
        desktopServices().showError(
            this, translatedText("Library", "剪辑"),
            translatedText("Library", "剪辑失败：无法启动保存剪辑的线程。"));
        return;
    }
    m_trimSaves.push_back(std::move(save));
}

void CMovieLibraryDlg::trimSaved(uint64_t id) {
    auto found = std::find_if(m_trimSaves.begin(), m_trimSaves.end(),
                              [id](const auto& save) { return save->id == id; });
    if (found == m_trimSaves.end())
        return; // the page was closed meanwhile: the files are in place for the next start
    std::unique_ptr<TrimSave> save = std::move(*found);
    m_trimSaves.erase(found);
    save->thread.join(); // telling the page was its last act
    const TrimSaveOutcome& outcome = save->outcome;
    CMovieThumbnail* tile = save->tile.data();
    if (!outcome.ok()) {
        if (tile != nullptr && save->target == TrimTarget::SameWork)
            tile->EndTrim();
        if (!outcome.cancelled) // the user asked for it: nothing to tell
            desktopServices().showError(this, translatedText("Library", "剪辑"),
                                        translatedText(outcome.errorText));
        return;
    }
    // The last record of a name counts: the work's picture is its new first frame from now on,
    // and on every later start.
    if (m_thumbnails != nullptr && !outcome.thumbnail.empty())
        AddThumbnail(*m_thumbnails, outcome.workName, outcome.thumbnailWidth,
                     outcome.thumbnailHeight, outcome.thumbnail);
    if (save->target == TrimTarget::NewWork)
        AddRecordedWork(outcome.clipPath);
    else if (tile != nullptr)
        tile->TakeUpTrimmedClip();
}

bool CMovieLibraryDlg::CancelTrimSave(const std::string& workName) {
    for (const std::unique_ptr<TrimSave>& save : m_trimSaves)
        if (save->tile != nullptr && save->tile->workName() == workName) {
            save->cancel = 1;
            return true;
        }
    return false;
}

void CMovieLibraryDlg::joinTrimSaves() {
    // A save still gathering its frames (a GIF of many thousands) is given up, so that closing
    // waits for the frame at hand only; one already past that finishes its few renames.
    for (const std::unique_ptr<TrimSave>& save : m_trimSaves)
        save->cancel = 1;
    for (const std::unique_ptr<TrimSave>& save : m_trimSaves)
        if (save->thread.joinable())
            save->thread.join();
    m_trimSaves.clear();
}

bool CMovieLibraryDlg::HasWork(const std::string& name) const {
    return std::any_of(m_tiles.begin(), m_tiles.end(),
                       [&](const CMovieThumbnail* tile) { return tile->workName() == name; });
}

void CMovieLibraryDlg::AddRecordedWork(const std::string& clipPath) {
    if (!isCreated())
        create();
    CMovieThumbnail* tile = AddWork(clipPath);
    tile->DrawThumbnail();
    m_view->verticalScrollBar()->setValue(0);
    Layout();
}

void CMovieLibraryDlg::onCommand(int id) {
    if (id == kForumButtonId) {
        if (m_profile != nullptr && !m_profile->tiebaUrl.empty())
            desktopServices().openUrl(m_profile->tiebaUrl);
        return;
    }
    if (id == kIdOk || id == kIdCancel)
        return; // a page, not a dialog: Enter and Esc do not end it
    Dialog::onCommand(id);
}

} // namespace vp
