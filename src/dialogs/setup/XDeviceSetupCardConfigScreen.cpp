/*
 * Lays out up to three groups from the unit's definition, which decides the slots that exist, and
 * fills them from a snapshot of its record, which says what sits in them. Activation and change
 * messages both end in xupdateCardDescription, which works out the group positions, refills the
 * fields and sets the tab's height. resized and paint read those stored positions, so controls and
 * drawn frames stay in line. A rate picked by the user takes another path through comboBoxChanged,
 * which either puts the unit's rate back in the box or sends the new one.
 */
#include "dialogs/setup/XDeviceSetupCardConfigScreen.h"

#include "definitions/RUZBoardDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XVarnelDeviceID.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"

namespace CardTab
{
    // Label rows.
    constexpr int emptySlot = 676, noOptions = 677, optionsTitle = 816, cardTitle = 337, danteTitle = 657, rateCaption = 200,
                  slotCaption = 338;
    // Message rows.
    constexpr int noDanteAt192k = 400, eraseQuestion = 371;

    // Rate numbers count from 0 while the box's item IDs count from 1, so this rate is item 3.
    constexpr int rate192k = 2;

    /** The shown name of a card definition ID; empty when it names no I/O board. */
    juce::String cardName (juce::int32 definitionID)
    {
        // Must come before the cast to unsigned below, which would turn a negative ID into a very
        // large one.
        if (definitionID <= 0)
            return {};

        // The cast gives null both for an unknown ID and for a definition of another kind, so
        // either one ends as an empty name.
        auto* card = dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) definitionID));
        return card != nullptr ? card->description : juce::String();
    }
}

XDeviceSetupCardConfigScreen::XDeviceSetupCardConfigScreen()
{
    danteCardField.setFont (XLookAndFeel::C_fontSizeLarge);
    for (auto& field : slotFields)
    {
        field.setFont (XLookAndFeel::C_fontSizeLarge);
        field.setEnabled (false);
    }

    danteCardField.setEnabled (false);

    // Item IDs are the rate number plus 1 because a ComboBox keeps ID 0 for "nothing selected".
    for (int rate = 0; rate < 3; ++rate)
        samplingRateBox.addItem (XSystemSetting::C_samplingRateName[rate], rate + 1);

    samplingRateBox.addListener (this);
    setSize (576, 45);
}

XDeviceSetupCardConfigScreen::~XDeviceSetupCardConfigScreen()
{
    samplingRateBox.removeListener (this);
}

void XDeviceSetupCardConfigScreen::XactivateScreen (XPhysicalDevice* unit)
{
    // The base call goes first, since the update reads physicalDevice and the bound proxy.
    XDeviceSetupScreen::XactivateScreen (unit);
    xupdateCardDescription();
}

void XDeviceSetupCardConfigScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    xupdateCardDescription();
}

int XDeviceSetupCardConfigScreen::xcurrentSamplingRate() const
{
    // The fallback 0 is also the number of the first rate, so a caller can't tell a missing record
    // from that rate.
    return XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (dynamic_cast<XVarnelDSPDeviceProxy*> (xboundProxy()), 0,
                                                            [] (const XVarnelDeviceID& r) { return (int) r.samplingRate; });
}

