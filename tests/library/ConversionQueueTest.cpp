/*
 * Runs a ConversionQueue with real conversions and fake exports and checks who gets the turn, what
 * is reported and what a stop leaves behind. The queue works on other threads and hands its news
 * to PumpedPoster, which holds it until the test runs it, so a test can stand still between two
 * steps. Work and Exporting write what reaches them into one shared log, whose order shows how the
 * turns were dealt. A Work has to give its turn back with passTurn, or the queue would stay busy
 * and runUntil would time out.
 */
#include "library/ConversionQueue.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vp {
namespace {

using testing::TempDir;

// The test's own thread plays the interface thread: posted calls wait until the test runs them.
class PumpedPoster final : public InterfacePoster {
public:
    // May be called from any thread, so the list is filled under the lock; the waiter is woken
    // after the lock is released and need not block on it again.
    void post(std::function<void()> call) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(std::move(call));
        }
        m_posted.notify_all();
    }
    // Runs the calls posted so far on the calling thread; false when there were none.
    bool runPosted() {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The list is taken out under the lock and run without it. A call may post again,
            // which would deadlock on the held mutex; what it posts lands in the emptied list and
            // waits for the next runPosted.
            calls.swap(m_calls);
        }
        for (const auto& call : calls)
            call();
        return !calls.empty();
    }
    // Runs posted calls as they come until the condition holds, or a minute has passed.
    bool runUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // The condition is tested before anything runs, so calls may still be waiting when this
        // returns true. A test that needs those too calls runPosted afterwards.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The wait is cut to 10 ms because some conditions change without a post, such as
                // the flag a fake exporter sets on its own thread.
                m_posted.wait_for(lock, std::chrono::milliseconds(10),
                                  [this] { return !m_calls.empty(); });
            }
            runPosted();
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<std::function<void()>> m_calls;
};

// A work that converts its clip `passes` times in one turn, and writes what reaches it into the
// shared log.
class Work final : public ConversionClient {
public:
    // The clip is loaded here, so its file must have been written before the Work is made.
    Work(ConversionQueue& queue, std::vector<std::string>& log, std::string name,
         const std::string& clipPath, int passes = 1)
        : m_queue(queue), m_log(log), m_name(std::move(name)), m_passesLeft(passes) {
        EXPECT_TRUE(LoadClip(clipPath, m_clip));
    }

    void conversionTurn() override {
        onInterfaceThread();
        m_log.push_back(m_name + " turn");
        // Without a pass to run, or when the queue refuses one, no end will arrive to give the
        // turn back, so it is passed on here. A Work queued again after its passes are spent takes
        // this way.
        if (m_passesLeft == 0 || !startPass())
            m_queue.passTurn(*this);
    }
    void conversionProgress(ConversionStage stage, float progress) override {
        onInterfaceThread();
        // Repeated reports of one stage are folded into one entry, so stages holds the sequence of
        // stages while reports counts the single calls.
        if (stages.empty() || stages.back() != stage)
            stages.push_back(stage);
        EXPECT_GE(progress, 0.0f);
        EXPECT_LE(progress, 1.0f);
        ++reports;
    }
    void conversionEnded(bool written) override {
        onInterfaceThread();
        m_log.push_back(m_name + (written ? " written" : " failed"));
        // With two passes the first end lowers the count to 1 and starts again while keeping the
        // turn; the second lowers it to 0 and passes the turn on. A refused start also falls
        // through to passTurn.
        if (--m_passesLeft > 0 && startPass())
            return;
        m_queue.passTurn(*this);
    }

    bool startPass() {
        ConversionJob job;
        // The job points into this Work, so the Work must stay alive until its pass has ended or
        // been withdrawn.
        job.clip = &m_clip;
        job.outputPath = output;
        return m_queue.startPass(*this, std::move(job));
    }

    std::string output = "out.gif";
    std::vector<ConversionStage> stages;
    int reports = 0;

private:
    void onInterfaceThread() const { EXPECT_EQ(std::this_thread::get_id(), m_interfaceThread); }

