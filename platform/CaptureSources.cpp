/*
 * Builds the capture source for a backend; the recording variant also opens a portal source at
 * once, so that a failure comes back as a problem, a text and no source.
 */
#include "platform/CaptureSources.h"

#include "platform/x11/X11CaptureSource.h"
#ifdef VP_HAVE_PORTAL
#include "platform/wayland/PortalCaptureSource.h"
#endif

namespace vp {

std::unique_ptr<CaptureSource>
MakeCaptureSource(CaptureBackend backend, const CaptureSourceOptions& options, std::string* error) {
    switch (backend) {
    case CaptureBackend::X11:
        return std::make_unique<X11CaptureSource>(options.display);
    case CaptureBackend::Portal:
#ifdef VP_HAVE_PORTAL
        return std::make_unique<PortalCaptureSource>(options.tokenPath, options.cancel,
                                                     options.parentWindow, options.tokenNotKept);
#else
        break;
#endif
    }
    if (error != nullptr)
        *error = "this build records the X display only (it was built without Qt)";
    return nullptr;
}

RecordingSource MakeRecordingSource(CaptureBackend backend, const CaptureSourceOptions& options,
                                    const CaptureRequest& request) {
    RecordingSource made;
    made.source = MakeCaptureSource(backend, options, &made.error);
    // The request is not used here: an X11 source goes back unopened, for the caller to open.
    if (backend == CaptureBackend::X11)
        return made;
    if (made.source == nullptr) {
        // Null here means a build without the portal.
        made.problem = CaptureProblem::NoPortal;
        return made;
    }
    made.opened = made.source->open(request, &made.error);
    if (!made.opened) {
        // Read before the reset, which destroys the source that knows the reason.
        made.problem = made.source->problem();
        made.source.reset();
    }
    return made;
}

} // namespace vp
