/*
 * Copies rectangles of the X root window into opaque 32-bit pixels with the bottom row first.
 * Opening checks the server's pixel layout once, so that grabbing can copy whole pixels without
 * converting them. A grab clips the rectangle to the screen, fetches the visible part through
 * shared memory or a plain image request, turns the rows over and blends the pointer in last. The
 * shared segment is sized for the whole screen and used again by later grabs; once the server
 * refuses it, the plain path takes over for good.
 */
#include "platform/x11/ScreenGrabber.h"

#include "platform/PointerImage.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vp {

namespace {

// The pointer's last picture, kept with the server's serial for it: the picture is copied again
// only when the cursor changes, so each grab reuses the one already held.
struct HeldPointer {
    PointerImage image;
    uint32_t serial = 0;
    // Needed beside the serial, whose starting 0 could also be a real cursor's.
    bool held = false;
};

} // namespace

// Filled in only after opening has passed its checks, so a null connection means there is no
// display to grab from and nothing to close.
struct ScreenGrabber::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Shared memory large enough for the whole screen; none when the server refuses it.
    xcb_shm_seg_t segment = 0;
    // Set and cleared together with the segment id; null is what selects the plain path.
    uint8_t* shared = nullptr;
    bool drawPointer = false;
    // XFixes answers only a client that has told it its version: 0 not asked yet, 1 usable,
    // -1 missing.
    int xfixes = 0;
    HeldPointer pointer;
};

ScreenGrabber::ScreenGrabber() : m_state(std::make_unique<State>()) {}

ScreenGrabber::~ScreenGrabber() {
    // The server's attachment is dropped while the connection still exists, then our own mapping,
    // and the connection goes last.
    if (m_state->segment != 0)
        xcb_shm_detach(m_state->connection, m_state->segment);
    if (m_state->shared != nullptr)
        shmdt(m_state->shared);
    if (m_state->connection != nullptr)
        xcb_disconnect(m_state->connection);
}

namespace {

void setError(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

// Sets up a segment for whole-screen grabs; false leaves the plain GetImage path.
bool attachSharedMemory(xcb_connection_t* connection, size_t bytes, xcb_shm_seg_t& segment,
                        uint8_t*& shared) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    if (extension == nullptr || !extension->present)
        return false;
    int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        // Nothing is attached yet, so the removal takes effect at once; without it the segment
        // would outlive the process.
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    // The checked request waits for the server's answer, so the server has attached, or failed to,
    // before the id is marked for removal. The final 0 means not read-only, since the server
    // writes the pictures into it.
    xcb_shm_seg_t seg = xcb_generate_id(connection);
    xcb_generic_error_t* failure =
        xcb_request_check(connection, xcb_shm_attach_checked(connection, seg, id, 0));
    // Marked for removal at once: the segment goes away with the last detach, even after a crash.
    shmctl(id, IPC_RMID, nullptr);
    if (failure != nullptr) {
        std::free(failure);
        // The id is already marked for removal, so this last detach also frees the memory.
        shmdt(address);
        return false;
    }
    segment = seg;
    shared = static_cast<uint8_t*>(address);
    return true;
}

// Asks the server for the pointer's picture and position (one round trip) and draws it into the
// rectangle's pixels when it lies over them.
void drawPointer(xcb_connection_t* connection, int& xfixes, HeldPointer& pointer, int32_t left,
                 int32_t top, int32_t right, int32_t bottom, std::vector<uint8_t>& pixels) {
    // The version is negotiated once and the outcome kept by the caller, so a server without
    // XFixes costs later grabs no further round trips.
    if (xfixes == 0) {
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection, &xcb_xfixes_id);
        xcb_xfixes_query_version_reply_t* version =
            extension != nullptr && extension->present
                ? xcb_xfixes_query_version_reply(
                      connection, xcb_xfixes_query_version(connection, 4, 0), nullptr)
                : nullptr;
        xfixes = version != nullptr && version->major_version >= 1 ? 1 : -1;
        std::free(version);
    }
    if (xfixes != 1)
        return;
    xcb_xfixes_get_cursor_image_reply_t* image = xcb_xfixes_get_cursor_image_reply(
        connection, xcb_xfixes_get_cursor_image(connection), nullptr);
    if (image == nullptr)
        return;
    const size_t count = size_t(image->width) * size_t(image->height);
    // A reply with fewer pixels than its width and height promise is passed over, as the copy
    // below would read past its end.
    if (size_t(xcb_xfixes_get_cursor_image_cursor_image_length(image)) >= count) {
        if (!pointer.held || pointer.serial != image->cursor_serial) {
            const uint32_t* argb = xcb_xfixes_get_cursor_image_cursor_image(image);
            pointer.image.width = image->width;
            pointer.image.height = image->height;
            pointer.image.hotX = image->xhot;
            pointer.image.hotY = image->yhot;
            pointer.image.argb.assign(argb, argb + count);
            pointer.serial = image->cursor_serial;
            pointer.held = true;
        }
        // The cursor's position is on the root window and is made relative to the rectangle here:
        // x 130 with left at 100 becomes 30.
        BlendPointer(pixels.data(), right - left, bottom - top, pointer.image, image->x - left,
                     image->y - top);
    }
    std::free(image);
}

} // namespace

