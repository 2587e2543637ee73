#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/XTCPConnectionPool.h"
#include "services/XListenerCalls.h"

/** A pooled connection whose reader thread hands every message it cuts from the stream to
    generic protocol listeners (its pool), with none of its locks held. Subclasses supply the
    reader loop and framing. */
class XTCPReaderConnection : public juce::Thread,
                             public XTCPPooledConnection
{
public:
    XTCPReaderConnection (const juce::String& threadName, const juce::String& className, const juce::String& remoteIP, int remotePort);

    juce::Thread* xgetThread() override { return this; }

    /** Takes every listener off, waiting for a message being handed to one of them. */
    void xclearListeners() override;
    void xaddListener (XGenericProtocolListener* listener);

protected:
    /** Records the message in the network capture and hands it to the listeners, the last
        added first, as data received over TCP. */
    void xdeliver (const unsigned char* data, unsigned int length);

private:
    /** In practice the pool, called on this connection's thread with no lock held; once
        xclearListeners returns, the connection never calls into the pool again, so the pool
        may retire it and later be freed. */
    XSharedListenerList<XGenericProtocolListener> listeners;
};

//==============================================================================
/** A pool of reader connections that relays what they receive to its own listeners, on the
    connections' threads and outside the pool's lock; once XremoveListener returns the listener
    is not called again. */
class XTCPReaderPool : public XGenericProtocolListener,
                       public XTCPConnectionPool
{
public:
    explicit XTCPReaderPool (const juce::String& className);

    void XaddListener (XGenericProtocolListener* listener);
    void XremoveListener (XGenericProtocolListener* listener);

    /** Relays to the listeners, the last added first. */
    void XgenericMessageHandler (QueltoControlTransportType transport, const juce::String& IP, int port,
                                 const unsigned char* data, unsigned int length) override;

protected:
    void xattachConnection (XTCPPooledConnection* connection) override;

private:
    XSharedListenerList<XGenericProtocolListener> listeners;
};
