#include "thirdparty/XGenericDSPService.h"

#include "net/XTCPGenericClient.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "services/XLogger.h"

std::atomic<XGenericDSPService*> XGenericDSPService::C_Singleton { nullptr };
juce::ReadWriteLock XGenericDSPService::C_serviceLock;
XSharedListenerList<XGenericDSPServiceListener> XGenericDSPService::C_listeners;
std::atomic<int> XGenericDSPService::C_replyTimeoutMs { XTCPGenericClient::C_replyBudgetMs };

XGenericDSPService::XGenericDSPService()
    : juce::Thread ("Generic Control Network Service")
{
}

XGenericDSPService::~XGenericDSPService()
{
    stopFlag = true;
    stopThread (10000);
}

bool XGenericDSPService::XstartService (bool runThread)
{
    const juce::ScopedWriteLock lock (C_serviceLock);

    if (C_Singleton.load() != nullptr)
        return false;

    auto service = std::unique_ptr<XGenericDSPService> (new XGenericDSPService());
    service->tcpClient = std::make_unique<XTCPGenericClient>();
    service->tcpClient->idleTimeout = 500;
    service->tcpClient->XaddListener (service.get());
    service->tcpClient->XstartClient();
    service->udpClient = std::make_unique<XUDPClient>();
    service->udpClient->XstartClient();
    C_Singleton = service.get();

    if (runThread)
        service->startThread();

    service.release();
    return true;
}

void XGenericDSPService::XshutdownService()
{
    XGenericDSPService* service = nullptr;

    {
        const juce::ScopedWriteLock lock (C_serviceLock);
        service = C_Singleton.exchange (nullptr);
    }

    if (service == nullptr)
        return;

    service->stopFlag = true;
    service->stopThread (10000);
    service->tcpClient->XstopClient();
    service->tcpClient->XremoveListener (service);
    service->udpClient->XstopClient();
    delete service;
}

bool XGenericDSPService::XisRunning() noexcept
{
    return C_Singleton.load() != nullptr;
}

void XGenericDSPService::XaddDSPServiceListener (XGenericDSPServiceListener* listener)
{
    C_listeners.add (listener);
}

void XGenericDSPService::XremoveDSPServiceListener (XGenericDSPServiceListener* listener)
{
    C_listeners.remove (listener);
}

juce::uint32 XGenericDSPService::XdeviceKey (const juce::String& ip, int port)
{
    juce::uint32 h = 0;

    for (auto c : ip + ":" + juce::String (port))
        h = 31u * h + (juce::uint32) c;

    return h;
}

bool XGenericDSPService::XregisterGenericProtocolProcessing (const juce::String& ip, const XGenericProtocolDescription* description,
                                                             XDeviceGenericParameterID*, juce::String& errorText)
{
    if (description == nullptr)
        return false;

    XLogger::Xlog (XLOG_WARNING, "XGenericDSPService::XregisterGenericProtocolProcessing: Generic control service not running. Device at "
                                     + ip + " NOT registered!");
    errorText << "Generic control service not available. Device at " << ip << " cannot be controlled yet.\n";
    return false;
}

void XGenericDSPService::XclearAllGenericProtocolProcessing() {}

bool XGenericDSPService::XsendDSPTCPCommand (const XGenericProtocolDescription*, const XGenericMessageDescription*,
                                             const XGenericMessageDescription*, XDSPGenericParameterID*, juce::Array<juce::var*>*, juce::var&)
{
    return false;
}

bool XGenericDSPService::XsendDSPUDPCommand (const XGenericProtocolDescription*, const XGenericMessageDescription*,
                                             XDSPGenericParameterID*, juce::Array<juce::var*>*, juce::var&)
{
    return false;
}

void XGenericDSPService::XrunCycle() {}
void XGenericDSPService::XcheckAndCleanupProcessingList() {}

void XGenericDSPService::XgenericMessageHandler (QueltoControlTransportType, const juce::String&, int, const unsigned char*, unsigned int) {}

void XGenericDSPService::run()
{
    stopFlag = false;

    while (! threadShouldExit() && ! stopFlag)
    {
        wait (C_cycleMs);
        XrunCycle();
    }
}
