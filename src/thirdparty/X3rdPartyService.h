#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

class XDSP3rdPartyParameterID;
class XTCPClient;
class XUDPClient;

/** Told after a 3rd-party read was accepted. */
class X3rdPartyDSPServiceListener
{
public:
    virtual ~X3rdPartyDSPServiceListener() = default;

    /** The parameter whose read was accepted and the reply bytes, valid during the call. */
    virtual void XDSP3rdPartyDataUpdated (XDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply) = 0;
};

/** The 3rd-party control service: the TCP and UDP clients the 3rd-party parameters' text
    commands are sent through, and the listeners told about accepted reads. One instance runs
    between XstartService and XshutdownService (thread "3rd Party Network Service", which only
    idles: the work runs on the proxies' threads through the clients).

    The clients are handed out counted: a proxy thread that holds one keeps it alive after a
    shut-down, which stops the clients (their sends then fail) but frees them only with the
    last holder. Without a running service the getters answer the clients installed with
    XsetClients (tests), else null. */
class X3rdPartyService : public juce::Thread
{
public:
    ~X3rdPartyService() override;

    /** Creates and starts the clients (the TCP client lets an idle link go after 100 ms) and
        the thread (runThread false: no thread). False when it runs already. */
    static bool XstartService (bool runThread = true);

    /** Stops the thread (10 s at most) and both clients. */
    static void XshutdownService();

    static bool XisRunning() noexcept;

    static std::shared_ptr<XTCPClient> XgetTCPClient();
    static std::shared_ptr<XUDPClient> XgetUDPClient();

    /** Clients answered while the service is not running; their owner keeps them alive while
        they are installed (null removes them). */
    static void XsetClients (XTCPClient* tcp, XUDPClient* udp);

    static void XaddDSPServiceListener (X3rdPartyDSPServiceListener* listener);
    static void XremoveDSPServiceListener (X3rdPartyDSPServiceListener* listener);

    /** Tells every listener, the most recently registered first. */
    static void XnotifyDSPDataUpdated (XDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply);

    void run() override;

    static constexpr int C_tcpIdleLimitMs = 100;
    static constexpr int C_idleSleepMs = 1000;

private:
    X3rdPartyService();

    std::atomic<bool> stopFlag { false };

    static std::mutex C_clientLock;
    static std::unique_ptr<X3rdPartyService> C_Singleton;
    static std::shared_ptr<XTCPClient> C_tcpClient;
    static std::shared_ptr<XUDPClient> C_udpClient;
    static juce::Array<X3rdPartyDSPServiceListener*> C_listeners;
    static juce::CriticalSection C_listenerLock;

    JUCE_DECLARE_NON_COPYABLE (X3rdPartyService)
};
