/*
 * Builds the set-up dialog for a device and the scrolled screen inside it. XsetupScreen reads the
 * device's definition, stacks the sections it offers from top to bottom in one running height, and
 * stores each section's place; resized and paint then work from those stored places, so their
 * offsets must agree. A choice in a box comes back through XpropertyDataChangedHandler, goes on to
 * the device, and XupdateCardSelection then reads the device again. The dialog and its screen are
 * reached through static pointers, so XgetInstance has to run before XsetupDialog has any effect.
 */
#include "dialogs/setup/XDeviceCardConfigDialog.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"

namespace CardConfigText
{
    // Label rows.
    constexpr XLabelTextID disable = 269, enableAsMaster = 721, cardTitle = 337, cardSlot = 338, danteTitle = 657, systemTitle = 717,
                           scheduler = 719, controller = 720, noOptions = 677, templateTitle = 854;
    // Message rows.
    constexpr int introduction = 346, schedulerAbout = 347, controllerAbout = 348, templateHint = 418;
}

XDeviceCardConfigDialog* XDeviceCardConfigDialog::C_Singleton = nullptr;
XDeviceCardConfigScreen* XDeviceCardConfigDialog::C_configScreen = nullptr;
XScrollWindow* XDeviceCardConfigDialog::C_configScroll = nullptr;

//==============================================================================
XDeviceCardConfigScreen::XDeviceCardConfigScreen()
{
    using namespace CardConfigText;

    headingLabel.setText (XLiteral::XgetLiteral (introduction), juce::dontSendNotification);

    for (auto [note, row] : { std::pair { &schedulerNote, schedulerAbout }, { &controllerNote, controllerAbout } })
    {
        note->setText (XLiteral::XgetLiteral (row), juce::dontSendNotification);
        note->setFont (XLookAndFeel::C_fontSizeLarge);
        note->setColour (juce::Label::textColourId, juce::Colours::black);
        note->setJustificationType (juce::Justification::centred);
    }

    // Slot n carries property C_firstSlotProperty + n, so the 24 boxes take 114 to 137.
    // XpropertyDataChangedHandler subtracts the base again to find the slot.
    for (int n = 0; n < C_maxSlots; ++n)
        slotBoxes[(size_t) n].propertyID = C_firstSlotProperty + n;

    danteBox.propertyID = C_danteProperty;
    schedulerBox.propertyID = C_schedulerProperty;
    controllerBox.propertyID = C_controllerProperty;

    const juce::StringArray roles { XLabelText::XgetLabel (disable), XLabelText::XgetLabel (enableAsMaster) };

    for (auto* box : { &schedulerBox, &controllerBox })
        box->XsetOptions (roles, { 1, 2 });

    for (auto& box : slotBoxes)
        box.XsetEnable (true);

    for (auto* box : { &danteBox, &schedulerBox, &controllerBox })
        box->XsetEnable (true);

    // 45 is also the height XsetupScreen falls back to when no section is shown: just enough for
    // the one line of text paint draws then.
    setSize (730, 45);
}

XDeviceCardConfigScreen::~XDeviceCardConfigScreen()
{
    for (auto& box : slotBoxes)
        box.listeners.removeAllInstancesOf (this);

    for (auto* box : { &danteBox, &schedulerBox, &controllerBox })
        box->listeners.removeAllInstancesOf (this);
}

int XDeviceCardConfigScreen::xrateIndex() const
{
    // Without a device, or with an index outside 0 to C_rateCount - 1, the first rate is taken,
    // because the result indexes the definition's per-rate tables directly.
    const int rate = device != nullptr ? device->XgetComponentSamplingRate() : 0;
    return juce::isPositiveAndBelow (rate, XCardBasedDeviceDefinition::C_rateCount) ? rate : 0;
}

bool XDeviceCardConfigScreen::xhasScheduler() const
{
    // The section is shown only for a DSP device, so this flag carries the type check made in
    // XsetupScreen. The answer holds once systemSection has been decided there.
    return systemSection.shown && definition != nullptr && definition->SCHEDULER;
}

bool XDeviceCardConfigScreen::xhasController() const
{
    return systemSection.shown && definition != nullptr && definition->CONTROLLER;
}

void XDeviceCardConfigScreen::xshowBox (XStringComboBox& box, bool shown)
{
    // Removing before adding keeps the screen registered once per box, however often XsetupScreen
    // runs; a second entry would deliver each choice twice.
    box.listeners.removeAllInstancesOf (this);

    if (shown)
    {
        box.listeners.add (this);
        addAndMakeVisible (box.combo);
    }
    else
    {
        removeChildComponent (&box.combo);
    }

    box.XsetVisible (shown);
}

