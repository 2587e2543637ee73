/*
 * Shows up to five editor buttons at the foot of a DSP device's block and turns a click, or the
 * matching popup item, into a request to the block's listeners. The flags read from the device are
 * the shared state: they decide which buttons are children of the block, where they stand and how
 * much height they add. They are read at initialisation and again on a refresh from the model,
 * both times before the base class does its part. The touch button goes through an asynchronous
 * menu, whose choice is checked against the device again before a request is sent.
 */
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "services/XLabelText.h"
#include "services/XTooltips.h"

namespace
{
    namespace DSPBlockLabel
    {
        constexpr XLabelTextID web = 718, scheduler = 719, controller = 720, can = 867, touch = 825, editTouchDesign = 826;
    }

    namespace DSPBlockTip
    {
        constexpr int web = 34, scheduler = 35, controller = 36, can = 206;
    }

    constexpr int buttonWidth = 90, buttonHeight = 20;
    constexpr unsigned short builtInControlDeviceID = 0xFFFF;
}

XVarnelDSPDeviceGUIComponent::XVarnelDSPDeviceGUIComponent (XComponent* m)
    : XVarnelDeviceGUIComponent (m)
{
}

XVarnelDSPDeviceGUIComponent::~XVarnelDSPDeviceGUIComponent()
{
    for (auto* button : { &webButton, &schedulerButton, &controllerButton, &canButton, &touchButton })
        button->removeListener (this);
}

XVarnelDSPDevice* XVarnelDSPDeviceGUIComponent::xgetVarnelDSPDevice() const
{
    return dynamic_cast<XVarnelDSPDevice*> (model);
}

bool XVarnelDSPDeviceGUIComponent::xreadFlags (XVarnelDSPDevice& device)
{
    // The CAN flag comes from the card-based definition; a definition of another class, or none,
    // counts as no CAN. The touch flag needs both the ID list and the device list to hold
    // something, since a later choice uses the two side by side.
    auto* definition = dynamic_cast<XVarnelDeviceDefinition*> (device.XgetCardBasedDefinition());
    const bool flags[] = { device.webOption, device.scheduleOption, device.controllerOption, definition != nullptr && definition->CAN,
                           ! device.XgetAssociatedControlDeviceIDList().isEmpty() && ! device.XgetAssociatedControlDeviceList().isEmpty() };
    // Each entry belongs to the flag at the same position in the array above, so a new button
    // needs its entry at the same place in both.
    bool* shown[] = { &webShown, &schedulerShown, &controllerShown, &canShown, &touchShown };
    bool changed = false;
    int count = 0;

    for (size_t i = 0; i < std::size (flags); ++i)
    {
        // The comparison has to come before the next line overwrites the old value.
        changed = changed || *shown[i] != flags[i];
        *shown[i] = flags[i];
        count += flags[i] ? 1 : 0;
    }

    // Each shown button adds its own height to the block: with web, scheduler and CAN on, that is
    // 20 * 3 = 60 pixels.
    deviceExtraHeight = buttonHeight * count;
    return changed;
}

void XVarnelDSPDeviceGUIComponent::xshowButtons()
{
    // A hidden button is taken out of the block altogether, not just made invisible. JUCE ignores
    // the removal of a component that is not a child, so this can be repeated without harm.
    const std::pair<juce::TextButton*, bool> buttons[] = { { &webButton, webShown }, { &schedulerButton, schedulerShown },
                                                           { &controllerButton, controllerShown }, { &canButton, canShown },
                                                           { &touchButton, touchShown } };

    for (auto [button, shown] : buttons)
    {
        if (shown)
            addAndMakeVisible (button);
        else
            removeChildComponent (button);
    }
}

void XVarnelDSPDeviceGUIComponent::XobjectInitialize()
{
    // Read ahead of the base class's initialisation, so that deviceExtraHeight already counts the
    // buttons when that runs.
    if (auto* device = xgetVarnelDSPDevice())
        xreadFlags (*device);

    // The touch button has no tooltip of its own and shares the controller's.
    const std::tuple<juce::TextButton*, XLabelTextID, int> buttons[] = { { &webButton, DSPBlockLabel::web, DSPBlockTip::web },
                                                                         { &schedulerButton, DSPBlockLabel::scheduler, DSPBlockTip::scheduler },
                                                                         { &controllerButton, DSPBlockLabel::controller, DSPBlockTip::controller },
                                                                         { &canButton, DSPBlockLabel::can, DSPBlockTip::can },
                                                                         { &touchButton, DSPBlockLabel::touch, DSPBlockTip::controller } };

    for (auto [button, text, tip] : buttons)
    {
        // Removing first leaves one registration however often the block is initialised, so a
        // click is not handled twice.
        button->removeListener (this);
        button->addListener (this);
        button->setButtonText (XLabelText::XgetLabel (text));
        button->setColour (juce::TextButton::buttonColourId, XGUIConstant::C_propertyPanelBackgroundColour);
        button->setTooltip (XTooltips::XgetTooltip (tip));
    }

    xshowButtons();
    XVarnelDeviceGUIComponent::XobjectInitialize();
}

void XVarnelDSPDeviceGUIComponent::XobtainDataFromModel()
{
    auto* device = xgetVarnelDSPDevice();
    // The result is kept because xreadFlags has already stored the new values; a second call would
    // report no change.
    const bool changed = device != nullptr && xreadFlags (*device);

    if (device != nullptr)
        xshowButtons();

    XVarnelDeviceGUIComponent::XobtainDataFromModel();

    // One button may replace another: when web goes off as CAN comes on, deviceExtraHeight stays
    // the same, so no change of size would bring about a new layout. It is therefore asked for
    // here.
    if (changed)
        resized();
}

