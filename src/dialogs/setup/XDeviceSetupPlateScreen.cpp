/*
 * Gives the wall-plate tabs their common send, refusal, name-check and display steps. The class of
 * the bound unit decides whether controls are shown, while the class of its proxy decides whether
 * a setting can be sent or a read requested. The result of xsendToPlate can be handed to xtaken,
 * which collects refused settings for the line xdrawRefusals paints, until xforgetRefusals empties
 * the list. The modifying flag is only read here, so a tab has to set it before calling
 * xshowEditState.
 */
#include "dialogs/setup/XDeviceSetupPlateScreen.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XVarnelDeviceID.h"
#include "net/protocols/XVarnelMessage.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"

namespace PlateScreenText
{
    constexpr int enabled = 940, disabled = 941; // label rows
    constexpr int emptyName = 490, longName = 491; // message rows
}

bool XDeviceSetupPlateScreen::xisPlate() const
{
    return dynamic_cast<XVarnelQVTIOPhysicalDevice*> (physicalDevice) != nullptr;
}

bool XDeviceSetupPlateScreen::xisOnlinePlate() const
{
    return xisPlate() && xisBoundDeviceOnline();
}

bool XDeviceSetupPlateScreen::xisLoggedIn() const
{
    // Without a bound unit, or with a proxy of another family, the cast gives null and the answer
    // is not logged in.
    auto* family = dynamic_cast<XPelorandDeviceProxy*> (xboundProxy());
    return family != nullptr && family->XisDevicePasswordValid();
}

std::unique_ptr<XVarnelDeviceID> XDeviceSetupPlateScreen::xplateRecord() const
{
    auto* plate = dynamic_cast<XVarnelQVTIODeviceProxy*> (xboundProxy());
    return plate != nullptr ? plate->xgetVarnelSnapshot() : nullptr;
}

bool XDeviceSetupPlateScreen::xsendToPlate (const juce::String& target, const juce::String& value, bool asText)
{
    // The record is a copy owned by this call, so it stays valid while the service waits for the
    // plate's reply.
    auto record = xplateRecord();
    auto* service = XVarnelService::XgetInstance();

    if (record == nullptr || service == nullptr)
        return false;

    return asText ? service->XsendTCPStringCommand (record.get(), VARNEL_COMMAND_SET_STR, target, value)
                  : service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, target, value);
}

bool XDeviceSetupPlateScreen::xtaken (bool taken, const juce::String& setting)
{
    if (! taken)
    {
        // A setting refused twice is named once, and the repaint is needed only here because an
        // accepted setting leaves the line unchanged.
        refusedSettings.addIfNotAlreadyThere (setting);
        repaint();
    }

    return taken;
}

void XDeviceSetupPlateScreen::xforgetRefusals()
{
    if (! refusedSettings.isEmpty())
    {
        refusedSettings.clear();
        repaint();
    }
}

juce::String XDeviceSetupPlateScreen::xrefusalText() const
{
    if (refusedSettings.isEmpty())
        return {};

    return XLiteral::XformatLiteral (XMessageRow::plateSettingsRefused, { refusedSettings.joinIntoString (", ") });
}

void XDeviceSetupPlateScreen::xdrawRefusals (juce::Graphics& g, int y) const
{
    if (refusedSettings.isEmpty())
        return;

    g.setColour (juce::Colours::red);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    // The 55 pixel margin is kept on both sides, so a tab 576 wide gives the text 466 pixels. A
    // longer list is squeezed into the single line rather than wrapped.
    g.drawFittedText (xrefusalText(), 55, y, getWidth() - 110, 18, juce::Justification::centredLeft, 1);
}

void XDeviceSetupPlateScreen::xrequestRead (int command)
{
    // An offline plate is not asked, and a unit without a wall-plate proxy is passed over
    // silently.
    if (auto* plate = dynamic_cast<XVarnelQVTIODeviceProxy*> (xboundProxy()); plate != nullptr && xisBoundDeviceOnline())
        plate->XprocessRemoteCommand (0, (XProxyCommandType) command, {});
}

bool XDeviceSetupPlateScreen::xcheckName (juce::TextEditor& field, const juce::String& prefix, const juce::String& stored)
{
    // The warning takes the focus from the field, which would check it again.
    if (checkingName)
        return false;

    const int length = field.getText().length();

    // The text is counted untrimmed: 1 and 32 characters pass, 0 gets the empty-name warning and
    // 33 the long-name one. A name made of spaces passes too.
    if (length >= 1 && length <= C_maxNameLength)
        return true;

    // Set before the warning opens and restored on every way out, so the focus loss it causes
    // returns at the guard above instead of opening a second warning.
    const juce::ScopedValueSetter<bool> checking (checkingName, true);
    XMessageBox::XshowWarningMessage (prefix + XLiteral::XgetLiteral (length < 1 ? PlateScreenText::emptyName : PlateScreenText::longName));
    field.setText (stored, juce::dontSendNotification);
    return false;
}

void XDeviceSetupPlateScreen::xshowToggle (juce::TextButton& toggle, const juce::String& prefix, bool on, juce::Colour onColour)
{
    toggle.setButtonText (prefix + XLabelText::XgetLabel (on ? PlateScreenText::enabled : PlateScreenText::disabled));
    toggle.setColour (juce::TextButton::buttonColourId, on ? onColour : juce::Colours::grey);
    // Both text colours are set because a TextButton picks one by its own toggle state, which is
    // independent of the on value shown here.
    toggle.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    toggle.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

void XDeviceSetupPlateScreen::xshowEditState (std::initializer_list<juce::Component*> editControls, juce::Button& modify,
                                              juce::Button& apply, juce::Button& cancel)
{
    const auto background = modifying ? XGUIConstant::C_fieldEnabledColour : XGUIConstant::C_fieldDisabledColour;

    for (auto* c : editControls)
    {
        c->setEnabled (modifying);

        // Only editors and combo boxes have a field background to change; other controls, such as
        // buttons, just follow the enabled state.
        if (auto* editor = dynamic_cast<juce::TextEditor*> (c))
            editor->setColour (juce::TextEditor::backgroundColourId, background);
        else if (auto* box = dynamic_cast<juce::ComboBox*> (c))
            box->setColour (juce::ComboBox::backgroundColourId, background);
    }

    apply.setVisible (modifying);
    cancel.setVisible (modifying);
    modify.setVisible (! modifying);
}

bool XDeviceSetupPlateScreen::xplaceControls (std::initializer_list<juce::Component*> controls)
{
    const bool plate = xisPlate();

    for (auto* c : controls)
    {
        // Adding also makes a control visible. If Apply and Cancel are in the list, xshowEditState
        // has to run afterwards to hide them outside an edit.
        if (plate)
            addAndMakeVisible (c);
        else
            removeChildComponent (c);
    }

    return plate;
}
