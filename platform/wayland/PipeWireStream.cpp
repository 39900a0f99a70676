/*
 * Receives a screen-cast stream through PipeWire and passes the wanted region of each usable
 * picture to a LatestFrame. start() sets up loop, context, core and stream in that order and
 * offers the pixel formats; the loop's thread then runs the callbacks. onParamChanged stores the
 * agreed format, which onProcess needs to check and copy the buffers that follow. Errors, a
 * disconnect or a change of picture size end the slot with a reason. One State is shared by both
 * threads, so calls on live PipeWire objects are made under the loop's lock, and stop() takes
 * everything down again.
 */
#include "platform/wayland/PipeWireStream.h"

#include "platform/stream/StreamBufferCheck.h"
#include "platform/stream/StreamFrame.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace vp {

// Its address is the data pointer of both listeners, so it has to stay in place until stop() has
// removed them. The PipeWire pointers are null when not built, which is how stop() knows what to
// release.
struct PipeWireStream::State {
    // Held by reference and still used by stop() from the destructor, so the slot must outlive the
    // stream.
    LatestFrame& slot;
    explicit State(LatestFrame& s) : slot(s) {}

    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    // The hooks are linked into PipeWire's own listener lists, so each is removed before its
    // object goes away.
    spa_hook coreListener{};
    spa_hook streamListener{};

    // Stream thread only, from here on.
    spa_video_info_raw format{};
    Rect region;                                   // as asked; empty for the whole picture
    Rect resolved;                                 // the region fixed at the first picture
    std::function<Rect(int32_t, int32_t)> resolve; // decides it there when set
    int32_t firstWidth = 0; // the upright picture's size at the first picture
    int32_t firstHeight = 0;
    std::vector<uint8_t> spare; // memory the slot handed back
    int maxFps = 24;
};

namespace {

// pw_init must come before other PipeWire calls; call_once lets several streams start, even at the
// same time, with a single initialization.
void ensurePipeWire() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// Accepts just the four layouts start() offers. On false `format` is left untouched and onProcess
// drops the picture.
bool formatOf(uint32_t spaFormat, StreamPixelFormat& format) {
    switch (spaFormat) {
    case SPA_VIDEO_FORMAT_BGRx:
        format = StreamPixelFormat::BGRx;
        return true;
    case SPA_VIDEO_FORMAT_BGRA:
        format = StreamPixelFormat::BGRA;
        return true;
    case SPA_VIDEO_FORMAT_RGBx:
        format = StreamPixelFormat::RGBx;
        return true;
    case SPA_VIDEO_FORMAT_RGBA:
        format = StreamPixelFormat::RGBA;
        return true;
    default:
        return false;
    }
}

void onCoreError(void* data, uint32_t id, int, int res, const char* message) {
    auto* s = static_cast<PipeWireStream::State*>(data);
    // Errors on other objects are ignored; one on the core concerns the connection itself. `res`
    // is a negative errno, hence the minus for strerror when no message came.
    if (id == PW_ID_CORE)
        s->slot.end(std::string("PipeWire failed: ") + (message ? message : std::strerror(-res)));
}

// The states on the way to streaming, and pausing, need no action here; an error or a lost
// connection ends the slot.
void onStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error) {
    auto* s = static_cast<PipeWireStream::State*>(data);
    if (state == PW_STREAM_STATE_ERROR)
        s->slot.end(std::string("the screen-cast stream failed: ") + (error ? error : "?"));
    else if (state == PW_STREAM_STATE_UNCONNECTED)
        s->slot.end("the screen-cast stream was closed by the desktop");
}

// Answers the format the compositor chose: shared-memory buffers and the three metas.
void onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* s = static_cast<PipeWireStream::State*>(data);
    // A null param means the format was cleared, and other kinds of param arrive through this
    // callback too.
    if (param == nullptr || id != SPA_PARAM_Format)
        return;
    uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0)
        return;
    // Kept because the buffers do not carry size and pixel layout themselves; onProcess reads both
    // from here, on the same thread.
    s->format = info;

    // The pods are built inside this array and params[] points into it, so it must live until
    // pw_stream_update_params returns.
    uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod* params[4];
    // The data type is a mask with one bit per memory kind. DMA-BUF is left out, since its
    // pictures may not be plainly readable by the CPU.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    // factsOf looks up these three metas. The producer may not supply them, so each lookup there
    // is tested for null.
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    params[2] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_VideoCrop), SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_region))));
    params[3] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
        SPA_POD_Id(SPA_META_VideoTransform), SPA_PARAM_META_size,
        SPA_POD_Int(sizeof(spa_meta_videotransform))));
    pw_stream_update_params(s->stream, params, 4);
}

