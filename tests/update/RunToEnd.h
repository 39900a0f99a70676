// Drives an update run the way its window's timer does, until it ends or 20 seconds pass.
#pragma once

#include "update/UpdateRun.h"

#include <chrono>
#include <thread>

namespace vp::testing {

inline UpdateState RunToEnd(UpdateRun& run) {
    run.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!run.ended() && std::chrono::steady_clock::now() < deadline) {
        run.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return run.state();
}

} // namespace vp::testing
