/*
 * Maps a rectangle in X pixels onto the shared monitor's stream. First the X screen that shows the
 * monitor is picked, then the rectangle is cut to that screen, scaled by stream pixels per X pixel
 * and rounded inward. When a step has no answer, the whole picture is returned with the reason in
 * `how`.
 */
#include "platform/stream/X11ToStream.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vp {

namespace {

// The X screen that shows the shared monitor, if exactly one can be told.
std::optional<Rect> monitorScreen(const std::vector<Rect>& x11Screens,
                                  const StreamPlacement& stream) {
    const Rect& logical = stream.logical;
    const double scale = double(stream.pixelWidth) / logical.width();
    // The same monitor in device pixels: logical left 1280 with width 1280 and a stream 1920 wide
    // gives scale 1.5, so left 1920 and width 1920.
    const Rect devicePlace = Rect::fromSize(int(std::lround(logical.left * scale)),
                                            int(std::lround(logical.top * scale)),
                                            stream.pixelWidth, stream.pixelHeight);
    std::vector<Rect> found;
    for (const Rect& screen : x11Screens) {
        // Equal rectangles, as mirrored monitors have, count once and so do not make the choice
        // unclear.
        if ((screen == logical || screen == devicePlace) &&
            std::find(found.begin(), found.end(), screen) == found.end())
            found.push_back(screen);
    }
    if (found.size() == 1)
        return found.front();
    if (found.empty() && x11Screens.size() == 1)
        return x11Screens.front(); // one monitor: whatever its units, it is the shared one
    return std::nullopt;
}

} // namespace

StreamRegion X11ToStreamPixels(const Rect& x11Region, const std::vector<Rect>& x11Screens,
                               const StreamPlacement& stream) {
    const Rect whole{0, 0, stream.pixelWidth, stream.pixelHeight};
    if (stream.logical.isEmpty() || whole.isEmpty())
        return {StreamRegion::How::WholeMonitor, whole};
    const std::optional<Rect> screen = monitorScreen(x11Screens, stream);
    if (!screen || screen->isEmpty())
        return {StreamRegion::How::WholeMonitor, whole};
    // Tested only after the screen is known, so an unclear screen is reported as WholeMonitor even
    // for an empty rectangle.
    if (x11Region.isEmpty())
        return {StreamRegion::How::Mapped, whole};
    const Rect on{std::max(x11Region.left, screen->left), std::max(x11Region.top, screen->top),
                  std::min(x11Region.right, screen->right),
                  std::min(x11Region.bottom, screen->bottom)};
    if (on.isEmpty())
        return {StreamRegion::How::OtherMonitor, whole};
    const double sx = double(stream.pixelWidth) / screen->width();
    const double sy = double(stream.pixelHeight) / screen->height();
    // Products such as 8 * 1.25 are exact; the slack keeps 10.000000001 a whole pixel.
    constexpr double kSlack = 1e-9;
    // At scale 1.25, edges 7 and 13 give 8.75 and 16.25, which become 9 and 16.
    auto inwardUp = [](double v) { return int(std::ceil(v - kSlack)); };
    auto inwardDown = [](double v) { return int(std::floor(v + kSlack)); };
    const Rect pixels{
        inwardUp((on.left - screen->left) * sx), inwardUp((on.top - screen->top) * sy),
        inwardDown((on.right - screen->left) * sx), inwardDown((on.bottom - screen->top) * sy)};
    const Rect kept{std::max(pixels.left, 0), std::max(pixels.top, 0),
                    std::min(pixels.right, whole.right), std::min(pixels.bottom, whole.bottom)};
    // Inward rounding can leave nothing of a thin rectangle: at scale 1.25, edges 1 and 2 both
    // become 2.
    if (kept.isEmpty())
        return {StreamRegion::How::OtherMonitor, whole};
    return {StreamRegion::How::Mapped, kept};
}

} // namespace vp
