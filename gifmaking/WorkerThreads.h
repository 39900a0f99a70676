// Shares one piece of work among up to eight threads, the calling one among them, for the frame
// mapping, the careful frame coder and the GIF writer. Called on the conversion thread; the
// helpers it starts are joined before it returns.
#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

namespace vp {

// The number of threads to share the work among: `asked`, or one per core when it is 0, but
// never more than eight (the conversion leaves the rest of the machine to the user).
inline uint32_t workerThreads(uint32_t asked) {
    return std::clamp<uint32_t>(asked != 0 ? asked : std::thread::hardware_concurrency(), 1, 8);
}

// Runs `loop(false)` on `threads - 1` helpers and `loop(true)` on this thread (the one that may
// report progress), then waits for the helpers. The loop takes its items itself and must not
// throw; the helpers that cannot be started leave their share to those that did.
template <typename Loop> void runOnThreads(uint32_t threads, Loop&& loop) {
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(threads > 0 ? threads - 1 : 0);
        for (uint32_t t = 1; t < threads; ++t)
            helpers.emplace_back([&loop] { loop(false); });
    } catch (...) {
        // The helpers that did start share the work with this thread.
    }
    loop(true);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace vp
