#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "net/proxies/XDSP3rdPartyProxy.h"

class XDSP3rdPartyParameterID;

/** Sends the write or the read command of a 3rd-party parameter once and shows, byte by byte,
    the message sent and the reply, and for a read the value read back. The test thread works on
    its own copy of the parameter; its bytes are posted back into the parameter's test fields and
    the screen repaints once a second. */
class XZidadid3rdPartyTestScreen : public juce::Component,
                                   public juce::Timer
{
public:
    XZidadid3rdPartyTestScreen();
    /** A test still running is handed to the network thread clean-up, not waited for here. */
    ~XZidadid3rdPartyTestScreen() override;

    /** Takes the parameter (null shows nothing) and starts one test, unless the previous one
        still runs. */
    void XactivateScreen (XDSP3rdPartyParameterID* parameter, bool readTest);

    /** Whether the last test thread is still running. */
    bool XisTestRunning() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** A byte range: the 1-based first byte and the one past the last. */
    struct XByteRange
    {
        int first = 0, end = 0;
        bool contains (int byte) const noexcept { return byte >= first && byte < end; }
    };

    /** The colour marking byte i (1-based) of n bytes, with the value range of its grid;
        transparent when none applies. */
    juce::Colour XcellColour (int byte, int count, XByteRange valueRange) const;

    /** The status line drawn below the reply, and its colour; empty when none is drawn. */
    std::pair<juce::String, juce::Colour> XstatusLine() const;

    /** The reply bytes the screen shows: 1 to 99 of them, else none. */
    int XshownReplySize() const;

    XDSP3rdPartyParameterID* parameterID = nullptr; // not owned
    std::unique_ptr<XDSP3rdPartyTestProcessor> testThread;
    int groupTop = 10;
    bool readTest = false;
    juce::Label sendCaption, sendHexCaption, sendTextCaption, replyCaption, replyHexCaption, replyTextCaption;

    bool hasStartByte = false, hasEndByte = false, hasCheckSum = false, hasValueFormat = false;
    XByteRange checkSumRange, writeValueRange, resultValueRange;

    static constexpr int C_maximumReplyShown = 99;

private:
    void xpaintBytes (juce::Graphics& g, const juce::MemoryBlock& bytes, int top, XByteRange valueRange) const;

    /** Counts the tests started, so that a result reaches only the test it belongs to. */
    int testNumber = 0;
};

//==============================================================================
class XZidadid3rdPartyTestDialog : public XBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    static XZidadid3rdPartyTestDialog* XgetInstance();
    ~XZidadid3rdPartyTestDialog() override;

    /** What the 3rd-party parameter dialog's test buttons do: the parameter (its edited copy)
        goes to the dialog and the screen, a test starts, and the dialog is shown titled "Test
        Read Command" or "Test Write Command". */
    static void XshowTest (XDSP3rdPartyParameterID* parameter, bool readTest);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    XDSP3rdPartyParameterID* parameterID = nullptr; // not owned
    juce::TextButton okButton;

    static XZidadid3rdPartyTestDialog* C_Singleton;
    static XZidadid3rdPartyTestScreen* C_3rdPartyScreen;
    static XScrollWindow* C_3rdPartyScroll;

private:
    XZidadid3rdPartyTestDialog();
};
