// Shutdown ends the process's HTTP manager for good, so it has an executable of its own.
#include "tests/support/LoopbackHttpServer.h"
#include "tests/web/AgentWait.h"
#include "web/CUrlAgent.h"
#include "web/CUrlAgentManager.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

using testing::HttpRoute;
using testing::LoopbackHttpServer;

TEST(CUrlAgentManagerShutdown, ResetsRunningTransfersAndRefusesNewOnes) {
    LoopbackHttpServer server;
    ASSERT_NE(server.port(), 0);
    server.setRoute("/slow", HttpRoute{.body = std::string(40000, 'x'), .holdAfterBytes = 100});
    server.setRoute("/quick", HttpRoute{.body = "quick"});

    CUrlAgent done;
    ASSERT_TRUE(done.SetUrl(server.url("/quick")));
    ASSERT_TRUE(done.Start());
    ASSERT_TRUE(testing::WaitFinished(done));

    CUrlAgent first;
    CUrlAgent second;
    ASSERT_TRUE(first.SetUrl(server.url("/slow")));
    ASSERT_TRUE(second.SetUrl(server.url("/slow")));
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());

    CUrlAgentManager::Instance().Shutdown();
    EXPECT_EQ(first.state(), Finished);
    EXPECT_EQ(second.state(), Finished);
    EXPECT_FALSE(first.prepared());
    EXPECT_FALSE(second.prepared());
    EXPECT_LT(first.body().size(), 40000u);
    EXPECT_EQ(done.body(), "quick");

    // No worker and no multi handle any more: a new transfer cannot start and is Finished at
    // once with its old result, so a polling caller does not wait for ever.
    CUrlAgent late;
    ASSERT_TRUE(late.SetUrl(server.url("/quick")));
    EXPECT_FALSE(late.Start());
    EXPECT_EQ(late.state(), Finished);
    EXPECT_EQ(late.result(), 0);
    EXPECT_EQ(late.body(), "");

    CUrlAgentManager::Instance().Shutdown(); // a second call (as at process exit) is harmless
}

} // namespace
} // namespace vp
