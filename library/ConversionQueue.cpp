#include "library/ConversionQueue.h"

#include "library/ConversionThread.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace vp {

namespace {
// The progress a pass's reporter is woken with when the pass is over: no real progress is below 0.
constexpr float kPassEnded = -1.0f;
} // namespace

// One pass of a work: the flags and progress the conversion thread shares with the queue, the
// thread, and the reporter that posts the progress within a stage as the engine reports it.
struct ConversionQueue::Pass {
    uint64_t id = 0;
    std::atomic<uint8_t> done{0};
    std::atomic<uint8_t> cancel{0};
    std::atomic<uint8_t> written{0};
    std::atomic<float> progress{0};
    std::atomic<ConversionStage> stage{ConversionStage::None};
    ConversionThread thread;
    std::thread reporter;
    // Set by the conversion thread as its last act, before its end is posted.
    std::atomic<bool> ended{false};
    // Interface thread: the latest stage the work heard of. Stages only go forward within a pass,
    // and a report the reporter read just before a change of stage may arrive after it.
    ConversionStage toldStage = ConversionStage::None;
};

ConversionQueue::ConversionQueue(InterfacePoster& poster)
    : m_poster(poster), m_self(std::make_shared<ConversionQueue*>(this)) {}

ConversionQueue::~ConversionQueue() {
    stopPass();
    m_self.reset();
}

void ConversionQueue::post(std::function<void()> call) {
    m_poster.post([self = std::weak_ptr<ConversionQueue*>(m_self), call = std::move(call)] {
        if (!self.expired())
            call();
    });
}

bool ConversionQueue::isQueued(const ConversionClient& work) const {
    return std::find(m_waiting.begin(), m_waiting.end(), &work) != m_waiting.end();
}

void ConversionQueue::enqueue(ConversionClient& work) {
    if (m_holder == &work || isQueued(work))
        return;
    m_waiting.push_back(&work);
    scheduleTurn();
}

void ConversionQueue::withdraw(ConversionClient& work) {
    bool left = false;
    if (auto found = std::find(m_waiting.begin(), m_waiting.end(), &work);
        found != m_waiting.end()) {
        m_waiting.erase(found);
        left = true;
    }
    if (m_holder == &work) {
        stopPass();
        m_holder = nullptr;
        scheduleTurn();
        left = true;
    }
    if (left && isIdle())
        tellIdleLater(0);
}

void ConversionQueue::passTurn(ConversionClient& work) {
    if (m_holder != &work)
        return;
    stopPass(); // none runs when the work is done with its turn; a careless one is stopped
    m_holder = nullptr;
    scheduleTurn();
    if (isIdle())
        tellIdleLater(0);
}

void ConversionQueue::scheduleTurn() {
    if (m_turnScheduled || m_holder != nullptr || m_waiting.empty())
        return;
    m_turnScheduled = true;
    post([this] { handTurn(); });
}

void ConversionQueue::handTurn() {
    m_turnScheduled = false;
    if (m_holder != nullptr || m_waiting.empty())
        return;
    m_holder = m_waiting.front();
    m_waiting.pop_front();
    m_holder->conversionTurn();
}

bool ConversionQueue::startPass(ConversionClient& work, ConversionJob job) {
    if (m_holder != &work || m_pass != nullptr)
        return false;
    m_pass = std::make_unique<Pass>();
    Pass* pass = m_pass.get();
    const uint64_t id = pass->id = ++m_lastPassId;
    job.done = &pass->done;
    job.cancel = &pass->cancel;
    job.written = &pass->written;
    job.runProgress = &pass->progress;
    job.runStage = &pass->stage;
    // Every stage begins at no progress.
    job.onStage = [this, id](ConversionStage stage) {
        post([this, id, stage] { passProgressed(id, stage, 0.0f); });
    };
    const bool started = pass->thread.Start(std::move(job), [this, pass, id] {
        pass->ended.store(true, std::memory_order_release);
        wakeReporterForEnd(*pass);
        post([this, id] { passEnded(id); });
    });
    if (!started) {
        // No thread to be had: the pass ends like one that wrote nothing.
        post([this, id] { passEnded(id); });
        return true;
    }
    try {
        pass->reporter = std::thread([this, pass, id] {
            LowerCurrentThreadPriority(); // below the interface, like the pass it reports on
            // Each store of the pass's progress wakes this thread (the engine notifies), which
            // posts the new value; the end of the pass wakes it with kPassEnded.
            float seen = pass->progress.load();
            while (seen != kPassEnded) { // a quick pass may be over before this thread starts
                pass->progress.wait(seen);
                seen = pass->progress.load();
                if (seen == kPassEnded)
                    break;
                const ConversionStage stage = pass->stage.load();
                if (stage != ConversionStage::None)
                    post([this, id, stage, progress = seen] {
                        passProgressed(id, stage, progress);
                    });
            }
        });
    } catch (const std::system_error&) {
        // No reporter: the work hears of the stages and the end only.
    }
    return true;
}

