#include "net/XTCPReaderPool.h"

#include "services/XListenerCalls.h"
#include "services/XLogger.h"

XTCPReaderConnection::XTCPReaderConnection (const juce::String& threadName, const juce::String& name, const juce::String& ip, int port)
    : juce::Thread (threadName), XTCPPooledConnection (name, ip, port)
{
}

void XTCPReaderConnection::xaddListener (XGenericProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPReaderConnection::xclearListeners()
{
    listeners.clearAndWait();
}

void XTCPReaderConnection::xdeliver (const unsigned char* data, unsigned int length)
{
    if (XLogger::C_networkCapture)
        XLogger::XnetworkCapture (remoteIP, remotePort, XCAPTURE_RECEIVE, data, length);

    listeners.callLastFirst ([&] (XGenericProtocolListener& listener)
    {
        listener.XgenericMessageHandler (QueltoControlTransportType::TCP, remoteIP, remotePort, data, length);
    });
}

//==============================================================================
XTCPReaderPool::XTCPReaderPool (const juce::String& name)
    : XTCPConnectionPool (name)
{
}

void XTCPReaderPool::XaddListener (XGenericProtocolListener* listener)
{
    listeners.add (listener);
}

void XTCPReaderPool::XremoveListener (XGenericProtocolListener* listener)
{
    listeners.remove (listener);
}

void XTCPReaderPool::xattachConnection (XTCPPooledConnection* connection)
{
    if (auto* reader = dynamic_cast<XTCPReaderConnection*> (connection))
        reader->xaddListener (this);
}

void XTCPReaderPool::XgenericMessageHandler (QueltoControlTransportType transport, const juce::String& IP, int port,
                                             const unsigned char* data, unsigned int length)
{
    listeners.callLastFirst ([&] (XGenericProtocolListener& listener)
    {
        listener.XgenericMessageHandler (transport, IP, port, data, length);
    });
}
