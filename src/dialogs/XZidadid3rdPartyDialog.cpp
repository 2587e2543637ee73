/*
 * Builds and runs the modal dialog in which the device connection, value format and messages of a
 * control's 3rd-party parameter are edited. XopenForControl hands the parameter to the scrolled
 * screen, which works on its own copy, editedParameter. Each user change goes into that copy, then
 * xreconstructComboBox refills the position lists where the change calls for it, and
 * xreloadValueToScreen shows the copy again; the lists must be filled before their selections are
 * set. The connection test runs on a thread with a further copy and reports through testStatus,
 * which a timer polls. OK copies the edits back to the parameter, while Cancel leaves it
 * untouched.
 */
#include "dialogs/XZidadid3rdPartyDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "net/XNetworkTimerManager.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"

// Brought into scope function by function: in a unity batch a file-scope using-directive would
// reach the files compiled after this one, where names such as label and hex mean other things.
namespace ThirdPartyDialogText
{
    // These rows are looked up with XLabelText, the ones below with XLiteral. The two sets belong
    // to different lookups, so a number passed to the wrong helper would fetch an unrelated text.
    constexpr XLabelTextID title = 427, valueTitle = 428, deviceIP = 429, port = 430, protocol = 431, stringFormat = 432,
                           valueFormat = 433, writeCommand = 434, readCommand = 436, expectedResult = 437, startByte = 442,
                           endByte = 444, checkSumType = 445, startAt = 446, length = 447, keepConnected = 450, tcp = 451, udp = 452,
                           none = 453, includeStart = 458, excludeStart = 459, processors = 460, asciiString = 461, hexValues = 463,
                           decimalText = 466, int32 = 467, int16 = 468, int8 = 469, valuePosition = 471, commandsTitle = 476, hex = 478,
                           enteredCommand = 480, testWrite = 482, testRead = 483, connectionTest = 509, pressTest = 510,
                           testRunning = 511, connectionOK = 512, connectionFailed = 513, description = 559;
    constexpr int invalidIP = 53, invalidPort = 143, maxBelowMin = 145, minAboveMax = 146, previousTestRunning = 158;

    const juce::String& label (XLabelTextID row) { return XLabelText::XgetLabel (row); }
    const juce::String& message (int row) { return XLiteral::XgetLiteral (row); }
}

// The dialog's constructor creates the screen and the scroll window and stores them here, so code
// that uses these pointers has to make sure first that the dialog exists, as XopenForControl does
// through XgetInstance.
XZidadid3rdPartyDialog* XZidadid3rdPartyDialog::C_Singleton = nullptr;
XZidadid3rdPartyScreen* XZidadid3rdPartyDialog::C_3rdPartyScreen = nullptr;
XScrollWindow* XZidadid3rdPartyDialog::C_3rdPartyScroll = nullptr;

//==============================================================================
XZidadid3rdPartyScreen::XZidadid3rdPartyScreen()
{
    using namespace ThirdPartyDialogText;
    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;
    // The pairs hold copies as juce::String, which lets looked-up labels and plain literals stand
    // in one table.
    const std::pair<juce::Label*, juce::String> rightCaptions[] = {
        { &descriptionCaption, label (description) }, { &ipCaption, label (deviceIP) }, { &portCaption, label (port) },
        { &protocolCaption, label (protocol) }, { &valueFormatCaption, label (valueFormat) }, { &maxCaption, "Control Value Max" },
        { &minCaption, "Control Value Min" }, { &decimalsCaption, "Num of decimal" }, { &stringFormatCaption, label (stringFormat) },
        { &checkSumCaption, label (checkSumType) }, { &checkSumStartCaption, label (startAt) }, { &checkSumLengthCaption, label (length) },
        { &writeCaption, label (writeCommand) }, { &writeStartCaption, label (startAt) }, { &writeLengthCaption, label (length) },
        { &writeEnteredCaption, label (enteredCommand) }, { &writeHexCaption, label (hex) }, { &readCaption, label (readCommand) },
        { &readEnteredCaption, label (enteredCommand) }, { &readHexCaption, label (hex) }, { &resultCaption, label (expectedResult) },
        { &resultStartCaption, label (startAt) }, { &resultLengthCaption, label (length) },
        { &resultEnteredCaption, label (enteredCommand) }, { &resultHexCaption, label (hex) }
    };

    for (auto& [caption, text] : rightCaptions)
    {
        XBaseDialog::XsetupCaption (*caption, text, right);
        addAndMakeVisible (caption);
    }

    for (auto* caption : { &writePositionCaption, &resultPositionCaption, &testStatusLabel })
    {
        // The status label starts empty, because its text depends on the test state and is set
        // later from XtestStatus.
        XBaseDialog::XsetupCaption (*caption, caption == &testStatusLabel ? juce::String() : label (valuePosition), left);
        addAndMakeVisible (caption);
    }

    for (auto* box : { &descriptionBox, &ipBox, &portBox, &maxBox, &minBox, &writeBox, &readBox, &resultBox })
    {
        XBaseDialog::XsetupTextBox (*box, XLookAndFeel::C_fontSizeLarge);
        box->addListener (this);
        addAndMakeVisible (box);
    }

    // An item's id is its stored value plus one, since JUCE keeps id 0 for "nothing selected".
    // TRANSPORT 0 is thus item 1, TCP, and TRANSPORT 1 is item 2, UDP.
    protocolCombo.addItem (label (tcp), 1);
    protocolCombo.addItem (label (udp), 2);

    int id = 1;

    // The order of this list is the numbering of the value formats: xreloadValueToScreen selects
    // format + 1 and comboBoxChanged stores id - 1. An entry put in the middle would shift the
    // meaning of those after it, and fixedLengths in xsetValueFormat would have to shift too.
    for (auto row : { none, decimalText, int32, int16, int8, processors })
        valueFormatCombo.addItem (label (row), id++);

    for (int decimals = 0; decimals <= 3; ++decimals)
        decimalsCombo.addItem (juce::String (decimals), decimals + 1);

    stringFormatCombo.addItem (label (asciiString), 1);
    stringFormatCombo.addItem (label (hexValues), 2);
    id = 1;

    // The same rule holds for the checksum types: the first entry is type 0, the last is type 3,
    // and the order must not change on its own.
    for (auto row : { none, includeStart, excludeStart, processors })
        checkSumCombo.addItem (label (row), id++);

    startByteCombo.addItem ("None", C_noneID);
    endByteCombo.addItem ("None", C_noneID);
    endByteCombo.addItem ("CR", C_crID);
    endByteCombo.addItem ("LF", C_lfID);

    // A byte serves as its own item id, so selecting id 13 means byte 0d. Zero cannot be offered
    // this way, as it is no valid item id. The named entries use ids from C_noneID upwards, which
    // must stay above 255 to keep the two groups apart.
    for (int byte = 1; byte <= 255; ++byte)
    {
        const auto text = juce::String::toHexString (byte).paddedLeft ('0', 2);
        startByteCombo.addItem (text, byte);
        endByteCombo.addItem (text, byte);
    }

    // The checksum, write and result position boxes are still empty here. Their items depend on
    // the message lengths and come from xreconstructComboBox.
    for (auto* combo : { &protocolCombo, &valueFormatCombo, &decimalsCombo, &stringFormatCombo, &checkSumCombo, &checkSumStartCombo,
                         &checkSumLengthCombo, &startByteCombo, &endByteCombo, &writeStartCombo, &writeLengthCombo, &resultStartCombo,
                         &resultLengthCombo })
    {
        combo->setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
        combo->setJustificationType (juce::Justification::centredLeft);
        combo->addListener (this);
        addAndMakeVisible (combo);
    }

    connectionTestButton.setButtonText (label (connectionTest));
    testWriteButton.setButtonText (label (testWrite));
    testReadButton.setButtonText (label (testRead));
    keepConnectedToggle.setButtonText (label (keepConnected));

    for (juce::Button* button : std::initializer_list<juce::Button*> { &connectionTestButton, &testWriteButton, &testReadButton,
                                                                       &keepConnectedToggle, &writeToggle, &readToggle })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (765, 370);
}

