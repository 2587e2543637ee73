/*
 * Collects a number, a name and a mute flag for a new project preset and adds it to the preset
 * list given to XsetupDialog. The user sees numbers from 1, while the list and the dialog's result
 * use slots from 0, so number 5 is slot 4. XsetupDialog has to run before a showing, as it fills
 * the number box and sets the list that OK and the Return key work on. Refused input leaves the
 * dialog open; an attempted add ends it, whether it succeeds or not.
 */
#include "dialogs/XZidadidNewPresetDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "services/XLiteral.h"
#include "services/XNameByteLimit.h"

namespace NewPresetText
{
    constexpr XLabelTextID muteRow = 300, selectNumberRow = 301, uniqueNameRow = 302;
    constexpr int invalidNumberLiteral = 86, emptyNameLiteral = 87, duplicateNameLiteral = 88, addFailedLiteral = 89;

    /** The name proposed for a preset number. */
    juce::String proposedName (int number) { return "Preset " + juce::String (number); }
}

XZidadidNewPresetDialog* XZidadidNewPresetDialog::C_Singleton = nullptr;

XZidadidNewPresetDialog* XZidadidNewPresetDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidNewPresetDialog();

    return C_Singleton;
}

XZidadidNewPresetDialog::XZidadidNewPresetDialog()
{
    // 0 is a valid slot and therefore a valid result, so cancelling needs a value outside the
    // slots.
    cancelResult = C_cancelled;

    topLineLabel.setFont (XLookAndFeel::C_fontSizeTitle);
    topLineLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    topLineLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (topLineLabel);

    for (auto [label, row] : { std::pair { &numberLabel, NewPresetText::selectNumberRow }, std::pair { &nameLabel, NewPresetText::uniqueNameRow } })
    {
        XsetupCaption (*label, XLabelText::XgetLabel (row), juce::Justification::centredLeft);
        label->setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenLabelColour);
        addAndMakeVisible (*label);
    }

    numberBox.setColour (juce::ComboBox::textColourId, juce::Colours::black);
    addAndMakeVisible (numberBox);

    nameField.setFont (XLookAndFeel::C_fontSizeLarge);
    nameField.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    nameField.addListener (this);
    addAndMakeVisible (nameField);

    muteToggle.setButtonText (XLabelText::XgetLabel (NewPresetText::muteRow));
    addAndMakeVisible (muteToggle);

    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);

    setSize (480, 260);
}

XZidadidNewPresetDialog::~XZidadidNewPresetDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

// A list whose parent is not a project yields an empty text, which counts as nothing to warn
// about. The result only tells whether a box was shown; it does not say whether the preset may be
// used.
bool XZidadidNewPresetDialog::XtellDevicesBeyondPreset (const XProjectPresetContainer& presets, int slot)
{
    auto* project = dynamic_cast<const XProjectContainer*> (presets.parent);
    const auto text = project != nullptr ? XPelorandDSPDevice::XpresetBeyondDevicesText (*project, slot) : juce::String();

    if (text.isEmpty())
        return false;

    XMessageBox::XshowWarningMessage (text);
    return true;
}

bool XZidadidNewPresetDialog::XisNumberFree (const XProjectPresetContainer& presets, int number)
{
    // The range is tested before the cast, since number 0 would otherwise turn into slot 65535. A
    // slot counts as free when its name is empty, so a preset stored without a name would look
    // free; xcreatePreset refuses such names.
    return number >= 1 && number <= XProjectPreset::C_slotCount && presets.XgetSlotName ((juce::uint16) (number - 1)).isEmpty();
}

