// The pattern the Wayland test client paints and the portal test looks for in the recording:
// vertical bands in colours that survive the clip's 15-bit pixels unchanged, shifted by two
// colours below a split line, the whole moving on by one colour at every step.
#pragma once

#include <cstdint>

namespace vp::testing {

constexpr uint32_t kPalette[] = {0xF80000, 0x00F800, 0x0000F8, 0xF8F800,
                                 0xF800F8, 0x00F8F8, 0xF8F8F8, 0x808080};
constexpr int kColours = 8;
constexpr int kBandWidth = 100;
constexpr int kSplitY = 300;

} // namespace vp::testing
