#include "library/ConversionQueue.h"

#include "library/ConversionThread.h"
#include "platform/ShownText.h"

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

// Why an export order made nothing before it ran.
constexpr char kNoExporterText[] =
    VP_TRANSLATE_NOOP("Library", "无法开始导出：没有可用的导出程序。");
constexpr char kNoThreadText[] = VP_TRANSLATE_NOOP("Library", "无法开始导出：系统无法再创建线程。");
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

// A running export: its cancel flag, the outcome its thread leaves before it posts its end, and
// the work told of it (null once the work gave it up; the run still holds the worker until its
// thread has ended).
struct ConversionQueue::ExportRun {
    uint64_t id = 0;
    std::atomic<uint8_t> cancel{0};
    ExportClient* work = nullptr;
    std::thread thread;
    ExportOutcome outcome;
    int32_t lastPercent = -1; // the export thread's: each new value is posted once
};

ConversionQueue::ConversionQueue(InterfacePoster& poster)
    : m_poster(poster), m_self(std::make_shared<ConversionQueue*>(this)) {}

ConversionQueue::~ConversionQueue() {
    stopPass();
    stopExport();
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
    if (m_turnScheduled || workerBusy() || (m_waiting.empty() && m_exportsWaiting.empty()))
        return;
    m_turnScheduled = true;
    post([this] { handTurn(); });
}

void ConversionQueue::handTurn() {
    m_turnScheduled = false;
    if (workerBusy())
        return;
    // A new recording's GIF is what the library is for: conversions go before any export, also
    // one ordered earlier.
    if (!m_waiting.empty()) {
        m_holder = m_waiting.front();
        m_waiting.pop_front();
        m_holder->conversionTurn();
    } else if (!m_exportsWaiting.empty()) {
        startExport();
    }
}

// Exports.

bool ConversionQueue::hasExport(const ExportClient& work) const {
    return isExportRunning(work) ||
           std::any_of(m_exportsWaiting.begin(), m_exportsWaiting.end(),
                       [&](const ExportOrder& order) { return order.work == &work; });
}

bool ConversionQueue::isExportRunning(const ExportClient& work) const {
    return m_export != nullptr && m_export->work == &work;
}

bool ConversionQueue::enqueueExport(ExportClient& work, ExportJob job) {
    if (hasExport(work))
        return false;
    m_exportsWaiting.push_back({&work, std::move(job)});
    scheduleTurn();
    return true;
}

bool ConversionQueue::cancelExport(ExportClient& work) {
    if (isExportRunning(work)) {
        // Not waited for here: an encoder may be inside a long step, and the interface must not
        // hang on it. The run keeps the worker until it has stopped.
        m_export->work = nullptr;
        m_export->cancel.store(1);
        m_export->cancel.notify_all();
        return true;
    }
    const auto found = std::find_if(m_exportsWaiting.begin(), m_exportsWaiting.end(),
                                    [&](const ExportOrder& order) { return order.work == &work; });
    if (found == m_exportsWaiting.end())
        return false;
    m_exportsWaiting.erase(found);
    if (isIdle())
        tellIdleLater(0);
    return true;
}

void ConversionQueue::startExport() {
    ExportOrder order = std::move(m_exportsWaiting.front());
    m_exportsWaiting.pop_front();
    m_export = std::make_unique<ExportRun>();
    ExportRun* run = m_export.get();
    const uint64_t id = run->id = ++m_lastExportId;
    run->work = order.work;
    order.job.cancel = &run->cancel;
    order.job.onProgress = [this, run, id](int32_t percent) {
        if (percent == run->lastPercent)
            return;
        run->lastPercent = percent;
        post([this, id, percent] { exportProgressed(id, percent); });
    };
    order.work->exportStarted();
    if (!m_exporter) {
        run->outcome.error = kNoExporterText;
        post([this, id] { exportEnded(id); });
        return;
    }
    try {
        run->thread =
            std::thread([this, run, id, exporter = m_exporter, job = std::move(order.job)] {
                LowerCurrentThreadPriority(); // below the interface, as the conversions run
                run->outcome = exporter(job);
                post([this, id] { exportEnded(id); });
            });
    } catch (const std::system_error&) {
        run->outcome.error = kNoThreadText;
        post([this, id] { exportEnded(id); });
    }
}

void ConversionQueue::exportProgressed(uint64_t runId, int32_t percent) {
    if (m_export != nullptr && m_export->id == runId && m_export->work != nullptr)
        m_export->work->exportProgress(percent);
}

void ConversionQueue::exportEnded(uint64_t runId) {
    if (m_export == nullptr || m_export->id != runId)
        return;
    // Posting the end was the thread's last act.
    if (m_export->thread.joinable())
        m_export->thread.join();
    ExportClient* work = m_export->work;
    const ExportOutcome outcome = std::move(m_export->outcome);
    m_export.reset();
    scheduleTurn();
    if (work != nullptr)
        work->exportEnded(outcome);
    if (isIdle())
        tellIdleLater(0);
}

void ConversionQueue::stopExport() {
    if (m_export == nullptr)
        return;
    m_export->cancel.store(1);
    m_export->cancel.notify_all();
    if (m_export->thread.joinable())
        m_export->thread.join();
    m_export.reset(); // its end, posted already or not at all, finds no run of its number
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
