#include "net/NetTestSupport.h"
#include "net/XTCPClient.h"
#include "net/XUDPClient.h"
#include "support/units/SimGenericDevice.h"
#include "thirdparty/X3rdPartyService.h"

#include <algorithm>
#include <dirent.h>
#include <set>
#include <string>

namespace X3rdPartyServiceTestDetail
{
    /** The IDs of this process's threads. */
    std::set<std::string> threadIds()
    {
        auto* folder = ::opendir ("/proc/self/task");
        std::set<std::string> ids;

        while (auto* entry = folder != nullptr ? ::readdir (folder) : nullptr)
            if (entry->d_name[0] != '.')
                ids.insert (entry->d_name);

        if (folder != nullptr)
            ::closedir (folder);

        return ids;
    }

    int threadCount() { return (int) threadIds().size(); }
}

class X3rdPartyServiceTest : public NetFixture
{
protected:
    void TearDown() override
    {
        X3rdPartyService::XshutdownService();
        NetFixture::TearDown();
    }
};

TEST_F (X3rdPartyServiceTest, RunsItsThreadAndCountedClientsBetweenStartAndShutdown)
{
    using namespace X3rdPartyServiceTestDetail;
    SimGenericDevice device;
    EXPECT_EQ (X3rdPartyService::XgetTCPClient(), nullptr);

    // The service's own thread idles beside the clients (which have none until they connect).
    const auto idsBeforeStart = threadIds();
    const int before = (int) idsBeforeStart.size();
    ASSERT_TRUE (X3rdPartyService::XstartService());
    EXPECT_FALSE (X3rdPartyService::XstartService());
    EXPECT_TRUE (waitUntil ([&] { return threadCount() == before + 1; })) << threadCount() - before;
    std::set<std::string> started; // the service's own thread
    for (const auto& id : threadIds())
        if (idsBeforeStart.count (id) == 0)
            started.insert (id);
    ASSERT_FALSE (started.empty());

    auto tcp = X3rdPartyService::XgetTCPClient();
    auto udp = X3rdPartyService::XgetUDPClient();
    ASSERT_NE (tcp, nullptr);
    ASSERT_NE (udp, nullptr);
    EXPECT_EQ (tcp->idleTimeout.load(), 100);

    // Clients for tests are not installed over a running service's.
    XTCPClient other;
    X3rdPartyService::XsetClients (&other, nullptr);
    EXPECT_EQ (X3rdPartyService::XgetTCPClient(), tcp);

    EXPECT_TRUE (tcp->XsendMessage ("127.0.0.1", device.tcpPort, false, "PING\r", 5));
    EXPECT_EQ (udp->XsendMessage ("127.0.0.1", device.udpPort, 0, "PONG", 4), 1);
    EXPECT_TRUE (waitUntil ([&] { return device.received().size() == 1 && device.datagrams().size() == 1; }));
    EXPECT_EQ (device.receivedBytes()[0], "PING\r");
    EXPECT_EQ (device.datagrams()[0].first, "PONG");

    // Shut-down ends the thread and stops the clients; a client still held stays valid for
    // its holder, whose sends now fail, and goes with it.
    // (Other threads may come and go meanwhile, such as the one that retires the clients'.)
    X3rdPartyService::XshutdownService();
    EXPECT_FALSE (X3rdPartyService::XisRunning());
    EXPECT_TRUE (waitUntil ([&] {
        const auto now = threadIds();
        return std::none_of (started.begin(), started.end(), [&] (const auto& id) { return now.count (id) > 0; });
    }));
    EXPECT_EQ (X3rdPartyService::XgetTCPClient(), nullptr);
    EXPECT_EQ (X3rdPartyService::XgetUDPClient(), nullptr);
    EXPECT_FALSE (tcp->XsendMessage ("127.0.0.1", device.tcpPort, false, "LATE\r", 5));
    EXPECT_EQ (tcp.use_count(), 1);

    // Started again, it has clients of its own.
    ASSERT_TRUE (X3rdPartyService::XstartService (false));
    EXPECT_NE (X3rdPartyService::XgetTCPClient(), nullptr);
    EXPECT_NE (X3rdPartyService::XgetTCPClient(), tcp);
    juce::Thread::sleep (100);
    EXPECT_EQ (device.receivedBytes(), std::vector<std::string> { "PING\r" });
}