// Stacks the shown groups downwards with y as the next free top. A DSP unit with 4 slots and Dante
// gets options at 10 (y becomes 75), cards at 75 with height 150 (y becomes 235) and Dante at 235
// (y becomes 300), which is then the tab's height.
void XDeviceSetupCardConfigScreen::xupdateCardDescription()
{
    // Groups of the previously shown unit would stay visible without this reset, because the
    // branches below just switch groups on.
    optionsGroup = cardGroup = danteGroup = {};
    slotCount = 0;
    int y = 10;

    const bool varnelUnit = dynamic_cast<XVarnelPhysicalDevice*> (physicalDevice) != nullptr;
    const bool dspUnit = dynamic_cast<XVarnelDSPPhysicalDevice*> (physicalDevice) != nullptr;
    auto* varnelProxy = dynamic_cast<XVarnelDeviceProxy*> (xboundProxy());
    auto* definition = varnelProxy != nullptr ? varnelProxy->XgetDeviceDefinitionCache() : nullptr;
    // One snapshot serves all slots and the Dante card, so a name and its version come from the
    // same state of the record.
    auto record = varnelUnit && varnelProxy != nullptr ? varnelProxy->xgetVarnelSnapshot() : nullptr;

    if (varnelUnit)
    {
        if (dspUnit)
        {
            optionsGroup = { true, 10, 55 };
            y = 75;
        }

        if (definition != nullptr && definition->IOCARD_CONFIGURABLE && definition->IOCARD_MAX > 0)
        {
            // Capped at the number of fields, so the group's height and the captions drawn for it
            // never run past slotFields.
            slotCount = juce::jmin ((int) definition->IOCARD_MAX, C_slotCount);
            cardGroup = { true, y, 25 * slotCount + 50 };
            y += 25 * slotCount + 60;
        }

        if (definition != nullptr && definition->DANTE_OPTION_AVAILABLE)
        {
            danteGroup = { true, y, 55 };
            y += 65;
        }
    }

    // An empty slot shows the label text on the enabled colour and a filled one the card's name on
    // the disabled colour; neither can be edited.
    const auto showCard = [] (juce::TextEditor& field, const juce::String& name)
    {
        field.setText (name.isNotEmpty() ? name : XLabelText::XgetLabel (CardTab::emptySlot), juce::dontSendNotification);
        field.setColour (juce::TextEditor::backgroundColourId,
                         name.isNotEmpty() ? XGUIConstant::C_fieldDisabledColour : XGUIConstant::C_fieldEnabledColour);
        field.setEnabled (false);
    };

    // Slots count from 1 because entry 0 of the record's card arrays belongs to the Dante card;
    // the field array counts from 0, hence i - 1.
    for (int i = 1; i <= C_slotCount; ++i)
    {
        auto& field = slotFields[(size_t) (i - 1)];
        juce::String name;

        if (i <= slotCount && record != nullptr)
        {
            name = CardTab::cardName (record->cardObjectID[i]);

            // A version is added just to a known card. An ID without a board definition therefore
            // shows as an empty slot, even if the record holds a version for it.
            if (name.isNotEmpty() && record->cardVersion[i].isNotEmpty())
                name << " ( Version: " << record->cardVersion[i] << ")";
        }

        showCard (field, name);

        if (i <= slotCount)
            addAndMakeVisible (field);
        else
            removeChildComponent (&field);
    }

    showCard (danteCardField, danteGroup.shown && record != nullptr ? CardTab::cardName (record->cardObjectID[0]) : juce::String());

    if (danteGroup.shown)
        addAndMakeVisible (danteCardField);
    else
        removeChildComponent (&danteCardField);

    if (optionsGroup.shown && dspUnit)
    {
        addAndMakeVisible (samplingRateBox);
        auto* dspProxy = dynamic_cast<XVarnelDSPDeviceProxy*> (xboundProxy());
        auto* dspDefinition = dspProxy != nullptr ? dspProxy->XgetDeviceDefinitionCache() : nullptr;
        const auto& rates = dspDefinition != nullptr && dspDefinition->processor != nullptr ? dspDefinition->processor->samplingRates
                                                                                            : XVarnelDSPDeviceProxy::C_emptySamplingRateList;

        // All three items are switched off first, so a rate offered by the previous unit doesn't
        // stay selectable. With rates 0 and 1 listed, items 1 and 2 come back and item 3 stays
        // off.
        for (int id = 1; id <= 3; ++id)
            samplingRateBox.setItemEnabled (id, false);

        for (auto rate : rates)
            samplingRateBox.setItemEnabled (rate + 1, true);

        // Set without notification, so a refresh from the unit isn't taken for a choice by the
        // user.
        samplingRateBox.setSelectedId (xcurrentSamplingRate() + 1, juce::dontSendNotification);
        samplingRateBox.setEnabled (xisBoundDeviceOnline());
    }
    else
    {
        removeChildComponent (&samplingRateBox);
    }

    const bool anyGroup = optionsGroup.shown || cardGroup.shown || danteGroup.shown;
    setBounds (0, 0, getWidth(), anyGroup ? y : 45);
    // Called directly because setBounds calls resized only when the size changes, and groups can
    // move while the total height stays the same.
    resized();
    repaint();
}

