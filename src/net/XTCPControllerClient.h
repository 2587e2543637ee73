#pragma once

#include "net/XTCPReaderPool.h"
#include "services/XListenerCalls.h"

/** A pooled connection with a reader thread that treats every chunk one socket read returns
    (at most 1024 bytes) as a message and hands it to the pool. Used by the control-logic and
    Lua TCP clients. */
class XTCPControllerClientConnection : public XTCPReaderConnection
{
public:
    XTCPControllerClientConnection (const juce::String& remoteIP, int remotePort);
    ~XTCPControllerClientConnection() override;

    void run() override;

    static constexpr int C_chunkSize = 1024;

private:
    /** One read attempt of at most one 10 ms wait: the bytes of one read, or 0. */
    int xreadNextIPFramingMessage (unsigned char* message);
};

//==============================================================================
/** The pool of the control-logic TCP client block: one endpoint, the block as only listener. */
class XTCPControllerClient : public XTCPReaderPool
{
public:
    XTCPControllerClient();
    ~XTCPControllerClient() override;

    /** Sends through the endpoint's connection (opened when needed); created tells whether a
        connect was attempted. */
    bool XsendMessage (const juce::String& IP, int port, bool closeWhenIdle, const void* data, unsigned int length,
                       bool* created = nullptr);

    /** Whether a connection to the endpoint exists and its socket is connected (opens none;
        closeWhenIdle is the caller's usual flag, which every lookup stores). */
    bool XisConnected (const juce::String& IP, int port, bool closeWhenIdle);

protected:
    XTCPControllerClient (const juce::String& className);

    XTCPControllerClientConnection* xgetConnection (const juce::String& IP, int port, bool closeWhenIdle, bool create, bool* created);
};

//==============================================================================
/** The pool of one TCP client of a Lua driver: one endpoint, data to the driver's Lua
    listeners with the client ID. */
class XTCPLuaClient : public XTCPControllerClient
{
public:
    /** An idle time-out above 0 lets idle connections close; -1 removes unused ones at every
        tick; 0 keeps the connection. */
    XTCPLuaClient (juce::uint32 clientID, const juce::String& remoteIP, int remotePort, int idleTimeoutMs);
    ~XTCPLuaClient() override;

    void XaddLuaListener (XLuaNetworkListener* listener);
    void XremoveLuaListener (XLuaNetworkListener* listener);

    bool XsendMessage (const void* data, unsigned int length);
    bool XisConnected();

    void XgenericMessageHandler (QueltoControlTransportType transport, const juce::String& IP, int port,
                                 const unsigned char* data, unsigned int length) override;

    const juce::uint32 clientID;
    const juce::String remoteIP;
    const int remotePort;
    const bool closeWhenIdle;

private:
    XSharedListenerList<XLuaNetworkListener> luaListeners;
};
