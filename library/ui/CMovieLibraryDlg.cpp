#include "library/ui/CMovieLibraryDlg.h"

#include "library/WorkFiles.h"
#include "library/WorkText.h"
#include "library/ui/CMovieThumbnail.h"
#include "platform/DesktopServices.h"
#include "platform/Messages.h"
#include "settings/AppPaths.h"
#include "settings/GameProfile.h"
#include "toolkit/ui/CDlgView.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace vp {

namespace {

DialogTemplate libraryTemplate() {
    using K = ControlKind;
    return {CMovieLibraryDlg::kTemplateId,
            CMovieLibraryDlg::kPageWidth,
            400,
            "",
            {{1, K::Button, "确定", Rect::fromSize(10, 340, 50, 20)},
             {2, K::Button, "取消", Rect::fromSize(70, 340, 50, 20)},
             {1013, K::Label, "", Rect::fromSize(10, 310, 190, 20)},
             {1064, K::Label, "", Rect::fromSize(10, 290, 190, 20)},
             {1077, K::Static, "", Rect::fromSize(130, 340, 70, 20)},
             {CMovieLibraryDlg::kForumButtonId, K::Button, "Vorplex动图贴吧",
              Rect::fromSize(10, 370, 30, 30)}}};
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
                                   GifSharer* sharer, const ThumbnailIndex* thumbnails,
                                   const GameProfile* profile)
    : Dialog(libraryTemplate(), parent, parent != nullptr ? Qt::Widget : Qt::Window),
      m_settings(settings), m_sharer(sharer), m_thumbnails(thumbnails), m_profile(profile) {
    setEraseColour(kDarkBackground);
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
        m_firstWorkHint->setText(QString::fromStdString(FirstWorkHintText(m_hotkeyText)));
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
    for (int id : {1, 2, 1013, 1064, 1077})
        showControl(id, false);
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

bool CMovieLibraryDlg::DeleteWork(CMovieThumbnail* tile) {
    auto found = std::find(m_tiles.begin(), m_tiles.end(), tile);
    if (found == m_tiles.end())
        return false;
    tile->StopConversion(); // its thread may be writing the GIF
    // The clip first: when it cannot go, nothing of the work has gone; when only the GIF stays,
    // the tile shows the finished work.
    for (const std::string& path : {tile->clipPath(), tile->gifPath()}) {
        if (!ReadableFileExists(path) || moveToTrashOrDelete(MakeAppPath(path)))
            continue;
        tile->Resume();
        desktopServices().showError(this, "删除",
                                    "无法把 " + MakeAppPath(path) + " 移到回收站，作品仍保留。");
        return false;
    }
    tile->Shutdown();
    m_tiles.erase(std::find(m_tiles.begin(), m_tiles.end(), tile));
    tile->hide();
    // Later, not now: the request may come from inside one of the tile's own handlers.
    tile->deleteLater();
    Layout();
    return true;
}

void CMovieLibraryDlg::StopConversionsAndDestroyTiles() {
    std::vector<CMovieThumbnail*> tiles;
    tiles.swap(m_tiles);
    for (CMovieThumbnail* tile : tiles)
        tile->Shutdown();
    for (CMovieThumbnail* tile : tiles)
        delete tile;
    if (m_view != nullptr)
        m_view->setScrollSizes(kCellWidth, 0);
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
