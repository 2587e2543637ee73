#pragma once

#include "dialogs/XBaseDialog.h"
#include "dialogs/XZidadid3rdPartyTestDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "ids/XDSP3rdPartyParameterID.h"

class XControlBaseComponent;

/** Where a control's 3rd-party device is and how its messages are built: an edited copy of the
    control's 3rd-party parameter, shown field by field with the three messages as byte grids.
    Entries are checked as they are committed (a refused one shows its warning and the stored
    value again); the connection test and the command tests run on the edited copy. */
class XZidadid3rdPartyScreen : public juce::Component,
                               public juce::Button::Listener,
                               public juce::TextEditor::Listener,
                               public juce::ComboBox::Listener,
                               public juce::Timer
{
public:
    XZidadid3rdPartyScreen();
    /** A connection test still running is handed to the network thread clean-up. */
    ~XZidadid3rdPartyScreen() override;

    /** Takes the control and its parameter (both may be null), the sections the control's kind
        allows, and a fresh edited copy of the parameter; then fills the widgets. */
    void XsetupScreen (XControlBaseComponent* control, XDSP3rdPartyParameterID* parameter);

    /** Whether the last connection test is still running. */
    bool XisTestRunning() const;

    /** The status text and colour of a connection test state (0 idle, 1 running, 2 passed,
        3 failed). */
    static std::pair<juce::String, juce::Colour> XtestStatus (int state);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback() override;

    using XByteRange = XZidadid3rdPartyTestScreen::XByteRange;

    XControlBaseComponent* controlComponent = nullptr;   // not owned
    XDSP3rdPartyParameterID* parameterID = nullptr;      // not owned: the control's parameter
    XDSP3rdPartyParameterID editedParameter;
    std::unique_ptr<XDSP3rdPartyTestProcessor> testThread;
    bool readSectionAllowed = true, writeSectionAllowed = true;
    const int connectionTop = 10, valueTop = 150, commandTop = 265;

    juce::Label descriptionCaption, ipCaption, portCaption, protocolCaption, testStatusLabel;
    juce::Label valueFormatCaption, maxCaption, minCaption, decimalsCaption;
    juce::Label stringFormatCaption, checkSumCaption, checkSumStartCaption, checkSumLengthCaption;
    juce::Label writeCaption, writePositionCaption, writeStartCaption, writeLengthCaption, writeEnteredCaption, writeHexCaption;
    juce::Label readCaption, readEnteredCaption, readHexCaption, resultCaption;
    juce::Label resultPositionCaption, resultStartCaption, resultLengthCaption, resultEnteredCaption, resultHexCaption;
    juce::TextEditor descriptionBox, ipBox, portBox, maxBox, minBox, writeBox, readBox, resultBox;
    juce::ComboBox protocolCombo, valueFormatCombo, decimalsCombo, stringFormatCombo, checkSumCombo, checkSumStartCombo,
        checkSumLengthCombo, startByteCombo, endByteCombo, writeStartCombo, writeLengthCombo, resultStartCombo, resultLengthCombo;
    juce::TextButton connectionTestButton, testWriteButton, testReadButton;
    juce::ToggleButton keepConnectedToggle, writeToggle, readToggle;

    /** The display state of the last reload. */
    XZidadid3rdPartyTestScreen::XCellMarks marks;
    juce::MemoryBlock writeBytes, readBytes, resultBytes;
    XByteRange writeValueRange, resultValueRange;

    static constexpr int C_noneID = 1000, C_crID = 1001, C_lfID = 1002;

private:
    void xreloadValueToScreen();
    void xreconstructComboBox();
    /** Lists first up to last in the box (ids the numbers); disabled and empty when asked. */
    static void xfillPositions (juce::ComboBox& box, int first, int last, bool enabled);
    /** The start and length boxes of a value field of a message of n bytes. */
    void xfillValuePositions (juce::ComboBox& start, juce::ComboBox& length, int n, int valueStart, int valueLength);
    void xcommit (juce::TextEditor& editor);
    void xapplyCommandText (juce::TextEditor& editor);
    void xsetValueFormat (int format);
    void xsetLimit (juce::TextEditor& editor);
    void xshowTestControls();
    void xstartConnectionTest();
    void xpaintGrid (juce::Graphics& g, const juce::MemoryBlock& bytes, const juce::String& text, int top, XByteRange valueRange) const;
    static void xwarn (int messageRow);

    /** Counts the connection tests started, so that a result reaches only its own. */
    int testNumber = 0;
};

//==============================================================================
/** The 3rd-party parameter dialog ("Detail Config" of a 3rd-party button, dial, LED or meter):
    "Ok" copies the edited copy into the control's parameter, "Cancel" drops it. */
class XZidadid3rdPartyDialog : public XBaseDialog,
                               public juce::Component,
                               public juce::Button::Listener
{
public:
    static XZidadid3rdPartyDialog* XgetInstance();
    ~XZidadid3rdPartyDialog() override;

    /** What a control's view does for its detail configuration: fills the dialog with the
        control and its first parameter when that is a 3rd-party one (false, nothing shown,
        otherwise), adds the listener (may be null) and shows the dialog, result type 4. */
    static bool XopenForControl (XControlBaseComponent* control, XModalDialogResultListener* listener);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    XControlBaseComponent* controlComponent = nullptr;   // not owned
    XDSP3rdPartyParameterID* parameterID = nullptr;      // not owned
    juce::TextButton okButton, cancelButton;

    static constexpr int C_resultType = 4, C_accepted = 0, C_cancelled = 1;
    static XZidadid3rdPartyDialog* C_Singleton;
    static XZidadid3rdPartyScreen* C_3rdPartyScreen;
    static XScrollWindow* C_3rdPartyScroll;

private:
    XZidadid3rdPartyDialog();
};
