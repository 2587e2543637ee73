#include "dialogs/XZidadid3rdPartyTestDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "net/XNetworkTimerManager.h"
#include "services/XLiteral.h"

namespace ThirdPartyTestText
{
    constexpr XLabelTextID asciiString = 461, hex = 478, controlTesting = 481, testWrite = 482, testRead = 483, sentMessage = 485,
                           replyMessage = 486;
    constexpr int noReply = 148, valueRead = 149, replyNotInterpreted = 150, replyReceived = 151, previousTestRunning = 158;

    const juce::String& label (XLabelTextID row) { return XLabelText::XgetLabel (row); }
    const juce::String& message (int row) { return XLiteral::XgetLiteral (row); }
}

XZidadid3rdPartyTestDialog* XZidadid3rdPartyTestDialog::C_Singleton = nullptr;
XZidadid3rdPartyTestScreen* XZidadid3rdPartyTestDialog::C_3rdPartyScreen = nullptr;
XScrollWindow* XZidadid3rdPartyTestDialog::C_3rdPartyScroll = nullptr;

//==============================================================================
XZidadid3rdPartyTestScreen::XZidadid3rdPartyTestScreen()
{
    using namespace ThirdPartyTestText;
    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;
    XBaseDialog::XsetupCaption (sendCaption, label (sentMessage), left);
    XBaseDialog::XsetupCaption (sendHexCaption, label (hex), right);
    XBaseDialog::XsetupCaption (sendTextCaption, label (asciiString), right);
    XBaseDialog::XsetupCaption (replyCaption, label (replyMessage), left);
    XBaseDialog::XsetupCaption (replyHexCaption, label (hex), right);
    XBaseDialog::XsetupCaption (replyTextCaption, label (asciiString), right);

    for (auto* caption : { &sendCaption, &sendHexCaption, &sendTextCaption, &replyCaption, &replyHexCaption, &replyTextCaption })
        addAndMakeVisible (caption);

    setSize (680, 350);
}

XZidadid3rdPartyTestScreen::~XZidadid3rdPartyTestScreen()
{
    parameterID = nullptr;
    stopTimer();

    // A test waiting for its peer may take long to end: the clean-up thread stops and deletes it.
    if (XisTestRunning())
        XNetworkThreadCleanupManager::XretireThread (testThread.release());

    testThread.reset();
}

bool XZidadid3rdPartyTestScreen::XisTestRunning() const
{
    return testThread != nullptr && testThread->isThreadRunning();
}

void XZidadid3rdPartyTestScreen::XactivateScreen (XDSP3rdPartyParameterID* parameter, bool read)
{
    JUCE_ASSERT_MESSAGE_THREAD

    parameterID = parameter;
    readTest = read;
    stopTimer();

    if (parameter != nullptr)
    {
        hasStartByte = parameter->XgetStartByteType() != 0;
        hasEndByte = parameter->XgetEndByteType() != 0;
        hasCheckSum = parameter->XgetCheckSumType() != 0;
        hasValueFormat = parameter->XgetValueFormat() != 0;
        checkSumRange = { parameter->XgetCheckSumStart(), parameter->XgetCheckSumStart() + parameter->XgetCheckSumLength() };
        writeValueRange = { parameter->WRITE_VALUE_START, parameter->WRITE_VALUE_START + parameter->WRITE_VALUE_LENGTH };
        resultValueRange = { parameter->XgetReadResultValueStart(),
                             parameter->XgetReadResultValueStart() + parameter->XgetReadResultValueLength() };

        const bool tcp = parameter->TRANSPORT == 0;

        for (auto* caption : { &replyCaption, &replyHexCaption, &replyTextCaption })
            caption->setVisible (tcp);
    }

    setSize (getWidth(), groupTop + 375);
    resized();

    if (XisTestRunning())
    {
        XMessageBox::XshowWarningMessageAsync (ThirdPartyTestText::message (ThirdPartyTestText::previousTestRunning));
        return;
    }

    testThread.reset();

    if (parameter == nullptr)
        return;

    parameter->testRequest.reset();
    parameter->testReply.reset();

    // The thread tests its own copy; its bytes come back on the message thread, to this test's
    // parameter only, and only while the screen lives.
    const int number = ++testNumber;
    testThread = std::make_unique<XDSP3rdPartyTestProcessor> (
        read ? C_3rdPartyTestRead : C_3rdPartyTestWrite, *parameter,
        [screen = juce::Component::SafePointer<XZidadid3rdPartyTestScreen> (this), number, parameter] (const XDSP3rdPartyTestProcessor::XResult& result)
        {
            if (screen == nullptr || screen->testNumber != number || screen->parameterID != parameter)
                return;

            XcopyBytes (parameter->testRequest, result.sent);
            XcopyBytes (parameter->testReply, result.received);
            screen->repaint();
        });

    testThread->startThread();
    startTimer (1000);
}

