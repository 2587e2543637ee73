#pragma once

#include "ids/XUniqueID.h"
#include "net/QueltoBaseNetwork.h"
#include "net/protocols/XServiceListenerList.h"

#include <atomic>
#include <map>
#include <memory>

class XTCPServer;

/** Receives the lines 3rd-party controllers send to the PC, and may answer them. */
class XVarnel3rdPartyControlListener
{
public:
    virtual ~XVarnel3rdPartyControlListener() = default;

    virtual void XcontrolConnectionCreated (juce::uint32 connectionID) = 0;
    virtual void XcontrolConnectionRemoved (juce::uint32 connectionID) = 0;

    /** line: up to and including its CR. A listener that answers writes at most capacity bytes
        into reply and sets replyLength; a later listener sees what an earlier one wrote. */
    virtual void XcontrolMessageReceived (juce::uint32 connectionID, const unsigned char* line, juce::uint32 length,
                                          unsigned char* reply, juce::uint32 capacity, juce::uint32& replyLength) = 0;
};

/** Where outside controllers talk line-based text to the PC over TCP, the way they talk to a
    Varnel unit's 3rd-party control port: every accepted connection gets an ID, every line goes
    to the listeners, which may answer with up to 1,024 bytes. It interprets nothing itself.

    The program does not start it; XopenServer (tests) starts a server of its own. */
class XVarnel3rdPartyControlService : public juce::Thread,
                                      public XServerListener
{
public:
    XVarnel3rdPartyControlService();
    ~XVarnel3rdPartyControlService() override;

    void XaddListener (XVarnel3rdPartyControlListener* l) { listeners.Xadd (l); }
    void XremoveListener (XVarnel3rdPartyControlListener* l) { listeners.Xremove (l); }

    /** Opens a server for controllers on the port (0: any; the port bound is written back). */
    bool XopenServer (int& port);

    /** The server opened (null without one); its tick retires closed connections. */
    XTCPServer* XgetServer() const noexcept { return server.get(); }

    void run() override;

    void XtcpConnectionCreatedHandler (XTCPProcessor* processor, int port) override;
    void XtcpConnectionRemovedHandler (XTCPProcessor* processor, int port) override;
    void XtcpMessageHandler (int connectionID, juce::MemoryBlock& request, unsigned int length,
                             juce::MemoryBlock& reply, unsigned int* replyLength, unsigned char* result) override;
    void XudpMessageHandler (juce::MemoryBlock&, unsigned int, unsigned char*) override {}

    static constexpr juce::uint32 C_replyCapacity = 1024;
    static const juce::String C_broadcastAddress;

private:
    std::atomic<bool> stopRequested { false };
    std::unique_ptr<XTCPServer> server;
    juce::CriticalSection connectionLock;
    XUnique32BitID connectionIDs;
    std::map<juce::int32, XTCPProcessor*> connections;
    XServiceListenerList<XVarnel3rdPartyControlListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (XVarnel3rdPartyControlService)
};