    ConversionQueue& m_queue;
    std::vector<std::string>& m_log;
    std::string m_name;
    int m_passesLeft;
    ClipFile m_clip;
    // Taken when the Work is made, which has to happen on the thread that runs the posted calls.
    const std::thread::id m_interfaceThread = std::this_thread::get_id();
};

void writeScreenClip(const std::string& path, int frames, int width, int height) {
    std::vector<testing::Frame> pixels;
    for (int t = 0; t < frames; ++t)
        pixels.push_back(testing::screenFrame(width, height, t));
    ASSERT_TRUE(testing::writeClip(path, pixels, width, height));
}

// Long enough to be caught converting: noise does not compress, and every frame is new.
void writeNoiseClip(const std::string& path) {
    std::vector<testing::Frame> pixels;
    for (uint32_t t = 0; t < 40; ++t)
        pixels.push_back(testing::randomFrame(480, 360, t + 1));
    ASSERT_TRUE(testing::writeClip(path, pixels, 480, 360));
}

class ConversionQueueTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the temporary directory exists when the clip
    // is written.
    ConversionQueueTest() { writeScreenClip("small.clip", 4, 40, 30); }

    TempDir dir;
    PumpedPoster poster;
    std::vector<std::string> log;
    // Declared last and therefore destroyed first, while the poster it refers to is still alive.
    ConversionQueue queue{poster};
};

TEST_F(ConversionQueueTest, WorksTakeTheirTurnsInTheOrderTheyAskedEachWithAllItsPasses) {
    Work first(queue, log, "first", "small.clip", 2), second(queue, log, "second", "small.clip"),
        third(queue, log, "third", "small.clip");
    first.output = "first.gif";
    second.output = "second.gif";
    third.output = "third.gif";
    queue.enqueue(first);
    queue.enqueue(second);
    queue.enqueue(third);
    queue.enqueue(first);     // keeps its place
    EXPECT_TRUE(log.empty()); // the turn comes later, never from inside enqueue
    EXPECT_FALSE(queue.startPass(second, {})) << "only the work that holds the turn converts";

    // The first work has two passes and logs one turn with two ends: the second pass begins inside
    // the first end, before the others can come in.
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"first turn", "first written", "first written",
                                             "second turn", "second written", "third turn",
                                             "third written"}));
    for (const char* gif : {"first.gif", "second.gif", "third.gif"})
        EXPECT_TRUE(std::filesystem::exists(gif)) << gif;
    EXPECT_FALSE(queue.isRunning());
}

TEST_F(ConversionQueueTest, StagesProgressAndTheEndReachTheWorkOnTheInterfaceThread) {
    writeNoiseClip("noise.clip");
    Work work(queue, log, "work", "noise.clip");
    queue.enqueue(work);
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); })); // Work checks every thread
    // The whole list is compared, so a stage that is skipped, comes back or arrives out of order
    // fails the test.
    EXPECT_EQ(work.stages, (std::vector<ConversionStage>{
                               ConversionStage::PrepareFrames, ConversionStage::MatchColours,
                               ConversionStage::Minimise, ConversionStage::SaveGif}));
    // A stage is noted only when a report brings it, so four stages need at least four reports.
    EXPECT_GE(work.reports, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"work turn", "work written"}));
}

TEST_F(ConversionQueueTest, AWorkWithdrawnWhileWaitingNeverGetsItsTurn) {
    Work running(queue, log, "running", "small.clip"), waiting(queue, log, "waiting", "small.clip");
    queue.enqueue(running);
    queue.enqueue(waiting);
    // Stops as soon as the first work has the turn, which leaves the second still in line when it
    // is withdrawn.
    ASSERT_TRUE(poster.runUntil([&] { return queue.holdsTurn(running); }));
    queue.withdraw(waiting);
    EXPECT_FALSE(queue.isQueued(waiting));
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"running turn", "running written"}));
}

