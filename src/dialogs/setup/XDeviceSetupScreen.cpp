/*
 * Binds a set-up tab to one unit at a time and supplies the name check, shared drawing and rename
 * flow for the tabs. Binding registers the screen both as change listener and as status listener,
 * and xunbind undoes the two together before forgetting the unit. XNameEditFlow keeps the field,
 * its buttons and the editing flag in step, and leaves the decision about a typed name to the
 * tab's callback, for which XconfirmNewDeviceName offers the usual checks.
 */
#include "dialogs/setup/XDeviceSetupScreen.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XNameByteLimit.h"

XDeviceSetupScreen::~XDeviceSetupScreen()
{
    // Without this the unit would keep pointers to a destroyed screen in its listener lists.
    xunbind();
}

void XDeviceSetupScreen::XdeviceDestroyedHandler (XComponent* unit)
{
    // The destruction of a unit other than the bound one is ignored. The virtual call lets a
    // derived tab drop its own state along with the binding.
    if (unit != nullptr && unit == static_cast<XComponent*> (physicalDevice))
        XdeActivateScreen();
}

void XDeviceSetupScreen::XactivateScreen (XPhysicalDevice* unit)
{
    JUCE_ASSERT_MESSAGE_THREAD

    xunbind();
    // Assigned only after xunbind, which needs the old pointer to leave the previous unit's lists.
    // A null unit leaves the screen inactive.
    physicalDevice = unit;

    if (unit == nullptr)
        return;

    unit->addChangeListener (this);
    unit->statusListeners.addIfNotAlreadyThere (this);
}

void XDeviceSetupScreen::XdeActivateScreen()
{
    JUCE_ASSERT_MESSAGE_THREAD
    xunbind();
}

void XDeviceSetupScreen::xunbind()
{
    // Makes repeated calls harmless, for instance when a tab is deactivated and then destroyed.
    if (physicalDevice == nullptr)
        return;

    physicalDevice->removeChangeListener (this);
    physicalDevice->statusListeners.removeAllInstancesOf (this);
    physicalDevice = nullptr;
}

bool XDeviceSetupScreen::XconfirmNewDeviceName (const juce::String& currentName, juce::TextEditor& nameField, std::optional<int> byteLimit)
{
    // Message rows.
    constexpr int sameName = 101, emptyName = 51, nameTaken = 52, willRename = 103, proceed = 36;
    const auto newName = nameField.getText();

    // The comparison is exact, so "Amp" against "Amp " counts as a change. The field needs no
    // restoring here, as it already shows the current name.
    if (newName == currentName)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (sameName));
        return false;
    }

    // Trimming serves this test only: "   " is refused, but " A " goes on with its spaces.
    if (newName.trim().isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (emptyName));
        nameField.setText (currentName, juce::dontSendNotification);
        return false;
    }

    // Refused whole rather than cut by the unit's field: the name checked against the others
    // below is then exactly the name the unit will hold.
    if (juce::String refusal; byteLimit.has_value() && ! XNameByteLimit::Xcheck (newName, *byteLimit, refusal))
    {
        XMessageBox::XshowWarningMessage (refusal);
        nameField.setText (currentName, juce::dontSendNotification);
        return false;
    }

    // Without a manager no other unit is known, so every name is free.
    auto* manager = XPhysicalDeviceManager::XgetInstanceIfExists();

    if (manager != nullptr && ! manager->XcheckAvailableDeviceName (newName))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (nameTaken));
        nameField.setText (currentName, juce::dontSendNotification);
        return false;
    }

    // Answering No leaves the typed text in the field; putting the stored name back is then up to
    // the caller, as XNameEditFlow does through XcancelNameChange.
    return XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (willRename) + "\"" + newName + "\"" + XLiteral::XgetLiteral (proceed));
}

//==============================================================================
void XDeviceSetupScreen::XfillBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (XGUIConstant::C_dialogScreenBackgroundColour);
    g.fillRect (area);
}

