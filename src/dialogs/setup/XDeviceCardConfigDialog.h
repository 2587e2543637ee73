#pragma once

#include "dialogs/XZidadidDesignTemplateSelectionDialog.h"
#include "gui/toolkit/XPropertyComboBoxes.h"

#include <array>

class XVarnelDevice;
class XVarnelDeviceDefinition;

/** The set-up of a device just dropped into a project: the card in each of its slots, its Dante
    option card, whether it runs the project's scheduler or controller, and the design template
    that becomes its schematic. A choice of card, Dante card or project role goes to the device at
    once, through its property interface (as the property sheet sends it); the template is
    imported on "Ok". The template part (list, preview, downloads, cache) is the template
    dialog's screen; this screen adds the sections of the device's definition around it. Nothing
    here talks to a unit. Message thread only, but for the loader's reports. */
class XDeviceCardConfigScreen : public XZidadidDesignTemplateSelectionScreen,
                                public XPropertyInputBoxListener
{
public:
    XDeviceCardConfigScreen();
    ~XDeviceCardConfigScreen() override;

    /** Binds the device (may be null) and lays out the sections its definition offers. */
    void XsetupScreen (XVarnelDevice* newDevice);

    /** Every box shows the device's current choice; a choice the device does not list leaves
        its box as it is. */
    void XupdateCardSelection();

    /** A choice made in a box: a card the slot may not take is refused with the reason; the
        boxes then show what the device really holds. */
    void XpropertyDataChangedHandler (int propertyID, juce::var& value) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int C_maxSlots = 24;
    static constexpr int C_firstSlotProperty = 114, C_danteProperty = 162, C_schedulerProperty = 166, C_controllerProperty = 167;

    /** A section of the screen: shown or not, its top and height. */
    struct Section
    {
        bool shown = false;
        int top = 0, height = 0;
    };

    XVarnelDeviceDefinition* definition = nullptr;
    Section templateSection, cardSection, danteSection, systemSection;
    int slotCount = 0;

    juce::Label schedulerNote, controllerNote;
    std::array<XStringComboBox, C_maxSlots> slotBoxes;
    XStringComboBox danteBox, schedulerBox, controllerBox;

private:
    /** The device's sampling-rate index, 0 to 2. */
    int xrateIndex() const;

    /** Shows a box's UI with the screen listening, or hides it, takes it off the screen and
        stops listening. */
    void xshowBox (XStringComboBox& box, bool shown);

    bool xhasScheduler() const;
    bool xhasController() const;

    JUCE_DECLARE_NON_COPYABLE (XDeviceCardConfigScreen)
};

/** The dialog around the set-up screen, with "Ok". One exists, made on first use; the project
    editor binds it to a new device and shows it through XModalDialog. */
class XDeviceCardConfigDialog : public XBaseDialog,
                                public juce::Component,
                                public juce::Button::Listener
{
public:
    ~XDeviceCardConfigDialog() override;

    static XDeviceCardConfigDialog* XgetInstance();
    static void XdeleteInstance();

    /** Binds the screen to the device; call after XgetInstance, before showing. */
    static void XsetupDialog (XVarnelDevice* device);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** "Ok": the chosen template is imported, then the dialog ends with result 0. */
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static XDeviceCardConfigDialog* C_Singleton;
    static XDeviceCardConfigScreen* C_configScreen;
    static XScrollWindow* C_configScroll;

private:
    XDeviceCardConfigDialog();

    JUCE_DECLARE_NON_COPYABLE (XDeviceCardConfigDialog)
};