TEST_F(ConversionQueueTest, AWorkWithdrawnWhileConvertingStopsAtOnceAndTheNextGoesOn) {
    writeNoiseClip("noise.clip");
    Work running(queue, log, "running", "noise.clip"), next(queue, log, "next", "small.clip");
    next.output = "next.gif";
    queue.enqueue(running);
    queue.enqueue(next);
    // A stage has been delivered, so the pass is under way. Its 40 frames of 480 by 360 are
    // 6,912,000 pixels of noise, which leaves time to withdraw it before it finishes.
    ASSERT_TRUE(poster.runUntil([&] { return !running.stages.empty(); }));
    queue.withdraw(running); // returns once the thread has ended
    EXPECT_FALSE(queue.isRunning());
    EXPECT_FALSE(std::filesystem::exists("out.gif"));
    EXPECT_FALSE(std::filesystem::exists("out.gif.part"));
    // Counted after the withdrawal but before the poster runs again: reports posted by the stopped
    // pass may still be waiting there, and running them must not raise the count.
    const int reportsThen = running.reports;
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(running.reports, reportsThen); // nothing of the stopped pass arrives afterwards
    // The stopped work logs neither "written" nor "failed", so a client that withdraws must do its
    // own tidying up without waiting for an end.
    EXPECT_EQ(log, (std::vector<std::string>{"running turn", "next turn", "next written"}));
}

// A pass that has put its GIF in place while its end is still on its way to the work says so, so
// a work stopped at that moment (the program ending) can still take the GIF.
TEST_F(ConversionQueueTest, APassEndedWithItsGifIsToldBeforeItsEndArrives) {
    Work work(queue, log, "work", "small.clip");
    queue.enqueue(work);
    EXPECT_FALSE(queue.passEndedWithGif(work));
    ASSERT_TRUE(poster.runUntil([&] { return queue.isRunning(); }));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // runUntil would deliver the end and spoil the moment under test. Here the answer has to come
    // from what the conversion thread itself has recorded, so the test polls for it without
    // running posted calls.
    while (!queue.passEndedWithGif(work) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield(); // the posted calls wait: the end is not delivered
    ASSERT_TRUE(queue.passEndedWithGif(work));
    EXPECT_TRUE(std::filesystem::exists("out.gif"));
    queue.withdraw(work);
    // Withdrawing forgets the finished pass, so a caller that wants the GIF must ask before it
    // withdraws.
    EXPECT_FALSE(queue.passEndedWithGif(work));
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(log, std::vector<std::string>{"work turn"}); // the end never reached the work
}

TEST_F(ConversionQueueTest, APassThatWritesNothingEndsAsFailedAndTheTurnGoesOn) {
    Work failing(queue, log, "failing", "small.clip"), next(queue, log, "next", "small.clip");
    // The folder does not exist, so the GIF cannot be created there and the pass ends with written
    // false.
    failing.output = "no such folder/out.gif";
    queue.enqueue(failing);
    queue.enqueue(next);
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"failing turn", "failing failed", "next turn",
                                             "next written"}));
}

TEST_F(ConversionQueueTest, IdleIsToldOnceTheLastWorkIsDoneAndToAListenerThatCameWhileIdle) {
    int told = 0, toldLate = 0;
    const uint64_t listener = queue.addIdleListener([&] { ++told; });
    EXPECT_EQ(told, 0); // later, not from inside
    poster.runPosted();
    EXPECT_EQ(told, 1); // it came while nothing converted

    Work one(queue, log, "one", "small.clip"), two(queue, log, "two", "small.clip");
    queue.enqueue(one);
    queue.enqueue(two);
    // The first work is done and the second has the turn, so a queue that told idle after each
    // work would have raised the count to 2 by now.
    ASSERT_TRUE(poster.runUntil([&] { return queue.holdsTurn(two); }));
    EXPECT_EQ(told, 1) << "the queue is not idle between two works";
    // Added while a work holds the turn, this listener is first called when the queue next falls
    // idle.
    queue.addIdleListener([&] { ++toldLate; });
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    // isIdle can turn true before the posted idle call has run, so what is left is run here before
    // counting.
    poster.runPosted();
    EXPECT_EQ(told, 2);
    EXPECT_EQ(toldLate, 1);

    queue.removeIdleListener(listener);
    // This work has used up its one pass, so it takes the turn and passes it straight on. That is
    // enough to leave idle and come back: the listener that stayed goes from 1 to 2, the removed
    // one stays at 2.
    queue.enqueue(one);
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    poster.runPosted();
    EXPECT_EQ(told, 2);
    EXPECT_EQ(toldLate, 2);
}

