// The watermark of recorded frames: the sign text in white bold with a shadow at the top-left,
// and "logo.png" of the current directory drawn over it when it loads. The decorator it makes is
// called on the frame writer's thread and paints only into its own QImage.
#pragma once

#include "recording/CaptureJob.h"

#include <string>

namespace vp {

// Loads the logo now (a missing or unreadable file gives none) and returns the painter.
FrameDecorator MakeWatermark(const std::string& sign, const std::string& logoPath = "logo.png");

} // namespace vp