void XDeviceSetupScreen::XdrawGroupBox (juce::Graphics& g, int width, int top, int height, const juce::String& title, int titleOffset)
{
    // Leaves 50 pixels on either side: a width of 576 gives a frame from x 50 to x 526.
    XdrawFrame (g, { 50, top, width - 100, height });

    g.setColour (XGUIConstant::C_dialogScreenGroupTextColour);
    g.setFont (XLookAndFeel::C_fontSizeMedium);
    g.drawText (title, 55, top + titleOffset, 400, 15, juce::Justification::centredLeft, true);
}

void XDeviceSetupScreen::XdrawFrame (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (XGUIConstant::C_dialogScreenGroupBoxColour);
    g.drawRoundedRectangle (area.toFloat(), 5.0f, 1.0f);
}

void XDeviceSetupScreen::XdrawCaption (juce::Graphics& g, const juce::String& text, int x, int y, int width, int height)
{
    g.setColour (XGUIConstant::C_dialogScreenTextColour);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawText (text, x, y, width, height, juce::Justification::centredLeft, true);
}

void XDeviceSetupScreen::XdrawNothingToShow (juce::Graphics& g, const juce::String& text)
{
    g.setColour (juce::Colours::red);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawText (text, 55, 22, 400, 15, juce::Justification::centredLeft, true);
}

//==============================================================================
namespace NameEditRows
{
    // Label rows of the name field's button.
    constexpr int modify = 220, apply = 225;
}

// The controls are held by reference and must outlive the flow. The two callbacks are kept and run
// only when needed, so a cancel shows the name as it is at that moment.
XNameEditFlow::XNameEditFlow (juce::Component& owner, juce::TextEditor& field, juce::Button& modify, juce::Button& cancel,
                              std::function<juce::String()> stored, std::function<bool()> apply)
    : tab (owner), nameField (field), modifyButton (modify), cancelButton (cancel), storedName (std::move (stored)), applyName (std::move (apply))
{
}

bool XNameEditFlow::XbuttonClicked (juce::Button* button)
{
    if (button == &modifyButton)
    {
        // One button serves both steps: the editing flag decides whether a click starts the edit
        // or applies it.
        if (! editing)
        {
            editing = true;
            modifyButton.setButtonText (XLabelText::XgetLabel (NameEditRows::apply));
            nameField.setEnabled (true);
            nameField.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldEnabledColour);
            tab.addAndMakeVisible (cancelButton);

            // JUCE expects a component to be on screen before it takes the keyboard focus.
            if (tab.isShowing())
                nameField.grabKeyboardFocus();
        }
        else if (! XapplyNameChange())
            XcancelNameChange();

        return true;
    }

    if (button == &cancelButton)
    {
        XcancelNameChange();
        return true;
    }

    return false;
}

void XNameEditFlow::XreturnKeyPressed()
{
    // Only an edit is applied: Return in the disabled field does nothing.
    if (editing && ! XapplyNameChange())
        XcancelNameChange();
}

void XNameEditFlow::XescapeKeyPressed()
{
    if (editing)
        XcancelNameChange();
}

bool XNameEditFlow::XapplyNameChange()
{
    // Cleared before the callback, which may open a message box: a Return or Escape reaching the
    // flow meanwhile finds no edit and does nothing.
    editing = false;

    // On a refusal the field and buttons still look as during an edit, so the caller has to follow
    // with XcancelNameChange, as the click and Return handlers do.
    if (! applyName())
        return false;

    // The accepted text stays in the field; the stored name is not read back here.
    XendEdit();
    return true;
}

void XNameEditFlow::XcancelNameChange()
{
    XendEdit();
    nameField.setText (storedName(), juce::dontSendNotification);
}

void XNameEditFlow::XendEdit()
{
    // Needed for a cancel, which arrives with the flag still set. The whole method can also run
    // outside an edit, where it just sets the resting state again.
    editing = false;
    modifyButton.setButtonText (XLabelText::XgetLabel (NameEditRows::modify));
    nameField.setEnabled (false);
    nameField.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
    // Only detaches the button; the tab still owns it and the next edit adds it again.
    tab.removeChildComponent (&cancelButton);
}
