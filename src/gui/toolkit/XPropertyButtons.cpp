/*
 * Connects toggles, buttons and a progress bar to the property sheet in both directions. Values
 * coming in through the setters are stored and drawn without raising a change, while clicks arrive
 * in buttonClicked, update the stored value where there is one, and leave through xreportChange.
 * The action list works on an array it does not own: XsetRows must run again after each refill,
 * since painting, layout and click lookup all depend on the pointer and row count it stores.
 */
#include "gui/toolkit/XPropertyButtons.h"

#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"

namespace XPropertyButtonRows
{
    constexpr int selectLabel = 651, clearLabel = 35, deleteLabel = 89, chooseFileLiteral = 7;
}

XBooleanCheckBox::XBooleanCheckBox()
{
    toggle.addListener (this);
    xsetCaption (offText);
}

XBooleanCheckBox::~XBooleanCheckBox()
{
    // The toggle is a member and so outlives this destructor's body; unregistering here keeps it
    // from holding a listener that is already partly destroyed.
    toggle.removeListener (this);
}

void XBooleanCheckBox::xsetCaption (const juce::String& caption)
{
    if (toggle.getButtonText() != caption)
        toggle.setButtonText (caption);
}

// Only the caption changes. The toggle state and currentValue stay as last shown, so a click flips
// from there: after false, the first click on the marker reports true.
void XBooleanCheckBox::XsetMultipleDataValue()
{
    xsetCaption (C_differingValues);
}

void XBooleanCheckBox::XsetValue (bool value)
{
    currentValue = value;
    // Without the notification suppressed, showing a value would come back through buttonClicked
    // as if the user had clicked.
    toggle.setToggleState (value, juce::dontSendNotification);
    xsetCaption (value ? onText : offText);
}

void XBooleanCheckBox::buttonClicked (juce::Button*)
{
    xacceptInput (toggle);
}

void XBooleanCheckBox::xacceptInput (juce::ToggleButton& source)
{
    // JUCE flips a toggle button's state before it calls its listeners, so this is already the new
    // value.
    const bool value = source.getToggleState();

    if (value == currentValue)
        return;

    // Stored and captioned before the report, so that a listener which reads this box or calls
    // XsetValue from its handler finds it up to date.
    currentValue = value;
    xsetCaption (value ? onText : offText);
    xreportChange (value);
}

//==============================================================================
XFileSelectionBox::XFileSelectionBox()
{
    using namespace XPropertyButtonRows;
    // The field stays disabled for good, as XsetEnable changes only its colour; the path changes
    // through the two buttons or the setters.
    fileName.setEnabled (false);
    fileName.setColour (juce::TextEditor::backgroundColourId, C_enabledBackgroundColour);
    selectButton.setButtonText (XLabelText::XgetLabel (selectLabel));
    clearButton.setButtonText (XLabelText::XgetLabel (clearLabel));
    selectButton.addListener (this);
    clearButton.addListener (this);
    container.addAndMakeVisible (fileName);
    container.addAndMakeVisible (selectButton);
    container.addAndMakeVisible (clearButton);
}

XFileSelectionBox::~XFileSelectionBox()
{
    selectButton.removeListener (this);
    clearButton.removeListener (this);
}

// Child bounds are relative to the container, so x and y appear only in its own. The upper half is
// the field; below it the buttons share what is left after a 30 pixel indent. At 200 by 50, each
// is 85 wide and 24 high, "Select" from 30 to 115 and "Clear" from 115 to 200. Anchoring "Clear"
// to the right edge leaves the odd pixel of an uneven width between them.
void XFileSelectionBox::xapplyBounds()
{
    container.setBounds (x, y, width, height);
    const int w = width, h = height;
    fileName.setBounds (0, 0, w, h / 2);
    selectButton.setBounds (30, h / 2 + 1, (w - 30) / 2, h / 2 - 1);
    clearButton.setBounds (w - (w - 30) / 2, h / 2 + 1, (w - 30) / 2, h / 2 - 1);
}

