#pragma once

#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XSerialDialogue.h"

#include <functional>
#include <initializer_list>

/** One USB serial conversation with a Varnel-family board's boot firmware, in passes 20 ms
    apart on the proxy clock. Each pass honours the user's abort request, the time-out of the
    current state and a step that failed, then runs the step of the current state. Progress goes
    to the proxy's USB text and fraction with the actions "l" (step), "m" (succeeded) and "n"
    (failed); the port is closed however the conversation ends. */
class XVarnelUSBDialogue
{
public:
    XVarnelUSBDialogue (XPelorandDeviceProxy& proxy, const juce::String& portName);

    /** What a state's step asks for next. */
    enum XStep
    {
        C_continue,
        C_succeeded
    };

    /** Clears the abort request and opens the port at 57,600 baud; false (nothing reported)
        when it cannot be opened. */
    bool XopenPort();

    /** XopenPort once the image fits and a port is named; otherwise the refusal is logged and
        nothing is opened. */
    bool XopenPortFor (bool imageFits, const char* refusal);

    /** Closes the port and opens it anew at the speed. */
    bool XreopenPort (int speed);

    /** Runs passes until a step succeeds (the port closed, text successRow, fraction 1, "m") or
        the conversation fails (the port closed, fraction 0, "n"; the text stays that of the
        failing step). States for which timed answers false have no time limit. */
    bool Xrun (const std::function<XStep()>& step, const std::function<bool (int state)>& timed, int successRow);

    /** The USB text (a message row, or a text of its own), the fraction when given, then the action. */
    void Xreport (int row, double fraction, XProxyActionType action = C_proxyActionUSBProgress);
    void XreportText (const juce::String& text, double fraction, XProxyActionType action = C_proxyActionUSBProgress);
    /** The text alone, then the action; the fraction stays. */
    void XreportText (const juce::String& text, XProxyActionType action = C_proxyActionUSBProgress);
    void XsetText (int row);

    /** A step failed: the text of the row, and the conversation ends on this pass. */
    void Xfail (int row);

    /** Appends what arrived; then, when the receive buffer holds the bytes, removes everything
        up to and including them. */
    bool Xreceived (std::initializer_list<int> bytes);
    bool XreceivedText (const char* text);

    void Xsend (std::initializer_list<int> bytes);
    void Xsend (const void* data, size_t count) { serial.XsendBytes (data, count); }
    /** The 32-bit code least significant byte first. */
    void XsendCode (juce::uint32 code);
    /** A flash block: 0x02 alone when every byte is 0xFF, else 0x01, the bytes and their CRC-32
        (most significant byte first). */
    void XsendBlock (const unsigned char* data, size_t count);

    /** A flash block sent (pending input dropped first), its reply awaited for the time given. */
    void XsendFlashBlock (const unsigned char* flash, juce::uint32 index, size_t blockSize, int replyTimeoutMs);

    enum XBlockReply
    {
        C_noReply,
        C_accepted,
        C_refused
    };

    /** The board's answer to a flash block: accepted (0x06 0x02 0x03), refused as written wrong
        (0x09 0x04 0x07, the text of writeErrorRow) or with a wrong CRC (0x08 0x02 0x09); a
        refusal fails the conversation. */
    XBlockReply XflashBlockReply (int writeErrorRow);

    /** Five carriage returns, 3 s, then "run rcvboot" and a carriage return: the boot loader
        starts the recovery system. */
    void XstartRecoverySystem();

    XSerialDialogue serial;
    int state = 0;
    int timeoutMs = 0;

    /** Boot loader prompts of the two forms. */
    static const char* const C_autobootPrompts[2];

private:
    bool xfinish (bool succeeded, int successRow);

    XPelorandDeviceProxy& proxy;
    const juce::String portName;
    bool failed = false;
};
