#include "web/CUrlAgentManager.h"

#include "web/CMyMutexLocker.h"
#include "web/CUrlAgent.h"

#include <chrono>

namespace vp {

namespace {
// The worker sleeps in curl_multi_poll between passes; libcurl shortens the wait to its own
// timers, and a caller wakes it at once, so these only bound a sleep nobody interrupts.
constexpr int kIdlePollMs = 1000;
constexpr int kBusyPollMs = 100;
} // namespace

class CUrlAgentManager::CallerLock {
public:
    explicit CallerLock(CUrlAgentManager& manager)
        : m_announce(manager), m_locker(&manager.m_lock) {
        manager.m_callersWaiting.fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    struct Announce {
        explicit Announce(CUrlAgentManager& manager) {
            manager.m_callersWaiting.fetch_add(1, std::memory_order_acq_rel);
            // The multi handle is only ever replaced on this thread, so reading it here is safe;
            // curl_multi_wakeup is the one libcurl call allowed from another thread.
            if (manager.m_multi != nullptr)
                curl_multi_wakeup(manager.m_multi);
        }
    };
    Announce m_announce;
    CMyMutexLocker m_locker;
};

CUrlAgentManager& CUrlAgentManager::Instance() {
    static CUrlAgentManager manager;
    return manager;
}

CUrlAgentManager::CUrlAgentManager() {
    if (curl_global_init(CURL_GLOBAL_ALL) != CURLE_OK)
        return;
    m_globalInit = true;
    m_multi = curl_multi_init();
    if (m_multi == nullptr)
        return;
    m_worker.store(WorkerRunning, std::memory_order_release);
    try {
        m_thread = std::thread(&CUrlAgentManager::workerLoop, this);
    } catch (...) {
        m_worker.store(NoWorker, std::memory_order_release);
        curl_multi_cleanup(m_multi);
        m_multi = nullptr;
    }
}

CUrlAgentManager::~CUrlAgentManager() {
    Shutdown();
}

bool CUrlAgentManager::add(CUrlAgent* agent) {
    if (agent == nullptr)
        return false;
    CallerLock lock(*this);
    CURL* easy = agent->m_easy.load(std::memory_order_acquire);
    if (easy == nullptr || m_multi == nullptr || m_transfers.count(easy) != 0)
        return false;
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CUrlAgent::writeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, agent);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CUrlAgent::recordProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, agent);
    // A length announced beyond the cap fails before any byte; the write callback enforces the
    // cap when none is announced. Less than one byte a second for the stall time ends it too.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(agent->m_maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, agent->m_stallSeconds);
    if (curl_multi_add_handle(m_multi, easy) != CURLM_OK)
        return false;
    m_transfers[easy] = agent;
    return true;
}

bool CUrlAgentManager::Cancel(CUrlAgent* agent) {
    if (agent == nullptr)
        return false;
    CallerLock lock(*this);
    agent->m_result.store(CancelledResult, std::memory_order_release);
    CURL* easy = agent->m_easy.load(std::memory_order_acquire);
    if (easy == nullptr)
        return false;
    auto it = m_transfers.find(easy);
    if (it == m_transfers.end())
        return false; // prepared but never started: the agent keeps its handle for Start
    if (m_multi != nullptr)
        curl_multi_remove_handle(m_multi, easy);
    agent->Reset();
    m_transfers.erase(it);
    return true;
}

void CUrlAgentManager::Shutdown() {
    // The wait happens without the lock: the worker needs the lock to finish its pass and see
    // the request, so waiting while holding it would always use up the whole allowance.
    if (m_worker.load(std::memory_order_acquire) == WorkerRunning) {
        m_worker.store(StopRequested, std::memory_order_release);
        if (m_multi != nullptr)
            curl_multi_wakeup(m_multi);
        for (int wait = 0;
             wait < kShutdownWaits && m_worker.load(std::memory_order_acquire) != WorkerEnded;
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_thread.joinable()) {
        if (m_worker.load(std::memory_order_acquire) == WorkerEnded)
            m_thread.join();
        else
            m_thread.detach(); // it finds the multi handle gone on its next pass and ends
    }

    CallerLock lock(*this);
    for (auto& [easy, agent] : m_transfers) {
        if (m_multi != nullptr)
            curl_multi_remove_handle(m_multi, easy);
        agent->Reset();
    }
    m_transfers.clear();
    if (m_multi != nullptr) {
        curl_multi_cleanup(m_multi);
        m_multi = nullptr;
    }
    if (m_globalInit) {
        curl_global_cleanup();
        m_globalInit = false;
    }
}

void CUrlAgentManager::workerLoop() {
    while (m_worker.load(std::memory_order_acquire) == WorkerRunning) {
        if (m_callersWaiting.load(std::memory_order_acquire) > 0) {
            std::this_thread::yield(); // let the user-interface thread take the lock first
            continue;
        }
        CMyMutexLocker locker(&m_lock);
        if (m_multi == nullptr || m_worker.load(std::memory_order_acquire) != WorkerRunning)
            break;
        int running = workerPass();
        if (m_callersWaiting.load(std::memory_order_acquire) == 0)
            curl_multi_poll(m_multi, nullptr, 0, running > 0 ? kBusyPollMs : kIdlePollMs, nullptr);
    }
    m_worker.store(WorkerEnded, std::memory_order_release);
}

int CUrlAgentManager::workerPass() {
    int running = 0;
    CURLMcode code;
    do {
        code = curl_multi_perform(m_multi, &running);
    } while (code == CURLM_CALL_MULTI_PERFORM);
    if (code != CURLM_OK)
        running = 0;

    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &pending)) {
        // The message belongs to the multi handle and is gone once its easy handle is removed.
        CURL* easy = message->easy_handle;
        bool done = message->msg == CURLMSG_DONE;
        CURLcode result = message->data.result;
        auto it = m_transfers.find(easy);
        if (done && it != m_transfers.end())
            it->second->m_result.store(static_cast<int>(result), std::memory_order_release);
        curl_multi_remove_handle(m_multi, easy);
        if (it != m_transfers.end()) {
            it->second->Reset();
            m_transfers.erase(it);
        } else {
            curl_easy_cleanup(easy);
        }
    }
    return running;
}

} // namespace vp
