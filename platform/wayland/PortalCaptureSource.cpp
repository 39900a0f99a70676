#include "platform/wayland/PortalCaptureSource.h"

#include "platform/stream/RestoreToken.h"
#include "platform/wayland/PipeWireStream.h"
#include "platform/wayland/PortalSession.h"

#include <unistd.h>

#include <algorithm>

namespace vp {

namespace {

// The compositor's first picture follows the connection within a few hundred milliseconds on an
// idle machine; a loaded one gets more.
constexpr auto kFirstPictureLimit = std::chrono::seconds(10);

} // namespace

PortalCaptureSource::PortalCaptureSource(std::string tokenPath, const std::atomic<uint8_t>* cancel,
                                         std::string parentWindow,
                                         std::function<void(const std::string&)> tokenNotKept)
    : m_tokenPath(std::move(tokenPath)), m_cancel(cancel), m_parentWindow(std::move(parentWindow)),
      m_tokenNotKept(std::move(tokenNotKept)) {}

PortalCaptureSource::~PortalCaptureSource() {
    m_stream.reset();
    m_session.reset();
}

bool PortalCaptureSource::open(const CaptureRequest& request, std::string* error) {
    const std::string token = ReadRestoreToken(m_tokenPath);
    std::string why;
    if (openOnce(token, request, &why))
        return true;
    // A token that no longer holds is normally met with the dialog; a portal that fails on it
    // instead gets one more try without it.
    const bool refused =
        why == PortalResponseMessage(2, kSelectStep) || why == PortalResponseMessage(2, kStartStep);
    if (!token.empty() && refused) {
        WriteRestoreToken(m_tokenPath, {});
        m_stream.reset();
        m_session.reset();
        if (openOnce({}, request, &why))
            return true;
    }
    // Nothing stays shared after a failure: the desktop's indicator goes at once.
    m_stream.reset();
    m_session.reset();
    if (m_problem == CaptureProblem::None)
        m_problem = CaptureProblem::Failed;
    if (error != nullptr)
        *error = why;
    return false;
}

bool PortalCaptureSource::openOnce(const std::string& token, const CaptureRequest& request,
                                   std::string* error) {
    m_problem = CaptureProblem::None;
    m_session = std::make_unique<PortalSession>();
    PortalStartResult answer;
    int fd = -1;
    if (!m_session->start(token, m_cancel, request.pointer, m_parentWindow, answer, fd, error)) {
        m_problem = m_session->problem();
        return false;
    }
    // Tokens are single-use: the new one replaces the old whatever happens next.
    const std::string kept = TokenToKeep(answer);
    std::string notKept;
    if (!WriteRestoreToken(m_tokenPath, kept, &notKept) && !kept.empty() && m_tokenNotKept)
        m_tokenNotKept(notKept);
    const std::optional<PortalStream> stream = ChooseStream(answer.streams);
    if (!stream) {
        ::close(fd);
        m_problem = CaptureProblem::NoStream;
        *error = "the desktop's screen-cast portal shared no stream";
        return false;
    }
    m_stream = std::make_unique<PipeWireStream>(m_slot);
    if (!request.x11Screens.empty()) {
        // The region is X pixels of XWayland: where it lies in the picture is known once the
        // picture's size is.
        m_stream->setRegionResolver([this, request, placed = *stream](int32_t w, int32_t h) {
            m_mapped = X11ToStreamPixels(request.region, request.x11Screens,
                                         {StreamMonitor(placed, w, h), w, h});
            return m_mapped.pixels;
        });
    }
    const int maxFps = std::clamp(request.fps * 2, 1, 60);
    const bool started = m_stream->start(fd, stream->nodeId, request.region, maxFps, error);
    ::close(fd);
    if (!started) {
        m_problem = CaptureProblem::StreamFailed;
        return false;
    }
    if (!m_slot.waitForFirst(kFirstPictureLimit)) {
        m_problem = CaptureProblem::StreamFailed;
        const std::string reason = m_slot.endReason();
        *error = reason.empty() ? "the screen-cast stream sent no picture" : reason;
        return false;
    }
    m_screen = Rect{0, 0, m_slot.screenWidth(), m_slot.screenHeight()};
    m_region = request.region.isEmpty() ? m_screen : request.region;
    if (!request.x11Screens.empty()) {
        if (m_mapped.how == StreamRegion::How::OtherMonitor) {
            // Another monitor is wanted: the next session asks the user which one.
            WriteRestoreToken(m_tokenPath, {});
            m_problem = CaptureProblem::OtherMonitor;
            *error = "the region is not on the shared monitor";
            return false;
        }
        m_wholeMonitorInstead = m_mapped.how == StreamRegion::How::WholeMonitor;
        m_region = m_mapped.pixels;
    }
    return true;
}

bool PortalCaptureSource::grab(std::vector<uint8_t>& pixels) {
    switch (m_slot.take(pixels)) {
    case LatestFrame::Take::Frame:
        return true;
    case LatestFrame::Take::Ended:
        m_ended.store(true, std::memory_order_release);
        return false;
    case LatestFrame::Take::NotYet:
        return false;
    }
    return false;
}

} // namespace vp