// The buffer's numbers as the compositor sent them, checked by CheckStreamBuffer.
StreamBufferFacts factsOf(const spa_buffer& buffer, const spa_rectangle& size,
                          StreamPixelFormat format) {
    StreamBufferFacts facts;
    // Needs at least one data block, which onProcess checks before calling.
    const spa_data& d = buffer.datas[0];
    facts.data = d.data;
    facts.maxSizeBytes = d.maxsize;
    if (d.chunk != nullptr) {
        facts.chunkOffset = d.chunk->offset;
        facts.chunkSizeBytes = d.chunk->size;
        facts.chunkStride = d.chunk->stride;
        facts.corrupted = (d.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) != 0;
    }
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
    // Damage can be flagged on the chunk or in the header; either one marks the whole picture, and
    // the header never clears the chunk's mark.
    if (header != nullptr && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED) != 0)
        facts.corrupted = true;
    facts.streamWidth = size.width;
    facts.streamHeight = size.height;
    facts.format = format;
    // An invalid crop, one without width or height, is treated like a missing one.
    if (const auto* crop = static_cast<const spa_meta_region*>(
            spa_buffer_find_meta_data(&buffer, SPA_META_VideoCrop, sizeof(spa_meta_region)));
        crop != nullptr && spa_meta_region_is_valid(crop)) {
        facts.crop = StreamBufferFacts::Crop{crop->region.position.x, crop->region.position.y,
                                             crop->region.size.width, crop->region.size.height};
    }
    if (const auto* turn = static_cast<const spa_meta_videotransform*>(spa_buffer_find_meta_data(
            &buffer, SPA_META_VideoTransform, sizeof(spa_meta_videotransform))))
        facts.transform = turn->transform;
    return facts;
}

// Takes the newest picture, copies the region out and gives every buffer back at once: a
// consumer that holds buffers stalls the compositor's stream.
void onProcess(void* data) {
    auto* s = static_cast<PipeWireStream::State*>(data);
    pw_buffer* newest = nullptr;
    // Drains the queue and keeps the last buffer. With A, B and C waiting, A goes back when B is
    // taken, B when C is taken, and C is left as the newest.
    while (pw_buffer* b = pw_stream_dequeue_buffer(s->stream)) {
        if (newest != nullptr)
            pw_stream_queue_buffer(s->stream, newest);
        newest = b;
    }
    if (newest == nullptr)
        return;
    spa_buffer* buffer = newest->buffer;
    StreamBuffer picture;
    // The order matters: the count guards datas[0] in factsOf, and formatOf fills picture.format
    // before it is passed on.
    if (buffer->n_datas > 0 && formatOf(s->format.format, picture.format) &&
        CheckStreamBuffer(factsOf(*buffer, s->format.size, picture.format), picture)) {
        int32_t w = 0, h = 0;
        if (UprightSize(picture, w, h)) {
            // Zero marks that no picture has been measured yet, so the resolver runs once. It wins
            // over the region given to start(); without either, a 1920x1080 picture gives Rect{0,
            // 0, 1920, 1080}.
            if (s->firstWidth == 0) {
                s->firstWidth = w;
                s->firstHeight = h;
                s->resolved = s->resolve            ? s->resolve(w, h)
                              : s->region.isEmpty() ? Rect{0, 0, w, h}
                                                    : s->region;
            }
            // The region was fixed against the first size and could lie elsewhere or outside in a
            // picture of another size, so the slot ends instead of copying.
            if (w != s->firstWidth || h != s->firstHeight) {
                s->slot.end("the shared screen changed size");
            } else if (CopyStreamRegion(picture, s->resolved, s->spare)) {
                s->slot.publish(s->spare, s->resolved.width(), s->resolved.height(), w, h);
            }
        }
    }
    // Rejected pictures come through here as well; returning early above would keep the buffer
    // from the compositor.
    pw_stream_queue_buffer(s->stream, newest);
}

// PipeWire keeps a pointer to this table rather than a copy, so it has static lifetime. Callbacks
// not set stay null and are skipped.
const pw_core_events kCoreEvents = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.error = onCoreError;
    return e;
}();

const pw_stream_events kStreamEvents = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = onStateChanged;
    e.param_changed = onParamChanged;
    e.process = onProcess;
    return e;
}();

} // namespace

PipeWireStream::PipeWireStream(LatestFrame& slot) : m_state(std::make_unique<State>(slot)) {}

PipeWireStream::~PipeWireStream() {
    stop();
}

// Takes no lock, because the stream's thread that reads `resolve` does not exist before start().
void PipeWireStream::setRegionResolver(std::function<Rect(int32_t, int32_t)> resolve) {
    m_state->resolve = std::move(resolve);
}

