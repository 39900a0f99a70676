// The process-wide owner of every running HTTP transfer: one libcurl multi handle and the worker
// thread that drives it. Created by Instance on first use and destroyed at process exit; its
// operations are called on the user-interface thread, the worker runs on its own thread.
#pragma once

#include "web/CMyMutex.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <thread>

namespace vp {

class CUrlAgent;

class CUrlAgentManager {
public:
    static constexpr int kShutdownWaits = 2000; // 1 ms each

    static CUrlAgentManager& Instance();

    // Stops the agent's transfer: its result becomes CancelledResult in every case; true when it
    // was running (it is then reset to Finished).
    bool Cancel(CUrlAgent* agent);
    // Stops the worker, resets every running agent and releases libcurl. Called once at exit;
    // afterwards no transfer can start.
    void Shutdown();

    ~CUrlAgentManager();
    CUrlAgentManager(const CUrlAgentManager&) = delete;
    CUrlAgentManager& operator=(const CUrlAgentManager&) = delete;

private:
    friend class CUrlAgent;
    enum WorkerFlag : uint8_t {
        NoWorker = 0,
        WorkerRunning = 1,
        StopRequested = 2,
        WorkerEnded = 3
    };

    CUrlAgentManager();
    bool add(CUrlAgent* agent);
    void workerLoop();
    int workerPass(); // one pass of perform and message reading; the running count

    // Taking the lock from the user-interface thread first wakes the worker, which may be
    // sleeping in curl_multi_poll with the lock held.
    class CallerLock;

    CMyMutex m_lock;
    CURLM* m_multi = nullptr;
    std::map<CURL*, CUrlAgent*> m_transfers;
    bool m_globalInit = false;
    std::atomic<uint8_t> m_worker{NoWorker};
    std::atomic<int> m_callersWaiting{0};
    std::thread m_thread;
};

} // namespace vp
