#pragma once

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIPresetMenu.h"
#include "services/XMessageBox.h"

class XCompilableComponent;
class XDSPModuleComponent;
class XProjectContainer;
class XProjectPresetContainer;

/** The box of a DSP module on a device's DSP schematic: coloured by the module's validity, with a
    marker while it carries 3rd-party control configurations, and a popup menu that stores the
    module's values into presets or takes them out of the current one, withdraws its 3rd-party
    offers, copies, pastes and resets its parameter values, exports and imports them as files,
    and copies, deletes and restacks the box. Property edits that change the module's shape
    reopen its open editor; the FIR and AEC modules load their coefficients or configuration
    from files. */
class XGUIDSPModuleComponent : public XGUIModuleConnectivityComponent,
                               public XModalDialogResultListener
{
public:
    explicit XGUIDSPModuleComponent (XComponent* model);
    ~XGUIDSPModuleComponent() override;

    void XobjectInitialize() override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;

    /** The answer of the new-preset dialog (dialog 1): the preset number it created. */
    void XmodalDialogResultCallback (int resultType, int result) override;

    /** The preset slots a module of the DSP device type has: 70 for type 0, else 200. */
    static int XgetPresetSlotCount (int dspDeviceType) noexcept { return XGUIPresetMenu::XgetPresetSlotCount (dspDeviceType); }

    /** The largest number of FIR coefficients for a band count: the tap table's entry plus one;
        0 (logged) for a band count outside 1 to 12. */
    static int XgetMaximumFIRCoefficientCount (int bandCount);

    /** The mark in the top-left corner of a view whose 3rd-party control configuration is
        highlighted: a red dot in a white ring. */
    static void XpaintThirdPartyControlMark (juce::Graphics& g);

    bool cardFlag = false;
    bool awFlag = false;
    int dspDeviceType = 0;

    // Popup item IDs.
    static constexpr int C_removeFromCurrentPresetItem = 80, C_removeThirdPartyItem = 81, C_copyParametersItem = 82,
                         C_pasteParametersItem = 83, C_resetParametersItem = 84, C_exportItem = 85, C_importItem = 86;
    static constexpr int C_firstPresetItem = XGUIPresetMenu::C_firstPresetItem, C_newPresetItem = XGUIPresetMenu::C_newPresetItem;
    static constexpr int C_newPresetDialog = XGUIPresetMenu::C_newPresetDialog;

    // Property IDs with an action of their own.
    static constexpr QueltoPropertyID C_loadCoefficientsProperty = 181, C_modifyConfigProperty = 211;

    // Parameters the file loads write.
    static constexpr juce::uint8 C_firCoefficientParameter = 6, C_aecConfigParameter = 41;

protected:
    /** The model as a DSP module, or null. */
    XDSPModuleComponent* xgetDSPModule() const;

    /** The project that holds the module, found up the parent chain, or null. */
    XProjectContainer* xgetProject() const;

    /** Whether the canvas holding the box has exactly one component selected. */
    bool xisOnlySelected() const;

    /** Whether the module holds values for the preset. */
    bool xholdsPreset (int preset) const;

    /** Shows the new-preset dialog for the preset list; the answer comes to
        XmodalDialogResultCallback. */
    virtual void xshowNewPresetDialog (XProjectPresetContainer& presets, int slotCount);

private:
    void xaddPresetItems (juce::PopupMenu& menu);
    void xexportParameters();
    void ximportParameters();

    /** Asks, picks a file and stores what the loader makes of it as a parameter's current value. */
    void xloadParameterFromFile (const juce::String& question, juce::uint8 parameterID,
                                 const std::function<bool (const juce::File&, juce::MemoryBlock&, juce::String&)>& load,
                                 const std::function<juce::String (const juce::MemoryBlock&)>& successText);

    /** Lets the user pick a file in the shared last-used folder, which then becomes the file's
        folder; false when cancelled. */
    static bool xbrowse (bool forSaving, const juce::String& title, const juce::String& pattern, juce::File& chosen);
};

/** The box of an AW module: always dark orange, with the description of its AW definition and
    its channel count written in it. */
class XGUIAWDSPModuleComponent : public XGUIDSPModuleComponent
{
public:
    explicit XGUIAWDSPModuleComponent (XComponent* model) : XGUIDSPModuleComponent (model) {}

    void XobjectInitialize() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;

    /** The text written in the box: the description, then "Channel: " and the count. */
    juce::String XgetBoxText() const;

    juce::String descriptionText;
    int channelCount = 1;
};

/** The box of a DSP input or output module: neither deleted nor copied, and saying whether the
    device offers physical channels of its kind. */
class XGUIDSPIOModuleComponent : public XGUIDSPModuleComponent
{
public:
    explicit XGUIDSPIOModuleComponent (XComponent* model) : XGUIDSPModuleComponent (model) {}

    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    bool XallowDelete() override { return false; }
    bool XallowCopy() override   { return false; }
};

/** The box of a feedback module: a grey bar down its middle. */
class XGUIDSPFeedbackModuleComponent : public XGUIDSPModuleComponent
{
public:
    explicit XGUIDSPFeedbackModuleComponent (XComponent* model) : XGUIDSPModuleComponent (model) {}

    void paint (juce::Graphics& g) override;
};

/** The box of an I/O card in a slot of a card-based device: coloured by card kind, labelled with
    its slot or name, with a tooltip (the box's own) that explains the card; neither deleted nor
    copied. */
class XGUIDSPPhysicalIOCardComponent : public XGUIDSPModuleComponent
{
public:
    explicit XGUIDSPPhysicalIOCardComponent (XComponent* model);
    ~XGUIDSPPhysicalIOCardComponent() override;

    void XobjectInitialize() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool XallowDelete() override { return false; }
    bool XallowCopy() override   { return false; }

    /** The box colour of a model by its card kind. */
    static juce::Colour XgetCardColour (const XComponent* model);

    juce::Label cardLabel;
};
