#pragma once

#include "model/dsp/XDSPModuleComponent.h"

class XDSPCompilableComponent;

/** A card in a slot of a card-based DSP device, in the device's DSP schematic: its points are
    the card's physical channels. It numbers its channels by slot for the device and the system
    modules, maps each channel to the I/O buffer the netlist writer of the I/O modules asks for,
    resets the system-module parameters of its channels when it leaves its slot, and can be
    neither deleted nor copied. It is not sequenced and writes no netlist record of its own. */
class XDSPPhysicalIOCardComponent : public XDSPModuleComponent,
                                    private XComponentDestroyedListener
{
public:
    /** How a kind numbers its channels. */
    enum class XChannelRule { bySlotAndCardSize, bySlot, fromZero };

    /** How a kind maps a channel to its buffer. */
    enum class XBufferRule { bySlotAndCardSize, fourPerSlot, fromBase };

    /** Which system-module parameters a kind resets when it leaves its slot. */
    enum class XResetRule { none, inputChannelsOnHardwareAndSystem, outputChannelsOnHardware, triggerChannelsOnCPU };

    /** What fixes a kind: its I/O type, name, channel and buffer numbering, buffer base and reset. */
    struct XKind
    {
        QueltoIOType ioType;
        const char* name;             // null: the audio card's name by its kind
        bool nameHasSlot;
        XChannelRule channels;
        XBufferRule buffers;
        juce::uint16 bufferBase;
        XResetRule reset;
    };

    ~XDSPPhysicalIOCardComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XallowDelete() override { return false; }
    bool XallowCopy() override   { return false; }

    /** The channels of a Dante output card may be neither empty nor carry the label of another
        of its channels. */
    bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* point, XComponent* origin, juce::String& label,
                                                      juce::String& message) override;

    /** Hands a changed label to the device, numbered among the device's points of that kind. */
    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* point, XComponent* origin,
                                                                 juce::String& label) override;
    int XgetModuleChannelOffset() override;

    /** Places the card in a slot with its channel count (rebuilding its points when the count
        changes) and names it. */
    virtual void XsetCardSlotNumber (unsigned int slot, unsigned int cardPoints);

    /** Resets the system-module parameters of the card's channels. */
    virtual void XresetSystemModuleParameters();

    /** The I/O buffer of channel n. */
    virtual juce::uint16 XgetIOBufferForPhysicalPoint (int channel);

    /** The buffer base the schematic sets before a compile for this kind. */
    juce::uint16 XgetKindIOBufferBase() const noexcept { return kind.bufferBase; }

    /** Links the schematic's hardware, system and CPU modules; a link is dropped when its module
        is destroyed. */
    void XlinkSystemModules (XDSPCompilableComponent* hardware, XDSPCompilableComponent* system, XDSPCompilableComponent* cpu);

    XDSPCompilableComponent* XgetHardwareComponent() const noexcept { return hardwareComponent; }
    XDSPCompilableComponent* XgetSystemComponent() const noexcept   { return systemComponent; }
    XDSPCompilableComponent* XgetCPUComponent() const noexcept      { return cpuComponent; }

    const XKind kind;
    QueltoIOType ioType;
    juce::int32 slotNumber = 0;
    juce::uint16 ioBufferBase = 0;
    juce::int32 typeOrder = 0;
    juce::int32 pointsPerCard = 0;
    juce::String nameOverride;
    bool inputCard = false;
    juce::int32 audioCardKind = 0;

    static const juce::String C_slotNumberTag;
    static const juce::String C_pointsPerCardTag;
    static const juce::String C_typeOrderTag;
    static const juce::String C_nameOverrideTag;

protected:
    explicit XDSPPhysicalIOCardComponent (const XKind& cardKind) : kind (cardKind), ioType (cardKind.ioType) {}

    /** Resets channels first .. first + count - 1 (modulo 256) on a linked system module. */
    static void xresetChannels (XDSPCompilableComponent* module, int first, int count);

private:
    void XcomponentDestroyedHandler (XComponent* component) override;
    void xunlinkSystemModules();

    XDSPCompilableComponent* hardwareComponent = nullptr;
    XDSPCompilableComponent* systemComponent = nullptr;
    XDSPCompilableComponent* cpuComponent = nullptr;
};

class XDSPAudioPhysicalIOCardComponent : public XDSPPhysicalIOCardComponent
{
public:
    XDSPAudioPhysicalIOCardComponent();
    void XobjectInitialize() override;
};

class XDSPControlPhysicalIOCardComponent : public XDSPPhysicalIOCardComponent        { public: XDSPControlPhysicalIOCardComponent(); };
class XDSPLogicPhysicalIOCardComponent : public XDSPPhysicalIOCardComponent          { public: XDSPLogicPhysicalIOCardComponent(); };
class XDSPRelayPhysicalOutputCardComponent : public XDSPPhysicalIOCardComponent      { public: XDSPRelayPhysicalOutputCardComponent(); };
class XDSPSerialPhysicalIOCardComponent : public XDSPPhysicalIOCardComponent         { public: XDSPSerialPhysicalIOCardComponent(); };
class XDSPNetworkPhysicalIOCardComponent : public XDSPPhysicalIOCardComponent        { public: XDSPNetworkPhysicalIOCardComponent(); };
class XDSPNetworkLogicPhysicalIOCardComponent : public XDSPPhysicalIOCardComponent   { public: XDSPNetworkLogicPhysicalIOCardComponent(); };
class XDSPNetworkControlPhysicalIOCardComponent : public XDSPPhysicalIOCardComponent { public: XDSPNetworkControlPhysicalIOCardComponent(); };

/** The action-trigger card: its channels trigger the presets set on the CPU module; it
    accepts every label and resets the trigger channels it no longer has. */
class XDSPTriggerActionIOCardComponent : public XDSPPhysicalIOCardComponent
{
public:
    XDSPTriggerActionIOCardComponent();

    bool XtriggerConnectivityComponentCheckLabelName (bool, XComponent*, XComponent*, juce::String&, juce::String&) override { return true; }
    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool, XComponent*, XComponent*, juce::String&) override { return true; }
    bool XreConstructIOPointsFromDefinition() override;
};
