#pragma once

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/simple-watch.h>

#include <map>
#include <string>
#include <vector>

/** Moves the test process into a network namespace of its own (once per process): loopback up
    with multicast, and two further interfaces "dante0" (10.77.0.1/24) and "dante1"
    (10.78.0.1/24). False, with the reason, when no namespace can be made here. */
bool danteEnterPrivateNetwork (std::string& why);

/** The interface index of a name in the current namespace, 0 when there is none. */
unsigned danteInterfaceIndex (const char* name);

/** A private system bus and an mDNS daemon on it (in the process's namespace, with its own
    /run/avahi-daemon), started once per process and ended by their process ids at exit.
    DBUS_SYSTEM_BUS_ADDRESS names the bus from then on. */
class DanteMdnsDaemons
{
public:
    /** The running daemons, or null with the reason. */
    static DanteMdnsDaemons* get (std::string& why);
    ~DanteMdnsDaemons();

    std::string folder;
    int busPid = -1;
    int avahiPid = -1;

private:
    bool start (std::string& why);
};

/** Publishes services and raw records through the daemon (entry groups of a client of its own). */
class DanteMdnsPublisher
{
public:
    DanteMdnsPublisher();
    ~DanteMdnsPublisher();

    bool ok() const { return client != nullptr; }

    /** One service instance; the handle removes it again. Interface 0 publishes everywhere. */
    int addService (const std::string& name, const std::string& type, unsigned interfaceIndex, uint16_t port, const std::vector<std::string>& txt,
                    const char* host = nullptr);
    /** An IPv4 address record of a host name ("name.local") on one interface. */
    int addAddress (const std::string& host, unsigned interfaceIndex, const std::string& address);
    /** A browse pointer to an instance that has no service record: it is found but never resolves. */
    int addPointerOnly (const std::string& name, const std::string& type, unsigned interfaceIndex);
    void remove (int handle);
    /** Lets the client handle what the daemon sent (no waiting). */
    void pump();

private:
    AvahiSimplePoll* poll = nullptr;
    AvahiClient* client = nullptr;
    std::map<int, AvahiEntryGroup*> groups;
    int nextHandle = 1;
};

/** Skips the test (with the reason) when no network namespace can be made here, fails it when
    the namespace or its daemons cannot be set up. */
#define DANTE_REQUIRE_PRIVATE_NETWORK()                                                                        \
    do                                                                                                         \
    {                                                                                                          \
        std::string why_;                                                                                      \
        if (! danteEnterPrivateNetwork (why_))                                                                 \
        {                                                                                                      \
            if (why_.find ("cannot create") != std::string::npos)                                              \
                GTEST_SKIP() << "this test needs a network namespace of its own: " << why_;                   \
            FAIL() << why_;                                                                                    \
        }                                                                                                      \
    } while (0)

#define DANTE_REQUIRE_MDNS()                                                                                   \
    do                                                                                                         \
    {                                                                                                          \
        DANTE_REQUIRE_PRIVATE_NETWORK();                                                                       \
        if (::testing::Test::IsSkipped())                                                                      \
            return;                                                                                            \
        std::string why_;                                                                                      \
        ASSERT_NE (DanteMdnsDaemons::get (why_), nullptr) << why_;                                             \
    } while (0)