TEST(ConversionQueue, GoingAwayStopsTheRunningPassAndWhatItPostedDoesNothing) {
    TempDir dir;
    writeNoiseClip("noise.clip");
    PumpedPoster poster;
    std::vector<std::string> log;
    // Held by pointer so that the test can destroy the queue in mid-pass while the poster and the
    // work live on.
    auto queue = std::make_unique<ConversionQueue>(poster);
    Work work(*queue, log, "work", "noise.clip");
    queue->enqueue(work);
    ASSERT_TRUE(poster.runUntil([&] { return !work.stages.empty(); }));
    queue.reset(); // waits for the thread
    const int reportsThen = work.reports;
    // Calls posted before the queue went are still in the poster and run now, after its end, so
    // they must not reach into the queue or the work.
    poster.runPosted();
    EXPECT_EQ(work.reports, reportsThen);
    EXPECT_EQ(log, std::vector<std::string>{"work turn"});
    EXPECT_FALSE(std::filesystem::exists("out.gif"));
}

// A work that exports through the queue and writes what reaches it into the shared log.
class Exporting final : public ExportClient {
public:
    Exporting(std::vector<std::string>& log, std::string name)
        : m_log(log), m_name(std::move(name)) {}
    void exportStarted() override {
        EXPECT_EQ(std::this_thread::get_id(), m_interfaceThread);
        m_log.push_back(m_name + " export");
    }
    void exportProgress(int32_t percent) override {
        EXPECT_EQ(std::this_thread::get_id(), m_interfaceThread);
        percents.push_back(percent);
    }
    void exportEnded(const ExportOutcome& outcome) override {
        EXPECT_EQ(std::this_thread::get_id(), m_interfaceThread);
        // A failure carries its error text into the log, where a test can compare it.
        m_log.push_back(m_name + (outcome.ok() ? " exported" : " not exported: " + outcome.error));
    }
    std::vector<int32_t> percents;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    const std::thread::id m_interfaceThread = std::this_thread::get_id();
};

// Reports 0, 50, 50 and 100 and makes a file of 1000 bytes; with `holdUntilCancelled`, stops
// after 50 and waits there until it is cancelled.
class FakeExporter {
public:
    explicit FakeExporter(bool holdUntilCancelled = false) : m_hold(holdUntilCancelled) {}
    Exporter exporter() {
        // The returned function keeps a pointer to this object, which must outlive any export that
        // uses it.
        return [this](const ExportJob& job) {
            ExportOutcome outcome;
            job.onProgress(0);
            job.onProgress(50);
            job.onProgress(50); // the same value twice is told once
            // Set after the reports of 0 and 50, so a test that sees it true knows the export is
            // under way and those reports have been made.
            ran.store(true);
            ran.notify_all();
            if (m_hold) {
                // Blocks while the flag is 0 and returns at once if it was raised already, so a
                // cancel that comes before the wait is not missed.
                job.cancel->wait(0);
                outcome.cancelled = true;
                return outcome;
            }
            job.onProgress(100);
            outcome.fileBytes = 1000;
            return outcome;
        };
    }
    std::atomic<bool> ran{false};

private:
    bool m_hold;
};

