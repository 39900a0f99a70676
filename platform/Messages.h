// The two standard command ids every dialog knows.
#pragma once

namespace vp {

constexpr int kIdOk = 1;     // Enter, or a confirm button
constexpr int kIdCancel = 2; // Esc, or a cancel button

} // namespace vp
