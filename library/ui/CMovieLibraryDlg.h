// The "我的作品" page of the recorder panel: the works as a column of tiles, newest first, in a
// dark scrolling view, and a button that opens the product's forum page. It lists the works on
// disk when it is created, puts each new recording at the top, keeps the queue through which the
// tiles convert one at a time, deletes works on a tile's request, opens a work's trim window and
// saves the trims it is given (the frames gathered and written on a worker thread, the tiles
// converting the clips that come of it). One per process, a child of the panel's tab page;
// user-interface thread only.
#pragma once

#include "library/ConversionQueue.h"
#include "library/GifSharer.h"
#include "library/TrimHost.h"
#include "library/TrimSaving.h"
#include "library/ui/ClockTickPoster.h"
#include "platform/Dialog.h"
#include "recording/NewWorkSink.h"
#include "toolkit/ui/CNanoWnd.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QLabel;
class QTimer;

namespace vp {

struct GameProfile;
struct RecorderSettings;
struct ThumbnailIndex;
class CDlgView;
class CMovieThumbnail;
class CTrimDlg;

class CMovieLibraryDlg : public Dialog, public NewWorkSink, public TrimHost {
public:
    static constexpr int kTemplateId = 203;
    static constexpr int kForumButtonId = 1078;
    static constexpr int kPageWidth = 210;
    static constexpr int kCellWidth = 204;
    static constexpr int kCellHeight = 124;

    // `settings` are the live recording settings (the target size and dithering are read when a
    // run starts); `sharer` shows a GIF in the share dialog. `thumbnails` (the process's
    // thumbnail index) and `profile` (the forum button) may be given later with
    // setThumbnails/setProfile, before create(). All are kept by reference and must outlive
    // the page.
    CMovieLibraryDlg(QWidget* parent, const RecorderSettings& settings, GifSharer* sharer,
                     ThumbnailIndex* thumbnails = nullptr, const GameProfile* profile = nullptr);
    ~CMovieLibraryDlg() override;

    void setThumbnails(ThumbnailIndex* thumbnails) { m_thumbnails = thumbnails; }
    void setProfile(const GameProfile* profile) { m_profile = profile; }
    // The page's size, given by the panel before create(): 210 wide and the height of the space
    // between the panel's header and footer. The view takes all of it but 40 pixels at the bottom.
    void setPageSize(int width, int height);
    // The start/stop hotkey in force as "CTRL+F9", or empty when none is: an empty library tells
    // the user to press it. May be called before or after create().
    void setHotkeyText(const std::string& text);
    // The hint an empty library shows in its first cell, or null while there is a work.
    const QLabel* firstWorkHint() const;

    // Makes a tile for a ".gif" or ".clip" path and puts it at the top; the caller lays out.
    CMovieThumbnail* AddWork(const std::string& path);
    void Layout();
    // The number of tiles whose conversion runs (for tests: the tiles wait in the queue).
    int CountConverting() const;
    // The one queue of the page's conversions.
    ConversionQueue& conversions() { return m_conversions; }
    // A work's share and its place in the file manager, as its tile's menu gives them; false when
    // the page has no work of that name.
    bool shareWork(const std::string& workName);
    bool showWorkInFolder(const std::string& workName);
    // A tile's 删除: stops the tile's conversion, moves its clip and GIF to the trash (deletes them
    // where there is none), removes the tile and lays out the rest. A file that stays (the move to
    // the trash failed) is reported and keeps the tile, which takes up its work again. False when
    // the tile is not one of this page's or a file stayed.
    bool DeleteWork(CMovieThumbnail* tile);
    // The panel's close: stops every running conversion (waiting for each thread), waits for the
    // trims being saved (their files are then in place for the next start), closes the trim
    // windows and destroys all tiles.
    void StopConversionsAndDestroyTiles();

    // A tile's 剪辑: opens the work's trim window, owned by the panel, or raises the one open.
    void OpenTrimWindow(const std::string& workName);
    // The work's open trim window, or null.
    CTrimDlg* trimWindow(const std::string& workName) const;
    // Saves a trim (see TrimHost). Into the same work, its tile stops converting and shows
    // "剪辑中" while the frames are gathered, then converts the new clip; into a new work, the
    // new work's tile goes to the top. A failure is reported, and the tile takes its work up
    // again as it was.
    void SaveTrim(const std::string& workName, const TrimRequest& request,
                  TrimTarget target) override;
    // The number of trims whose frames are being gathered and written.
    size_t trimsBeingSaved() const { return m_trimSaves.size(); }
    // Gives up the save of the work's trim that is under way, if any: the work stays as it was.
    // False when none runs.
    bool CancelTrimSave(const std::string& workName);

    // A finished recording: its work goes to the top with its thumbnail, the view scrolls to the
    // top and the tiles are laid out again.
    void AddRecordedWork(const std::string& clipPath) override;
    bool HasWork(const std::string& name) const override;

    // Called when a tile's GIF is finished (below the target size, its clip deleted); none calls
    // nothing. The program tells the user from here while the panel is out of sight.
    std::function<void(const CMovieThumbnail& tile)> onGifReady;

    const std::vector<CMovieThumbnail*>& tiles() const { return m_tiles; }
    CDlgView* view() const { return m_view; }
    CNanoWnd& forumButton() { return m_forumButton; }
    const RecorderSettings& settings() const { return m_settings; }
    GifSharer* sharer() const { return m_sharer; }
    const ThumbnailIndex* thumbnails() const { return m_thumbnails; }
    // True while the page is being opened: its tiles then leave their thumbnails to the page,
    // which draws those in view first and the rest afterwards, a few at a time.
    bool thumbnailsDeferred() const { return m_deferThumbnails; }
    // The number of tiles whose thumbnail is still to be drawn after opening.
    size_t thumbnailsToDraw() const { return m_thumbnailsToDraw.size(); }

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TrimSave {
        uint64_t id = 0;
        TrimTarget target = TrimTarget::SameWork;
        QPointer<CMovieThumbnail> tile;
        std::thread thread;
        TrimSaveOutcome outcome;        // written by the thread before it tells the page
        std::atomic<uint8_t> cancel{0}; // raised to give the save up
    };

    void drawThumbnailsInView();
    void drawSomeThumbnails();
    CMovieThumbnail* findTile(const std::string& workName) const;
    void trimSaved(uint64_t id);
    void joinTrimSaves();

    const RecorderSettings& m_settings;
    ClockTickPoster m_conversionPoster;
    ConversionQueue m_conversions{m_conversionPoster}; // after its poster: it goes first
    GifSharer* m_sharer;
    ThumbnailIndex* m_thumbnails;
    const GameProfile* m_profile;
    int m_pageWidth = kPageWidth;
    int m_pageHeight = 400;
    CDlgView* m_view = nullptr;
    std::vector<CMovieThumbnail*> m_tiles; // display order, index 0 at the top
    CNanoWnd m_forumButton;
    std::string m_hotkeyText;
    QLabel* m_firstWorkHint = nullptr; // in the view's first cell while there is no work
    bool m_deferThumbnails = false;
    std::vector<QPointer<CMovieThumbnail>> m_thumbnailsToDraw; // top first
    QTimer* m_thumbnailTimer = nullptr;
    std::map<std::string, QPointer<CTrimDlg>> m_trimWindows;
    std::vector<std::unique_ptr<TrimSave>> m_trimSaves;
    uint64_t m_lastTrimId = 0;
};

} // namespace vp
