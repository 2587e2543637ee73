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

    /** What marks the cells of a byte grid: the start and end bytes, the checksum kind and its
        field, and whether a value format (and so the value range) is set. */
    struct XCellMarks
    {
        bool startByte = false, endByte = false, valueFormat = false;
        int checkSumKind = 0;
        XByteRange checkSum;
    };

    /** The colour marking byte i (1-based) of n bytes, with the value range of its grid;
        transparent when none applies. */
    juce::Colour XcellColour (int byte, int count, XByteRange valueRange) const;
    static juce::Colour XcellColour (const XCellMarks& marks, int byte, int count, XByteRange valueRange);

    /** Copies a block; an empty one is reset instead (assigning an empty block copies from a
        null pointer). */
    static void XcopyBytes (juce::MemoryBlock& to, const juce::MemoryBlock& from);

    /** Paints one 30-pixel cell of a byte grid at (x, y): the colour under the byte's two hex
        digits, the text (when any) in red above them, inside textBounds. */
    static void XpaintCell (juce::Graphics& g, int x, int y, juce::Rectangle<int> textBounds, const juce::String& text,
                            juce::uint8 byte, juce::Colour colour);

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
