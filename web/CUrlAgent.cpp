#include "web/CUrlAgent.h"

#include "web/CUrlAgentManager.h"

#include <curl/curl.h>

#include <algorithm>

namespace vp {

CUrlAgent::~CUrlAgent() {
    if (state() == Running)
        CUrlAgentManager::Instance().Cancel(this);
    if (CURL* easy = m_easy.exchange(nullptr))
        curl_easy_cleanup(easy); // prepared but never started
}

bool CUrlAgent::SetUrl(const std::string& url) {
    if (url.empty() || prepared())
        return false;
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
        return false;
    m_url = url;
    curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(easy, CURLOPT_REFERER, m_url.c_str());
    m_easy.store(easy, std::memory_order_release);
    return true;
}

void CUrlAgent::setLimits(size_t maxBodyBytes, long stallSeconds) {
    m_maxBodyBytes = maxBodyBytes;
    m_stallSeconds = stallSeconds;
}

bool CUrlAgent::Start() {
    // While running, the handle and the body belong to the worker: a second Start must neither
    // empty the body under its writer nor free the handle the worker is still using.
    if (!prepared() || state() == Running)
        return false;
    m_state.store(Running, std::memory_order_release);
    m_body.clear();
    if (!CUrlAgentManager::Instance().add(this)) {
        Reset();
        return false;
    }
    return true;
}

void CUrlAgent::Reset() {
    if (CURL* easy = m_easy.exchange(nullptr, std::memory_order_acq_rel))
        curl_easy_cleanup(easy);
    m_downloadTotal.store(0, std::memory_order_relaxed);
    m_downloadNow.store(0, std::memory_order_relaxed);
    m_uploadTotal.store(0, std::memory_order_relaxed);
    m_uploadNow.store(0, std::memory_order_relaxed);
    // Last, so that a reader who sees Finished also sees the body and result complete.
    m_state.store(Finished, std::memory_order_release);
}

size_t CUrlAgent::writeBody(char* data, size_t size, size_t count, void* agent) {
    if (agent == nullptr || data == nullptr)
        return 0;
    size_t bytes = size * count;
    if (bytes == 0)
        return 0;
    auto* self = static_cast<CUrlAgent*>(agent);
    // Returning less than was delivered makes libcurl fail the transfer with a write error.
    if (bytes > self->m_maxBodyBytes - std::min(self->m_maxBodyBytes, self->m_body.size()))
        return 0;
    // This runs inside libcurl, which is C: no exception may unwind through it.
    try {
        std::string& body = self->m_body;
        // Grown by doubling, but never beyond the cap, so the memory held stays within it too.
        // A fresh string takes exactly the capacity asked for (reserve on the old one may double).
        if (body.size() + bytes > body.capacity()) {
            std::string grown;
            grown.reserve(
                std::min(self->m_maxBodyBytes, std::max(body.size() + bytes, 2 * body.capacity())));
            grown.append(body);
            body.swap(grown);
        }
        body.append(data, bytes);
    } catch (...) {
        return 0;
    }
    return bytes;
}

int CUrlAgent::recordProgress(void* agent, curl_off_t downloadTotal, curl_off_t downloadNow,
                              curl_off_t uploadTotal, curl_off_t uploadNow) {
    if (agent == nullptr)
        return -1; // aborts the transfer
    auto* self = static_cast<CUrlAgent*>(agent);
    self->m_downloadTotal.store(static_cast<double>(downloadTotal), std::memory_order_relaxed);
    self->m_downloadNow.store(static_cast<double>(downloadNow), std::memory_order_relaxed);
    self->m_uploadTotal.store(static_cast<double>(uploadTotal), std::memory_order_relaxed);
    self->m_uploadNow.store(static_cast<double>(uploadNow), std::memory_order_relaxed);
    return 0;
}

} // namespace vp
