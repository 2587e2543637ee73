#pragma once

#include "net/XTCPReaderPool.h"

#include <functional>
#include <vector>

class XGenericProtocolDescription;

/** A connection to a 3rd-party device, bound to one protocol description, whose reader thread
    cuts the stream by the description's framing (start/stop bytes, stop bytes only, or one
    read per message) into messages. A message may hold up to C_maximumMessageBytes, the buffer
    growing with it; a longer one is dropped with a log line naming the limit, and so is the
    rest of it as it arrives (up to its stop bytes, or in IP framing up to a pause). */
class XTCPGenericClientConnection : public XTCPReaderConnection
{
public:
    XTCPGenericClientConnection (const juce::String& remoteIP, int remotePort, const XGenericProtocolDescription* description);
    ~XTCPGenericClientConnection() override;

    void run() override;

    /** Whether the bytes held so far are a true beginning of the message waited for that still
        lacks bytes (its description says so; the connection knows no fields). */
    using WantsMore = std::function<bool (const unsigned char* bytes, int count)>;

    /** How long a read attempt may go on: it ends once silenceMs pass without a new byte (what
        is held of an unfinished message is then dropped, unless holdMs keeps it), and at the deadline (an
        XNetworkUtility::XnowMs value) however many bytes keep coming (what is held
        stays for the next attempt). */
    struct Budget
    {
        int silenceMs;
        juce::int64 deadline;
        /** IP framing: reads that follow each other without a pause of one wait step make one
            message (a reply the device sends in several pieces). */
        bool joinReads = false;
        /** IP framing, a reply: after a pause, reading goes on while this says the reply is
            unfinished; one still unfinished at the deadline (or when the peer closes) is no
            message. */
        WantsMore wantsMore = {};
        /** Framed messages: a message begun stays held across a silence (the attempt ends as
            at its deadline) until holdMs after its first byte; 0: a silence drops it. */
        int holdMs = 0;
    };

    /** One read attempt with the description's framing: the message's length with message
        holding exactly its bytes; C_noMessage when the budget ran out, the frame type is not
        read or the connection stops; C_overLimit when the message ran past the limit. */
    int xreadMessage (juce::MemoryBlock& message, const Budget& budget);

    /** Before a request: drops what is held of a message begun, so that the reply never
        starts from it, and logs the count. */
    void xdropHeldMessage();

    const XGenericProtocolDescription* const description;

    /** How long the reader keeps a message begun while its rest is still to come (its pool's
        reply budget). */
    std::atomic<int> heldMessageMs { 0 };

    static constexpr int C_maximumMessageBytes = 65536;
    static constexpr int C_waitStepMs = 10;
    /** The longest a reader's attempt holds the connection while bytes keep coming. */
    static constexpr int C_readerAttemptMs = 200;
    static constexpr int C_noMessage = -1;
    static constexpr int C_overLimit = -2;

protected:
    void xsocketReconnected() override;

private:
    /** The shared filling step, reading while the held bytes are below capacity: true when
        bytes arrived. */
    bool xfill (int& waited, int capacity);
    bool xsilent (int waited, const Budget& budget) const;
    /** After a silence: whether the held bytes of a message begun stay (see Budget::holdMs). */
    bool xholds (const Budget& budget) const;
    /** Drops the first count held bytes; what stays begins a message from now. */
    void xdropHeld (int count);

    /** The first position of the pattern at or after from, filling the buffer while it is not
        there: C_noMessage (the held bytes dropped) after the silence or when the connection
        stops, C_stillComing at the deadline, C_overLimit when the buffer holds the most a
        message may. discarding: the held bytes are no message (bytes before a start sequence,
        the rest of one too long), so all but the last that could begin the pattern go. */
    int xsearch (const juce::MemoryBlock& pattern, int from, const Budget& budget, int& waited, bool discarding);

    /** Drops what is held of a message too long, logs it, and drops its rest as it comes. */
    int xoverLimit (int keptBytes);
    /** Drops the rest of a message too long: true once it is gone. */
    bool xskipRest (const Budget& budget, int& waited);

    int xreadStartStop (juce::MemoryBlock& message, const Budget& budget);
    int xreadStopOnly (juce::MemoryBlock& message, const Budget& budget);
    int xreadIPFrame (juce::MemoryBlock& message, const Budget& budget);
    /** Drops a reply still unfinished when its budget ended, logging it: C_noMessage. */
    int xunfinished();
    int xtake (juce::MemoryBlock& message, int start, int end);

    static constexpr int C_stillComing = -3;

    std::vector<unsigned char> receiveBuffer;
    int receivedCount = 0;
    /** When what is held began (an XNetworkUtility::XnowMs value). */
    juce::int64 heldSince = 0;
    /** After a message too long, until its end has gone by. */
    bool skippingRest = false;
    juce::int64 lastLimitLog = 0;
    bool limitLogged = false;
};

//==============================================================================
/** The pool of connections to 3rd-party devices over TCP (one per endpoint, each bound to one
    protocol description), owned by the generic control service. */
class XTCPGenericClient : public XTCPReaderPool
{
public:
    XTCPGenericClient();
    ~XTCPGenericClient() override;

    bool XsendMessage (const juce::String& IP, int port, const XGenericProtocolDescription* description, bool closeWhenIdle,
                       const void* data, unsigned int length);

    /** Sends the start-up messages, in order with their pauses, only on a connection this call
        opens; true when the connection existed already. */
    bool XsendStartupMessage (const juce::String& IP, int port, const XGenericProtocolDescription* description, bool closeWhenIdle,
                              const juce::Array<const void*>& messages, const juce::Array<unsigned int>& lengths,
                              const juce::Array<int>& pauses);

    /** Makes the endpoint's connection inactive; the next tick removes it. */
    void XreleaseConnection (const juce::String& IP, int port, const XGenericProtocolDescription* description);

    /** A request and the device's reply with the reader kept out: the reply length, with reply
        holding exactly its bytes, or -1. The reply must be whole within the reply budget from
        the request, however its bytes trickle in. In IP framing a reply is what comes without
        a pause, and, given wantsMore (the caller's reading of the reply's description), as
        much more as it says the reply still lacks. */
    int XsendMessageAndGetReply (const juce::String& IP, int port, const XGenericProtocolDescription* description,
                                 bool closeWhenIdle, const void* request, unsigned int length, juce::MemoryBlock& reply,
                                 const XTCPGenericClientConnection::WantsMore& wantsMore = {});

    static constexpr int C_replyBudgetMs = 10000;
    /** How long a reply may take from its request (ms); settable. */
    std::atomic<int> replyBudgetMs { C_replyBudgetMs };

private:
    XTCPGenericClientConnection* xgetConnection (const juce::String& IP, int port, const XGenericProtocolDescription* description,
                                                 bool closeWhenIdle, bool create, bool& attempted);
};