XZidadid3rdPartyScreen::~XZidadid3rdPartyScreen()
{
    // With parameterID cleared, a box, button or editor callback that arrives during the teardown
    // returns at once and does not touch the parameter.
    parameterID = nullptr;
    stopTimer();

    // A test waiting for its peer may take long to end: the clean-up thread stops and deletes it.
    if (XisTestRunning())
        XNetworkThreadCleanupManager::XretireThread (testThread.release());

    // After a release above the pointer is already null and nothing happens here. Otherwise this
    // deletes the object of a test that has ended.
    testThread.reset();
}

// A thread object is kept after its test has ended, so a non-null pointer alone does not mean that
// a test is running.
bool XZidadid3rdPartyScreen::XisTestRunning() const
{
    return testThread != nullptr && testThread->isThreadRunning();
}

// Takes a control and its parameter into the screen and starts a fresh editing session. The
// parameter is copied, so it stays as it was until the dialog's OK button copies the edits back.
// With a null parameter editedParameter keeps its contents, and the listener callbacks that check
// parameterID ignore input.
void XZidadid3rdPartyScreen::XsetupScreen (XControlBaseComponent* control, XDSP3rdPartyParameterID* parameter)
{
    controlComponent = control;
    parameterID = parameter;

    // An LED or a meter only shows what it reads; a button reads back only in its latching kinds.
    const bool indicator = dynamic_cast<XControlLedComponent*> (control) != nullptr || dynamic_cast<XControlMeterComponent*> (control) != nullptr;
    readSectionAllowed = true;
    writeSectionAllowed = ! indicator;

    if (auto* button = dynamic_cast<XControlButtonComponent*> (control))
    {
        static constexpr int readingKinds[] = { 4, 5, 6, 8, 10, 11, 12, 13 };
        // For a button, reading depends on its kind alone, and writing stays allowed as set above.
        // Other controls that are no buttons keep reading allowed.
        readSectionAllowed = std::find (std::begin (readingKinds), std::end (readingKinds), button->buttonType) != std::end (readingKinds);
    }

    if (parameter != nullptr)
        editedParameter.XcopyFromIDObject (parameter);

    // The copied parameter may carry the state of an earlier test, while a new session is to begin
    // with the prompt to press the test button.
    editedParameter.testStatus = 0;
    // The lists come first: setSelectedId in the reload can select an item only if the box already
    // holds it.
    xreconstructComboBox();
    xreloadValueToScreen();
    setSize (getWidth(), commandTop + 700);
    // setSize calls resized only when the size really changes. A second control opened at the same
    // size still needs its layout, hence the direct call.
    resized();
}

// Maps a test state to the text and colour of the status label. States 1 to 3 are running, passed
// and failed; 0 and other values give the prompt to start a test.
std::pair<juce::String, juce::Colour> XZidadid3rdPartyScreen::XtestStatus (int state)
{
    using namespace ThirdPartyDialogText;
    switch (state)
    {
        case 1:  return { label (testRunning), juce::Colours::blue };
        case 2:  return { label (connectionOK), juce::Colours::green };
        case 3:  return { label (connectionFailed), juce::Colours::red };
        default: return { label (pressTest), XGUIConstant::C_dialogScreenTextColour };
    }
}

//==============================================================================
void XZidadid3rdPartyScreen::xshowTestControls()
{
    unsigned char address[4] = {};
    const auto& p = editedParameter;
    const bool testable = p.TRANSPORT == 0 && XUtility::XconvertStringToIPAddress (p.IP, address)
                          && (address[0] | address[1] | address[2] | address[3]) != 0 && p.PORT >= 1 && p.PORT <= 65535;
    connectionTestButton.setVisible (testable);
    testStatusLabel.setVisible (testable);
    const auto [text, colour] = XtestStatus (p.testStatus);
    testStatusLabel.setText (text, juce::dontSendNotification);
    testStatusLabel.setColour (juce::Label::textColourId, colour);
}

