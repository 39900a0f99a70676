// The thread of one conversion run of a library tile. The run and every helper thread it starts
// work below the priority of the user interface and of the recording threads, so a recording that
// starts while a work converts keeps its frame timing; the bytes it writes do not depend on that.
// Owned by the conversion queue (and by benchmarks); started, stopped and joined on one thread.
#pragma once

#include "gifmaking/ConversionJob.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace vp {

// How far below its creator a conversion thread runs: its nice value is this much higher.
inline constexpr int kConversionNiceSteps = 10;

class ConversionThread {
public:
    ConversionThread() = default;
    ~ConversionThread(); // stops and joins a running run
    ConversionThread(const ConversionThread&) = delete;
    ConversionThread& operator=(const ConversionThread&) = delete;

    // Starts ConvertClip with the job on a new thread, and `afterRun` on that thread as its last
    // act; false when no thread could be started (the job's done flag is then left as it was).
    bool Start(ConversionJob job, std::function<void()> afterRun = {});
    // Raises the job's cancel flag; a run that has not begun yet finds it raised.
    void RequestStop();
    // Waits without a time limit for the thread to end.
    void Join();
    bool Joinable() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
    std::atomic<uint8_t>* m_cancel = nullptr;
};

// Lowers the calling thread below the user interface: batch scheduling and a nice value
// kConversionNiceSteps above its current one (at most 19). Threads it starts afterwards inherit
// both. False when the system refused either.
bool LowerCurrentThreadPriority();

} // namespace vp