void ScreenGrabber::setPointerDrawn(bool drawn) {
    m_state->drawPointer = drawn;
}

bool ScreenGrabber::open(const std::string& display, std::string* error, Transfer transfer) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (connection == nullptr || xcb_connection_has_error(connection)) {
        if (connection != nullptr)
            xcb_disconnect(connection);
        const char* name = display.empty() ? std::getenv("DISPLAY") : display.c_str();
        setError(error, std::string("cannot open the X display ") +
                            (name != nullptr && *name ? name : "(DISPLAY is not set)"));
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    // The walk above stops early if the display number names a screen that does not exist, and
    // then there is no screen data to read.
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        setError(error, "the X display has no screen");
        return false;
    }
    const xcb_screen_t* screen = screens.data;
    // Depth and storage size differ: a 24-bit deep root is commonly stored in 32 bits, and the
    // format list tells which applies.
    int bitsPerPixel = 0;
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0;
         xcb_format_next(&format)) {
        if (format.data->depth == screen->root_depth)
            bitsPerPixel = format.data->bits_per_pixel;
    }
    // Grabbing copies each pixel as one 32-bit word and sets its top byte, which holds only for
    // this layout.
    if (bitsPerPixel != 32 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
        xcb_disconnect(connection);
        setError(error, "the X screen's pixels are not 32-bit little-endian");
        return false;
    }
    m_state->connection = connection;
    m_state->root = screen->root;
    m_state->width = screen->width_in_pixels;
    m_state->height = screen->height_in_pixels;
    // The result may be ignored, because a failure leaves the shared pointer null and grabs then
    // use plain copies. A 1920 x 1080 screen needs 8,294,400 bytes, enough for any clipped
    // rectangle.
    if (transfer == Transfer::SharedMemory)
        attachSharedMemory(connection, size_t(m_state->width) * size_t(m_state->height) * 4,
                           m_state->segment, m_state->shared);
    return true;
}

int32_t ScreenGrabber::screenWidth() const {
    return m_state->width;
}
int32_t ScreenGrabber::screenHeight() const {
    return m_state->height;
}
bool ScreenGrabber::usesSharedMemory() const {
    return m_state->shared != nullptr;
}

