// The capture source of a Wayland desktop: one monitor shared through the desktop's screen-cast
// portal, its pictures taken from PipeWire. open() runs the portal (showing the desktop's dialog
// unless the stored restore token still holds) on the calling thread, which needs a Qt
// application object; grab() may then be called from one other thread. Closing (the destructor)
// ends the session, so the desktop's "screen is shared" indicator goes away.
#pragma once

#include "platform/CaptureSource.h"
#include "platform/stream/LatestFrame.h"
#include "platform/stream/X11ToStream.h"

#include <atomic>
#include <functional>
#include <memory>

namespace vp {

class PipeWireStream;
class PortalSession;

class PortalCaptureSource final : public CaptureSource {
public:
    // `tokenPath`: the file that keeps the restore token (none kept when empty). `cancel`, when
    // given, stops a wait for the dialog once it reads 1. `parentWindow`: the window the dialog
    // belongs to (PortalParentWindow's form), empty for none. `tokenNotKept`, when given, hears
    // why a new token could not be written.
    PortalCaptureSource(std::string tokenPath, const std::atomic<uint8_t>* cancel,
                        std::string parentWindow = {},
                        std::function<void(const std::string&)> tokenNotKept = {});
    ~PortalCaptureSource() override;

    bool open(const CaptureRequest& request, std::string* error) override;
    Rect screen() const override { return m_screen; }
    Rect region() const override { return m_region; }
    bool grab(std::vector<uint8_t>& pixels) override;
    bool ended() const override { return m_ended.load(std::memory_order_acquire); }
    CaptureProblem problem() const override { return m_problem; }
    bool recordsWholeMonitorInstead() const override { return m_wholeMonitorInstead; }

private:
    bool openOnce(const std::string& token, const CaptureRequest& request, std::string* error);

    std::string m_tokenPath;
    const std::atomic<uint8_t>* m_cancel;
    std::string m_parentWindow;
    std::function<void(const std::string&)> m_tokenNotKept;
    LatestFrame m_slot;
    std::unique_ptr<PortalSession> m_session;
    std::unique_ptr<PipeWireStream> m_stream;
    Rect m_screen;
    Rect m_region;
    std::atomic<bool> m_ended{false};
    CaptureProblem m_problem = CaptureProblem::None;
    bool m_wholeMonitorInstead = false;
    // Written by the stream's thread before its first picture is published, read after
    // waitForFirst: the slot's lock orders the two.
    StreamRegion m_mapped;
};

} // namespace vp
