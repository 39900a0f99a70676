#include "library/ConversionThread.h"

#include "gifmaking/ConvertClip.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vp {

namespace {
// The kernel's first version of the attributes of sched_setattr(2), which glibc does not declare.
struct SchedAttributes {
    uint32_t size;
    uint32_t sched_policy;
    uint64_t sched_flags;
    int32_t sched_nice;
    uint32_t sched_priority;
    uint64_t sched_runtime;
    uint64_t sched_deadline;
    uint64_t sched_period;
};
static_assert(sizeof(SchedAttributes) == 48);
} // namespace

bool LowerCurrentThreadPriority() {
    // On Linux the nice value belongs to the thread named by its id, not to the process.
    const id_t thread = static_cast<id_t>(::gettid());
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, thread);
    if (nice == -1 && errno != 0)
        return false;
    nice = std::min(nice + kConversionNiceSteps, 19);
    // Policy and nice value in one step, so no thread is ever seen half lowered.
    SchedAttributes attributes{};
    attributes.size = sizeof attributes;
    attributes.sched_policy = SCHED_BATCH;
    attributes.sched_nice = nice;
    if (::syscall(SYS_sched_setattr, 0, &attributes, 0) == 0)
        return true;
    sched_param param{};
    const bool batch = pthread_setschedparam(pthread_self(), SCHED_BATCH, &param) == 0;
    return ::setpriority(PRIO_PROCESS, thread, nice) == 0 && batch;
}

ConversionThread::~ConversionThread() {
    RequestStop();
    Join();
}

bool ConversionThread::Start(ConversionJob job, std::function<void()> afterRun) {
    Join();
    m_cancel = job.cancel;
    try {
        m_thread = std::thread([job = std::move(job), afterRun = std::move(afterRun)]() mutable {
            LowerCurrentThreadPriority();
            ConvertClip(std::move(job));
            if (afterRun)
                afterRun();
        });
    } catch (...) {
        return false;
    }
    return true;
}

void ConversionThread::RequestStop() {
    if (m_cancel != nullptr)
        m_cancel->store(1);
}

void ConversionThread::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace vp
