/*
 * Tells the user through a desktop notification that a GIF is finished, and routes the button
 * pressed on it to the program. GifReady first asks the two conditions, then has ReadGifFacts
 * measure the file, MakeGifReadyNotice build the notice from those facts, and the notification
 * service send it. The answer comes back as an action key, which act matches against the same
 * constants the buttons were made with.
 */
#include "app/GifReadyNotice.h"

#include "gifmaking/GifAnimation.h"
#include "gifmaking/SizeTargeting.h"
#include "library/WorkText.h"
#include "platform/qt/Translations.h"
#include "settings/AppPaths.h"

#include <QCoreApplication>

namespace vp {

namespace {

// The box a tile fits its picture into: the notice shows what the tile shows.
constexpr float kPictureWidth = 200, kPictureHeight = 120;

} // namespace

// On false `facts` is left untouched. A first frame that cannot be drawn is no failure: the length
// and size are still filled in and true is returned.
bool ReadGifFacts(const std::string& absolutePath, GifFacts& facts, bool withFirstFrame) {
    GifAnimation animation;
    if (!LoadGif(absolutePath, 0, 0, kPictureWidth, kPictureHeight, animation))
        return false;
    facts.bytes = MeasureFile(absolutePath);
    facts.durationMs = TotalDuration(animation);
    std::vector<uint8_t> pixels;
    if (withFirstFrame && RenderGifFrame(animation, 0, pixels)) {
        // Bottom row first, as every picture of ours: mirrored into an image's top-down rows.
        const QImage frame(pixels.data(), animation.width, animation.height, animation.width * 4,
                           QImage::Format_ARGB32);
        facts.firstFrame =
            frame.mirrored().scaled(int(animation.fittedWidth), int(animation.fittedHeight),
                                    Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return true;
}

DesktopNotice MakeGifReadyNotice(const GifFacts& facts, const QImage& thumbnail,
                                 const QString& appName, const QString& desktopEntry) {
    DesktopNotice notice;
    notice.appName = appName;
    notice.summary = QCoreApplication::translate("App", "动图已生成");
    notice.body =
        QString::fromStdString(translatedText(DurationAndSizeShown(facts.durationMs, facts.bytes)));
    // GifReady asks for the first frame only when the thumbnail is null, so this choice and that
    // argument must stay in step.
    notice.image = thumbnail.isNull() ? facts.firstFrame : thumbnail;
    // The keys are compared in act and must stay untranslated; only the labels follow the
    // language.
    notice.actions = {
        {QString::fromLatin1(kNoticeCopy), QCoreApplication::translate("App", "复制")},
        {QString::fromLatin1(kNoticeOpenFolder), QCoreApplication::translate("App", "打开文件夹")},
        {QString::fromLatin1(kNoticeShare), QCoreApplication::translate("App", "分享")}};
    notice.hints.insert(QStringLiteral("category"), QStringLiteral("transfer.complete"));
    if (!desktopEntry.isEmpty())
        notice.hints.insert(QStringLiteral("desktop-entry"), desktopEntry);
    return notice;
}

GifReadyNotice::GifReadyNotice(DesktopNotifications& notifications, QString appName,
                               QString desktopEntry)
    : m_notifications(notifications), m_appName(std::move(appName)),
      m_desktopEntry(std::move(desktopEntry)) {}

bool GifReadyNotice::GifReady(const std::string& gifPath, const QImage& thumbnail) {
    // Asked anew for each GIF and before the file is opened, so a suppressed notice costs no
    // decoding.
    if ((enabled && !enabled()) || (panelInSight && panelInSight()))
        return false; // turned off, or the user sees the works page tell the same
    const std::string absolutePath = MakeAppPath(gifPath);
    GifFacts facts;
    if (!ReadGifFacts(absolutePath, facts, thumbnail.isNull()))
        return false;
    // The answer holds its own copies of both paths and does not depend on the caller's strings.
    // It holds `this` as a bare pointer, so this object must still exist when a button's answer
    // arrives.
    m_notifications.send(
        MakeGifReadyNotice(facts, thumbnail, m_appName, m_desktopEntry),
        [this, gifPath, absolutePath](const QString& key) { act(key, gifPath, absolutePath); });
    return true;
}

// A key that matches no action, or whose function is not set, does nothing. Sharing gets the path
// below the start-up directory, the other two the absolute one.
void GifReadyNotice::act(const QString& key, const std::string& gifPath,
                         const std::string& absolutePath) {
    if (key == QLatin1String(kNoticeCopy) && copy)
        copy(absolutePath);
    else if (key == QLatin1String(kNoticeOpenFolder) && openFolder)
        openFolder(absolutePath);
    else if (key == QLatin1String(kNoticeShare) && share)
        share(gifPath);
}

} // namespace vp