void XZidadidNewPresetDialog::XsetupDialog (XProjectPresetContainer* presets, unsigned int count, const juce::String& topLine)
{
    presetContainer = presets;
    numberCount = count;

    // Without a list the controls keep their earlier content, and OK then just ends with
    // C_cancelled.
    if (presets == nullptr)
        return;

    topLineLabel.setText (topLine, juce::dontSendNotification);
    nameField.clear();
    numberBox.clear (juce::dontSendNotification);

    // A number a schedule or a preset button still recalls is not offered: the new preset
    // would be recalled in the deleted one's place.
    std::set<juce::uint16> named;

    // When the parent is not a project, the set stays empty and only the occupied slots are left
    // out below.
    if (auto* project = dynamic_cast<XProjectContainer*> (const_cast<XBaseObject*> (presets->parent)))
        named = project->XgetReferences().XgetNamedPresets();

    // The item ID is the number itself, which fits JUCE's rule that ID 0 means no selection. With
    // slots 0 and 2 occupied and no references, the list starts 2, 4, 5.
    for (int n = 1; n <= (int) juce::jmin (count, (unsigned int) XProjectPreset::C_slotCount); ++n)
        if (XisNumberFree (*presets, n) && named.count ((juce::uint16) (n - 1)) == 0)
            numberBox.addItem (juce::String (n), n);

    numberBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
    // With no free number nothing is selected, so the proposal reads "Preset 0" and OK stops at
    // the number check.
    nameField.setText (NewPresetText::proposedName (juce::jmax (0, numberBox.getSelectedId())), juce::dontSendNotification);
}

void XZidadidNewPresetDialog::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    g.setColour (juce::Colours::grey);
    g.drawRect (getLocalBounds(), 1);
}

void XZidadidNewPresetDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    // The column is 400 wide, or leaves 20 on each side in a window narrower than 440: a width of
    // 480 gives x = 40, a width of 300 gives a column of 260 at x = 20.
    const int c = w < 440 ? w - 40 : 400;
    const int x = (w - c) / 2;
    topLineLabel.setBounds (x, 20, c, 25);
    numberLabel.setBounds (x, 50, c, 20);
    numberBox.setBounds (x, 75, c, 20);
    nameLabel.setBounds (x, 100, c, 20);
    nameField.setBounds (x, 125, c, 20);
    muteToggle.setBounds (x, 165, c, 20);
    okButton.setBounds (w / 2 - 110, h - 40, 70, 30);
    cancelButton.setBounds (w / 2 + 40, h - 40, 70, 30);
}

void XZidadidNewPresetDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        xcreatePreset();
    else if (button == &cancelButton)
        XexitDialog (C_cancelled);
}

void XZidadidNewPresetDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    xcreatePreset();
}

void XZidadidNewPresetDialog::xcreatePreset()
{
    if (presetContainer == nullptr)
    {
        XexitDialog (C_cancelled);
        return;
    }

    // Number 1 becomes slot 0. With no selection, 0 - 1 wraps to 65535, which the next check
    // refuses.
    const auto preset = (juce::uint16) (numberBox.getSelectedId() - 1);
    const auto name = nameField.getText();

    // The slot is 0-based, so a numberCount of 200 accepts up to slot 199, which is number 200.
    // Whether it is free is asked again because the box was filled in XsetupDialog and the list
    // may have changed since.
    if (preset >= numberCount || ! XisNumberFree (*presetContainer, preset + 1))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (NewPresetText::invalidNumberLiteral));
        return;
    }

    if (name.isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (NewPresetText::emptyNameLiteral));
        return;
    }

    // The units keep 32 bytes of a preset's name: a longer one would reach them cut.
    if (juce::String refusal; ! XNameByteLimit::Xcheck (name, XDSPQueltoPreset::C_nameSize, refusal))
    {
        XMessageBox::XshowWarningMessage (refusal);
        return;
    }

    // Goes through all slots, not just the numbers offered, so a name used beyond numberCount is
    // refused as well. The comparison is exact, so names differing in case count as different.
    for (juce::uint16 id = 0; id < XProjectPreset::C_slotCount; ++id)
        if (auto* other = presetContainer->XgetProjectPreset (id); other != nullptr && other->name == name)
        {
            XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (NewPresetText::duplicateNameLiteral));
            nameField.clear();
            return;
        }

    if (presetContainer->XaddProjectPresetData (preset, name, muteToggle.getToggleState()))
    {
        // The preset is already stored here, so the warning informs without undoing anything, and
        // the dialog still ends with the new slot.
        XtellDevicesBeyondPreset (*presetContainer, preset);
        XexitDialog (preset);
        return;
    }

    XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (NewPresetText::addFailedLiteral));
    XexitDialog (C_cancelled);
}