bool ScreenGrabber::grab(int32_t left, int32_t top, int32_t right, int32_t bottom,
                         std::vector<uint8_t>& pixels) {
    if (m_state->connection == nullptr || right <= left || bottom <= top)
        return false;
    // Taken in 64 bits, since the difference of two 32-bit edges can overflow, for instance when
    // left is far below zero.
    const int64_t width = int64_t(right) - left, height = int64_t(bottom) - top;
    // The visible part in screen coordinates. A rectangle from -100 to 300 is read from 0 to 300,
    // and its first 100 columns stay black.
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int32_t x1 = std::min(right, m_state->width), y1 = std::min(bottom, m_state->height);
    const bool clipped = x0 != left || y0 != top || x1 != right || y1 != bottom;
    pixels.resize(size_t(width * height * 4));
    // The caller's buffer may still hold an earlier picture, which would show in the parts the
    // copy leaves out. An unclipped grab overwrites all of it.
    if (clipped)
        std::fill(pixels.begin(), pixels.end(), uint8_t{0});
    if (x1 <= x0 || y1 <= y0) {
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
        return true; // wholly off the screen: black, and no pointer can be there
    }
    // These fit 16 bits because the clipped size cannot exceed the screen's, which X itself gives
    // in 16 bits.
    const uint16_t w = uint16_t(x1 - x0), h = uint16_t(y1 - y0);
    xcb_connection_t* connection = m_state->connection;
    const uint8_t* source = nullptr;
    void* reply = nullptr;
    if (m_state->shared != nullptr) {
        // The pixels go to offset 0 of the segment and only the reply travels over the connection.
        // Waiting for it is what makes the shared memory ready to read.
        xcb_shm_get_image_reply_t* shm = xcb_shm_get_image_reply(
            connection,
            xcb_shm_get_image(connection, m_state->root, int16_t(x0), int16_t(y0), w, h, ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, m_state->segment, 0),
            nullptr);
        reply = shm;
        source = m_state->shared;
        if (shm == nullptr) {
            // Refused now though attached before: go on with plain copies.
            xcb_shm_detach(connection, m_state->segment);
            shmdt(m_state->shared);
            m_state->segment = 0;
            m_state->shared = nullptr;
        }
    }
    // Reached without shared memory and also right after it was refused, so that grab still yields
    // a picture.
    if (reply == nullptr) {
        xcb_get_image_reply_t* plain =
            xcb_get_image_reply(connection,
                                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_state->root,
                                              int16_t(x0), int16_t(y0), w, h, ~0u),
                                nullptr);
        // A short reply counts as a failure, because the row loop reads w x h x 4 bytes without
        // further checks.
        if (plain != nullptr &&
            size_t(xcb_get_image_data_length(plain)) < size_t(w) * size_t(h) * 4) {
            std::free(plain);
            plain = nullptr;
        }
        reply = plain;
        source = plain != nullptr ? xcb_get_image_data(plain) : nullptr;
    }
    if (reply == nullptr)
        return false;
    // X gives rows top-down with an undefined fourth byte; ours go bottom-up with it opaque.
    const size_t rowBytes = size_t(width) * 4;
    for (int32_t y = y0; y < y1; ++y) {
        const uint32_t* from =
            reinterpret_cast<const uint32_t*>(source + size_t(y - y0) * size_t(w) * 4);
        // With top 0 and bottom 100, screen row 0 lands in result row 99. With left at -10 the
        // copy starts 40 bytes into the row.
        uint8_t* row = pixels.data() + size_t(bottom - 1 - y) * rowBytes + size_t(x0 - left) * 4;
        uint32_t* to = reinterpret_cast<uint32_t*>(row);
        for (int32_t x = 0; x < w; ++x)
            to[x] = from[x] | 0xFF000000u;
    }
    // The black border was filled with zeros, so its fourth bytes still have to be made opaque.
    if (clipped) {
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    }
    // On the plain path the source pointer lies inside this reply, so it is freed only after the
    // rows are copied.
    std::free(reply);
    // Over the picture just taken, so the pointer is where it was at (nearly) the same moment.
    if (m_state->drawPointer)
        drawPointer(connection, m_state->xfixes, m_state->pointer, left, top, right, bottom,
                    pixels);
    return true;
}

} // namespace vp
