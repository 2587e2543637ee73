#include "net/proxies/PelorandDSPProxyFixture.h"

#include <chrono>

/** Exit while a proxy's command waits for a unit: the commands' threads are asked to exit, and
    a wait for a reply ends then, not at its budget (as long as in the program here). */
class XPelorandExitWaitTest : public PelorandDSPProxyFixture
{
protected:
    void adjustPlan (SimUnitNetwork& n) override { n.pelorand.replyBudgetMs = 55000; }
};

TEST_F (XPelorandExitWaitTest, StoppingThePoolEndsACommandWaitingForASilentUnit)
{
    unit->misbehave (SimMisbehaviour::silent);

    // The online re-check asks the unit for its netlist's info first, on a pool thread.
    proxy->XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandRecheckOnline, {});
    ASSERT_TRUE (unit->waitForRequests (1));
    ASSERT_EQ (XProxyProcessorPool::XgetInstance().XgetBusyCount(), 1);

    const auto start = std::chrono::steady_clock::now();
    XProxyProcessorPool::XdeleteInstance();
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    EXPECT_LT (seconds, 3.0);
    EXPECT_EQ (logCount ("Wait for the reply ended: the thread is asked to exit"), 1);
    EXPECT_EQ (logCount ("Timeout on waiting for remote reply"), 0);
}
