// When the X server goes away (the end of a desktop session, often together with SIGTERM) Qt and
// Xlib end the process with exit(1), which runs static destructors while the browser engine's
// threads still use them. Here that moment instead saves the settings and ends with status 0 at
// once, as a logout expects.
#pragma once

namespace vp {

// Install before the QApplication is made. `saveSettings` may run on any thread, once.
void EndCleanlyWhenTheDisplayIsLost(void (*saveSettings)());

} // namespace vp
