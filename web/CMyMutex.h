// The lock of the HTTP transfer manager: guards its libcurl multi handle and its transfer map.
// Owned by the manager; taken by the user-interface thread and the HTTP worker, always through
// a CMyMutexLocker so that it is left on every path.
#pragma once

#include <mutex>

namespace vp {

class CMyMutex {
public:
    CMyMutex() = default;
    virtual ~CMyMutex() = default;
    CMyMutex(const CMyMutex&) = delete;
    CMyMutex& operator=(const CMyMutex&) = delete;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

} // namespace vp