void XFileSelectionBox::XsetEnable (bool enabled)
{
    fileName.setColour (juce::TextEditor::backgroundColourId, enabled ? C_enabledBackgroundColour : C_disabledBackgroundColour);
    selectButton.setEnabled (enabled);
    clearButton.setEnabled (enabled);
}

void XFileSelectionBox::XsetMultipleDataValue()
{
    // With the marker as current path, whichever existing file is chosen next counts as a change
    // and is reported.
    currentPath = C_differingValues;
    fileName.setText (currentPath, false);
}

void XFileSelectionBox::XsetValue (const juce::String& path)
{
    currentPath = path;
    fileName.setText (path, false);
}

void XFileSelectionBox::buttonClicked (juce::Button* button)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (button == &clearButton)
    {
        // Clearing reports an empty path without comparing, so it also works when the field shows
        // the marker for differing objects.
        currentPath = {};
        fileName.setText ({}, false);
        xreportChange (juce::String());
        return;
    }

    if (button != &selectButton)
        return;

    // The settings object has to be initialized before its browse folder is bound by reference
    // below.
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    auto& folder = XSystemSetting::C_Singleton.browseFolder;
    juce::File chosen;

    // A false result leaves path, field and remembered folder untouched. With the default
    // extension the pattern is "*.png".
    if (! XMessageBox::XbrowseForFileToOpen (XLiteral::XgetLiteral (XPropertyButtonRows::chooseFileLiteral), folder, "*" + fileExtension, chosen))
        return;

    // Written through the reference into the settings, so the next browse is handed this folder,
    // even if the chosen file is turned down below.
    folder = chosen.getParentDirectory();
    const auto path = chosen.getFullPathName();

    // Stops a name that is no existing file, and a repeat of the current path, which would report
    // a change where there is none.
    if (path.isEmpty() || ! chosen.existsAsFile() || path == C_differingValues || path == currentPath)
        return;

    currentPath = path;
    fileName.setText (path, false);
    xreportChange (path);
}

//==============================================================================
XBaseActionButton::XBaseActionButton()
{
    button.addListener (this);
}

XBaseActionButton::~XBaseActionButton()
{
    button.removeListener (this);
}

void XBaseActionButton::XsetEnable (bool enabled)
{
    button.setEnabled (enabled);
    button.setColour (juce::TextButton::buttonColourId, enabled ? C_enabledBackgroundColour : C_disabledBackgroundColour);
}

void XBaseActionButton::XsetValue (const juce::String& text)
{
    actionText = text;
    button.setButtonText (text);
}

// Each click is reported, with no comparison against an earlier one: the caption is a request to
// act, and the same request may come twice.
void XBaseActionButton::buttonClicked (juce::Button*)
{
    xreportChange (actionText);
}

//==============================================================================
XBaseActionList::XBaseActionList() = default;

XBaseActionList::~XBaseActionList()
{
    // The buttons are still alive here; the owning array deletes them only after this body has
    // run.
    for (auto* b : rowButtons)
        b->removeListener (this);
}

void XBaseActionList::XsetEnable (bool enabled)
{
    // With keepLastRow set, a single remaining row cannot be deleted: one row gives off even when
    // enabled is true, two rows do not. The count is the one from the last XsetRows, so call this
    // after it for the rule to follow a new list.
    const bool off = ! enabled || (rowCount == 1 && keepLastRow);

    for (auto* b : rowButtons)
    {
        b->setEnabled (! off);
        b->setColour (juce::TextButton::buttonColourId, off ? C_disabledBackgroundColour : juce::Colours::pink);
    }
}

void XBaseActionList::XsetMultipleDataValue()
{
    // With no array and a count of zero, paint draws nothing and buttonClicked matches no row.
    rows = nullptr;
    rowCount = 0;
}

