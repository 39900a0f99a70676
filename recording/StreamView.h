// The region picker without XWayland shows the stream's first picture in a normal window, whole
// and undistorted, scaled to the window's size; what the user draws there is turned back into the
// stream's pixels, which is what a recording of the region takes. Plain arithmetic; any thread.
#pragma once

#include "platform/Geometry.h"

namespace vp {

// Where the picture lies in the window (logical pixels): its top left corner and the factor from
// stream pixels to window pixels. The picture is centred on the axis that has room to spare.
struct StreamView {
    double left = 0;
    double top = 0;
    double scale = 1;
    int streamWidth = 0;
    int streamHeight = 0;
};

// The stream's picture fitted into a window of viewWidth x viewHeight, smaller or larger than it.
// A stream or window without area gives a scale of 1 at the window's corner.
StreamView FitStreamIntoView(int streamWidth, int streamHeight, double viewWidth,
                             double viewHeight);

// The stream's pixel edge nearest to a point of the window, clamped to the picture: 0..width and
// 0..height, so that a rectangle drawn past the picture's edges ends on them.
Point StreamPointOfView(const StreamView& view, double x, double y);

} // namespace vp
