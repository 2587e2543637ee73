#include "dialogs/setup/XDanteDeviceSetupGeneralScreen.h"

#include "dante/dante_common/dante_types.h"
#include "dialogs/setup/XDeviceSetupScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XUtility.h"

namespace DanteGeneralTab
{
    // Label rows.
    constexpr int identify = 628, cancel = 80, modify = 220, softReset = 342, nameTitle = 131, identityTitle = 196,
                  resetTitle = 198, nameCaption = 199, fixedName = 345, identifyCaption = 629;
    constexpr int identityCaptions[] = { 24, 343, 344, 353, 191, 192 };

    // Message rows.
    constexpr int identifySent = 222, askSoftReset = 104, softResetSent = 105, sameName = 101, invalidCharacters = 102,
                  emptyName = 51, renameBreaksRoutes = 99, renameTo = 100, proceed = 36, moduleResetInGeneralTab = 109,
                  moduleResetUnsupported = 110, identifyNote = 223;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }
    const juce::String& message (int row) { return XLiteral::XgetLiteral (row); }

    juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
}

XDanteDeviceSetupGeneralScreen::XDanteDeviceSetupGeneralScreen()
    : nameEdit (*this, nameField, modifyButton, cancelButton, [this] { return xdanteName(); }, [this] { return xrenameDevice(); })
{
    using namespace DanteGeneralTab;
    identifyButton.setButtonText (label (identify));
    cancelButton.setButtonText (label (cancel));
    modifyButton.setButtonText (label (modify));
    softResetButton.setButtonText (label (softReset));

    for (auto* b : { &identifyButton, &cancelButton, &modifyButton, &softResetButton })
        b->addListener (this);

    nameField.setFont (XLookAndFeel::C_fontSizeLarge);
    nameField.setMultiLine (false);
    nameField.addListener (this);
    setSize (576, 10);
}

juce::String XDanteDeviceSetupGeneralScreen::xdanteName() const
{
    auto* unit = xboundUnit();
    return unit != nullptr ? unit->XgetDanteDeviceName() : juce::String();
}

void XDanteDeviceSetupGeneralScreen::xshowBoundDevice()
{
    using namespace DanteGeneralTab;
    const bool bound = detailDevice != nullptr;
    auto* unit = xboundUnit();

    nameBoxShown = identityBoxShown = resetBoxShown = bound;
    softResetOffered = moduleOperations && unit != nullptr && (unit->XgetDanteDeviceCapability() & C_softResetCapability) != 0;
    nameEditable = moduleOperations && bound;
    nameEdit.editing = false;
    modifyButton.setButtonText (label (modify));
    int y = 10;

    if (bound)
    {
        nameBoxTop = 10;
        addAndMakeVisible (nameField);
        nameField.setText (xdanteName(), juce::dontSendNotification);
        nameField.setEnabled (false);
        nameField.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldDisabledColour);

        if (nameEditable)
            addAndMakeVisible (modifyButton);
        else
            removeChildComponent (&modifyButton);

        removeChildComponent (&cancelButton);
        y = 75;
        identityBoxTop = y;
        y += 240;
        resetBoxTop = y;
        y += 65;

        if (softResetOffered)
            addAndMakeVisible (softResetButton);
        else
            removeChildComponent (&softResetButton);
    }
    else
    {
        removeChildComponent (&nameField);
        nameField.setVisible (false);
        removeChildComponent (&modifyButton);
        removeChildComponent (&cancelButton);
        removeChildComponent (&softResetButton);
    }

    addAndMakeVisible (identifyButton);
    setBounds (0, 0, getWidth(), y);
    resized();
    repaint();
}

//==============================================================================
void XDanteDeviceSetupGeneralScreen::buttonClicked (juce::Button* button)
{
    using namespace DanteGeneralTab;

    if (detailDevice == nullptr)
        return;

    auto* unit = xboundUnit();

    if (button == &identifyButton)
    {
        // A unit without a Dante device sends nothing; the note is shown all the same.
        if (unit != nullptr)
            unit->XsendDeviceIdentify();

        XMessageBox::XshowInfoMessage (message (identifySent));
    }
    else if (button == &softResetButton)
    {
        if (! XMessageBox::XshowYesNoMessage (message (askSoftReset) + quoted (xdanteName())))
            return;

        // The unit may have gone while the question was open.
        if (auto* stillThere = xboundUnit())
            stillThere->XsendDeviceSoftReset();

        XMessageBox::XshowInfoMessage (message (softResetSent));
    }
    else
        nameEdit.XbuttonClicked (button);
}

void XDanteDeviceSetupGeneralScreen::textEditorReturnKeyPressed (juce::TextEditor&)
{
    nameEdit.XreturnKeyPressed();
}

void XDanteDeviceSetupGeneralScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    nameEdit.XescapeKeyPressed();
}