// Brings every box, toggle and caption in line with editedParameter, and refreshes the bytes,
// marks and ranges that paint uses. Values are set without notification; otherwise each one would
// come back through comboBoxChanged or textEditorTextChanged and start another reload.
void XZidadid3rdPartyScreen::xreloadValueToScreen()
{
    auto& p = editedParameter;
    const auto& format = p.XgetMessageFormat();

    // The marks are a digest of the format for the cell colours. Positions count from 1 and a
    // range ends one past its last byte: a checksum at position 5 with length 2 gives 5 to 7 and
    // covers bytes 5 and 6.
    marks = { format.startType != 0, format.endType != 0, p.XgetValueFormat() != 0, format.checkSumType,
              { format.checkSumStart, format.checkSumStart + format.checkSumLength } };
    XZidadid3rdPartyTestScreen::XcopyBytes (writeBytes, p.XgetWriteMessage());
    XZidadid3rdPartyTestScreen::XcopyBytes (readBytes, p.XgetReadMessage());
    XZidadid3rdPartyTestScreen::XcopyBytes (resultBytes, p.XgetReadResultMessage());
    // Built in the same way: a value at position 3 with length 4 gives 3 to 7, which covers bytes
    // 3 to 6.
    writeValueRange = { p.WRITE_VALUE_START, p.WRITE_VALUE_START + p.WRITE_VALUE_LENGTH };
    resultValueRange = { p.XgetReadResultValueStart(), p.XgetReadResultValueStart() + p.XgetReadResultValueLength() };

    // Connection.
    const bool tcp = p.TRANSPORT == 0;
    descriptionBox.setText (p.XgetParameterDescriptionName(), false);
    ipBox.setText (p.IP, false);
    portBox.setText (juce::String ((juce::uint32) p.PORT), false);
    protocolCombo.setSelectedId (p.TRANSPORT + 1, juce::dontSendNotification);
    keepConnectedToggle.setToggleState (p.TCP_KEEP, juce::dontSendNotification);
    keepConnectedToggle.setVisible (tcp);
    xshowTestControls();

    // Value format.
    const bool valued = p.XgetValueFormat() != 0;
    valueFormatCombo.setSelectedId (p.XgetValueFormat() + 1, juce::dontSendNotification);
    maxBox.setText (p.XconvertDSPRawToDSPString (p.DSP_MAX), false);
    minBox.setText (p.XconvertDSPRawToDSPString (p.DSP_MIN), false);

    // The element type is spelled out because text editors and labels have no common pointer type
    // that the loop could deduce from the braces.
    for (juce::Component* each : std::initializer_list<juce::Component*> { &maxBox, &minBox, &maxCaption, &minCaption })
        each->setVisible (valued);

    // Set as text and not by id, so that a count without an item in the list is still shown.
    // Counts 0 to 3 match an item and select it.
    decimalsCombo.setText (juce::String (p.XgetDecimals()), juce::dontSendNotification);
    decimalsCombo.setVisible (p.XgetValueFormat() == X3RDPARTY_VALUE_DECIMAL_TEXT);
    decimalsCaption.setVisible (decimalsCombo.isVisible());

    // Framing; CR LF has no item, so that it shows no selection.
    stringFormatCombo.setSelectedId (p.XgetStringFormat() + 1, juce::dontSendNotification);
    startByteCombo.setSelectedId (format.startType == X3RDPARTY_START_CUSTOM ? format.customStartByte : C_noneID, juce::dontSendNotification);
    // A custom end byte selects the item whose id is the byte itself. Any other type selects
    // C_noneID plus the type, the inverse of the subtraction in comboBoxChanged.
    endByteCombo.setSelectedId (format.endType == X3RDPARTY_END_CUSTOM ? format.customEndByte : C_noneID + format.endType,
                                juce::dontSendNotification);
    checkSumCombo.setSelectedId (format.checkSumType + 1, juce::dontSendNotification);
    checkSumStartCombo.setSelectedId (format.checkSumStart, juce::dontSendNotification);
    checkSumLengthCombo.setSelectedId (format.checkSumLength, juce::dontSendNotification);
    const bool checkSumField = format.checkSumType == X3RDPARTY_CHECKSUM_INCLUDE_START || format.checkSumType == X3RDPARTY_CHECKSUM_EXCLUDE_START;

    for (juce::Component* each : std::initializer_list<juce::Component*> { &checkSumStartCombo, &checkSumLengthCombo,
                                                                           &checkSumStartCaption, &checkSumLengthCaption })
        each->setVisible (checkSumField);

    // One helper serves text boxes and combo boxes, so it sets the background under both colour
    // ids; a component ignores the id that is not its own.
    const auto shade = [] (juce::Component& box, bool on)
    {
        box.setEnabled (on);
        box.setColour (juce::TextEditor::backgroundColourId, on ? XGUIConstant::C_dialogEditorBackgroundColour : XGUIConstant::C_fieldDisabledColour);
        box.setColour (juce::ComboBox::backgroundColourId, on ? XGUIConstant::C_dialogEditorBackgroundColour : XGUIConstant::C_fieldDisabledColour);
    };

    // Write section.
    const bool writeOn = writeSectionAllowed && p.WRITE_ENABLE;
    const bool writeHasBytes = writeOn && ! writeBytes.isEmpty();
    writeToggle.setToggleState (writeOn, juce::dontSendNotification);
    writeToggle.setEnabled (writeSectionAllowed);
    writeBox.setText (p.XgetWriteRawString(), false);
    shade (writeBox, writeOn);
    writeEnteredCaption.setVisible (writeHasBytes);
    writeHexCaption.setVisible (writeHasBytes);

    for (auto* combo : { &writeStartCombo, &writeLengthCombo })
    {
        // The positions need both a value format and bytes to point at. Without either of them the
        // boxes are hidden, not just disabled.
        combo->setVisible (valued && writeHasBytes);
        shade (*combo, writeHasBytes);
    }

    writeStartCombo.setSelectedId (p.WRITE_VALUE_START, juce::dontSendNotification);
    writeLengthCombo.setSelectedId (p.WRITE_VALUE_LENGTH, juce::dontSendNotification);
    testWriteButton.setVisible (writeOn && ! writeBytes.isEmpty());

    // Read section: reading needs TCP and a control that reads back; a set flag that cannot
    // hold is cleared here.
    const bool readOn = readSectionAllowed && tcp && p.XgetReadEnable();

    // Once the flag is cleared this branch is not entered again on the next reload. The lists are
    // rebuilt at this point, ahead of the result selections that are set further down.
    if (p.XgetReadEnable() && ! readOn)
    {
        bool changed = false;
        p.XsetReadEnable (false, changed);
        xreconstructComboBox();
    }

    readToggle.setToggleState (readOn, juce::dontSendNotification);
    readToggle.setEnabled (tcp && readSectionAllowed);
    readEnteredCaption.setVisible (readOn && ! readBytes.isEmpty());
    readHexCaption.setVisible (readEnteredCaption.isVisible());
    readBox.setText (p.XgetReadRawString(), false);
    resultBox.setText (p.XgetReadResultRawString(), false);
    shade (readBox, readOn);
    shade (resultBox, readOn);
    const bool resultHasBytes = readOn && ! resultBytes.isEmpty();
    resultEnteredCaption.setVisible (resultHasBytes);
    resultHexCaption.setVisible (resultHasBytes);

    for (auto* combo : { &resultStartCombo, &resultLengthCombo })
    {
        combo->setVisible (valued && resultHasBytes);
        shade (*combo, resultHasBytes);
    }

    resultStartCombo.setSelectedId (p.XgetReadResultValueStart(), juce::dontSendNotification);
    resultLengthCombo.setSelectedId (p.XgetReadResultValueLength(), juce::dontSendNotification);

    // The captions of both rows appear together as soon as either section has bytes, while the
    // boxes beside them follow their own section.
    const bool positions = (writeHasBytes || resultHasBytes) && valued;

    for (auto* caption : { &writePositionCaption, &writeStartCaption, &writeLengthCaption, &resultPositionCaption, &resultStartCaption,
                           &resultLengthCaption })
        caption->setVisible (positions);

    // A read test needs a command to send and an expected result to compare with, so both messages
    // must have bytes.
    testReadButton.setVisible (readOn && ! readBytes.isEmpty() && ! resultBytes.isEmpty());
    // The byte cells and colour patches are drawn by paint from the members refreshed above. No
    // child component would redraw them.
    repaint();
}

