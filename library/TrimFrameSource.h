// A work's frames for the trim window, decoded on a thread of their own, the first ones first,
// from where saving the trim takes them: the work's clip while it exists and holds frames, else
// its GIF as a viewer shows it. Each frame is kept twice: a preview picture (the frame fitted
// into the preview's box) and a small strip picture (fitted into the strip's box), each made
// smaller still where the work's frames together would pass a memory budget. The delays are the
// GIF's (a clip's as its GIF shows them), known before the first frame. Created and read on the
// user-interface thread; the decoding thread only writes under the lock and calls `onChange`.
#pragma once

#include <QImage>
#include <QSize>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vp {

class TrimFrameSource {
public:
    // The preview pictures of a work together stay below this (300 frames of 290 x 193); the
    // window draws them at the size the preview box gives the work.
    static constexpr size_t kPreviewBudgetBytes = size_t{64} << 20;
    // The strip pictures together stay below this (2,000 frames of the strip's 96 x 64): a GIF of
    // tens of thousands of tiny frames gets smaller strip pictures, not gigabytes of them.
    static constexpr size_t kStripBudgetBytes = size_t{48} << 20;

    struct Boxes {
        QSize preview; // frames are fitted into it (never enlarged); empty: full size
        QSize strip;   // the same for the strip pictures
        size_t previewBudgetBytes = kPreviewBudgetBytes;
        size_t stripBudgetBytes = kStripBudgetBytes;
    };

    // Starts decoding. `onChange` runs on the decoding thread once the delays are known, after
    // every frame and at the end (also on failure); it must only hand the news on (post it).
    TrimFrameSource(std::string gifPath, std::string clipPath, Boxes boxes,
                    std::function<void()> onChange);
    // Stops decoding and waits for the thread, which finishes the frame at hand first.
    ~TrimFrameSource();
    TrimFrameSource(const TrimFrameSource&) = delete;
    TrimFrameSource& operator=(const TrimFrameSource&) = delete;

    // Asks the thread to stop after the frame at hand, without waiting (the destructor waits).
    void requestStop() { m_stop = true; }

    // The delays and sizes are known (false also after a failure before that).
    bool loaded() const;
    // Every frame is decoded, or decoding failed or was stopped.
    bool finished() const;
    // Why the frames could not all be read; empty while nothing failed.
    std::string failure() const;
    bool fromClip() const;

    std::vector<int32_t> delays() const; // milliseconds, one per frame
    int32_t frameCount() const;
    QSize frameSize() const;   // of the work (the clip's first frame, the GIF's screen)
    QSize previewSize() const; // of every preview picture
    int32_t decodedCount() const;
    // Frame `index`, top row first; a null picture until it is decoded.
    QImage previewPicture(int32_t index) const;
    QImage stripPicture(int32_t index) const;

private:
    void run();
    bool publishLoaded(std::vector<int32_t> delays, QSize frameSize, bool fromClip);
    void publishFrame(const uint8_t* bottomUpRows, int width, int height);
    void fail(std::string reason);

    const std::string m_gifPath;
    const std::string m_clipPath;
    const Boxes m_boxes;
    const std::function<void()> m_onChange;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_lock;
    bool m_finished = false;
    bool m_fromClip = false;
    std::string m_failure;
    std::vector<int32_t> m_delays;
    QSize m_frameSize;
    QSize m_previewSize;
    QSize m_stripSize;
    std::vector<QImage> m_previews; // decoded ones only, in order
    std::vector<QImage> m_strips;

    std::thread m_thread; // last: starts once everything above exists
};

} // namespace vp