void XBaseActionList::XsetRows (juce::Array<juce::var>* newRows)
{
    // Only the pointer is kept, so the array must stay alive until another call replaces it.
    rows = newRows;
    rowCount = rows != nullptr ? rows->size() : 0;

    // A delete button for every row: the buttons made so far stay for the next list.
    while (rowButtons.size() < rowCount)
    {
        auto* b = rowButtons.add (new juce::TextButton (XLabelText::XgetLabel (XPropertyButtonRows::deleteLabel)));
        b->setColour (juce::TextButton::buttonColourId, juce::Colours::pink);
        b->addListener (this);
        addChildComponent (b);
    }

    // Buttons beyond the row count are hidden, not deleted. Going from five rows to three hides
    // the last two, and a later list of five shows them again.
    for (int i = 0; i < rowButtons.size(); ++i)
        rowButtons[i]->setVisible (i < rowCount);

    XsetSize (width, XheightFor (rowCount));
    // JUCE calls resized from setBounds only when the size changes. If the sheet had already given
    // the list this height, new buttons would otherwise get no bounds.
    resized();
    repaint();
}

void XBaseActionList::paint (juce::Graphics& g)
{
    if (rows == nullptr)
        return;

    const int w = getWidth();
    g.setFont (juce::Font (XLookAndFeel::C_fontSizeMedium));

    // The live size is checked as well as the stored count, because the array's owner may have
    // shortened it since XsetRows.
    for (int i = 0; i < rowCount && i < rows->size(); ++i)
    {
        g.setColour (C_disabledBackgroundColour);
        // Rows start 35 pixels apart and boxes are 28 high, leaving a gap of 7: row 2 covers 88 to
        // 116 and row 3 starts at 123. The box ends 2 pixels before the delete button at w - 32.
        g.fillRect (2, 18 + C_rowPitch * i, w - 36, 28);
        g.setColour (juce::Colours::black);
        g.drawFittedText ((*rows)[i].toString(), 2, 18 + C_rowPitch * i, w - 36, 18, juce::Justification::centredLeft, 2);
    }
}

void XBaseActionList::resized()
{
    const int w = getWidth();

    // Uses the same vertical formula as paint, which keeps each button level with its row's text;
    // change both together.
    for (int i = 0; i < rowCount && i < rowButtons.size(); ++i)
        rowButtons[i]->setBounds (w - 32, 18 + C_rowPitch * i, 30, 18);
}

void XBaseActionList::buttonClicked (juce::Button* button)
{
    for (int i = 0; i < rowCount && i < rowButtons.size(); ++i)
        if (rowButtons[i] == button)
        {
            xreportChange (i);
            // Leaves at once after the report, since the listener may answer by refilling the list
            // this loop walks.
            return;
        }
}

//==============================================================================
XBasePercentageBar::XBasePercentageBar()
{
    // An explicit text, even an empty one, replaces the percentage JUCE would write itself.
    bar.setTextToDisplay ({});
    bar.setColour (juce::ProgressBar::foregroundColourId, juce::Colours::grey);
}

void XBasePercentageBar::XsetEnable (bool enabled)
{
    bar.setEnabled (enabled);
    bar.setColour (juce::TextEditor::backgroundColourId, enabled ? C_enabledBackgroundColour : C_disabledBackgroundColour);
}

void XBasePercentageBar::XsetValue (double percent)
{
    text = juce::String::formatted ("%4.2f", percent) + "%";
    bar.setTextToDisplay (text);
    // The bar holds a reference to progress, so assigning it is enough to move the bar. Progress
    // runs from 0 to 1, and 100 or more is held just under 1 to stay out of JUCE's animation for
    // an undetermined progress: 120 shows as "120.00%" with progress 0.9999.
    progress = percent >= 100.0 ? 0.9999 : percent / 100.0;

    // The levels are fractions like progress, not percentages, and 0 switches a level off. Alarm
    // is tested first because a value above both levels must be red: with levels 0.8 and 0.9, 85
    // gives yellow and 95 red.
    const auto colour = (alarmLevel > 0.0 && progress >= alarmLevel) ? juce::Colours::red
                      : (warningLevel > 0.0 && progress >= warningLevel) ? juce::Colours::yellow
                      : juce::Colours::grey;
    bar.setColour (juce::ProgressBar::foregroundColourId, colour);
}
