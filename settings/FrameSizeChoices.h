// The largest frame a recording keeps, as the settings dialog offers it: four fixed widths (the
// height limit two thirds of the width, as the default 480 x 320) and "自动", which keeps the
// region's own size up to 1920 x 1080 and leaves the shrinking to the GIF's size target.
// "自动" is stored as widthMax=1920 and heightMax=1080: both above 800, so a program that only
// knows the fixed sizes clamps it to its largest frame, 800 x 800.
#pragma once

#include "platform/ShownText.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vp {

struct FrameSizeChoice {
    int32_t widthMax;
    int32_t heightMax;
    const char* label; // Chinese, marked for translation in the context "Settings"
};

inline constexpr int32_t kAutoWidthMax = 1920;
inline constexpr int32_t kAutoHeightMax = 1080;
// The fixed sizes' bounds; any pair other than the automatic one is clamped into them.
inline constexpr double kFixedSizeLeast = 100;
inline constexpr double kFixedSizeMost = 800;

inline constexpr std::array<FrameSizeChoice, 5> kFrameSizeChoices{{
    {320, 213, "320"},
    {480, 320, "480"},
    {640, 426, "640"},
    {800, 533, "800"},
    {kAutoWidthMax, kAutoHeightMax, VP_TRANSLATE_NOOP("Settings", "自动")},
}};

inline bool IsAutoFrameSize(double widthMax, double heightMax) {
    return widthMax == kAutoWidthMax && heightMax == kAutoHeightMax;
}

// The index in kFrameSizeChoices of the limits, or -1 for limits no choice gives (a file edited
// by hand), which stay as they are until a choice is made.
inline int FrameSizeChoiceOf(double widthMax, double heightMax) {
    for (std::size_t i = 0; i < kFrameSizeChoices.size(); ++i)
        if (int32_t(widthMax) == kFrameSizeChoices[i].widthMax &&
            int32_t(heightMax) == kFrameSizeChoices[i].heightMax)
            return int(i);
    return -1;
}

} // namespace vp
