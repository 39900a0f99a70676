/*
 * Checks single HTTP transfers of CUrlAgent against a loopback server. An agent is prepared by
 * SetUrl, launched by Start and then polled until its state is Finished, after which result and
 * body are read. CUrlAgentManager cancels a transfer from outside. Routes that hold, drop or never
 * end their reply keep a transfer at a known point, so that cancelling, progress, a second start
 * and the limits can be tested without guessing at timing.
 */
#include "web/CUrlAgent.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/web/AgentWait.h"
#include "web/CUrlAgentManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace vp {
namespace {

using testing::HttpRoute;
using testing::LoopbackHttpServer;
using testing::RefusedPort;
using testing::WaitFinished;

// The agents are locals of the test bodies, so they are destroyed, and their transfers ended,
// before the server goes away.
class CUrlAgentTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a server
    // without a port.
    void SetUp() override { ASSERT_NE(server.port(), 0); }

    LoopbackHttpServer server;
};

TEST_F(CUrlAgentTest, NewAgentIsIdleAndEmptyUrlStartsNothing) {
    CUrlAgent agent;
    EXPECT_EQ(agent.state(), Idle);
    // Zero is the result of a new agent as well as of a successful transfer, so it says nothing
    // without the state.
    EXPECT_EQ(agent.result(), 0);
    EXPECT_FALSE(agent.SetUrl(""));
    EXPECT_FALSE(agent.Start());
    EXPECT_EQ(agent.state(), Idle);
    EXPECT_EQ(agent.result(), 0);
}

TEST_F(CUrlAgentTest, FetchesBinaryBodySendsOwnUrlAsRefererAndClearsProgressAfterwards) {
    // The length is given because the constructor would otherwise stop at the NUL after "GIF". The
    // 11 bytes are 3 letters, 3 control or high bytes and the 5 of " rest".
    std::string bytes("GIF\0\x01\xff rest", 11);
    // Multiplying by 7 and keeping the low byte runs through all 256 values in the first 256
    // rounds, so text conversion or a stop at some special byte would show. The body ends up 5011
    // bytes long.
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>(i * 7);
    server.setRoute("/static/update/a.bin", HttpRoute{.body = bytes});
    std::string url = server.url("/static/update/a.bin");

    CUrlAgent agent;
    ASSERT_TRUE(agent.SetUrl(url));
    ASSERT_TRUE(agent.Start());
    ASSERT_TRUE(WaitFinished(agent));
    EXPECT_EQ(agent.result(), 0);
    EXPECT_EQ(agent.body(), bytes);
    // The counters describe a transfer in progress and are back at zero once it ends, so the size
    // of a finished download has to come from body().
    EXPECT_EQ(agent.downloadTotal(), 0);
    EXPECT_EQ(agent.downloadNow(), 0);
    EXPECT_EQ(agent.uploadTotal(), 0);
    EXPECT_EQ(agent.uploadNow(), 0);
    // A finished transfer uses up the preparation; another Start needs a new SetUrl first.
    EXPECT_FALSE(agent.prepared());

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].headers["referer"], url);
    EXPECT_EQ(requests[0].headers.count("user-agent"), 0u);
}

// One reply status with its extra headers; the two redirects point to /target, which must not be
// requested.
struct StatusCase {
    const char* name;
    int status;
    std::vector<std::string> headers;
};

void PrintTo(const StatusCase& value, std::ostream* out) {
    *out << value.name;
}

class CUrlAgentStatusTest : public CUrlAgentTest,
                            public ::testing::WithParamInterface<StatusCase> {};