// Can be called again for another device: everything the previous one left is reset or hidden. The
// order matters: the device is bound first, then sections are placed, boxes filled and shown, and
// finally the current choices selected.
void XDeviceCardConfigScreen::XsetupScreen (XVarnelDevice* newDevice)
{
    JUCE_ASSERT_MESSAGE_THREAD

    // The template part binds the device and lists its templates, "Blank Design" selected.
    XloadScreen (newDevice);
    headingLabel.setText (XLiteral::XgetLiteral (CardConfigText::introduction), juce::dontSendNotification);

    definition = device != nullptr ? device->XgetDeviceDefinition() : nullptr;
    // Cleared before the tests below, which only ever switch a section on; otherwise a section of
    // the previous device would stay.
    templateSection = cardSection = danteSection = systemSection = {};
    slotCount = 0;
    // y is the top of the next section. It starts at 80, where the heading label (top 10, height
    // 70) ends.
    int y = 80;

    if (definition == nullptr)
        XcleanupList();

    if (definition != nullptr)
    {
        const int rate = xrateIndex();

        // The template list being a child of this screen is the sign that the template part has
        // something to show. Its section then covers 80 to 280, and the next one starts 10 below.
        if (tree.getParentComponent() == this)
        {
            templateSection = { true, y, 200 };
            y = 290;
        }

        // The limit protects slotBoxes, which has C_maxSlots entries, from a definition with a
        // larger or negative maximum.
        if (definition->IOCARD_CONFIGURABLE)
            slotCount = juce::jlimit (0, C_maxSlots, (int) definition->IOCARD_MAX);

        if (slotCount > 0)
        {
            for (int n = 0; n < slotCount; ++n)
                slotBoxes[(size_t) n].XsetOptions (definition->slotChoiceDescriptions[n][rate], definition->slotChoiceItemIDs[n][rate]);

            // One row of 25 per slot, plus 30 for the title and lower edge, plus a gap of 10. Four
            // slots at y 290 give a height of 130 and move y to 430; the last row then lies at 390
            // to 410.
            cardSection = { true, y, 25 * slotCount + 30 };
            y += 25 * slotCount + 40;
        }

        if (definition->DANTE_OPTION_AVAILABLE)
        {
            danteBox.XsetOptions (definition->danteChoiceDescriptions[rate], definition->danteChoiceItemIDs[rate]);
            danteSection = { true, y, 55 };
            y += 65;
        }

        // The cast also gives null for a missing device. With a scheduler above it, the
        // controller's note ends 170 below the section's top, hence 180; a scheduler alone ends at
        // 95, hence 105.
        if (dynamic_cast<XVarnelDSPDevice*> (device) != nullptr && (definition->SCHEDULER || definition->CONTROLLER))
        {
            systemSection = { true, y, definition->CONTROLLER ? 180 : 105 };
            y += systemSection.height + 10;
        }
    }

    // Runs over the full array, not just slotCount, so that boxes used by an earlier device with
    // more slots are hidden and no longer heard.
    for (int n = 0; n < C_maxSlots; ++n)
        xshowBox (slotBoxes[(size_t) n], n < slotCount);

    xshowBox (danteBox, danteSection.shown);
    xshowBox (schedulerBox, xhasScheduler());
    xshowBox (controllerBox, xhasController());
    schedulerNote.setVisible (xhasScheduler());
    controllerNote.setVisible (xhasController());

    if (xhasScheduler())
        addAndMakeVisible (schedulerNote);

    if (xhasController())
        addAndMakeVisible (controllerNote);

    // Comes after XsetOptions above, since a current choice is shown by the text of one of those
    // options.
    XupdateCardSelection();

    const bool anySection = templateSection.shown || cardSection.shown || danteSection.shown || systemSection.shown;
    setSize (getWidth(), anySection ? y : 45);
    // setSize calls resized only when the size really changes. Two devices can need the same
    // height with different sections, so the layout is run explicitly.
    resized();
    repaint();
}