void XZidadid3rdPartyTestScreen::timerCallback()
{
    startTimer (1000);
    repaint();
}

int XZidadid3rdPartyTestScreen::XshownReplySize() const
{
    const auto size = parameterID != nullptr ? (int) parameterID->testReply.getSize() : 0;
    return size >= 1 && size <= C_maximumReplyShown ? size : 0;
}

juce::Colour XZidadid3rdPartyTestScreen::XcellColour (int byte, int count, XByteRange valueRange) const
{
    const int kind = hasCheckSum && parameterID != nullptr ? parameterID->XgetCheckSumType() : 0;
    return XcellColour ({ hasStartByte, hasEndByte, hasValueFormat, kind, checkSumRange }, byte, count, valueRange);
}

juce::Colour XZidadid3rdPartyTestScreen::XcellColour (const XCellMarks& marks, int byte, int count, XByteRange valueRange)
{
    if ((byte == 1 && marks.startByte) || (byte == count && marks.endByte))
        return XGUIConstant::C_3rdPartyStartByteColour;

    const int kind = marks.checkSumKind;

    if ((kind == X3RDPARTY_CHECKSUM_INCLUDE_START || kind == X3RDPARTY_CHECKSUM_EXCLUDE_START) && marks.checkSum.contains (byte))
        return XGUIConstant::C_3rdPartyCheckSumColour;

    if (kind == X3RDPARTY_CHECKSUM_PRINTABLE && byte == count - (marks.endByte ? 1 : 0))
        return XGUIConstant::C_3rdPartyCheckSumColour;

    if (marks.valueFormat && valueRange.contains (byte))
        return XGUIConstant::C_3rdPartyDataColour;

    return juce::Colours::transparentBlack;
}

void XZidadid3rdPartyTestScreen::XcopyBytes (juce::MemoryBlock& to, const juce::MemoryBlock& from)
{
    if (from.isEmpty())
        to.reset();
    else
        to = from;
}

void XZidadid3rdPartyTestScreen::XpaintCell (juce::Graphics& g, int x, int y, juce::Rectangle<int> textBounds, const juce::String& text,
                                             juce::uint8 byte, juce::Colour colour)
{
    constexpr int cellWidth = 30, cellHeight = 14;

    if (! colour.isTransparent())
    {
        g.setColour (colour);
        g.fillRect (x, y + cellHeight, cellWidth, cellHeight);
    }

    if (text.isNotEmpty())
    {
        g.setColour (juce::Colours::red);
        g.drawText (text, textBounds, juce::Justification::centred);
    }

    g.setColour (juce::Colours::black);
    g.drawText (juce::String::toHexString ((int) byte).paddedLeft ('0', 2), x, y + cellHeight, cellWidth, cellHeight, juce::Justification::centred);
}