bool PipeWireStream::start(int fd, uint32_t nodeId, const Rect& region, int maxFps,
                           std::string* error) {
    ensurePipeWire();
    State& s = *m_state;
    s.region = region;
    // Keeps the rate range below from turning upside down: 0 would put the maximum under the
    // minimum of 1, and -1 would become 4294967295 as uint32_t.
    s.maxFps = maxFps < 1 ? 1 : maxFps;
    // Releases whatever was built so far through stop(). The loop's lock must be given up first:
    // stop() unlocks once and then waits for the thread, which could not finish while a second
    // hold remained.
    auto fail = [&](const char* why) {
        if (error != nullptr)
            *error = why;
        stop();
        return false;
    };
    s.loop = pw_thread_loop_new("vorplex-cast", nullptr);
    if (s.loop == nullptr)
        return fail("cannot start a PipeWire thread");
    s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
    if (s.context == nullptr || pw_thread_loop_start(s.loop) < 0)
        return fail("cannot start a PipeWire thread");

    // The loop's thread is running from here on, so the core and stream are made and connected
    // under its lock.
    pw_thread_loop_lock(s.loop);
    // PipeWire takes over the duplicate and closes it on disconnect or on a failed connect, so the
    // caller can close its own. The 3 keeps the copy clear of the standard descriptors 0 to 2.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    s.core = own < 0 ? nullptr : pw_context_connect_fd(s.context, own, nullptr, 0);
    if (s.core == nullptr) {
        pw_thread_loop_unlock(s.loop);
        return fail("cannot reach PipeWire through the portal's connection");
    }
    pw_core_add_listener(s.core, &s.coreListener, &kCoreEvents, &s);
    s.stream = pw_stream_new(s.core, "vorplex-cast",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                               "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (s.stream == nullptr) {
        pw_thread_loop_unlock(s.loop);
        return fail("cannot make a PipeWire stream");
    }
    // Added before connecting, so that no state change or format is missed.
    pw_stream_add_listener(s.stream, &s.streamListener, &kStreamEvents, &s);

    // The four 32-bit layouts without a modifier: buffers then stay in shared memory, readable
    // without EGL. Frames come only when the screen changes (variable rate, 0/1); asking for
    // about twice the recording's rate keeps each tick at most half an interval behind.
    uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_rectangle sizeDefault{1920, 1080}, sizeMin{1, 1}, sizeMax{16384, 16384};
    spa_fraction variable{0, 1};
    spa_fraction rateDefault{uint32_t(s.maxFps), 1}, rateMin{1, 1}, rateMax{uint32_t(s.maxFps), 1};
    const spa_pod* params[1];
    // In the format choice the first BGRx is the preferred value and the four after it are the
    // alternatives, which makes five.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
        SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx,
                               SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&sizeDefault, &sizeMin, &sizeMax),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&variable), SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rateDefault, &rateMin, &rateMax)));
    // MAP_BUFFERS has PipeWire map the memory, so datas[0].data can be read directly. Without the
    // RT_PROCESS flag onProcess runs on the loop's thread under its lock, not on the realtime
    // thread.
    const int connected = pw_stream_connect(
        s.stream, PW_DIRECTION_INPUT, nodeId,
        pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    pw_thread_loop_unlock(s.loop);
    if (connected < 0)
        return fail("cannot connect to the screen-cast stream");
    // True means the connection was asked for, not that a picture came; later failures reach the
    // slot through the callbacks.
    return true;
}

// Can be called again or after a partial start, since each pointer is reset once released. It must
// not run on the loop's thread, which it waits for.
void PipeWireStream::stop() {
    State& s = *m_state;
    if (s.loop != nullptr)
        pw_thread_loop_lock(s.loop);
    if (s.stream != nullptr) {
        // Removed first, so that our own disconnect does not reach onStateChanged and get reported
        // as the desktop closing the stream.
        spa_hook_remove(&s.streamListener);
        pw_stream_disconnect(s.stream);
        pw_stream_destroy(s.stream);
        s.stream = nullptr;
    }
    if (s.core != nullptr) {
        spa_hook_remove(&s.coreListener);
        pw_core_disconnect(s.core);
        s.core = nullptr;
    }
    if (s.loop != nullptr) {
        // pw_thread_loop_stop joins the thread, which needs this lock to leave its loop; holding
        // it here would deadlock.
        pw_thread_loop_unlock(s.loop);
        pw_thread_loop_stop(s.loop);
    }
    // The context uses the loop, so it goes after the thread has stopped and before the loop is
    // destroyed.
    if (s.context != nullptr) {
        pw_context_destroy(s.context);
        s.context = nullptr;
    }
    if (s.loop != nullptr) {
        pw_thread_loop_destroy(s.loop);
        s.loop = nullptr;
    }
    s.slot.end("the recording ended");
}

} // namespace vp