bool XDanteDeviceSetupGeneralScreen::xrenameDevice()
{
    using namespace DanteGeneralTab;
    const auto oldName = xdanteName();
    const auto newName = nameField.getText();

    if (newName == oldName)
    {
        XMessageBox::XshowWarningMessage (message (sameName));
        return false;
    }

    // A Dante unit cannot be nameless: an emptied field is refused like a blank name.
    if (newName.isEmpty())
    {
        XMessageBox::XshowWarningMessage (message (emptyName));
        return false;
    }

    juce::String offending;

    for (auto c : newName)
        if (! XUtility::C_validDanteDeviceNameChar.containsChar (c))
            offending += juce::String::charToString (c);

    if (offending.isNotEmpty())
    {
        XMessageBox::XshowWarningMessage (message (invalidCharacters) + offending);
        return false;
    }

    // The rest of the Dante stack's rule (its length, its ends): a name it refuses is never sent.
    // Only letters, digits and "-" have come this far, so its characters are its bytes.
    if (! dante_name_is_valid_device_name (newName.toRawUTF8()))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (newName.length() >= DANTE_NAME_LENGTH ? XMessageRow::danteDeviceNameTooLong
                                                                                                      : XMessageRow::danteDeviceNameEnds));
        return false;
    }

    if (! XMessageBox::XshowYesNoMessage (message (renameBreaksRoutes) + quoted (oldName) + message (renameTo) + quoted (newName) + message (proceed)))
        return false;

    // The unit may have gone while the question was open.
    if (auto* unit = xboundUnit())
        unit->XconfigSetDeviceName (newName);

    return true;
}

//==============================================================================
void XDanteDeviceSetupGeneralScreen::resized()
{
    const int w = getWidth();

    if (nameBoxShown)
    {
        nameField.setBounds (195, nameBoxTop + 20, w - 370, 20);
        modifyButton.setBounds (w - 170, nameBoxTop + 20, 50, 25);
        cancelButton.setBounds (w - 120, nameBoxTop + 20, 50, 25);
    }

    if (identityBoxShown)
        identifyButton.setBounds (195, identityBoxTop + 170, 200, 25);

    if (resetBoxShown)
        softResetButton.setBounds ((w - 150) / 2, resetBoxTop + 20, 150, 25);
}

void XDanteDeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    using namespace DanteGeneralTab;
    XDeviceSetupScreen::XfillBackground (g, g.getClipBounds());
    const int w = getWidth();

    if (nameBoxShown)
    {
        XDeviceSetupScreen::XdrawGroupBox (g, w, nameBoxTop, 55, label (nameTitle));
        XDeviceSetupScreen::XdrawCaption (g, label (nameCaption), 75, nameBoxTop + 20);

        if (! nameEditable)
        {
            g.setColour (juce::Colours::red);
            g.drawText (label (fixedName), w - 170, nameBoxTop + 20, 100, 20, juce::Justification::centredLeft, true);
        }
    }

    auto* unit = xboundUnit();

    if (identityBoxShown)
    {
        const int t = identityBoxTop;
        XDeviceSetupScreen::XdrawGroupBox (g, w, t, 230, label (identityTitle));

        for (int k = 0; k < 6; ++k)
            XDeviceSetupScreen::XdrawCaption (g, label (identityCaptions[k]), 75, t + 20 + 25 * k);

        XDeviceSetupScreen::XdrawCaption (g, label (identifyCaption), 75, t + 170);

        if (detailDevice != nullptr)
        {
            const juce::String values[] = {
                unit != nullptr ? unit->XgetDanteDeviceVendor() : juce::String(),
                unit != nullptr ? unit->XgetDanteDeviceProductType() : juce::String(),
                unit != nullptr ? unit->XgetDanteDeviceProductVersion() : juce::String(),
                unit != nullptr ? unit->XgetDanteDeviceModelName() : juce::String(),
                unit != nullptr ? unit->XgetDanteDeviceSWVersion() : juce::String(),
                unit != nullptr ? unit->XgetDanteDeviceFWVersion() : juce::String(),
            };

            for (int k = 0; k < 6; ++k)
                XDeviceSetupScreen::XdrawCaption (g, values[k], 195, t + 20 + 25 * k, w - 265);

            g.drawFittedText (message (identifyNote), 195, t + 195, w - 265, 40, juce::Justification::centredLeft, 2);
        }
    }

    if (resetBoxShown)
    {
        XDeviceSetupScreen::XdrawGroupBox (g, w, resetBoxTop, 55, label (resetTitle));

        if (! softResetOffered && detailDevice != nullptr)
        {
            const bool unitResets = unit != nullptr && (unit->XgetDanteDeviceCapability() & C_softResetCapability) != 0;
            g.setColour (XGUIConstant::C_dialogScreenTextColour);
            g.setFont (XLookAndFeel::C_fontSizeLarge);
            g.drawText (message (unitResets ? moduleResetInGeneralTab : moduleResetUnsupported), 50, resetBoxTop + 20, w - 100, 25,
                        juce::Justification::centred, true);
        }
    }
}
