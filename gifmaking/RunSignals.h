// How the GIF engine's stages read a run's cancel flag and report its progress: both are the
// caller's atomics, optional (null: not asked for). Any thread of the run may call these.
#pragma once

#include <atomic>
#include <cstdint>

namespace vp {

// True once the caller has raised `cancel`.
inline bool cancelled(const std::atomic<uint8_t>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_acquire) != 0;
}

// Progress is stored and its watcher woken (a library's queue waits on it rather than polling).
inline void setProgress(std::atomic<float>* progress, float value) {
    if (progress != nullptr) {
        progress->store(value, std::memory_order_relaxed);
        progress->notify_all();
    }
}

} // namespace vp
