#pragma once

#include "net/XUDPServer.h"

#include <vector>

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

/** Control-logic blocks: every datagram, whole, is a message. */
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
    void XremoveLuaListener (XLuaNetworkListener* listener);
    void XincomingUDPMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* result) override;

    std::atomic<juce::uint32> serverID { 0 };

    static const juce::String C_serverName;

private:
    XSharedListenerList<XLuaNetworkListener> luaListeners;
};

/** Datagrams of a 3rd-party device, framed by its protocol description and delivered directly
    (on the receive thread) to the generic listeners. */
class XUDPGenericServer : public XUDPServer
{
public:
    XUDPGenericServer (int port, bool& ok);
    ~XUDPGenericServer() override;

    /** The peer label is the registered device's IP: when it is an IPv4 address, datagrams
        from any other sender are dropped (logged at most once a second).
        The label and the framing may be set before or while the thread runs. The server keeps
        a copy of the description's framing (frame type, start and stop bytes) taken at the
        call: the receive thread never reads a description that another thread may edit, and
        a changed description takes effect when it is set again. */
    void XsetPeerLabel (const juce::String& label);
    void XsetDescription (const XGenericProtocolDescription* description);
    void XaddGenericListener (XGenericProtocolListener* listener);
    void XremoveGenericListener (XGenericProtocolListener* listener);

    void run() override;

    static const juce::String C_localHostIPString;
    /** Room for a whole datagram after what is held of the ones before it. */
    static constexpr int C_bufferSize = 2 * C_largestDatagram;

private:
    /** What the receive thread reads in a round; replaced whole under the server lock. */
    struct Framing
    {
        int frameType;
        juce::MemoryBlock startBytes;
        juce::MemoryBlock stopBytes;
        juce::String peerLabel;
        /** The peer label's address (first octet most significant); 0 takes every sender. */
        juce::uint32 expectedSender;
    };

    void xreplaceFraming (const std::function<void (Framing&)>& change);

    void xreadNextIPFramingMessage();
    void xreadNextStopFramingMessage();
    void xreadNextStartStopFramingMessage();

    /** Waits once and appends what arrives; the count appended. */
    int xappendDatagram();
    /** Copies bytes start..end out and keeps what follows end for the next round. */
    juce::MemoryBlock xtakeMessage (int start, int end);
    void xdeliver (const juce::MemoryBlock& message);

    std::vector<unsigned char> buffer;
    int heldBytes = 0;
    juce::int64 lastForeignLog = 0;
    bool foreignLogged = false;
    /** Guarded by the server lock. */
    std::shared_ptr<const Framing> framing;
    /** The receive thread's copy for the current round. */
    std::shared_ptr<const Framing> round;
    XSharedListenerList<XGenericProtocolListener> genericListeners;
};
