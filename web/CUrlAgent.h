// One HTTP GET transfer whose reply body is collected in memory. Owned by a dialog or by the
// update run; SetUrl, Start and the readers are called on the user-interface thread, while the
// HTTP worker of CUrlAgentManager fills the body and progress and finishes the transfer.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace vp {

enum TransferState : int { Idle = 0, Running = 1, Finished = 2 };

constexpr int CancelledResult = 81; // the result of a transfer that was cancelled

class CUrlAgentManager;

class CUrlAgent {
public:
    // A server that never stops sending must not exhaust memory, and one that stops sending must
    // not hold a transfer for ever: bodies beyond the cap and transfers that move no byte for the
    // stall time fail.
    static constexpr size_t kDefaultMaxBodyBytes = size_t(512) << 20;
    static constexpr long kDefaultStallSeconds = 60;

    CUrlAgent() = default;
    // A transfer still running is cancelled first, so the worker never sees a freed agent.
    virtual ~CUrlAgent();
    CUrlAgent(const CUrlAgent&) = delete;
    CUrlAgent& operator=(const CUrlAgent&) = delete;

    // Prepares a GET of the URL (its own URL as the Referer). False for an empty URL, while a
    // transfer is still prepared or running, or when libcurl refuses.
    bool SetUrl(const std::string& url);
    // The limits of the next Start: a body longer than maxBodyBytes fails the transfer (nothing
    // past the cap is kept), as does a transfer that moves no byte for stallSeconds.
    void setLimits(size_t maxBodyBytes, long stallSeconds);
    size_t maxBodyBytes() const { return m_maxBodyBytes; }
    // Hands the prepared transfer to the worker and empties the body. False, changing nothing,
    // when nothing is prepared or the transfer is already running; false when the manager cannot
    // take it, and the agent is then Finished with its old result.
    bool Start();
    // Ends the transfer's life: Finished, no easy handle, progress 0; body and result stay.
    virtual void Reset();

    // Readers for the user-interface thread. The body may be used once the state is Finished.
    TransferState state() const { return m_state.load(std::memory_order_acquire); }
    int result() const { return m_result.load(std::memory_order_acquire); }
    const std::string& url() const { return m_url; }
    const std::string& body() const { return m_body; }
    double downloadTotal() const { return m_downloadTotal.load(std::memory_order_relaxed); }
    double downloadNow() const { return m_downloadNow.load(std::memory_order_relaxed); }
    double uploadTotal() const { return m_uploadTotal.load(std::memory_order_relaxed); }
    double uploadNow() const { return m_uploadNow.load(std::memory_order_relaxed); }
    bool prepared() const { return m_easy.load(std::memory_order_acquire) != nullptr; }

private:
    friend class CUrlAgentManager;

    static size_t writeBody(char* data, size_t size, size_t count, void* agent);
    static int recordProgress(void* agent, curl_off_t downloadTotal, curl_off_t downloadNow,
                              curl_off_t uploadTotal, curl_off_t uploadNow);

    std::atomic<TransferState> m_state{Idle};
    std::atomic<CURL*> m_easy{nullptr};
    std::string m_url;
    std::string m_body;
    size_t m_maxBodyBytes = kDefaultMaxBodyBytes;
    long m_stallSeconds = kDefaultStallSeconds;
    std::atomic<int> m_result{0};
    std::atomic<double> m_downloadTotal{0};
    std::atomic<double> m_downloadNow{0};
    std::atomic<double> m_uploadTotal{0};
    std::atomic<double> m_uploadNow{0};
};

} // namespace vp