// Refills a box with the numbers first to last, each number being its own item id, so the selected
// id is the position or length itself. If last is less than first the list stays empty, which
// happens when a message is too short. Clearing drops the selection, and the following reload sets
// it again.
void XZidadid3rdPartyScreen::xfillPositions (juce::ComboBox& box, int first, int last, bool enabled)
{
    box.clear (juce::dontSendNotification);

    if (enabled)
        for (int n = first; n <= last; ++n)
            box.addItem (juce::String (n), n);

    box.setEnabled (enabled);
}

// Offers the positions a value may take in a message of n bytes without touching its start and end
// bytes. With n = 10, one start byte, one end byte and a value of length 4, the start may be 2 to
// 10 - 1 - 4 + 1 = 6, and at 6 the value fills bytes 6 to 9, just before the end byte.
void XZidadid3rdPartyScreen::xfillValuePositions (juce::ComboBox& start, juce::ComboBox& length, int n, int valueStart, int valueLength)
{
    const auto& format = editedParameter.XgetMessageFormat();
    const int s = format.startLength, e = format.endLength;
    const bool used = n > 0 && editedParameter.XgetValueFormat() != 0;
    // A length below 2, which includes the unset -1, is treated as one byte, so the last start
    // offered is the byte before the end bytes. Without this case a length of -1 would let the
    // list run past the message.
    xfillPositions (start, s + 1, valueLength < 2 ? n - e : n - e - valueLength + 1, used);

    switch (editedParameter.XgetValueFormat())
    {
        // Decimal text may have any length that fits behind its start. With n = 10, one end byte
        // and start 2 the list runs from 1 to 10 - 1 - 2 + 1 = 8. The binary formats offer their
        // single length.
        case X3RDPARTY_VALUE_DECIMAL_TEXT: xfillPositions (length, 1, n - e - valueStart + 1, used); break;
        case X3RDPARTY_VALUE_INT32:        xfillPositions (length, 4, 4, used); break;
        case X3RDPARTY_VALUE_UINT16:       xfillPositions (length, 2, 2, used); break;
        case X3RDPARTY_VALUE_INT8:         xfillPositions (length, 1, 1, used); break;
        case X3RDPARTY_VALUE_BASE96:       xfillPositions (length, 3, 3, used); break;
        default:                           xfillPositions (length, 1, 0, used); break;
    }
}

// Rebuilds the checksum and value position lists from the present messages. It has to run after
// each change to a message, its framing, a field's length or the value format, and before the
// reload that sets the selections.
void XZidadid3rdPartyScreen::xreconstructComboBox()
{
    const auto& p = editedParameter;
    const auto& format = p.XgetMessageFormat();
    const int s = format.startLength, e = format.endLength;

    // The checksum field must fit the shortest message that is used.
    int n = 0;

    for (auto* message : { &p.XgetWriteMessage(), &p.XgetReadMessage(), &p.XgetReadResultMessage() })
        if (! message->isEmpty())
            n = n == 0 ? (int) message->getSize() : juce::jmin (n, (int) message->getSize());

    const bool checkSumField = n > 0 && (format.checkSumType == X3RDPARTY_CHECKSUM_INCLUDE_START || format.checkSumType == X3RDPARTY_CHECKSUM_EXCLUDE_START);
    xfillPositions (checkSumStartCombo, s + 1, format.checkSumLength < 2 ? n - e : n - e - format.checkSumLength + 1, checkSumField);
    // A checksum has one or two bytes. With n = 8, one end byte and start 7 only one byte is left
    // before the end, so min (2, 8 - 1 - 7 + 1) offers length 1 alone.
    xfillPositions (checkSumLengthCombo, 1, juce::jmin (2, n - e - format.checkSumStart + 1), checkSumField);

    xfillValuePositions (writeStartCombo, writeLengthCombo, (int) p.XgetWriteMessage().getSize(), p.WRITE_VALUE_START, p.WRITE_VALUE_LENGTH);
    xfillValuePositions (resultStartCombo, resultLengthCombo, (int) p.XgetReadResultMessage().getSize(), p.XgetReadResultValueStart(),
                         p.XgetReadResultValueLength());
}

//==============================================================================
void XZidadid3rdPartyScreen::xwarn (int messageRow)
{
    using namespace ThirdPartyDialogText;
    XMessageBox::XshowWarningMessageAsync (message (messageRow));
}