TEST_F(ConversionQueueTest, AnExportWaitsForEveryConversionAlsoOneThatAskedLater) {
    FakeExporter fake;
    queue.setExporter(fake.exporter());
    Exporting exporting(log, "e");
    Work first(queue, log, "first", "small.clip"), later(queue, log, "later", "small.clip");
    queue.enqueue(first);
    ASSERT_TRUE(queue.enqueueExport(exporting, {}));
    EXPECT_FALSE(queue.enqueueExport(exporting, {})) << "one export of a work at a time";
    // Asked for after the export, yet the expected log has it converted first: the export gets its
    // chance when no conversion is left waiting.
    queue.enqueue(later);
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"first turn", "first written", "later turn",
                                             "later written", "e export", "e exported"}));
    // The exporter reports 0, 50, 50 and 100; the repeated 50 is dropped on the way to the client.
    EXPECT_EQ(exporting.percents, (std::vector<int32_t>{0, 50, 100}));
    EXPECT_FALSE(queue.hasExport(exporting));

    // A conversion that comes while an export runs waits for its end.
    FakeExporter holding(true);
    queue.setExporter(holding.exporter());
    log.clear();
    ASSERT_TRUE(queue.enqueueExport(exporting, {}));
    ASSERT_TRUE(poster.runUntil([&] { return holding.ran.load(); }));
    Work next(queue, log, "next", "small.clip");
    queue.enqueue(next);
    // Gives the queue the chance to hand out the turn, so the check below shows a refusal and not
    // merely a call that has yet to run.
    poster.runPosted();
    EXPECT_FALSE(queue.holdsTurn(next));
    EXPECT_TRUE(queue.isExportRunning(exporting));
    EXPECT_TRUE(queue.cancelExport(exporting));
    // The order is gone as soon as cancelExport returns, before any posted call has run.
    EXPECT_FALSE(queue.hasExport(exporting));
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    // The cancelled export's end never reached its work; the conversion came after it.
    EXPECT_EQ(log, (std::vector<std::string>{"e export", "next turn", "next written"}));
}

TEST_F(ConversionQueueTest, AnExportCancelledWhileWaitingNeverRunsAndTheQueueGoesIdle) {
    FakeExporter fake;
    queue.setExporter(fake.exporter());
    Exporting waiting(log, "waiting"), other(log, "other");
    Work work(queue, log, "work", "small.clip");
    queue.enqueue(work);
    ASSERT_TRUE(queue.enqueueExport(waiting, {}));
    ASSERT_TRUE(queue.enqueueExport(other, {}));
    EXPECT_TRUE(queue.cancelExport(waiting));
    // The order has left already, so a second cancel finds nothing and says false.
    EXPECT_FALSE(queue.cancelExport(waiting));
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"work turn", "work written", "other export",
                                             "other exported"}));

    poster.runPosted(); // the idle call of the last order's end
    int told = 0;
    queue.addIdleListener([&] { ++told; });
    poster.runPosted();
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(queue.enqueueExport(waiting, {}));
    // Cancelled before any posted call has run, so the export has not started; its leaving must
    // still tell the listeners, or one waiting for idle would miss it.
    queue.cancelExport(waiting);
    poster.runPosted();
    EXPECT_EQ(told, 2) << "idle again once the last order left";
}

TEST_F(ConversionQueueTest, AnExportWithoutAnExporterEndsWithAnError) {
    Exporting exporting(log, "e");
    // The order is accepted without an exporter. The client hears of the problem through the
    // normal start and end, so it needs no separate path for it.
    ASSERT_TRUE(queue.enqueueExport(exporting, {}));
    ASSERT_TRUE(poster.runUntil([&] { return queue.isIdle(); }));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "e export");
    // Only the beginning of the message is fixed here, and the full entry is printed when the
    // check fails.
    EXPECT_TRUE(log[1].starts_with("e not exported: 无法开始导出")) << log[1];
}

TEST(ConversionQueue, GoingAwayStopsTheRunningExportAndWhatItPostedDoesNothing) {
    PumpedPoster poster;
    std::vector<std::string> log;
    // This exporter returns only once cancelled, so destroying the queue would hang if it waited
    // for the thread without raising the flag first. It is declared before the queue because the
    // export thread uses it until then.
    FakeExporter holding(true);
    Exporting exporting(log, "e");
    auto queue = std::make_unique<ConversionQueue>(poster);
    queue->setExporter(holding.exporter());
    ASSERT_TRUE(queue->enqueueExport(exporting, {}));
    ASSERT_TRUE(poster.runUntil([&] { return holding.ran.load(); }));
    queue.reset(); // raises the cancel flag and waits for the thread
    poster.runPosted();
    // The start was delivered before the queue went. Neither an end nor an error follows, even
    // after the remaining calls are run.
    EXPECT_EQ(log, std::vector<std::string>{"e export"});
}

} // namespace
} // namespace vp
