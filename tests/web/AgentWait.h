// Waiting for a transfer in the network tests: polls the agent as a dialog's timer would, with
// a generous deadline so that a hung transfer fails the test instead of blocking the run.
#pragma once

#include "web/CUrlAgent.h"

#include <chrono>
#include <thread>

namespace vp::testing {

inline bool WaitFinished(const CUrlAgent& agent,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (agent.state() != Finished) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace vp::testing
