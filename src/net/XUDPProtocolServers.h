#pragma once

#include "net/XUDPServer.h"

class XGenericProtocolDescription;

/** Pelorand datagrams: one datagram is one checked frame (0x04, 16-bit length L, ..., 0x05 at
    L + 1), handed on with its frame size. */
class XUDPPelorandServer : public XUDPServer
{
public:
    XUDPPelorandServer (int port, bool& ok);
    ~XUDPPelorandServer() override;
    void run() override;

    static const juce::String C_serverName;
};

/** Varnel messages, ESC up to and including CR; a message may span datagrams that follow each
    other within 20 ms. */
class XUDPVarnelServer : public XUDPServer
{
public:
    XUDPVarnelServer (int port, bool& ok);
    ~XUDPVarnelServer() override;
    void run() override;

    static const juce::String C_serverName;
};

/** IP232 discovery replies: only datagrams of exactly 35 bytes. */
class XUDPIP232Server : public XUDPServer
{
public:
    XUDPIP232Server (int port, bool& ok);
    ~XUDPIP232Server() override;
    void run() override;

    static const juce::String C_serverName;
    static constexpr int C_replySize = 35;
};

/** Control-logic blocks: every datagram (at most 1024 bytes) is a message. */
class XUDPControllerServer : public XUDPServer
{
public:
    XUDPControllerServer (int port, bool& ok);
    ~XUDPControllerServer() override;
    void run() override;

    static const juce::String C_serverName;

protected:
    XUDPControllerServer (const juce::String& className, const juce::String& captureLabel, int port, bool& ok);

private:
    const juce::String className;
    const juce::String captureLabel;
};

/** The UDP server of a Lua driver: datagrams go to the driver's Lua listeners. */
class XUDPLuaServer : public XUDPControllerServer
{
public:
    XUDPLuaServer (int port, bool& ok);
    ~XUDPLuaServer() override;

    void XaddLuaListener (XLuaNetworkListener* listener);
    void XincomingUDPMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* result) override;

    std::atomic<juce::uint32> serverID { 0 };

    static const juce::String C_serverName;

private:
    juce::Array<XLuaNetworkListener*> luaListeners;
};

/** Datagrams of a 3rd-party device, framed by its protocol description and delivered directly
    (on the receive thread) to the generic listeners. */
class XUDPGenericServer : public XUDPServer
{
public:
    XUDPGenericServer (int port, bool& ok);
    ~XUDPGenericServer() override;

    /** Set by the owner before starting the thread. */
    void XsetPeerLabel (const juce::String& label);
    void XsetDescription (const XGenericProtocolDescription* description);
    void XaddGenericListener (XGenericProtocolListener* listener);

    void run() override;

    static const juce::String C_localHostIPString;
    static constexpr int C_bufferSize = 1024;

private:
    void xreadNextIPFramingMessage();
    void xreadNextStopFramingMessage();
    void xreadNextStartStopFramingMessage();

    /** Waits once and appends what arrives; the count appended. */
    int xappendDatagram();
    /** Copies bytes start..end out and keeps what follows end for the next round. */
    juce::MemoryBlock xtakeMessage (int start, int end);
    void xdeliver (const juce::MemoryBlock& message);

    unsigned char buffer[C_bufferSize] = {};
    int heldBytes = 0;
    juce::String peerLabel;
    const XGenericProtocolDescription* description = nullptr;
    juce::Array<XGenericProtocolListener*> genericListeners;
};