// Stores a selection in editedParameter. An id of 0 means that nothing is selected and is ignored.
// Whatever happens in the branches, the final reload makes the boxes show the stored state, and
// that is also how a refused choice disappears from the screen.
void XZidadid3rdPartyScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (parameterID == nullptr)
        return;

    auto& p = editedParameter;
    const int id = box->getSelectedId();
    bool changed = false;

    // A value field that would run past the end of its message is refused.
    const auto fits = [] (int start, int length, const juce::MemoryBlock& message) { return start + length - 1 <= (int) message.getSize(); };

    if (box == &protocolCombo && id > 0)
    {
        p.TRANSPORT = id - 1;

        // Reading needs TCP, so leaving it drops the read flag. The lists are rebuilt for any
        // protocol choice, whatever the setter reports in changed.
        if (p.TRANSPORT != 0)
            p.XsetReadEnable (false, changed);

        changed = true;
    }
    else if (box == &valueFormatCombo && id > 0 && id - 1 != p.XgetValueFormat())
    {
        xsetValueFormat (id - 1);
        changed = true;
    }
    else if (box == &decimalsCombo && id > 0 && id <= 5 && id - 1 != p.XgetDecimals())
    {
        p.XsetDecimals (id - 1);
        changed = true;
    }
    else if (box == &stringFormatCombo && id > 0 && id - 1 != p.XgetStringFormat())
    {
        // The messages are measured again after the new string format is set, because the same
        // typed text may then give a different number of bytes. A field that no longer fits is
        // unset, not shortened: a cut-off value would be read or written wrongly.
        p.XsetStringFormat (id - 1, changed);

        if (! fits (p.WRITE_VALUE_START, p.WRITE_VALUE_LENGTH, p.XgetWriteMessage()))
            p.WRITE_VALUE_START = p.WRITE_VALUE_LENGTH = -1;

        if (! fits (p.XgetReadResultValueStart(), p.XgetReadResultValueLength(), p.XgetReadResultMessage()))
            p.XsetReadResultValueField (-1, -1);

        p.XregenerateProxyKey();
        p.XregenerateParamKey();
        changed = true;
    }
    else if ((box == &startByteCombo || box == &endByteCombo) && id > 0)
    {
        const bool start = box == &startByteCombo;
        bool custom = false;

        // Ids from C_noneID upwards stand for a named type, lower ids for the byte itself. This is
        // the reverse of how xreloadValueToScreen selects the item.
        if (id >= C_noneID)
            start ? p.XsetStartByteType (id - C_noneID, changed) : p.XsetEndByteType (id - C_noneID, changed);
        else
        {
            start ? p.XsetStartByteType (X3RDPARTY_START_CUSTOM, changed) : p.XsetEndByteType (X3RDPARTY_END_CUSTOM, changed);
            // The byte reports into its own flag, so that a change of either the type or the byte
            // counts. Going from custom byte 02 to 03 leaves the type as it was and changes the
            // byte alone.
            start ? p.XsetStartBytesCustom ((juce::uint8) id, custom) : p.XsetEndBytesCustom ((juce::uint8) id, custom);
        }

        changed = changed || custom;
    }
    else if (box == &checkSumCombo && id > 0)
    {
        p.XsetCheckSumType (id - 1, changed);
    }
    else if (box == &checkSumStartCombo && id > 0)
    {
        p.XsetCheckSumStart (id, changed);
    }
    else if (box == &checkSumLengthCombo && id > 0)
    {
        p.XsetCheckSumLength (id, changed);
    }
    else if ((box == &writeStartCombo || box == &writeLengthCombo) && id > 0)
    {
        // The box that changed supplies its new number and the other half comes from the stored
        // field, so the pair is checked as it would be after the change.
        const int start = box == &writeStartCombo ? id : p.WRITE_VALUE_START;
        const int length = box == &writeLengthCombo ? id : p.WRITE_VALUE_LENGTH;

        // The assignment is meant: changed becomes true exactly when the pair fits. A refused pair
        // leaves the stored field alone, and the reload below puts the old selection back.
        if ((changed = fits (start, length, p.XgetWriteMessage())))
        {
            p.WRITE_VALUE_START = start;
            p.WRITE_VALUE_LENGTH = length;
        }
    }
    else if ((box == &resultStartCombo || box == &resultLengthCombo) && id > 0)
    {
        // The same check as for the write field, against the expected result message.
        const int start = box == &resultStartCombo ? id : p.XgetReadResultValueStart();
        const int length = box == &resultLengthCombo ? id : p.XgetReadResultValueLength();

        if ((changed = fits (start, length, p.XgetReadResultMessage())))
            p.XsetReadResultValueField (start, length);
    }

    if (changed)
        xreconstructComboBox();

    xreloadValueToScreen();
}

// Switches the value format and gives both value fields a length that suits it. The start
// positions stay as they are.
void XZidadid3rdPartyScreen::xsetValueFormat (int valueFormat)
{
    auto& p = editedParameter;
    p.XsetValueFormat (valueFormat);
    int writeLength = p.WRITE_VALUE_LENGTH, resultLength = p.XgetReadResultValueLength();

    // The binary forms have one length; decimal text (or none) keeps a length that was set.
    static constexpr int fixedLengths[] = { 0, 0, 4, 2, 1, 3 };
    const int fixed = valueFormat >= 0 && valueFormat < 6 ? fixedLengths[valueFormat] : 0;

    if (fixed > 0)
        writeLength = resultLength = fixed;
    else if (valueFormat <= X3RDPARTY_VALUE_DECIMAL_TEXT)
    {
        // Going from a 2-byte format to decimal text keeps length 2, while a length that is unset
        // or zero becomes 4.
        writeLength = writeLength <= 0 ? 4 : writeLength;
        resultLength = resultLength <= 0 ? 4 : resultLength;
    }

    p.WRITE_VALUE_LENGTH = writeLength;
    p.XsetReadResultValueField (p.XgetReadResultValueStart(), resultLength);
}

// Stores a new upper or lower limit from its text box. Text that is no number is dropped without a
// warning, and the reload in xcommit then shows the stored limit again.
void XZidadid3rdPartyScreen::xsetLimit (juce::TextEditor& editor)
{
    using namespace ThirdPartyDialogText;
    auto& p = editedParameter;
    const auto text = editor.getText();

    if (! XUtility::XisDoubleNumberString (text))
        return;

    // Limits are kept in the raw form that XconvertDSPDoubleToDSPRaw gives, so the comparisons
    // below work on whole numbers of that form and not on the typed decimals.
    const int raw = p.XconvertDSPDoubleToDSPRaw (XUtility::XatofText (text));
    const bool maximum = &editor == &maxBox;

    // An unchanged limit returns before the order check, so leaving the box without an edit
    // neither warns nor rebuilds anything.
    if (raw == (maximum ? p.DSP_MAX : p.DSP_MIN))
        return;

    // With a minimum of 0, a new maximum of -5 is refused. Equal limits are accepted.
    if (maximum ? raw < p.DSP_MIN : raw > p.DSP_MAX)
    {
        xwarn (maximum ? maxBelowMin : minAboveMax);
        return;
    }

    (maximum ? p.DSP_MAX : p.DSP_MIN) = raw;
    xreconstructComboBox();
}