// The status code is never looked at: an error page or a redirect arrives as a successful
// transfer whose body is what the server sent, and a redirect is not followed.
TEST_P(CUrlAgentStatusTest, BodyOfAnyStatusIsTheReply) {
    const StatusCase& param = GetParam();
    // Each case has its own body, so a reply can't be mistaken for the server's own error page or
    // for /target.
    std::string page = std::string("<html>") + param.name + "</html>";
    server.setRoute("/page",
                    HttpRoute{.status = param.status, .body = page, .headers = param.headers});
    server.setRoute("/target", HttpRoute{.body = "target"});

    CUrlAgent agent;
    ASSERT_TRUE(agent.SetUrl(server.url("/page")));
    ASSERT_TRUE(agent.Start());
    ASSERT_TRUE(WaitFinished(agent));
    EXPECT_EQ(agent.result(), 0);
    EXPECT_EQ(agent.body(), page);
    EXPECT_EQ(server.requestCount("/target"), 0);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Statuses, CUrlAgentStatusTest,
                         ::testing::Values(StatusCase{"ok", 200, {}},
                                           StatusCase{"missing", 404, {}},
                                           StatusCase{"failing", 500, {}},
                                           StatusCase{"moved", 302, {"Location: /target"}},
                                           StatusCase{"permanent", 301, {"Location: /target"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the table above, no route is registered, so the page comes from the server itself.
// Callers can't detect a missing file from the result and have to check the content.
TEST_F(CUrlAgentTest, MissingPathGivesServersErrorPageWithResultZero) {
    CUrlAgent agent;
    ASSERT_TRUE(agent.SetUrl(server.url("/nothing/here")));
    ASSERT_TRUE(agent.Start());
    ASSERT_TRUE(WaitFinished(agent));
    EXPECT_EQ(agent.result(), 0);
    EXPECT_NE(agent.body().find("404"), std::string::npos);
}

TEST_F(CUrlAgentTest, ConnectionClosedWithoutReplyOrRefusedIsAFailure) {
    // The first request is closed without an answer, which libcurl reports as an empty reply and
    // not as a connection error.
    server.setRoute("/drop", HttpRoute{.body = "never", .failTimes = 1});
    CUrlAgent dropped;
    ASSERT_TRUE(dropped.SetUrl(server.url("/drop")));
    ASSERT_TRUE(dropped.Start());
    ASSERT_TRUE(WaitFinished(dropped));
    EXPECT_EQ(dropped.result(), CURLE_GOT_NOTHING);
    EXPECT_EQ(dropped.body(), "");

    // Here nothing accepts the connection at all, so the failure comes one step earlier than in
    // the dropped case.
    RefusedPort closed;
    ASSERT_NE(closed.port(), 0);
    CUrlAgent refused;
    ASSERT_TRUE(refused.SetUrl(closed.url("/x")));
    ASSERT_TRUE(refused.Start());
    ASSERT_TRUE(WaitFinished(refused));
    EXPECT_EQ(refused.result(), CURLE_COULDNT_CONNECT);
}

// Cancel's return value says whether a running transfer was stopped. The result is set to
// CancelledResult either way, while the state of an agent that never ran stays Idle.
TEST_F(CUrlAgentTest, CancelOfAnAgentThatIsNotRunningReturnsFalseButMarksItCancelled) {
    CUrlAgent idle;
    EXPECT_FALSE(CUrlAgentManager::Instance().Cancel(&idle));
    EXPECT_EQ(idle.result(), CancelledResult);
    EXPECT_EQ(idle.state(), Idle);

    // A prepared agent keeps its transfer for a later Start.
    server.setRoute("/a", HttpRoute{.body = "a"});
    CUrlAgent prepared;
    ASSERT_TRUE(prepared.SetUrl(server.url("/a")));
    EXPECT_FALSE(CUrlAgentManager::Instance().Cancel(&prepared));
    EXPECT_EQ(prepared.result(), CancelledResult);
    ASSERT_TRUE(prepared.Start());
    ASSERT_TRUE(WaitFinished(prepared));
    // The transfer's own end overwrites the cancelled mark, so the earlier Cancel leaves no trace.
    EXPECT_EQ(prepared.result(), 0);
    EXPECT_EQ(prepared.body(), "a");
}

TEST_F(CUrlAgentTest, SecondSetUrlFailsWhileRunningAndSucceedsAfterCancel) {
    std::string slow(20000, 's');
    // The hold keeps the reply unfinished, so the agent is still Running at the checks below
    // however fast the machine is.
    server.setRoute("/slow", HttpRoute{.body = slow, .holdAfterBytes = 100});
    server.setRoute("/quick", HttpRoute{.body = "quick"});

    CUrlAgent agent;
    ASSERT_TRUE(agent.SetUrl(server.url("/slow")));
    ASSERT_TRUE(agent.Start());
    EXPECT_EQ(agent.state(), Running);
    EXPECT_FALSE(agent.SetUrl(server.url("/quick")));
    // The refused SetUrl must leave the running transfer's address alone.
    EXPECT_EQ(agent.url(), server.url("/slow"));

    EXPECT_TRUE(CUrlAgentManager::Instance().Cancel(&agent));
    // Checked without waiting: the agent is already Finished when Cancel returns, which is what
    // allows the next SetUrl straight away.
    EXPECT_EQ(agent.state(), Finished);
    EXPECT_EQ(agent.result(), CancelledResult);
    // Just an upper bound, because Cancel races with the arrival of the first bytes and the body
    // may even be empty.
    EXPECT_LT(agent.body().size(), slow.size());

    ASSERT_TRUE(agent.SetUrl(server.url("/quick")));
    ASSERT_TRUE(agent.Start());
    ASSERT_TRUE(WaitFinished(agent));
    EXPECT_EQ(agent.result(), 0);
    EXPECT_EQ(agent.body(), "quick"); // the cancelled bytes were dropped by Start
}

// Waits, with a generous deadline, until the agent has received part of a held reply.
bool WaitForBytes(const CUrlAgent& agent) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Leaving Running also ends the loop, so a transfer that fails early doesn't use up the whole
    // deadline.
    while (agent.downloadNow() == 0 && agent.state() == Running) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A finished transfer has cleared its counters, so one that ended before it was seen moving
    // gives false.
    return agent.downloadNow() > 0;
}

TEST_F(CUrlAgentTest, ProgressFollowsAHeldBodyAndResultStaysUntilTheNextTransferEnds) {
    std::string slow(50000, 'p');
    // Holding after 0 bytes keeps even the first body byte back, so this transfer can't complete
    // before it is cancelled.
    server.setRoute("/cancelled", HttpRoute{.body = "c", .holdAfterBytes = 0});
    server.setRoute("/slow", HttpRoute{.body = slow, .holdAfterBytes = 1000});
    CUrlAgent agent;
    ASSERT_TRUE(agent.SetUrl(server.url("/cancelled")));
    ASSERT_TRUE(agent.Start());
    ASSERT_TRUE(CUrlAgentManager::Instance().Cancel(&agent));
    ASSERT_EQ(agent.result(), CancelledResult);

    // The next transfer's SetUrl and Start leave the cancelled result until it ends itself.
    ASSERT_TRUE(agent.SetUrl(server.url("/slow")));
    EXPECT_EQ(agent.result(), CancelledResult);
    ASSERT_TRUE(agent.Start());
    ASSERT_TRUE(WaitForBytes(agent));
    EXPECT_EQ(agent.state(), Running);
    // An old result can be read during a new transfer, so callers must look at the state before
    // they trust the result.
    EXPECT_EQ(agent.result(), CancelledResult);
    // The total is known from the announced length, 50000, while most of the body is still held
    // back.
    EXPECT_EQ(agent.downloadTotal(), static_cast<double>(slow.size()));
    EXPECT_GE(agent.downloadNow(), 1000);
    EXPECT_LT(agent.downloadNow(), static_cast<double>(slow.size()));

    server.releaseHolds();
    ASSERT_TRUE(WaitFinished(agent));
    EXPECT_EQ(agent.result(), 0);
    EXPECT_EQ(agent.body(), slow);
}

TEST_F(CUrlAgentTest, SecondStartWhileRunningChangesNothing) {
    std::string body(20000, 'x');
    server.setRoute("/held", HttpRoute{.body = body, .holdAfterBytes = 100});
    CUrlAgent agent;
    ASSERT_TRUE(agent.SetUrl(server.url("/held")));
    ASSERT_TRUE(agent.Start());
    // Some bytes must have arrived first; otherwise a second Start that emptied the body would go
    // unnoticed.
    ASSERT_TRUE(WaitForBytes(agent));
    EXPECT_FALSE(agent.Start());
    EXPECT_EQ(agent.state(), Running);
    // The preparation stays set while the transfer runs and is cleared at its end.
    EXPECT_TRUE(agent.prepared());

    server.releaseHolds();
    ASSERT_TRUE(WaitFinished(agent));
    EXPECT_EQ(agent.result(), 0);
    EXPECT_EQ(agent.body(), body); // the first bytes were not emptied away
}

TEST_F(CUrlAgentTest, ManyTransfersRunAtOnce) {
    constexpr int kCount = 8;
    std::vector<std::unique_ptr<CUrlAgent>> agents;
    for (int i = 0; i < kCount; ++i) {
        std::string path = "/file" + std::to_string(i);
        // Sizes run from 1000 to 22000 bytes and letters from a to h, so swapped or mixed bodies
        // are caught. The even ones are slowed by 100 ms, so transfers overlap and need not end in
        // starting order.
        server.setRoute(path,
                        HttpRoute{.body = std::string(1000 + i * 3000, static_cast<char>('a' + i)),
                                  .slowBodyMs = i % 2 == 0 ? 100 : 0});
        // Held by pointer so that an agent keeps its address when the vector grows during its
        // transfer.
        agents.push_back(std::make_unique<CUrlAgent>());
        ASSERT_TRUE(agents.back()->SetUrl(server.url(path)));
        ASSERT_TRUE(agents.back()->Start());
    }
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(WaitFinished(*agents[i]));
        EXPECT_EQ(agents[i]->result(), 0);
        EXPECT_EQ(agents[i]->body(), std::string(1000 + i * 3000, static_cast<char>('a' + i)));
    }
}

TEST_F(CUrlAgentTest, DestroyingARunningAgentCancelsItFirst) {
    server.setRoute("/slow", HttpRoute{.body = std::string(20000, 'x'), .holdAfterBytes = 100});
    auto agent = std::make_unique<CUrlAgent>();
    ASSERT_TRUE(agent->SetUrl(server.url("/slow")));
    ASSERT_TRUE(agent->Start());
    agent.reset(); // the worker must not write into the freed agent afterwards

    // A second transfer shows that the worker survived the removal and still serves other agents.
    server.setRoute("/after", HttpRoute{.body = "after"});
    CUrlAgent next;
    ASSERT_TRUE(next.SetUrl(server.url("/after")));
    ASSERT_TRUE(next.Start());
    ASSERT_TRUE(WaitFinished(next));
    EXPECT_EQ(next.body(), "after");
}

// A body beyond the cap fails the transfer whether its length is announced or not, and the
// memory held never grows past the cap; a body exactly at the cap is fine.
TEST_F(CUrlAgentTest, BodiesBeyondTheCapFail) {
    constexpr size_t kCap = 100000;
    server.setRoute("/endless", HttpRoute{.body = "abc", .endless = true});
    // One byte over the cap, 100001, against exactly 100000 in the next route, which pins the
    // limit as inclusive.
    server.setRoute("/long", HttpRoute{.body = std::string(kCap + 1, 'l')});
    server.setRoute("/exact", HttpRoute{.body = std::string(kCap, 'e')});
    for (const char* path : {"/endless", "/long", "/exact"}) {
        CUrlAgent agent;
        // The stall time of 60 seconds is longer than the 30 second wait below, so a failure seen
        // here can't come from stalling.
        agent.setLimits(kCap, 60);
        ASSERT_TRUE(agent.SetUrl(server.url(path)));
        ASSERT_TRUE(agent.Start());
        ASSERT_TRUE(WaitFinished(agent, std::chrono::seconds(30))) << path;
        // Capacity is checked instead of size because a growing string may reserve more than it
        // holds; ordinary doubling could pass the cap while the size stays below it.
        EXPECT_LE(agent.body().capacity(), kCap) << path;
        if (std::string(path) == "/exact") {
            EXPECT_EQ(agent.result(), 0);
            EXPECT_EQ(agent.body().size(), kCap);
        } else {
            // Any non-zero code will do, as an announced length can be refused up front while an
            // endless body has to be cut off on the way.
            EXPECT_NE(agent.result(), 0) << path;
        }
    }
}

TEST_F(CUrlAgentTest, TransferThatMovesNothingForTheStallTimeFails) {
    // Two of the ten bytes arrive and then nothing moves, so the connection is open and working
    // when the stall begins.
    server.setRoute("/held", HttpRoute{.body = "0123456789", .holdAfterBytes = 2});
    CUrlAgent agent;
    // The default cap keeps the size limit out of play, and a stall time of one second keeps the
    // test short.
    agent.setLimits(CUrlAgent::kDefaultMaxBodyBytes, 1);
    ASSERT_TRUE(agent.SetUrl(server.url("/held")));
    ASSERT_TRUE(agent.Start());
    ASSERT_TRUE(WaitFinished(agent, std::chrono::seconds(30)));
    EXPECT_EQ(agent.result(), CURLE_OPERATION_TIMEDOUT);
}

} // namespace
} // namespace vp