void XDeviceCardConfigScreen::XupdateCardSelection()
{
    if (device == nullptr || definition == nullptr)
        return;

    const int rate = xrateIndex();

    // A name the definition does not list leaves the box as it is.
    const auto show = [] (XStringComboBox& box, const juce::StringArray& names, const juce::StringArray& texts, const juce::String& name)
    {
        // Names and texts are parallel lists: the device stores a name, the box shows the text at
        // the same position. A name found at 2 shows texts[2]; an unknown name gives -1, and the
        // upper check covers a shorter text list.
        const int position = names.indexOf (name);

        if (position >= 0 && position < texts.size())
            box.XsetValue (texts[position]);
    };

    if (definition->IOCARD_CONFIGURABLE)
        for (int n = 0; n < slotCount; ++n)
            show (slotBoxes[(size_t) n], definition->slotChoiceNames[n][rate], definition->slotChoiceDescriptions[n][rate], device->slotCardNames[n]);

    if (definition->DANTE_OPTION_AVAILABLE)
        show (danteBox, definition->danteChoiceNames[rate], definition->danteChoiceDescriptions[rate], device->danteCardName);

    if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (device))
    {
        using namespace CardConfigText;
        schedulerBox.XsetValue (XLabelText::XgetLabel (dsp->scheduleOption ? enableAsMaster : disable));
        controllerBox.XsetValue (XLabelText::XgetLabel (dsp->controllerOption ? enableAsMaster : disable));
    }
}

void XDeviceCardConfigScreen::XpropertyDataChangedHandler (int propertyID, juce::var& value)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (device == nullptr)
        return;

    // Property 116, for example, is slot index 2 and is logged as Card Slot 3. The Dante,
    // scheduler and controller properties (162, 166, 167) lie outside this range and take the
    // other branch.
    if (propertyID >= C_firstSlotProperty && propertyID < C_firstSlotProperty + C_maxSlots)
    {
        auto card = value.toString();
        juce::String reason;

        const int slot = propertyID - C_firstSlotProperty;

        // The check comes before the update, so a refused card never reaches the device, and the
        // reason it hands back is what the user reads.
        if (device->XvalidateCardSlotChange (slot, card, reason))
        {
            device->XupdatePropertyAttributes ((QueltoPropertyID) propertyID, value);
        }
        else
        {
            XLogger::Xlog (XLOG_WARNING, "XDeviceCardConfigScreen::XpropertyDataChangedHandler: Card Slot " + juce::String (slot + 1)
                                             + " refused " + card + ": " + reason);
            XMessageBox::XshowWarningMessage (reason);
        }
    }
    else
    {
        // The device asks or refuses itself (another device running the scheduler, a site
        // manager in the project).
        device->XupdatePropertyAttributes ((QueltoPropertyID) propertyID, value);
    }

    // A refused or declined choice shows the device's real state again.
    XupdateCardSelection();
}

void XDeviceCardConfigScreen::resized()
{
    const int w = getWidth();
    headingLabel.setBounds (20, 10, w - 40, 70);

    if (templateSection.shown)
    {
        const int t = templateSection.top;
        updateAllButton.setBounds (w - 210, t + 5, 150, 25);
        clearCacheButton.setBounds (w - 365, t + 5, 150, 25);
        tree.setBounds (60, t + 35, 300, 115);
        previewImage.setBounds (370, t + 35, w - 440, 115);
        descriptionLabel.setBounds (60, t + 150, w - 120, 50);
    }

    // Boxes of hidden sections are placed as well, from a top of 0; this has no visible effect, as
    // xshowBox has taken them off the screen. The left edge of 195 is where paint's captions end
    // (75 + 120).
    for (int n = 0; n < C_maxSlots; ++n)
        slotBoxes[(size_t) n].XsetSizeAndPosition (195, cardSection.top + 25 + 25 * n, w - 265, 20);

    danteBox.XsetSizeAndPosition (195, danteSection.top + 25, w - 265, 20);

    // Without a scheduler the controller takes the first row, caption, box and note together.
    const int s = systemSection.top;
    const int controllerTop = xhasScheduler() ? s + 100 : s + 25;
    schedulerBox.XsetSizeAndPosition (195, s + 25, w - 265, 20);
    schedulerNote.setBounds (195, s + 45, w - 265, 50);
    controllerBox.XsetSizeAndPosition (195, controllerTop, w - 265, 20);
    controllerNote.setBounds (195, controllerTop + 20, w - 265, 50);
}