// Takes over the text of a box on Return or when the focus leaves it. Both may occur for one
// entry, so a second commit of a value already stored must do no harm. An entry that is refused
// leaves the stored value alone, and the reload puts that value back into the box.
void XZidadid3rdPartyScreen::xcommit (juce::TextEditor& editor)
{
    using namespace ThirdPartyDialogText;
    if (parameterID == nullptr)
        return;

    auto& p = editedParameter;
    const auto text = editor.getText();

    if (&editor == &descriptionBox)
    {
        p.XsetParameterDescriptionName (text);
    }
    else if (&editor == &ipBox && text.isNotEmpty())
    {
        // The text must be readable as an address and must not be 0.0.0.0. An empty box is passed
        // over without a warning and gets its stored address back.
        unsigned char address[4] = {};

        if (XUtility::XconvertStringToIPAddress (text, address) && (address[0] | address[1] | address[2] | address[3]) != 0)
            p.IP = text;
        else
            xwarn (invalidIP);
    }
    else if (&editor == &portBox)
    {
        const int number = XUtility::XatoiText (text);

        // The stored port is skipped before the range check. After a refused number the box holds
        // the stored port again, so leaving it afterwards does not warn a second time.
        if (number != p.PORT)
        {
            if (number >= 1 && number <= 65535)
                p.PORT = number;
            else
                xwarn (invalidPort);
        }
    }
    else if (&editor == &maxBox || &editor == &minBox)
    {
        xsetLimit (editor);
    }
    else if (&editor == &writeBox || &editor == &readBox || &editor == &resultBox)
    {
        xapplyCommandText (editor);
        // xapplyCommandText does its own reload, so the common one below is not needed.
        return;
    }

    xreloadValueToScreen();
}

// Stores the text of one command box and renews what depends on its bytes. It runs on each
// keystroke as well as on commit, so the position lists and the byte cells follow the typing.
void XZidadid3rdPartyScreen::xapplyCommandText (juce::TextEditor& editor)
{
    auto& p = editedParameter;
    const auto text = editor.getText();
    bool changed = false;

    if (&editor == &writeBox)
    {
        p.XsetWriteRawString (text, changed);

        // A write value at start 3 with length 4 ends at byte 6. When the message shrinks to 5
        // bytes, both numbers are unset and have to be chosen again.
        if (changed && (int) p.XgetWriteMessage().getSize() < p.WRITE_VALUE_START + p.WRITE_VALUE_LENGTH - 1)
            p.WRITE_VALUE_START = p.WRITE_VALUE_LENGTH = -1;
    }
    else if (&editor == &readBox)
    {
        p.XsetReadRawString (text, changed);
    }
    else
    {
        p.XsetReadResultRawString (text, changed);
    }

    if (changed)
        xreconstructComboBox();

    xreloadValueToScreen();
}

void XZidadid3rdPartyScreen::textEditorReturnKeyPressed (juce::TextEditor& editor) { xcommit (editor); }
void XZidadid3rdPartyScreen::textEditorFocusLost (juce::TextEditor& editor)        { xcommit (editor); }

void XZidadid3rdPartyScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // The stored value goes back into the box.
    xreloadValueToScreen();
}

void XZidadid3rdPartyScreen::textEditorTextChanged (juce::TextEditor& editor)
{
    // The command texts apply as they are typed; the other boxes when committed.
    if (parameterID != nullptr && (&editor == &writeBox || &editor == &readBox || &editor == &resultBox))
        xapplyCommandText (editor);
}

// Handles the toggles and test buttons. The toggles store their state and go on to the reload,
// while the test buttons return early because they change no stored setting.
void XZidadid3rdPartyScreen::buttonClicked (juce::Button* button)
{
    if (parameterID == nullptr)
        return;

    auto& p = editedParameter;
    bool changed = false;

    if (button == &keepConnectedToggle)
    {
        // Keeping the connection open has no effect on message bytes, so the position lists need
        // no rebuild.
        p.TCP_KEEP = keepConnectedToggle.getToggleState();
    }
    else if (button == &writeToggle && writeToggle.getToggleState() != p.WRITE_ENABLE)
    {
        p.WRITE_ENABLE = writeToggle.getToggleState();
        changed = true;
    }
    else if (button == &readToggle)
    {
        p.XsetReadEnable (readToggle.getToggleState(), changed);
    }
    else if (button == &connectionTestButton)
    {
        xstartConnectionTest();
        return;
    }
    else if (button == &testWriteButton || button == &testReadButton)
    {
        // The test dialog gets the edited copy, so it tries out what the screen shows, even before
        // OK has stored it in the parameter.
        XZidadid3rdPartyTestDialog::XshowTest (&editedParameter, button == &testReadButton);
        return;
    }

    if (changed)
        xreconstructComboBox();

    xreloadValueToScreen();
}

void XZidadid3rdPartyScreen::xstartConnectionTest()
{
    using namespace ThirdPartyDialogText;
    connectionTestButton.setEnabled (false);
    const auto [text, colour] = XtestStatus (1);
    testStatusLabel.setText (text, juce::dontSendNotification);
    testStatusLabel.setColour (juce::Label::textColourId, colour);

    if (XisTestRunning())
    {
        xwarn (previousTestRunning);
        return;
    }

    // Reached only when no test is running, so this deletes at most a finished thread object. A
    // juce::Thread must have stopped before it is destroyed.
    testThread.reset();
    // The state is set before the thread receives its copy and before the timer starts, so the
    // first tick cannot take an old result for the new one.
    editedParameter.testStatus = 1;

    // The thread tests its own copy; its state comes back on the message thread, to this test
    // only, and only while the screen lives.
    const int number = ++testNumber;
    testThread = std::make_unique<XDSP3rdPartyTestProcessor> (
        C_3rdPartyTestConnection, editedParameter,
        [screen = juce::Component::SafePointer<XZidadid3rdPartyScreen> (this), number] (const XDSP3rdPartyTestProcessor::XResult& result)
        {
            if (screen != nullptr && screen->testNumber == number)
                screen->editedParameter.testStatus = result.testStatus;
        });

    testThread->startThread();
    startTimer (1000);
}

// Shows the test state once a second. The result callback stores nothing but the state, so it is
// here that a finished test reaches the label and the button. While the state is 1 the button
// stays disabled and the timer goes on; any other state enables the button and ends the polling.
void XZidadid3rdPartyScreen::timerCallback()
{
    const int state = editedParameter.testStatus;
    const auto [text, colour] = XtestStatus (state);
    testStatusLabel.setText (text, juce::dontSendNotification);
    testStatusLabel.setColour (juce::Label::textColourId, colour);
    connectionTestButton.setEnabled (state != 1);

    if (state == 1)
        startTimer (1000);
    else
        stopTimer();
}

