#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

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

/** The 3rd-party control service: the TCP and UDP clients the 3rd-party parameters are sent
    through, and the listeners told about accepted reads. The clients are null while the
    service is not running; their owner keeps them alive while they are installed. */
class X3rdPartyService
{
public:
    X3rdPartyService() = delete;

    static void XsetClients (XTCPClient* tcp, XUDPClient* udp) noexcept
    {
        C_tcpClient = tcp;
        C_udpClient = udp;
    }

    static XTCPClient* XgetTCPClient() noexcept { return C_tcpClient.load(); }
    static XUDPClient* XgetUDPClient() noexcept { return C_udpClient.load(); }

    static void XaddDSPServiceListener (X3rdPartyDSPServiceListener* listener);
    static void XremoveDSPServiceListener (X3rdPartyDSPServiceListener* listener);

    /** Tells every listener, the most recently registered first. */
    static void XnotifyDSPDataUpdated (XDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply);

private:
    static std::atomic<XTCPClient*> C_tcpClient;
    static std::atomic<XUDPClient*> C_udpClient;
    static juce::Array<X3rdPartyDSPServiceListener*> C_listeners;
    static juce::CriticalSection C_listenerLock;
};
