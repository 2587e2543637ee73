#pragma once

#include "net/XTCPReaderPool.h"

class XGenericProtocolDescription;

/** A connection to a 3rd-party device, bound to one protocol description, whose reader thread
    cuts the stream by the description's framing (start/stop bytes, stop bytes only, or one
    read per message) into messages of at most 1024 bytes. */
class XTCPGenericClientConnection : public XTCPReaderConnection
{
public:
    XTCPGenericClientConnection (const juce::String& remoteIP, int remotePort, const XGenericProtocolDescription* description);
    ~XTCPGenericClientConnection() override;

    void run() override;

    /** One read attempt with the description's framing: the message length (copied to
        message, which holds at least C_bufferSize bytes) or -1 when the budget of silence
        ran out, the frame type is not read, or the connection stops. */
    int xreadMessage (unsigned char* message, int budgetMs);

    const XGenericProtocolDescription* const description;

    static constexpr int C_bufferSize = 1024;
    static constexpr int C_waitStepMs = 10;

private:
    /** The shared filling step: true when bytes arrived. */
    bool xfill (int& waited);
    bool xmustStop (int waited, int budgetMs) const;

    /** The first position of the pattern at or after from, filling the buffer while it is
        not there; -1 (buffer emptied) when the budget ran out or the connection stops, and
        with endAtFullBuffer also when the buffer is full. */
    int xsearch (const juce::MemoryBlock& pattern, int from, int budgetMs, int& waited, bool endAtFullBuffer);

    int xreadStartStop (unsigned char* message, int budgetMs);
    int xreadStopOnly (unsigned char* message, int budgetMs);
    int xreadIPFrame (unsigned char* message, int budgetMs);

    unsigned char receiveBuffer[C_bufferSize] = {};
    int receivedCount = 0;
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

    /** A request and the device's reply (reply holds at least 1024 bytes) with the reader kept
        out; the reply length or -1. */
    int XsendMessageAndGetReply (const juce::String& IP, int port, const XGenericProtocolDescription* description,
                                 bool closeWhenIdle, const void* request, unsigned int length, unsigned char* reply);

    static constexpr int C_replyBudgetMs = 10000;
    /** How long a reply may take (ms); settable. */
    std::atomic<int> replyBudgetMs { C_replyBudgetMs };

private:
    XTCPGenericClientConnection* xgetConnection (const juce::String& IP, int port, const XGenericProtocolDescription* description,
                                                 bool closeWhenIdle, bool create, bool& attempted);
};
