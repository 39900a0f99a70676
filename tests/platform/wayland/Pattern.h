// The pattern the Wayland test client paints and the portal test looks for in the recording:
// vertical bands in colours that survive the clip's 15-bit pixels unchanged (each channel 0, 255 or
// 132, whose 5 bits repeated give the channel back), shifted by two
// colours below a split line, the whole moving on by one colour at every step.
#pragma once

#include <cstdint>

namespace vp::testing {

constexpr uint32_t kPalette[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x848484};
constexpr int kColours = 8;
constexpr int kBandWidth = 100;
constexpr int kSplitY = 300;

} // namespace vp::testing