std::pair<juce::String, juce::Colour> XZidadid3rdPartyTestScreen::XstatusLine() const
{
    using namespace ThirdPartyTestText;

    if (parameterID == nullptr || parameterID->TRANSPORT != 0)
        return {};

    const bool replied = XshownReplySize() > 0;

    if (! readTest)
        return { message (replied ? replyReceived : noReply), juce::Colours::red };

    if (! replied)
        return { message (noReply), juce::Colours::red };

    int value = 0;

    if (! parameterID->XinterpretReadResultString (parameterID->testReply, value))
        return { message (replyNotInterpreted), juce::Colours::red };

    return { message (valueRead) + parameterID->XconvertDSPRawToDSPString (value) + parameterID->XgetDisplayUnit(), juce::Colours::black };
}

void XZidadid3rdPartyTestScreen::xpaintBytes (juce::Graphics& g, const juce::MemoryBlock& bytes, int top, XByteRange valueRange) const
{
    constexpr int cellsPerRow = 15, cellWidth = 30, cellHeight = 14, rowHeight = 30, left = 180;
    const int count = (int) bytes.getSize();

    for (int i = 1; i <= count; ++i)
    {
        const int x = left + ((i - 1) % cellsPerRow) * cellWidth;
        const int y = top + ((i - 1) / cellsPerRow) * rowHeight;
        const auto byte = (juce::uint8) bytes[(size_t) i - 1];

        const auto text = byte >= 33 && byte <= 126 ? juce::String::charToString ((juce::juce_wchar) byte) : juce::String();
        XpaintCell (g, x, y, { x, y, cellWidth, cellHeight }, text, byte, XcellColour (i, count, valueRange));
    }
}

void XZidadid3rdPartyTestScreen::paint (juce::Graphics& g)
{
    const int top = groupTop;
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, getWidth(), top, 355, ThirdPartyTestText::label (ThirdPartyTestText::controlTesting));

    if (parameterID == nullptr)
        return;

    g.setFont (XLookAndFeel::C_fontSizeLarge);
    xpaintBytes (g, parameterID->testRequest, top + 45, writeValueRange);

    if (parameterID->TRANSPORT != 0)
        return;

    if (XshownReplySize() > 0)
        xpaintBytes (g, parameterID->testReply, top + 195, resultValueRange);

    const auto [status, colour] = XstatusLine();
    g.setColour (colour);
    g.drawText (status, 70, top + 320, 300, 20, juce::Justification::centredLeft);
}

void XZidadid3rdPartyTestScreen::resized()
{
    const int top = groupTop;
    sendCaption.setBounds (70, top + 25, 200, 20);
    sendTextCaption.setBounds (70, top + 45, 100, 20);
    sendHexCaption.setBounds (70, top + 59, 100, 20);
    replyCaption.setBounds (70, top + 175, 200, 20);
    replyTextCaption.setBounds (70, top + 195, 100, 20);
    replyHexCaption.setBounds (70, top + 209, 100, 20);
}

//==============================================================================
XZidadid3rdPartyTestDialog* XZidadid3rdPartyTestDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadid3rdPartyTestDialog();

    return C_Singleton;
}

XZidadid3rdPartyTestDialog::XZidadid3rdPartyTestDialog()
{
    C_3rdPartyScreen = new XZidadid3rdPartyTestScreen();
    C_3rdPartyScroll = XattachScreen (*this, *C_3rdPartyScreen);
    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    setSize (700, 430);
}

XZidadid3rdPartyTestDialog::~XZidadid3rdPartyTestDialog()
{
    XdeleteScreen (C_3rdPartyScroll, C_3rdPartyScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadid3rdPartyTestDialog::XshowTest (XDSP3rdPartyParameterID* parameter, bool readTest)
{
    auto* dialog = XgetInstance();
    dialog->parameterID = parameter;
    C_3rdPartyScreen->XactivateScreen (parameter, readTest);
    const auto& title = ThirdPartyTestText::label (readTest ? ThirdPartyTestText::testRead : ThirdPartyTestText::testWrite);
    dialog->XshowDialog (title, true, false, 0);
}

void XZidadid3rdPartyTestDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadid3rdPartyTestDialog::resized()
{
    XlayoutScreenDialog (*this, C_3rdPartyScroll, C_3rdPartyScreen, 680, &okButton, nullptr);
}

void XZidadid3rdPartyTestDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (0);
}
