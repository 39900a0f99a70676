/*
 * Decodes a work's frames on a background thread and publishes them for another thread to read by
 * index. The run first publishes the delays and the two picture sizes, then appends a preview and
 * a strip picture for each frame it decodes. Everything readers see is guarded by one mutex, which
 * is released before each change callback, so the callback may call the getters. An atomic flag,
 * checked between frames, ends the run early.
 */
#include "library/TrimFrameSource.h"

#include "gifmaking/ClipFile.h"
#include "gifmaking/ClipPicture.h"
#include "gifmaking/GifAnimation.h"
#include "gifmaking/TrimWork.h"
#include "library/BottomUpImage.h"

#include <algorithm>
#include <cmath>

namespace vp {

namespace {

// The size fitted into the box with its shape kept, never larger than it was.
QSize fitted(QSize size, QSize box) {
    // An empty box sets no limit.
    if (box.isEmpty() || (size.width() <= box.width() && size.height() <= box.height()))
        return size;
    // A very flat frame would round to nothing: 1000 x 2 in a 96 x 64 box gives 96 x 0, raised
    // here to 96 x 1.
    return size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The size made smaller, its shape kept, until `count` pictures of it stay within the budget.
QSize withinBudget(QSize size, size_t count, size_t budgetBytes) {
    // Four bytes per pixel, reckoned in double because the product could overflow an int.
    const double bytes = 4.0 * size.width() * size.height() * double(count);
    if (bytes <= double(budgetBytes))
        return size;
    // Bytes grow with the square of the scale, hence the root. 4,000 strips of 96 x 64 need
    // 98,304,000 bytes against 50,331,648: the scale is about 0.716 and the result 68 x 45.
    const double scale = std::sqrt(double(budgetBytes) / bytes);
    return QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
}

} // namespace

// The thread starts in the initialiser list, so `onChange` may run before the constructor has
// returned.
TrimFrameSource::TrimFrameSource(std::string gifPath, std::string clipPath, Boxes boxes,
                                 std::function<void()> onChange)
    : m_gifPath(std::move(gifPath)), m_clipPath(std::move(clipPath)), m_boxes(boxes),
      m_onChange(std::move(onChange)), m_thread([this] { run(); }) {}

TrimFrameSource::~TrimFrameSource() {
    // Raised before the join, which would otherwise wait for all the frames. `onChange` can still
    // run until the join returns, so what it uses must live that long.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool TrimFrameSource::loaded() const {
    std::lock_guard lock(m_lock);
    return !m_delays.empty(); // a work's source has at least one frame
}

bool TrimFrameSource::finished() const {
    std::lock_guard lock(m_lock);
    return m_finished;
}

std::string TrimFrameSource::failure() const {
    std::lock_guard lock(m_lock);
    return m_failure;
}

bool TrimFrameSource::fromClip() const {
    std::lock_guard lock(m_lock);
    return m_fromClip;
}

std::vector<int32_t> TrimFrameSource::delays() const {
    std::lock_guard lock(m_lock);
    return m_delays;
}

int32_t TrimFrameSource::frameCount() const {
    std::lock_guard lock(m_lock);
    return static_cast<int32_t>(m_delays.size());
}

QSize TrimFrameSource::frameSize() const {
    std::lock_guard lock(m_lock);
    return m_frameSize;
}

QSize TrimFrameSource::previewSize() const {
    std::lock_guard lock(m_lock);
    return m_previewSize;
}

int32_t TrimFrameSource::decodedCount() const {
    std::lock_guard lock(m_lock);
    // Holds for the strips too, since both pictures of a frame are added under one lock.
    return static_cast<int32_t>(m_previews.size());
}

QImage TrimFrameSource::previewPicture(int32_t index) const {
    std::lock_guard lock(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_previews.size())
        return {};
    return m_previews[static_cast<size_t>(index)];
}

QImage TrimFrameSource::stripPicture(int32_t index) const {
    std::lock_guard lock(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_strips.size())
        return {};
    return m_strips[static_cast<size_t>(index)];
}

void TrimFrameSource::run() {
    try {
        ClipFile clip;
        if (LoadTrimSourceClip(m_clipPath, clip)) {
            const QSize size(clip.frames[0].width, clip.frames[0].height);
            // On false, fail() has already recorded the reason and notified, so the run just ends.
            if (!publishLoaded(ShownDelaysOfClip(clip), size, true))
                return;
            ClipPicture picture;
            for (int32_t i = 0; i < static_cast<int32_t>(clip.frames.size()) && !m_stop; ++i) {
                // Frames published before a bad one stay readable; the message counts frames from
                // 1.
                if (!RenderClipFrame(clip, i, picture) || picture.width <= 0 || picture.height <= 0)
                    return fail("frame " + std::to_string(i + 1) + " of " + m_clipPath +
                                " cannot be decoded");
                publishFrame(picture.pixels.data(), picture.width, picture.height);
            }
        } else {
            GifAnimation animation;
            if (!LoadGif(m_gifPath, 0, 0, 0, 0, animation))
                return fail(m_gifPath + " is not a readable GIF");
            if (!publishLoaded(FrameDelaysMs(animation), QSize(animation.width, animation.height),
                               false))
                return;
            std::vector<uint8_t> pixels;
            for (int32_t i = 0; i < animation.frameCount && !m_stop; ++i) {
                if (!RenderGifFrame(animation, i, pixels))
                    return fail("frame " + std::to_string(i + 1) + " of " + m_gifPath +
                                " cannot be decoded");
                publishFrame(pixels.data(), animation.width, animation.height);
            }
        }
    } catch (const std::bad_alloc&) {
        // An exception leaving the thread's function would terminate the program.
        return fail("there is not enough memory for the frames");
    }
    {
        // A stopped run ends here too: finished, with no failure text and perhaps fewer pictures
        // than delays.
        std::lock_guard lock(m_lock);
        m_finished = true;
    }
    if (m_onChange)
        m_onChange();
}

bool TrimFrameSource::publishLoaded(std::vector<int32_t> delays, QSize frameSize, bool fromClip) {
    // Checked before anything is stored, so loaded() stays false after this failure.
    if (frameSize.isEmpty()) {
        fail("the work's frames have no size");
        return false;
    }
    // The box is applied first; the budget then shrinks the result only if all the frames together
    // would exceed it.
    const QSize preview =
        withinBudget(fitted(frameSize, m_boxes.preview), delays.size(), m_boxes.previewBudgetBytes);
    const QSize strip =
        withinBudget(fitted(frameSize, m_boxes.strip), delays.size(), m_boxes.stripBudgetBytes);
    {
        // Stored under one lock, so a reader who sees the delays also finds the sizes set.
        std::lock_guard lock(m_lock);
        m_fromClip = fromClip;
        m_delays = std::move(delays);
        m_frameSize = frameSize;
        m_previewSize = preview;
        m_stripSize = strip;
        m_previews.reserve(m_delays.size());
        m_strips.reserve(m_delays.size());
    }
    if (m_onChange)
        m_onChange();
    return true;
}

void TrimFrameSource::publishFrame(const uint8_t* bottomUpRows, int width, int height) {
    QSize previewSize, stripSize;
    {
        // The sizes are copied out so that the slow scaling below runs without holding up readers.
        std::lock_guard lock(m_lock);
        previewSize = m_previewSize;
        stripSize = m_stripSize;
    }
    // The GIF's pixels carry alpha 0 where nothing was drawn: shown opaque, as the tiles do.
    QImage preview = ImageFromBottomUpRows(bottomUpRows, width, height, QImage::Format_RGB32);
    // Forced to the published size even if this frame's own size differs from the first one's,
    // because the budget was reckoned with that size.
    if (preview.size() != previewSize)
        preview = preview.scaled(previewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage strip = preview.scaled(stripSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        // Added together, so an index means the same frame in both lists.
        std::lock_guard lock(m_lock);
        m_previews.push_back(std::move(preview));
        m_strips.push_back(std::move(strip));
    }
    if (m_onChange)
        m_onChange();
}

// Takes the lock itself, so it must not be called with the lock held. Callers return right after
// it, as it also marks the run finished and sends the last notification.
void TrimFrameSource::fail(std::string reason) {
    {
        std::lock_guard lock(m_lock);
        m_failure = std::move(reason);
        m_finished = true;
    }
    if (m_onChange)
        m_onChange();
}

} // namespace vp
