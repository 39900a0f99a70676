// Preloaded into xdg-desktop-portal-wlr on the headless sway test desktop. That portal (0.7)
// starts a screen cast only once the compositor has described a DMA-BUF for its screen copies,
// which a compositor drawing in software never does, though it offers shared memory. This shim
// describes one to the portal, in the shared-memory format, as each copy's buffer is announced; a
// real description that follows replaces it. With no DMA-BUF modifiers to offer, the portal then
// sets up its stream with shared-memory buffers. Runs on the portal's one Wayland thread.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>

struct wl_proxy;

namespace {

// The events of zwlr_screencopy_frame_v1 at version 3, in the protocol's order: the layout of
// the listener its clients pass.
struct FrameListener {
    void (*buffer)(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t stride);
    void (*flags)(void* data, wl_proxy* frame, uint32_t flags);
    void (*ready)(void* data, wl_proxy* frame, uint32_t secondsHigh, uint32_t secondsLow,
                  uint32_t nanoseconds);
    void (*failed)(void* data, wl_proxy* frame);
    void (*damage)(void* data, wl_proxy* frame, uint32_t x, uint32_t y, uint32_t width,
                   uint32_t height);
    void (*linuxDmabuf)(void* data, wl_proxy* frame, uint32_t format, uint32_t width,
                        uint32_t height);
    void (*bufferDone)(void* data, wl_proxy* frame);
};

// The portal passes the same listener for every copy; the shim's copy of it differs only in
// its buffer event.
const FrameListener* g_portalListener = nullptr;
FrameListener g_listener;

// wl_shm names its two oldest formats 0 and 1; every other one by its DRM four-character code.
uint32_t drmFormatOf(uint32_t shmFormat) {
    constexpr uint32_t kArgb8888 = 0x34325241, kXrgb8888 = 0x34325258; // AR24, XR24
    return shmFormat == 0 ? kArgb8888 : shmFormat == 1 ? kXrgb8888 : shmFormat;
}

void onBuffer(void* data, wl_proxy* frame, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
    if (g_portalListener->linuxDmabuf != nullptr)
        g_portalListener->linuxDmabuf(data, frame, drmFormatOf(format), width, height);
    g_portalListener->buffer(data, frame, format, width, height, stride);
}

} // namespace

// Both are the Wayland client library's, found when first needed: the shim is loaded before it.
extern "C" __attribute__((visibility("default"))) int
wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
    using AddListener = int (*)(wl_proxy*, void (**)(void), void*);
    using GetClass = const char* (*)(wl_proxy*);
    static const auto real =
        reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    static const auto classOf = reinterpret_cast<GetClass>(dlsym(RTLD_NEXT, "wl_proxy_get_class"));
    if (std::strcmp(classOf(proxy), "zwlr_screencopy_frame_v1") == 0) {
        const auto* listener = reinterpret_cast<const FrameListener*>(implementation);
        if (g_portalListener == nullptr || g_portalListener == listener) {
            g_portalListener = listener;
            g_listener = *listener;
            g_listener.buffer = onBuffer;
            implementation = reinterpret_cast<void (**)(void)>(&g_listener);
        }
    }
    return real(proxy, implementation, data);
}
