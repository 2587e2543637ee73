#pragma once

#include "net/proxies/XDSPProxy.h"

class XDSP3rdPartyParameterID;

/** The DSP proxy of a raw 3rd-party command: the value goes into the write image (as text,
    big-endian binary, one byte or base 96), the checksum is written and the image sent over
    TCP or UDP through the 3rd-party service's clients; a read sends the request over TCP and
    matches the answer. A parameter that cannot be read counts as valid at once. */
class XDSP3rdPartyProxy : public XDSPProxy
{
public:
    XDSP3rdPartyProxy();
    ~XDSP3rdPartyProxy() override;

    void XinitializeDSPProxyObject (XDSPParameterID* parameter) override;

    XDSP3rdPartyParameterID* XgetThirdPartyParameterID() const;

    /** The write image with the value placed as the parameter's format says and the checksum
        written; the image as stored when the value does not fit (then without a new checksum
        for a length its format cannot take). */
    static juce::MemoryBlock XbuildWriteMessage (const XDSP3rdPartyParameterID& parameter, juce::int32 value);

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;
    bool xcanReadBack() const override;
};

//==============================================================================
enum Quelto3rdPartyTestType : int
{
    C_3rdPartyTestRead = 0,
    C_3rdPartyTestWrite = 1,
    C_3rdPartyTestConnection = 2
};

/** A one-shot thread the 3rd-party screens start to test a parameter: the read request, the
    write message, or a TCP connection. It works on its own copy of the parameter and hands
    the outcome (the bytes sent and received, or the connection result: 2 opened, 3 failed) to
    the screen as a copy posted to the message thread; it shares no field with the screen. */
class XDSP3rdPartyTestProcessor : public juce::Thread
{
public:
    struct XResult
    {
        int testStatus = 0;
        juce::MemoryBlock sent, received;
    };

    using XResultCallback = std::function<void (const XResult& result)>;

    XDSP3rdPartyTestProcessor (Quelto3rdPartyTestType type, const XDSP3rdPartyParameterID& parameter, XResultCallback onResult);
    ~XDSP3rdPartyTestProcessor() override;

    void run() override;

private:
    void xreadTest (XResult& result);
    void xwriteTest (XResult& result);
    void xconnectionTest (XResult& result);

    Quelto3rdPartyTestType testType;
    std::unique_ptr<XDSP3rdPartyParameterID> parameter;
    XResultCallback onResult;
};