//==============================================================================
void XZidadid3rdPartyScreen::xpaintGrid (juce::Graphics& g, const juce::MemoryBlock& bytes, const juce::String& text, int top,
                                         XByteRange valueRange) const
{
    constexpr int cellWidth = 30, cellHeight = 14, rowHeight = 30, rowStart = 262, rowEnd = 682;
    const int s = marks.startByte ? 1 : 0;
    const int count = (int) bytes.getSize();

    // The piece of the typed text each byte came from.
    juce::MemoryBlock built;
    juce::StringArray pieces;
    // The text is converted again just for its pieces; the bytes shown in the cells come from the
    // stored message, and built is not used further.
    editedParameter.xconvertStringToBinary (text, built, pieces, true);

    int x = marks.startByte ? rowStart - cellWidth : rowStart, y = top;

    for (int i = 1; i <= count; ++i)
    {
        // i counts from 1 and the start byte has no piece. With a start byte, byte 1 gives -1 and
        // an empty text, and byte 2 gives piece 0. Bytes after the last piece get an empty text as
        // well.
        const int piece = i - 1 - s;
        const auto shown = piece >= 0 && piece < pieces.size() ? pieces[piece] : juce::String();
        XZidadid3rdPartyTestScreen::XpaintCell (g, x, y, { x + 1, y, cellWidth - 2, cellHeight }, shown, (juce::uint8) bytes[(size_t) i - 1],
                                                XZidadid3rdPartyTestScreen::XcellColour (marks, i, count, valueRange));

        // With a start byte, bytes 2 to 16 fill the columns 262 to 682. Byte 16 at 682 triggers
        // the wrap, and byte 17 begins the next row at 262, 30 pixels lower.
        if (x >= rowEnd)
        {
            x = rowStart;
            y += rowHeight;
        }
        else
        {
            x += cellWidth;
        }
    }
}

// Draws what lies behind the child components: group boxes, section frames, colour patches and the
// byte cells. It uses the members prepared by xreloadValueToScreen and the state of the toggles,
// so a change of the parameter is not visible here until a reload.
void XZidadid3rdPartyScreen::paint (juce::Graphics& g)
{
    using namespace ThirdPartyDialogText;
    const int w = getWidth(), t3 = commandTop;
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, w, connectionTop, 130, label (title));
    XBaseDialog::XpaintGroupBox (g, w, valueTop, 105, label (valueTitle));
    XBaseDialog::XpaintGroupBox (g, w, commandTop, 680, label (commandsTitle));

    // A section the control cannot use is greyed.
    const std::pair<juce::Rectangle<float>, bool> sections[] = { { { 70.0f, (float) t3 + 130, (float) w - 130, 195.0f }, writeSectionAllowed },
                                                                 { { 70.0f, (float) t3 + 330, (float) w - 130, 345.0f }, readSectionAllowed } };

    for (auto& [box, allowed] : sections)
    {
        if (allowed)
        {
            g.setColour (juce::Colours::darkgrey);
            g.drawRoundedRectangle (box, 5.0f, 1.0f);
        }
        else
        {
            g.setColour (juce::Colours::darkgrey.withAlpha ((juce::uint8) 0x80));
            g.fillRoundedRectangle (box, 5.0f);
        }
    }

    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.setColour (juce::Colours::black);
    g.drawFittedText (label (startByte), 100, t3 + 100, 100, 27, juce::Justification::centredRight, 2);
    g.drawFittedText (label (endByte), w - 230, t3 + 100, 100, 27, juce::Justification::centredRight, 2);

    // The patches are a little larger than the boxes placed over them in resized, so the colour
    // shows as a border and links a setting to its cells. The two sets of coordinates have to be
    // moved together.
    const auto legend = [&g] (juce::Colour colour, juce::Rectangle<int> area)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (area.toFloat(), 5.0f);
    };

    if (marks.startByte)
        legend (XGUIConstant::C_3rdPartyStartByteColour, { 205, t3 + 100, 60, 27 });

    if (marks.endByte)
        legend (XGUIConstant::C_3rdPartyStartByteColour, { w - 125, t3 + 100, 60, 27 });

    if (marks.checkSumKind != 0)
        legend (XGUIConstant::C_3rdPartyCheckSumColour, { 60, t3 + 43, w - 120, 24 });

    const auto& p = editedParameter;
    g.setFont (XLookAndFeel::C_fontSizeLarge);

    // The toggle shows the effective state, that is the stored flag and the permission of the
    // control together, so no cells are drawn in a greyed section.
    if (writeToggle.getToggleState())
    {
        if (marks.valueFormat && ! writeBytes.isEmpty())
            legend (XGUIConstant::C_3rdPartyDataColour, { 265, t3 + 168, w - 390, 24 });

        xpaintGrid (g, writeBytes, p.XgetWriteRawString(), t3 + 195, writeValueRange);
    }

    if (readToggle.getToggleState())
    {
        if (marks.valueFormat && ! resultBytes.isEmpty())
            legend (XGUIConstant::C_3rdPartyDataColour, { 265, t3 + 518, w - 390, 24 });

        // The read command gets an empty value range: the value is found in the reply, so only the
        // expected result has value cells to mark.
        xpaintGrid (g, readBytes, p.XgetReadRawString(), t3 + 395, {});
        xpaintGrid (g, resultBytes, p.XgetReadResultRawString(), t3 + 545, resultValueRange);
    }
}

