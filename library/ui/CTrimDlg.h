// The trim window of one work: its frames as a strip of small pictures with their times, a preview
// that plays the kept range at the work's speed, handles for the start and the end, and frames
// marked to be dropped; "保存" and "另存为新作品" hand the choice to the library. Frames are
// decoded in the background, the first ones first, so the window opens at once. Top-level,
// owned by the recorder panel, deleted when closed; user-interface thread only.
//
// Keys: Left/Right move the current frame (Shift stretches the selection), Home/End go to the
// first/last frame, I and O put the start and the end handle on the current frame, Delete drops
// the selected frames (or brings them back), Space plays or pauses, Ctrl+S saves, Esc closes.
#pragma once

#include "library/TrimHost.h"
#include "library/TrimMarks.h"
#include "platform/ClockTimer.h"
#include "platform/Dialog.h"

#include <QPoint>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QScrollBar;

namespace vp {

class CNanoWnd;
class CSelectButton;
class TrimFrameSource;

class CTrimDlg : public Dialog {
public:
    static constexpr int kTemplateId = 210;

    // The client area, fixed.
    static constexpr int kClientWidth = 900;
    static constexpr int kClientHeight = 560;
    // The preview: frames are fitted into this box (never enlarged) and centred in it.
    static constexpr int kPreviewLeft = 16, kPreviewTop = 12;
    static constexpr int kPreviewWidth = 868, kPreviewHeight = 300;
    // The strip: one cell per frame, kCellWidth wide, scrolled sideways.
    static constexpr int kStripLeft = 16, kStripTop = 352;
    static constexpr int kStripWidth = 868, kStripHeight = 112;
    static constexpr int kCellWidth = 100;
    static constexpr int kStripPictureWidth = 96, kStripPictureHeight = 64;
    // The buttons at the bottom right, in client coordinates.
    static constexpr int kSaveButton = 1210, kSaveAsNewButton = 1211;
    static constexpr int kSaveLeft = 548, kSaveTop = 516, kSaveWidth = 96, kSaveHeight = 32;
    static constexpr int kSaveAsNewLeft = 652, kSaveAsNewTop = 516;
    static constexpr int kSaveAsNewWidth = 132, kSaveAsNewHeight = 32;
    static constexpr int kCancelLeft = 792, kCancelTop = 516;
    static constexpr int kCancelWidth = 92, kCancelHeight = 32;
    static constexpr int kInfoLabel = 1201, kHintLabel = 1202;

    // A window for the work `workName` (its GIF and, while it exists, its clip, found by name);
    // `owner` is the window it stays above (the recorder panel).
    CTrimDlg(TrimHost& host, std::string workName, QWidget* owner);
    ~CTrimDlg() override;

    const std::string& workName() const { return m_workName; }
    // Creates the window when needed, shows it near its owner and raises it.
    void Open();

    // What the window shows, for tests and benchmarks.
    const TrimMarks& marks() const { return m_marks; }
    const TrimFrameSource* source() const { return m_source.get(); }
    int32_t decodedCount() const;
    bool playing() const { return m_playing; }
    int32_t previewFrame() const; // the frame the preview shows, -1 before there is one
    int32_t previewDrawnFrame() const { return m_drawnFrame; } // the last one painted, or -1
    bool canSave() const { return m_marks.anyKept(); }
    std::string infoText() const;
    // The middle of frame `index`'s cell and the grips of the handles, in client coordinates, as
    // the strip is scrolled now.
    QPoint cellCentre(int32_t index) const;
    QPoint startHandlePoint() const;
    QPoint endHandlePoint() const;
    // Scrolls the strip so that the frame's cell is in view.
    void scrollToFrame(int32_t index);

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    void onPaint(QPainter& painter) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Drag { None, Start, End, Select };

    void sourceChanged();
    void marksChanged();
    void save(TrimTarget target);
    void setPlaying(bool on);
    void showFrame(int32_t index); // pauses on the frame
    void moveCurrent(int32_t index, bool extend);
    // Steps the playing preview to the next kept frame and waits that frame's delay.
    void playTick();
    int32_t nextKept(int32_t after) const;
    int32_t frameAt(int x) const; // the cell under client x, clamped to the frames
    int cellLeft(int32_t index) const;
    void paintPreview(QPainter& painter);
    void paintStrip(QPainter& painter);

    TrimHost& m_host;
    std::string m_workName;
    TrimMarks m_marks;
    bool m_playing = true;
    int32_t m_playFrame = -1;
    ClockTimer m_playTimer;
    int32_t m_drawnFrame = -1;
    int m_scroll = 0;
    Drag m_drag = Drag::None;
    std::vector<std::unique_ptr<CSelectButton>> m_buttons;
    std::vector<std::unique_ptr<CNanoWnd>> m_labels;
    CNanoWnd* m_info = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    std::atomic<bool> m_changePosted{false};
    std::unique_ptr<TrimFrameSource> m_source; // last: its thread posts to the members above
};

} // namespace vp
