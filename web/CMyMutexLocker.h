// Holds a CMyMutex for the life of one scope: entered when constructed, left when destroyed, so
// an early return or an exception never leaves the manager locked. Lives on the caller's stack.
#pragma once

#include "web/CMyMutex.h"

namespace vp {

class CMyMutexLocker {
public:
    explicit CMyMutexLocker(CMyMutex* mutex) : m_mutex(mutex) { m_mutex->lock(); }
    virtual ~CMyMutexLocker() { m_mutex->unlock(); }
    CMyMutexLocker(const CMyMutexLocker&) = delete;
    CMyMutexLocker& operator=(const CMyMutexLocker&) = delete;

private:
    CMyMutex* m_mutex;
};

} // namespace vp