// Places the children by fixed offsets from the tops of the three groups, with a height of 20 for
// each. paint draws frames, patches and cells by offsets of its own, so a move here usually needs
// the same move there.
void XZidadid3rdPartyScreen::resized()
{
    const int w = getWidth(), half = w / 2, t1 = connectionTop, t2 = valueTop, t3 = commandTop;
    const auto place = [] (juce::Component& c, int x, int y, int width) { c.setBounds (x, y, width, 20); };

    place (descriptionCaption, 70, t1 + 20, 100);
    place (descriptionBox, 175, t1 + 20, 200);
    place (ipCaption, 70, t1 + 45, 100);
    place (ipBox, 175, t1 + 45, 200);
    place (connectionTestButton, 395, t1 + 45, 140);
    place (testStatusLabel, 545, t1 + 45, 140);
    place (portCaption, 70, t1 + 70, 100);
    place (portBox, 175, t1 + 70, 200);
    place (protocolCaption, 70, t1 + 95, 100);
    place (protocolCombo, 175, t1 + 95, 200);
    place (keepConnectedToggle, 395, t1 + 95, 140);

    place (valueFormatCaption, 70, t2 + 20, 100);
    place (valueFormatCombo, 175, t2 + 20, 200);
    place (maxCaption, 70, t2 + 45, 100);
    place (maxBox, 175, t2 + 45, 200);
    place (minCaption, half + 20, t2 + 45, 100);
    place (minBox, half + 125, t2 + 45, 200);
    place (decimalsCaption, 70, t2 + 70, 100);
    place (decimalsCombo, 175, t2 + 70, 200);

    place (stringFormatCaption, 70, t3 + 20, 130);
    place (stringFormatCombo, 205, t3 + 20, 200);
    place (checkSumCaption, 70, t3 + 45, 130);
    place (checkSumCombo, 205, t3 + 45, 200);
    place (checkSumStartCaption, half - 20, t3 + 45, 100);
    place (checkSumStartCombo, half + 85, t3 + 45, 50);
    place (checkSumLengthCaption, half + 170, t3 + 45, 50);
    place (checkSumLengthCombo, half + 235, t3 + 45, 50);
    place (startByteCombo, 210, t3 + 105, 50);
    place (endByteCombo, w - 120, t3 + 105, 50);

    // The write and the expected-result rows have the same form, 350 pixels apart.
    place (writeCaption, 70, t3 + 145, 100);
    place (writeToggle, 175, t3 + 145, 30);
    place (writeBox, 265, t3 + 145, w - 390);
    place (readCaption, 70, t3 + 345, 100);
    place (readToggle, 175, t3 + 345, 30);
    place (readBox, 265, t3 + 345, w - 390);
    place (readEnteredCaption, 70, t3 + 392, 130);
    place (readHexCaption, 70, t3 + 406, 130);
    place (resultCaption, 70, t3 + 495, 100);
    place (resultBox, 265, t3 + 495, w - 390);

    // The members are references bound in the order of the initialisers. Two labels swapped in a
    // row would still compile and simply appear in each other's place.
    const struct
    {
        juce::Label &position, &startCaption, &lengthCaption, &entered, &hexCaption;
        juce::ComboBox &start, &length;
        juce::TextButton& test;
        int top;
    } rows[] = { { writePositionCaption, writeStartCaption, writeLengthCaption, writeEnteredCaption, writeHexCaption, writeStartCombo,
                   writeLengthCombo, testWriteButton, t3 + 170 },
                 { resultPositionCaption, resultStartCaption, resultLengthCaption, resultEnteredCaption, resultHexCaption, resultStartCombo,
                   resultLengthCombo, testReadButton, t3 + 520 } };

    for (auto& row : rows)
    {
        place (row.position, 260, row.top, 170);
        place (row.startCaption, half - 20, row.top, 100);
        place (row.start, half + 85, row.top, 50);
        place (row.lengthCaption, half + 170, row.top, 50);
        place (row.length, half + 235, row.top, 50);
        // These two captions stand beside the byte cells. For the write row they lie at 192 and
        // 206 below the group's top, and paint starts the cells at 195; the result row has 542,
        // 556 and 545.
        place (row.entered, 70, row.top + 22, 130);
        place (row.hexCaption, 70, row.top + 36, 130);
        // The write test button comes to 295 below the group's top, 100 pixels under the start of
        // its cells, which leaves room for three cell rows of 30.
        place (row.test, 265, row.top + 125, 200);
    }
}

//==============================================================================
XZidadid3rdPartyDialog* XZidadid3rdPartyDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadid3rdPartyDialog();

    return C_Singleton;
}

XZidadid3rdPartyDialog::XZidadid3rdPartyDialog()
{
    cancelResult = C_cancelled;
    C_3rdPartyScreen = new XZidadid3rdPartyScreen();
    C_3rdPartyScroll = XattachScreen (*this, *C_3rdPartyScreen);
    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);
    // setSize comes last because it leads to resized, which needs the screen, the scroll window
    // and the buttons to exist.
    setSize (845, 610);
}

XZidadid3rdPartyDialog::~XZidadid3rdPartyDialog()
{
    XdeleteScreen (C_3rdPartyScroll, C_3rdPartyScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

// Opens the dialog for a control whose first parameter is a 3rd-party one; a null control or
// another kind of parameter gives false and nothing is shown. True says that the dialog was
// opened, not that the user accepted it.
bool XZidadid3rdPartyDialog::XopenForControl (XControlBaseComponent* control, XModalDialogResultListener* listener)
{
    using namespace ThirdPartyDialogText;
    auto* parameter = control != nullptr ? dynamic_cast<XDSP3rdPartyParameterID*> (control->XgetFirstParameter()) : nullptr;

    if (parameter == nullptr)
        return false;

    auto* dialog = XgetInstance();
    dialog->controlComponent = control;
    dialog->parameterID = parameter;
    // XgetInstance must have run before this line, since the dialog's constructor is what creates
    // the screen.
    C_3rdPartyScreen->XsetupScreen (control, parameter);

    // The listener is registered before the dialog is shown, so that it is in place whenever a
    // result is delivered.
    if (listener != nullptr)
        XModalDialog::XaddDialogResultListener (listener);

    dialog->XshowDialog (label (title), true, false, C_resultType);
    return true;
}

void XZidadid3rdPartyDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadid3rdPartyDialog::resized()
{
    XlayoutScreenDialog (*this, C_3rdPartyScroll, C_3rdPartyScreen, 825, &okButton, &cancelButton);
}

// Cancel leaves with the parameter untouched, and the screen's copy is overwritten when the next
// control is set up. OK stores the copy first and then completes the control's limits from it.
void XZidadid3rdPartyDialog::buttonClicked (juce::Button* button)
{
    if (button == &cancelButton)
    {
        XexitDialog (C_cancelled);
        return;
    }

    if (button != &okButton)
        return;

    auto* screen = C_3rdPartyScreen;

    // This comes before the limits below are read, so that they are taken from the values just
    // accepted and not from the earlier ones.
    if (screen != nullptr && screen->parameterID != nullptr)
        screen->parameterID->XcopyFromIDObject (&screen->editedParameter);

    // A control without limits of its own takes the device value's.
    auto* control = screen != nullptr ? screen->controlComponent : nullptr;
    auto* parameter = control != nullptr ? dynamic_cast<XDSP3rdPartyParameterID*> (control->XgetFirstParameter()) : nullptr;

    // Each limit is filled on its own. With the maximum already set to 50 and the minimum unset,
    // the minimum is taken from DSP_MIN and the 50 stays.
    if (parameter != nullptr && control->bindingType == QUELTO_CONTROL_3RD_PARTY)
    {
        bool filled = false;

        if (control->controlMax == XControlBaseComponent::C_unset)
            control->controlMax = parameter->DSP_MAX, filled = true;

        if (control->controlMin == XControlBaseComponent::C_unsetMinimum)
            control->controlMin = parameter->DSP_MIN, filled = true;

        if (control->controlStep == XControlBaseComponent::C_unset)
            control->controlStep = 1, filled = true;

        // The control is reported as modified only if a limit or the step was really filled in
        // here.
        if (filled)
            control->XpropagateParentModifiedState (true);
    }

    XexitDialog (C_accepted);
}
