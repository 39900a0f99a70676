// The notice that a work's GIF is ready: "动图已生成" with the GIF's length and size, its picture,
// and buttons to copy the GIF, open its folder and share it. Sent only while the recorder panel
// is out of sight (hidden or minimised) and the user has not turned notices off; the buttons run
// what the program connects to them. No window is involved. User-interface thread.
#pragma once

#include "platform/DesktopNotifications.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <string>

namespace vp {

// What the notice says of one finished GIF.
struct GifFacts {
    uint64_t bytes = 0;
    int64_t durationMs = 0;
    QImage firstFrame; // fitted into a tile's 200 x 120 pixels; null when not drawn or undecodable
};

// Measures the GIF at the absolute path; false when it cannot be read as a GIF. The first frame is
// drawn only when `withFirstFrame` (a caller with a picture of its own leaves it null).
bool ReadGifFacts(const std::string& absolutePath, GifFacts& facts, bool withFirstFrame = true);

// The action keys of the notice.
inline constexpr char kNoticeCopy[] = "copy";
inline constexpr char kNoticeOpenFolder[] = "open-folder";
inline constexpr char kNoticeShare[] = "share";

// The notice for a finished GIF: the texts, the picture (`thumbnail`, else the GIF's first
// frame) and the three actions.
DesktopNotice MakeGifReadyNotice(const GifFacts& facts, const QImage& thumbnail,
                                 const QString& appName, const QString& desktopEntry);

class GifReadyNotice {
public:
    // `appName` names the program in the notification area; `desktopEntry` is its desktop file's
    // name without ".desktop" (the desktop takes the icon from it).
    GifReadyNotice(DesktopNotifications& notifications, QString appName, QString desktopEntry);

    // The user's setting; none counts as on.
    std::function<bool()> enabled;
    // Whether the recorder panel is on the screen; none counts as out of sight.
    std::function<bool()> panelInSight;
    // The actions: the GIF's absolute path to copy it and to show it in its folder, and its
    // path below the start-up directory ("gif/<name>.gif") to share it.
    std::function<void(const std::string& absolutePath)> copy;
    std::function<void(const std::string& absolutePath)> openFolder;
    std::function<void(const std::string& gifPath)> share;

    // A work's GIF is finished. `gifPath` below the start-up directory, `thumbnail` the work's
    // picture (null: the GIF's first frame is shown). True when a notice was sent.
    bool GifReady(const std::string& gifPath, const QImage& thumbnail);

private:
    void act(const QString& key, const std::string& gifPath, const std::string& absolutePath);

    DesktopNotifications& m_notifications;
    QString m_appName;
    QString m_desktopEntry;
};

} // namespace vp
