#include "recording/CaptureThread.h"

#include "platform/x11/ScreenGrabber.h"
#include "recording/FrameWriterThread.h"

#include <chrono>
#include <thread>

namespace vp {

bool CopyScreenRect(ScreenGrabber& grabber, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, std::vector<uint8_t>& screen) {
    if (right <= left || bottom <= top)
        return false;
    return grabber.grab(left, top, right, bottom, screen);
}

void CaptureThread(std::unique_ptr<CaptureJob> job) {
    using Clock = std::chrono::steady_clock;
    job->finished->store(0, std::memory_order_release);
    // The stop flag is cleared by whoever starts the thread: clearing it here would lose a stop
    // that arrives before this thread runs, and the recording would never end.
    FrameStore& store = *job->store;

    const Rect region{job->left, job->top, job->right, job->bottom};
    std::unique_ptr<CaptureSource> source = std::move(job->source);
    bool haveScreen = source != nullptr && job->sourceOpened;
    if (source != nullptr && !job->sourceOpened) {
        haveScreen =
            !region.isEmpty() &&
            source->open({.region = region, .fps = job->fps, .pointer = job->pointer}, nullptr);
    }

    std::atomic<uint8_t> done{0};
    std::thread writer(FrameWriterThread, std::ref(store), std::cref(job->decorate),
                       std::cref(done), WriterLimits{job->widthMax, job->heightMax});

    const int32_t delayMs = 1000 / job->fps;
    // Consecutive frames lie more than delayMs apart, as a clock of whole milliseconds that waits
    // for "more than delayMs" would take them; the first frame is taken at once.
    const auto interval = std::chrono::milliseconds(delayMs + 1);
    // Sleeping in short slices keeps the stop flag answered quickly even at 1 frame per second.
    const auto slice = std::chrono::milliseconds(10);
    const auto paused = [&job] {
        return job->paused && job->paused->load(std::memory_order_acquire) == 1;
    };
    // How long to wait before looking again while no frame may be taken; zero when one may.
    const auto heldFor = [&job, &paused] {
        using std::chrono::milliseconds;
        if (job->screenClear && job->screenClear->load(std::memory_order_acquire) == 0)
            return milliseconds(1); // our own windows are still leaving the region
        return paused() ? milliseconds(2) : milliseconds(0);
    };
    auto due = Clock::now();
    while (job->stop->load(std::memory_order_acquire) == 0) {
        if (const auto wait = heldFor(); wait.count() > 0) {
            // The first frame after the wait is taken at once; the frame before a pause keeps its
            // ordinary delay, so the clip goes on as if the pause had never been.
            std::this_thread::sleep_for(wait);
            due = Clock::now();
            continue;
        }
        const auto now = Clock::now();
        if (now < due) {
            std::this_thread::sleep_until(std::min(due, now + slice));
            continue;
        }
        const int32_t count = store.count.load(std::memory_order_relaxed);
        if (count >= int32_t(store.frames.size()) || !haveScreen) {
            // Full (or nothing to grab): take no more frames, only wait for the stop flag.
            std::this_thread::sleep_for(slice);
            continue;
        }
        due = now + interval;
        FrameRecord& record = store.frames[size_t(count)];
        record.delayMs = delayMs;
        record.capturedWidth = job->right - job->left;
        record.capturedHeight = job->bottom - job->top;
        record.capturedAtUs =
            std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
        if (!source->grab(record.screen)) {
            if (source->ended())
                break; // the stream changed size or stopped: keep the frames taken so far
            continue;  // a lost display: nothing to publish
        }
        if (paused())
            continue; // the pause came while the screen was copied: the picture may show it
        store.count.store(count + 1, std::memory_order_release);
    }

    source.reset(); // closes a screen-cast session before the writer's drain, which can take long
    done.store(1, std::memory_order_release);
    writer.join();
    std::atomic<uint8_t>* finished = job->finished;
    const std::function<void()> onFinished = std::move(job->onFinished);
    job.reset();
    finished->store(1, std::memory_order_release);
    if (onFinished)
        onFinished();
}

} // namespace vp
