/*
 * Fits a picture into a window with one scale for both axes and maps window points back through
 * the same scale and origin.
 */
#include "recording/StreamView.h"

#include <algorithm>
#include <cmath>

namespace vp {

StreamView FitStreamIntoView(int streamWidth, int streamHeight, double viewWidth,
                             double viewHeight) {
    StreamView view;
    view.streamWidth = std::max(0, streamWidth);
    view.streamHeight = std::max(0, streamHeight);
    if (view.streamWidth == 0 || view.streamHeight == 0 || viewWidth <= 0 || viewHeight <= 0)
        return view;
    // The smaller ratio lets both axes fit: 1920x1080 in 960x600 gives min(0.5, 0.556) = 0.5, and
    // the spare 60 pixels of height put `top` at 30.
    view.scale = std::min(viewWidth / view.streamWidth, viewHeight / view.streamHeight);
    view.left = (viewWidth - view.streamWidth * view.scale) / 2;
    view.top = (viewHeight - view.streamHeight * view.scale) / 2;
    return view;
}

Point StreamPointOfView(const StreamView& view, double x, double y) {
    const auto streamOf = [&](double at, double origin, int size) {
        // Undoes the fit: with scale 0.5 and origin 30, y = 300 becomes 540.
        const double pixels = std::round((at - origin) / view.scale);
        return int(std::clamp(pixels, 0.0, double(size)));
    };
    return {streamOf(x, view.left, view.streamWidth), streamOf(y, view.top, view.streamHeight)};
}

} // namespace vp
