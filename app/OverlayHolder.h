// The display's hardware overlay, taken once per process by ClaimOverlayThread and released at
// exit. The X11 desktop offers no overlay a program can hold, so the thread learns at once that
// there is none and ends; the retry loop stays for displays that report a failure instead.
// Start and Release on the user-interface thread; the claim runs on its own thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vp {

enum class OverlayAnswer {
    Unsupported, // the display has no overlay, or cannot stretch one: stop trying
    Claimed,     // the overlay surface is held until Release
    Failed,      // the display could not be asked now: try again after a pause
};

// What the platform answers when asked for the overlay (X11: Unsupported).
OverlayAnswer ClaimDisplayOverlay();

class OverlayHolder {
public:
    static constexpr int kRetryMs = 1000;

    explicit OverlayHolder(std::function<OverlayAnswer()> claim = ClaimDisplayOverlay);
    ~OverlayHolder();
    OverlayHolder(const OverlayHolder&) = delete;
    OverlayHolder& operator=(const OverlayHolder&) = delete;

    // Starts ClaimOverlayThread once.
    void Start();
    // Stops a thread that is still retrying, waits for it and drops whatever it holds.
    void Release();

    bool holdsOverlay() const;
    bool threadRunning() const;
    int attempts() const;

private:
    void ClaimOverlayThread();

    std::function<OverlayAnswer()> m_claim;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    bool m_running = false;
    bool m_held = false;
    int m_attempts = 0;
};

} // namespace vp
