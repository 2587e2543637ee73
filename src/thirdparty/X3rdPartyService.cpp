#include "thirdparty/X3rdPartyService.h"

#include "services/XListenerCalls.h"

std::atomic<XTCPClient*> X3rdPartyService::C_tcpClient { nullptr };
std::atomic<XUDPClient*> X3rdPartyService::C_udpClient { nullptr };
juce::Array<X3rdPartyDSPServiceListener*> X3rdPartyService::C_listeners;
juce::CriticalSection X3rdPartyService::C_listenerLock;

void X3rdPartyService::XaddDSPServiceListener (X3rdPartyDSPServiceListener* listener)
{
    const juce::ScopedLock sl (C_listenerLock);

    if (listener != nullptr)
        C_listeners.addIfNotAlreadyThere (listener);
}

void X3rdPartyService::XremoveDSPServiceListener (X3rdPartyDSPServiceListener* listener)
{
    const juce::ScopedLock sl (C_listenerLock);
    C_listeners.removeAllInstancesOf (listener);
}

void X3rdPartyService::XnotifyDSPDataUpdated (XDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply)
{
    const juce::ScopedLock sl (C_listenerLock);
    XcallListenersLastFirst (C_listeners, [&] (X3rdPartyDSPServiceListener& l) { l.XDSP3rdPartyDataUpdated (parameter, reply); });
}