bool ConversionQueue::passEndedWithGif(const ConversionClient& work) const {
    return m_holder == &work && m_pass != nullptr &&
           m_pass->ended.load(std::memory_order_acquire) && m_pass->written.load() != 0;
}

void ConversionQueue::wakeReporterForEnd(Pass& pass) {
    // The conversion has returned (or was joined), so nothing stores a progress after this.
    pass.progress.store(kPassEnded);
    pass.progress.notify_all();
}

void ConversionQueue::passProgressed(uint64_t passId, ConversionStage stage, float progress) {
    if (m_pass == nullptr || m_pass->id != passId || m_holder == nullptr)
        return; // a pass stopped meanwhile
    if (stage < m_pass->toldStage)
        return;
    m_pass->toldStage = stage;
    m_holder->conversionProgress(stage, progress);
}

void ConversionQueue::passEnded(uint64_t passId) {
    if (m_pass == nullptr || m_pass->id != passId)
        return;
    // Posting the end was the thread's last act, and the reporter stops as soon as it sees it.
    m_pass->thread.Join();
    if (m_pass->reporter.joinable())
        m_pass->reporter.join();
    const bool written = m_pass->written.load() != 0;
    m_pass.reset();
    if (m_holder != nullptr)
        m_holder->conversionEnded(written);
}

void ConversionQueue::stopPass() {
    if (m_pass == nullptr)
        return;
    m_pass->thread.RequestStop();
    m_pass->thread.Join();
    wakeReporterForEnd(*m_pass);
    if (m_pass->reporter.joinable())
        m_pass->reporter.join();
    m_pass.reset(); // its end, posted already or not at all, finds no pass of its number
}

uint64_t ConversionQueue::addIdleListener(std::function<void()> idle) {
    const uint64_t id = ++m_lastListenerId;
    m_idleListeners.emplace(id, std::move(idle));
    if (isIdle())
        tellIdleLater(id);
    return id;
}

void ConversionQueue::removeIdleListener(uint64_t id) {
    m_idleListeners.erase(id);
}

void ConversionQueue::tellIdleLater(uint64_t onlyListener) {
    post([this, onlyListener] { tellIdle(onlyListener); });
}

void ConversionQueue::giveMemoryBack() {
    // A pass of a large work holds hundreds of megabytes in the heaps of its threads, and so does
    // the work's clip; freed, they stay with the process until the heaps are trimmed, and an idle
    // program should not keep them. Trimmed here, in a posted call, the work that held the last
    // turn has let go of its clip too.
    ::malloc_trim(0);
}

void ConversionQueue::tellIdle(uint64_t onlyListener) {
    if (!isIdle())
        return; // a work came meanwhile
    if (onlyListener == 0)
        giveMemoryBack();
    // A listener may remove itself, or others, while it is told.
    std::vector<uint64_t> ids;
    for (const auto& [id, listener] : m_idleListeners)
        if (onlyListener == 0 || id == onlyListener)
            ids.push_back(id);
    for (uint64_t id : ids) {
        auto found = m_idleListeners.find(id);
        if (found == m_idleListeners.end())
            continue;
        const std::function<void()> idle = found->second;
        idle();
    }
}

} // namespace vp
