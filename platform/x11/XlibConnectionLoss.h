// Xlib, which the OpenGL drawing of the windows and of the browser engine uses inside this process,
// ends the process with exit(1) when its display connection breaks. This hands that moment to the
// program instead.
#pragma once

namespace vp {

// `handler` runs on whichever thread found the broken connection and must not return.
void OnXlibConnectionLost(void (*handler)());

} // namespace vp