void XDeviceCardConfigScreen::paint (juce::Graphics& g)
{
    using namespace CardConfigText;
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);

    // No section at all also covers a null device, which has no definition. Returning here leaves
    // only the red notice on the background.
    if (! templateSection.shown && ! cardSection.shown && ! danteSection.shown && ! systemSection.shown)
    {
        g.setColour (juce::Colours::red);
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        g.drawText (XLabelText::XgetLabel (noOptions), 55, 22, 400, 15, juce::Justification::centredLeft, true);
        return;
    }

    const int w = getWidth();

    for (auto [section, title] : { std::pair { &templateSection, templateTitle }, { &cardSection, cardTitle },
                                   { &danteSection, danteTitle }, { &systemSection, systemTitle } })
        if (section->shown)
            XBaseDialog::XpaintGroupBox (g, w, section->top, section->height, XLabelText::XgetLabel (title));

    if (templateSection.shown)
    {
        const int t = templateSection.top;
        g.setColour (XGUIConstant::C_dialogScreenTextColour);
        g.setFont (XLookAndFeel::C_fontSizeMedium);
        g.drawFittedText (XLiteral::XgetLiteral (templateHint), 60, t + 15, w - 120, 20, juce::Justification::centredLeft, 2);
        g.setColour (juce::Colours::grey);
        // This frame has the same rectangle as the template list in resized; the two must be
        // changed together.
        g.drawRect (60, t + 35, 300, 115, 1);
    }

    g.setColour (XGUIConstant::C_dialogScreenTextColour);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    const auto caption = [&g] (const juce::String& text, int y) { g.drawText (text, 75, y, 120, 20, juce::Justification::centredLeft, true); };

    // Rows use the same formula as the slot boxes in resized, which keeps each caption level with
    // its box. Slots count from 0 inside and from 1 on screen.
    if (cardSection.shown)
        for (int n = 0; n < slotCount; ++n)
            caption (XLabelText::XgetLabel (cardSlot) + juce::String (n + 1), cardSection.top + 25 + 25 * n);

    if (danteSection.shown)
        caption (XLabelText::XgetLabel (danteTitle), danteSection.top + 25);

    if (xhasScheduler())
        caption (XLabelText::XgetLabel (scheduler), systemSection.top + 25);

    // The same choice of 100 or 25 as controllerTop in resized; if they differ, the caption parts
    // from its box.
    if (xhasController())
        caption (XLabelText::XgetLabel (controller), systemSection.top + (xhasScheduler() ? 100 : 25));
}

//==============================================================================
XDeviceCardConfigDialog* XDeviceCardConfigDialog::XgetInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (C_Singleton == nullptr)
        C_Singleton = new XDeviceCardConfigDialog();

    return C_Singleton;
}

void XDeviceCardConfigDialog::XdeleteInstance()
{
    // The destructor clears C_Singleton, so a later XgetInstance makes a new dialog. With none
    // existing, deleting null does nothing.
    delete C_Singleton;
}

XDeviceCardConfigDialog::XDeviceCardConfigDialog()
{
    okButton.setButtonText (XDialogText::label (XDialogText::ok));
    okButton.addListener (this);
    addAndMakeVisible (okButton);

    C_configScreen = new XDeviceCardConfigScreen();
    C_configScroll = XattachScreen (*this, *C_configScreen);
    C_configScroll->setScrollBarsShown (true, false, true, true);
    // Sized last, because the resized call this triggers places the scroll window and the screen,
    // which must exist by then.
    setSize (750, 760);
}

XDeviceCardConfigDialog::~XDeviceCardConfigDialog()
{
    XdeleteScreen (C_configScroll, C_configScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XDeviceCardConfigDialog::XsetupDialog (XVarnelDevice* device)
{
    // Does nothing while no dialog has been made, as the screen comes from its constructor.
    if (C_configScreen != nullptr)
        C_configScreen->XsetupScreen (device);
}

void XDeviceCardConfigDialog::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
}

void XDeviceCardConfigDialog::resized()
{
    const int w = getWidth(), h = getHeight();

    if (C_configScroll != nullptr)
        C_configScroll->setBounds (0, 0, w, h - 40);

    // Only the width follows the dialog. The height is the one XsetupScreen worked out from the
    // sections, and the scroll window shows a part of it when it exceeds h - 40.
    if (C_configScreen != nullptr)
        C_configScreen->setSize (w, C_configScreen->getHeight());

    okButton.setBounds ((w - 70) / 2, h - 40, 70, 30);
}

void XDeviceCardConfigDialog::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;

    // The screen accepts before XexitDialog ends the dialog, while the device and the chosen
    // template are still bound to it.
    if (C_configScreen != nullptr)
        C_configScreen->XacceptScreen();

    XexitDialog (0);
}
