// Preloaded into kwin_wayland (5.27) on the headless KDE test desktop. KWin's virtual output there
// never tells its screen casts that a frame was drawn (its layer only flushes), and a cast reads
// the output's picture by copying from whatever framebuffer is bound when it asks, which outside
// a frame is none. This shim, after each frame of the output is drawn and while its framebuffer is
// bound again, announces the frame's damage to the casts, and gives a cast that asks later (one
// holding back frames to its rate) the last drawn framebuffer to copy from. Every KWin function is
// looked up when first needed, so the shim does nothing in the processes KWin starts (XWayland).
// Runs on KWin's main thread, the only one that draws.
#include <dlfcn.h>

#include <memory>
#include <variant>

class QImage;
class QRegion;
namespace KWin {
class GLFramebuffer;
}

namespace {

// The symbols as KWin 5.27 exports them, each called with its object first.
constexpr const char* kPaintPass =
    "_ZN4KWin10Compositor9paintPassEPNS_11RenderLayerEPNS_12RenderTargetERK7QRegion";
constexpr const char* kTextureForOutput =
    "_ZNK4KWin18AbstractEglBackend16textureForOutputEPNS_6OutputE";
constexpr const char* kNativeHandle = "_ZNK4KWin12RenderTarget12nativeHandleEv";
constexpr const char* kCurrentFramebuffer = "_ZN4KWin13GLFramebuffer18currentFramebufferEv";
constexpr const char* kPushFramebuffer = "_ZN4KWin13GLFramebuffer15pushFramebufferEPS0_";
constexpr const char* kPopFramebuffer = "_ZN4KWin13GLFramebuffer14popFramebufferEv";
constexpr const char* kWorkspaceSelf = "_ZN4KWin9Workspace5_selfE";
constexpr const char* kActiveOutput = "_ZNK4KWin9Workspace12activeOutputEv";
constexpr const char* kOutputChange = "_ZN4KWin6Output12outputChangeERK7QRegion";

using PaintPass = void (*)(void* compositor, void* layer, void* target, const QRegion& region);
using TextureForOutput = std::shared_ptr<void> (*)(const void* backend, void* output);
// What a render target draws into: a framebuffer (OpenGL) or an image (QPainter).
using NativeHandle = std::variant<KWin::GLFramebuffer*, QImage*> (*)(const void* target);
using CurrentFramebuffer = KWin::GLFramebuffer* (*)();
using PushFramebuffer = void (*)(KWin::GLFramebuffer*);
using PopFramebuffer = KWin::GLFramebuffer* (*)();
using ActiveOutput = void* (*)(const void* workspace);
using OutputChange = void (*)(void* output, const QRegion& damage);

template <typename Function> Function kwin(const char* symbol, void* handle = RTLD_DEFAULT) {
    return reinterpret_cast<Function>(dlsym(handle, symbol));
}

// The output's own framebuffer, drawn last. The virtual output keeps one for as long as its size
// holds, and the test desktop never resizes it.
KWin::GLFramebuffer* g_lastFrame = nullptr;

// Binds framebuffer for the lifetime of the object.
class BoundFramebuffer {
public:
    explicit BoundFramebuffer(KWin::GLFramebuffer* framebuffer) {
        static const auto push = kwin<PushFramebuffer>(kPushFramebuffer);
        push(framebuffer);
    }
    ~BoundFramebuffer() {
        static const auto pop = kwin<PopFramebuffer>(kPopFramebuffer);
        pop();
    }
    BoundFramebuffer(const BoundFramebuffer&) = delete;
    BoundFramebuffer& operator=(const BoundFramebuffer&) = delete;
};

} // namespace

// Draws a frame of an output (KWin's own), then announces it. Only a frame drawn with nothing
// bound before is an output's: everything else KWin draws happens inside one.
__attribute__((visibility("default"))) void
vpPaintPass(void* compositor, void* layer, void* target, const QRegion& region) __asm__(
    "_ZN4KWin10Compositor9paintPassEPNS_11RenderLayerEPNS_12RenderTargetERK7QRegion");
void vpPaintPass(void* compositor, void* layer, void* target, const QRegion& region) {
    static const auto real = kwin<PaintPass>(kPaintPass, RTLD_NEXT);
    static const auto current = kwin<CurrentFramebuffer>(kCurrentFramebuffer);
    static const auto handleOf = kwin<NativeHandle>(kNativeHandle);
    static auto* const workspace = kwin<void**>(kWorkspaceSelf);
    static const auto activeOutput = kwin<ActiveOutput>(kActiveOutput);
    static const auto outputChange = kwin<OutputChange>(kOutputChange);
    const bool outputFrame = current() == nullptr;
    real(compositor, layer, target, region);
    const auto handle = handleOf(target);
    auto* const* framebuffer = std::get_if<KWin::GLFramebuffer*>(&handle);
    if (!outputFrame || framebuffer == nullptr || *framebuffer == nullptr || *workspace == nullptr)
        return;
    g_lastFrame = *framebuffer;
    // The test desktop has one output, which is the active one.
    void* output = activeOutput(*workspace);
    if (output == nullptr)
        return;
    const BoundFramebuffer bound(g_lastFrame);
    outputChange(output, region);
}

// The output's picture for a cast: KWin copies it from the bound framebuffer; one asking between
// frames copies from the last drawn.
__attribute__((visibility("default"))) std::shared_ptr<void> vpTextureForOutput(
    const void* backend,
    void* output) __asm__("_ZNK4KWin18AbstractEglBackend16textureForOutputEPNS_6OutputE");
std::shared_ptr<void> vpTextureForOutput(const void* backend, void* output) {
    static const auto real = kwin<TextureForOutput>(kTextureForOutput, RTLD_NEXT);
    static const auto current = kwin<CurrentFramebuffer>(kCurrentFramebuffer);
    if (current() != nullptr || g_lastFrame == nullptr)
        return real(backend, output);
    const BoundFramebuffer bound(g_lastFrame);
    return real(backend, output);
}
