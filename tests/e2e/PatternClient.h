// The full-screen native Wayland client of the Wayland end-to-end tests, which paints the pattern
// of coloured bands and freezes it once shown, and where the pattern puts each colour.
#pragma once

#include "tests/e2e/XSession.h"
#include "tests/platform/wayland/Pattern.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace vp::e2e {

// The pattern's colour at a screen pixel, for the phase it was frozen at.
inline uint32_t patternAt(int x, int y, int phase) {
    using namespace vp::testing;
    return kPalette[(x / kBandWidth + phase + (y < kSplitY ? 0 : 2)) % kColours];
}

class PatternClient {
public:
    // Starts the client (VP_PATTERN_CLIENT) and waits until its pattern is shown and frozen.
    bool start() {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::setenv("QT_QPA_PLATFORM", "wayland", 1);
            ::execl(VP_PATTERN_CLIENT, VP_PATTERN_CLIENT, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        m_out = fds[0];
        if (!waitForWord("shown"))
            return false;
        ::kill(m_pid, SIGUSR1);
        return waitForWord("frozen");
    }
    ~PatternClient() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            ::close(m_out);
        }
    }
    const std::string& output() const { return m_seen; }

private:
    bool waitForWord(const std::string& word) {
        while (m_seen.find(word) == std::string::npos) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, int(kPatience.count())) <= 0)
                return false;
            char buffer[256];
            const ssize_t n = ::read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            m_seen.append(buffer, size_t(n));
        }
        return true;
    }
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_seen;
};

// The client, shown and frozen; null, with the test failing, when it did not come up.
inline std::unique_ptr<PatternClient> StartPatternClient() {
    auto client = std::make_unique<PatternClient>();
    if (client->start())
        return client;
    ADD_FAILURE() << "the pattern client did not come up: " << client->output();
    return nullptr;
}

} // namespace vp::e2e