void XVarnelDSPDeviceGUIComponent::resized()
{
    XVarnelDeviceGUIComponent::resized();

    // Stacked upwards from the foot, no gap; a hidden button takes no place. The foot's status
    // lines stay readable: a block that shows the control IP line above the MAC line is 10
    // taller for it, and its buttons start those 10 higher (they covered that line).
    const std::pair<juce::TextButton*, bool> bottomUp[] = { { &controllerButton, controllerShown }, { &schedulerButton, schedulerShown },
                                                            { &canButton, canShown }, { &webButton, webShown }, { &touchButton, touchShown } };
    // The top of the next button to place. In a block 200 high without the second status line,
    // with controller and web shown, the controller goes to 200 - 32 = 168 and the web button to
    // 148.
    int y = getHeight() - 32 - xsecondStatusLineHeight();

    for (auto [button, shown] : bottomUp)
    {
        if (! shown)
            continue;

        button->setBounds ((getWidth() - buttonWidth) / 2, y, buttonWidth, buttonHeight);
        y -= buttonHeight;
    }
}

//==============================================================================
bool XVarnelDSPDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    auto* device = xgetVarnelDSPDevice();

    // The three options are tested together first so that the separator is not added without an
    // item above it. The CAN and touch editors have no item here.
    if (menu != nullptr && device != nullptr && (device->webOption || device->scheduleOption || device->controllerOption))
    {
        if (device->webOption)
            menu->addItem (C_webItem, XTooltips::XgetTooltip (DSPBlockTip::web));

        if (device->scheduleOption)
            menu->addItem (C_schedulerItem, XTooltips::XgetTooltip (DSPBlockTip::scheduler));

        if (device->controllerOption)
            menu->addItem (C_controllerItem, XTooltips::XgetTooltip (DSPBlockTip::controller));

        menu->addSeparator();
    }

    return XVarnelDeviceGUIComponent::XpreparePopup (menu);
}

void XVarnelDSPDeviceGUIComponent::XperformPopupAction (int itemID)
{
    switch (itemID)
    {
        case C_webItem:        xsendAction (this, C_editWebInterface); return;
        case C_schedulerItem:  xsendAction (this, C_editScheduler); return;
        case C_controllerItem: xsendAction (this, C_editController); return;
        default:               XVarnelDeviceGUIComponent::XperformPopupAction (itemID); return;
    }
}

void XVarnelDSPDeviceGUIComponent::xsendAction (XBaseObject* object, int action)
{
    // The object travels with the action because it is not always this block: for a touch panel it
    // is the control device to be edited.
    xsendRequest ([object, action] (XGUIComponentListener& l) { l.XguiComponentSpecialActionRequestHandler (object, action); });
}

void XVarnelDSPDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    if (button == &webButton)
        xsendAction (this, C_editWebInterface);
    else if (button == &schedulerButton)
        xsendAction (this, C_editScheduler);
    else if (button == &controllerButton)
        xsendAction (this, C_editController);
    else if (button == &canButton)
        xsendAction (this, C_editCANController);
    else if (button == &touchButton && touchShown && xgetVarnelDSPDevice() != nullptr)
    {
        juce::PopupMenu menu;
        XbuildTouchPanelMenu (menu);

        if (touchDevices.isEmpty())
            return;

        // The block may be deleted while the menu is open; the safe pointer then turns null and
        // the choice is dropped.
        juce::Component::SafePointer<XVarnelDSPDeviceGUIComponent> self (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&touchButton), [self] (int choice)
        {
            if (self != nullptr)
                self->XperformTouchPanelChoice (choice);
        });
    }
}

//==============================================================================
void XVarnelDSPDeviceGUIComponent::XbuildTouchPanelMenu (juce::PopupMenu& menu)
{
    auto* device = xgetVarnelDSPDevice();
    // Both lists are copied at the same moment because XperformTouchPanelChoice reads them by one
    // common index.
    touchDevices = device != nullptr ? device->XgetAssociatedControlDeviceList() : juce::Array<XBaseDevice*>();
    touchIDs = device != nullptr ? device->XgetAssociatedControlDeviceIDList() : juce::Array<unsigned short>();

    // The ID is the position plus one, as JUCE reports 0 for a menu closed without a choice. An
    // entry that is no control device gets no item but keeps its number: with such an entry second
    // of three, the menu holds the IDs 1 and 3.
    for (int i = 0; i < touchDevices.size(); ++i)
        if (auto* control = dynamic_cast<XVarnelControlDevice*> (touchDevices[i]))
            menu.addItem (i + 1, XLabelText::XgetLabel (DSPBlockLabel::editTouchDesign) + control->name);
}

void XVarnelDSPDeviceGUIComponent::XperformTouchPanelChoice (int choice)
{
    auto* device = xgetVarnelDSPDevice();

    // Rejects the 0 of a dismissed menu, and also a choice that has no partner in the ID list.
    if (device == nullptr || choice < 1 || choice > touchDevices.size() || choice > touchIDs.size())
        return;

    // The menu was shown asynchronously: a device no longer associated may be gone.
    auto* chosen = touchDevices[choice - 1];

    // The stored pointer is only compared here, not followed; the cast below may use it because
    // the device still lists it.
    if (! device->XgetAssociatedControlDeviceList().contains (chosen))
        return;

    // The control device's own design, or that of the DSP device's built-in one.
    if (auto* control = dynamic_cast<XVarnelControlDevice*> (chosen))
        xsendAction (control, touchIDs[choice - 1] == builtInControlDeviceID ? C_editBuiltInControlDevice : C_editControlDevice);
}
