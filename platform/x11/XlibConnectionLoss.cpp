#include "platform/x11/XlibConnectionLoss.h"

#include <X11/Xlib.h>

namespace vp {

namespace {
void (*g_handler)() = nullptr;

int onIOError(Display*) {
    if (g_handler)
        g_handler();
    return 0; // not reached while a handler is set; Xlib then ends the process itself
}
} // namespace

void OnXlibConnectionLost(void (*handler)()) {
    g_handler = handler;
    XSetIOErrorHandler(onIOError);
}

} // namespace vp
