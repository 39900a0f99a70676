// The works library's conversions: one conversion thread and the works waiting for it, in the
// order they asked. A work holds its turn from its first pass to its last (a GIF too big converts
// again with a smaller box), so the next work starts only once the one before has finished all of
// its passes or left. Exports of finished works share that one worker: an export order waits until
// no conversion holds the turn or waits for it, then runs alone below the interface's priority.
// Each pass and export owns its flags and progress; its stages, progress and end reach the work on
// the interface thread through the poster. Owned by the library page; every call on the interface
// thread.
#pragma once

#include "gifmaking/ConversionJob.h"
#include "gifmaking/ExportWork.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace vp {

// Runs calls on the interface thread, later, in the order they were posted. Any thread may post.
class InterfacePoster {
public:
    virtual ~InterfacePoster() = default;
    virtual void post(std::function<void()> call) = 0;
};

// A work that converts through the queue (a library tile). Called on the interface thread only.
class ConversionClient {
public:
    // The work's turn has come: it starts a pass with startPass or gives the turn up with passTurn.
    virtual void conversionTurn() = 0;
    // The running pass reached `stage`, or got on within it (`progress` from 0 to 1).
    virtual void conversionProgress(ConversionStage stage, float progress) = 0;
    // The running pass ended; `written` when it put its GIF in place complete. The work still holds
    // the turn: it starts another pass or passes the turn on.
    virtual void conversionEnded(bool written) = 0;

protected:
    ~ConversionClient() = default;
};

// A work that exports through the queue (a library tile). Called on the interface thread only.
class ExportClient {
public:
    // The work's export order has left the queue and runs now.
    virtual void exportStarted() = 0;
    // The running export got on: 0 … 100.
    virtual void exportProgress(int32_t percent) = 0;
    // The export ended, with what it made or why it made nothing. Not told of an export the work
    // cancelled.
    virtual void exportEnded(const ExportOutcome& outcome) = 0;

protected:
    ~ExportClient() = default;
};

// What runs an export order on the worker: ExportWork in the program, a double in tests.
using Exporter = std::function<ExportOutcome(const ExportJob& job)>;

class ConversionQueue {
public:
    explicit ConversionQueue(InterfacePoster& poster);
    ~ConversionQueue(); // cancels a running pass and waits for its thread
    ConversionQueue(const ConversionQueue&) = delete;
    ConversionQueue& operator=(const ConversionQueue&) = delete;

    // Puts the work at the end of the queue; a work already queued or holding the turn keeps its
    // place. Its turn comes in a posted call, never from inside this one.
    void enqueue(ConversionClient& work);
    // The work leaves the queue. When it holds the turn, its running pass is cancelled and waited
    // for, and the turn goes on to the next work. Nothing more reaches the work afterwards.
    void withdraw(ConversionClient& work);
    // Starts a pass for the work that holds the turn. The job's clip (kept alive by the work until
    // the pass ended or the work withdrew), output, dithering and box are the caller's; its flags,
    // progress and stage are the pass's own. A pass that gets no thread ends at once without a GIF.
    // False, and nothing started, when the work does not hold the turn or a pass runs.
    bool startPass(ConversionClient& work, ConversionJob job);
    // The work that holds the turn is done with it: the next work's turn comes.
    void passTurn(ConversionClient& work);

    // What runs the export orders; none set, every order ends at once with an error.
    void setExporter(Exporter exporter) { m_exporter = std::move(exporter); }
    // Queues an export for the work behind every conversion and every earlier export. The job's
    // cancel flag and progress are the order's own. False, and nothing queued, when the work has
    // an export queued or running already.
    bool enqueueExport(ExportClient& work, ExportJob job);
    // The work's export leaves the queue, or, running, is asked to stop: it stops at its next
    // step, and the worker takes the next turn once it has. Nothing more reaches the work from
    // it. False when the work has no export.
    bool cancelExport(ExportClient& work);
    // The work has an export waiting or running.
    bool hasExport(const ExportClient& work) const;
    bool isExportRunning(const ExportClient& work) const;

    bool isQueued(const ConversionClient& work) const;
    bool holdsTurn(const ConversionClient& work) const { return m_holder == &work; }
    bool isRunning() const { return m_pass != nullptr; }
    // The work's running pass has ended and put its GIF in place, but the work has not heard of it
    // yet (its end is still on its way): a work that stops now may still take that GIF.
    bool passEndedWithGif(const ConversionClient& work) const;
    // No work holds the turn, no export runs (or is still stopping), and none waits.
    bool isIdle() const {
        return m_holder == nullptr && m_waiting.empty() && m_export == nullptr &&
               m_exportsWaiting.empty();
    }

    // `idle` is called on the interface thread each time the queue has become idle, and once soon
    // after it is added to an idle queue. Returns the listener's number for removeIdleListener.
    uint64_t addIdleListener(std::function<void()> idle);
    void removeIdleListener(uint64_t id);

private:
    struct Pass;
    struct ExportRun;
    struct ExportOrder {
        ExportClient* work = nullptr;
        ExportJob job;
    };

    void post(std::function<void()> call);
    void scheduleTurn();
    void handTurn();
    static void wakeReporterForEnd(Pass& pass);
    void passProgressed(uint64_t passId, ConversionStage stage, float progress);
    void passEnded(uint64_t passId);
    // Cancels the running pass and waits for its threads.
    void stopPass();
    // The worker is free: the first export order waiting runs.
    void startExport();
    void exportProgressed(uint64_t runId, int32_t percent);
    void exportEnded(uint64_t runId);
    void stopExport();
    // The worker is busy with a conversion's turn or an export.
    bool workerBusy() const { return m_holder != nullptr || m_export != nullptr; }
    void tellIdleLater(uint64_t onlyListener);
    // Returns the memory the passes freed to the system.
    static void giveMemoryBack();
    void tellIdle(uint64_t onlyListener);

    InterfacePoster& m_poster;
    // Posted calls hold it weakly: one that arrives after the queue has gone does nothing.
    std::shared_ptr<ConversionQueue*> m_self;
    std::deque<ConversionClient*> m_waiting;
    ConversionClient* m_holder = nullptr;
    std::unique_ptr<Pass> m_pass;
    uint64_t m_lastPassId = 0;
    Exporter m_exporter;
    std::deque<ExportOrder> m_exportsWaiting;
    std::unique_ptr<ExportRun> m_export; // the running export, also one its work gave up
    uint64_t m_lastExportId = 0;
    bool m_turnScheduled = false;
    std::map<uint64_t, std::function<void()>> m_idleListeners;
    uint64_t m_lastListenerId = 0;
};

} // namespace vp
