#include "library/ConversionThread.h"
#include "gifmaking/ConvertClip.h"
#include "tests/gifmaking/TestFrames.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace vp {
namespace {

using testing::ReadFile;
using testing::TempDir;

struct ThreadPriority {
    int nice = 0;
    int policy = -1;
};

// Read back from /proc as the kernel holds them; false when the thread has ended.
bool readPriority(pid_t tid, ThreadPriority& priority) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // Fields after the command name in parentheses: state is field 3, nice 19, policy 41.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    if (values.size() < 39)
        return false;
    priority.nice = std::stoi(values[19 - 3]);
    priority.policy = std::stoi(values[41 - 3]);
    return true;
}

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(std::stoi(entry.path().filename().string()));
    return ids;
}

struct RunFlags {
    ClipFile clip;
    std::atomic<uint8_t> done{0}, cancel{0};
    std::atomic<float> progress{0};
    std::atomic<ConversionStage> stage{ConversionStage::None};

    ConversionJob job(const std::string& output) {
        ConversionJob job;
        job.clip = &clip;
        job.outputPath = output;
        job.done = &done;
        job.cancel = &cancel;
        job.runProgress = &progress;
        job.runStage = &stage;
        return job;
    }
};

void writeScreenClip(const std::string& path, int frames, int width, int height) {
    std::vector<testing::Frame> pixels;
    for (int t = 0; t < frames; ++t)
        pixels.push_back(testing::screenFrame(width, height, t));
    ASSERT_TRUE(testing::writeClip(path, pixels, width, height));
}

TEST(ConversionThread, TheRunAndItsHelpersWorkBelowTheUserInterface) {
    TempDir dir;
    writeScreenClip("c.clip", 40, 320, 240);
    RunFlags run;
    ASSERT_TRUE(LoadClip("c.clip", run.clip));
    const int ownNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    const std::set<pid_t> before = threadIds();

    ConversionThread thread;
    ASSERT_TRUE(thread.Start(run.job("out.gif")));
    std::map<pid_t, ThreadPriority> seen;
    while (run.done.load() == 0) {
        // The latest reading of each thread counts: one read between the thread's change of
        // policy and its change of nice value would see half of the lowering.
        for (pid_t tid : threadIds()) {
            ThreadPriority priority;
            if (!before.count(tid) && readPriority(tid, priority))
                seen[tid] = priority;
        }
        std::this_thread::yield();
    }
    thread.Join();

    // The conversion thread and at least one helper or the mapping worker were caught running.
    EXPECT_GE(seen.size(), 2u);
    for (const auto& [tid, priority] : seen) {
        // A thread caught before it lowered itself is the conversion thread's first instant only.
        if (priority.policy == SCHED_OTHER && priority.nice == ownNice)
            continue;
        EXPECT_EQ(priority.policy, SCHED_BATCH) << tid;
        EXPECT_EQ(priority.nice, std::min(ownNice + kConversionNiceSteps, 19)) << tid;
    }
    size_t lowered = std::count_if(seen.begin(), seen.end(), [](const auto& entry) {
        return entry.second.policy == SCHED_BATCH;
    });
    EXPECT_GE(lowered, 2u);
    ThreadPriority mine;
    ASSERT_TRUE(readPriority(::gettid(), mine));
    EXPECT_EQ(mine.policy, SCHED_OTHER); // the caller keeps its own priority
    EXPECT_EQ(mine.nice, ownNice);

    // The priority changes nothing in the file.
    RunFlags direct;
    ASSERT_TRUE(LoadClip("c.clip", direct.clip));
    ConvertClip(direct.job("direct.gif"));
    EXPECT_EQ(ReadFile("out.gif"), ReadFile("direct.gif"));
    EXPECT_FALSE(ReadFile("out.gif").empty());
}

TEST(ConversionThread, AStopAskedBeforeTheRunBeginsStillStopsIt) {
    TempDir dir;
    writeScreenClip("c.clip", 8, 64, 48);
    for (int attempt = 0; attempt < 20; ++attempt) {
        RunFlags run;
        ASSERT_TRUE(LoadClip("c.clip", run.clip));
        ConversionThread thread;
        ASSERT_TRUE(thread.Start(run.job("out.gif")));
        thread.RequestStop(); // most likely before ConvertClip has cleared the flag
        thread.Join();
        EXPECT_EQ(run.done.load(), 1);
        EXPECT_FALSE(std::filesystem::exists("out.gif")) << attempt;
    }
}

} // namespace
} // namespace vp