//==============================================================================
void XDeviceSetupCardConfigScreen::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &samplingRateBox || dynamic_cast<XVarnelDSPPhysicalDevice*> (physicalDevice) == nullptr || ! xisBoundDeviceOnline())
        return;

    const int current = xcurrentSamplingRate();
    const int chosen = samplingRateBox.getSelectedId();

    // ID 0 means nothing is selected, and current + 1 is the item of the rate already in use;
    // neither needs a question or a command.
    if (chosen < 1 || chosen > 3 || chosen == current + 1)
        return;

    auto* unit = static_cast<XVarnelDSPPhysicalDevice*> (physicalDevice);

    // The highest rate is refused while a Dante card is installed, before the erase question is
    // asked, and the box returns to the old rate.
    if (chosen - 1 == CardTab::rate192k && unit->XhasDanteOptionCardInstalled())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (CardTab::noDanteAt192k));
        samplingRateBox.setSelectedId (current + 1, juce::dontSendNotification);
        return;
    }

    if (! XMessageBox::XshowYesCancelMessage (XLiteral::XgetLiteral (CardTab::eraseQuestion)))
    {
        samplingRateBox.setSelectedId (current + 1, juce::dontSendNotification);
        return;
    }

    // The box may have outlasted the unit.
    if (physicalDevice != nullptr)
        XVarnelDSPPhysicalDevice::XsetDeviceSamplingRate (xboundProxy(), chosen - 1);
}

//==============================================================================
void XDeviceSetupCardConfigScreen::resized()
{
    // Fields start at 195 and leave 70 free on the right: a width of 576 gives 311, ending at 506.
    const int w = getWidth();

    if (optionsGroup.shown)
        samplingRateBox.setBounds (195, optionsGroup.y + 25, w - 265, 20);

    if (cardGroup.shown)
        for (int i = 0; i < C_slotCount; ++i)
            slotFields[(size_t) i].setBounds (195, cardGroup.y + 45 + 25 * i, w - 265, 20);

    if (danteGroup.shown)
        danteCardField.setBounds (195, danteGroup.y + 25, w - 265, 20);
}

void XDeviceSetupCardConfigScreen::paint (juce::Graphics& g)
{
    const int w = getWidth();
    XfillBackground (g, getLocalBounds());

    auto* varnelProxy = dynamic_cast<XVarnelDeviceProxy*> (xboundProxy());
    auto* definition = varnelProxy != nullptr ? varnelProxy->XgetDeviceDefinitionCache() : nullptr;
    const bool offersOptions = definition != nullptr && (definition->IOCARD_CONFIGURABLE || definition->DANTE_OPTION_AVAILABLE);

    // The notice replaces the groups for a unit of another family, and for one with neither an
    // options group nor configurable cards nor a Dante option.
    if (dynamic_cast<XVarnelPhysicalDevice*> (physicalDevice) == nullptr || ! (optionsGroup.shown || offersOptions))
    {
        XdrawNothingToShow (g, XLabelText::XgetLabel (CardTab::noOptions));
        return;
    }

    if (optionsGroup.shown)
    {
        XdrawGroupBox (g, w, optionsGroup.y, optionsGroup.height, XLabelText::XgetLabel (CardTab::optionsTitle));
        XdrawCaption (g, XLabelText::XgetLabel (CardTab::rateCaption), 75, optionsGroup.y + 25);
    }

    if (cardGroup.shown)
    {
        XdrawGroupBox (g, w, cardGroup.y, cardGroup.height, XLabelText::XgetLabel (CardTab::cardTitle));

        // Uses the same offsets as resized, so a caption sits beside its field: with the group at
        // 75, slot 3 is at 75 + 45 + 50 = 170. Change both together.
        for (int i = 1; i <= slotCount; ++i)
            XdrawCaption (g, XLabelText::XgetLabel (CardTab::slotCaption) + juce::String (i), 75, cardGroup.y + 45 + 25 * (i - 1));
    }

    if (danteGroup.shown)
    {
        XdrawGroupBox (g, w, danteGroup.y, danteGroup.height, XLabelText::XgetLabel (CardTab::danteTitle));
        XdrawCaption (g, XLabelText::XgetLabel (CardTab::danteTitle), 75, danteGroup.y + 25);
    }
}
