#include "model/dsp/XDSPPhysicalIOCardComponent.h"

#include "definitions/XDSPModuleDefinition.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

const juce::String XDSPPhysicalIOCardComponent::C_slotNumberTag (" Slot=\"");
const juce::String XDSPPhysicalIOCardComponent::C_pointsPerCardTag (" PointsPerCard=\"");
const juce::String XDSPPhysicalIOCardComponent::C_typeOrderTag (" TypeOrder=\"");
const juce::String XDSPPhysicalIOCardComponent::C_nameOverrideTag (" NameOverride=\"");

namespace
{
    using Card = XDSPPhysicalIOCardComponent;
    using Channels = Card::XChannelRule;
    using Buffers = Card::XBufferRule;
    using Reset = Card::XResetRule;

    const Card::XKind audioKind          { 4, nullptr, true, Channels::bySlotAndCardSize, Buffers::bySlotAndCardSize, 0, Reset::inputChannelsOnHardwareAndSystem };
    const Card::XKind controlKind        { 8, "GPIO Voltage Card S", true, Channels::bySlotAndCardSize, Buffers::bySlotAndCardSize, 256, Reset::none };
    const Card::XKind logicKind          { 5, "GPIO Card S", true, Channels::bySlotAndCardSize, Buffers::bySlotAndCardSize, 0, Reset::outputChannelsOnHardware };
    const Card::XKind relayKind          { 5, "Relay Card S", true, Channels::bySlotAndCardSize, Buffers::fourPerSlot, 0, Reset::none };
    const Card::XKind serialKind         { 7, "Serial", false, Channels::bySlot, Buffers::fourPerSlot, 0, Reset::none };
    const Card::XKind networkKind        { 2, "Dante Card", false, Channels::fromZero, Buffers::fromBase, 64, Reset::none };
    const Card::XKind networkLogicKind   { 3, "Network Logic", false, Channels::fromZero, Buffers::fromBase, 64, Reset::none };
    const Card::XKind networkControlKind { 7, "Network Voltage", false, Channels::fromZero, Buffers::fromBase, 320, Reset::none };
    const Card::XKind triggerKind        { 5, "Action Trigger Module", false, Channels::fromZero, Buffers::fromBase, 128, Reset::triggerChannelsOnCPU };

    bool isInputCardID (QueltoObjectID id)
    {
        for (auto input : { 65507, 65509, 65511, 65513, 65515, 65521, 65523, 65525, 65527 })
            if (id == input)
                return true;

        return false;
    }
}

XDSPAudioPhysicalIOCardComponent::XDSPAudioPhysicalIOCardComponent()                   : XDSPPhysicalIOCardComponent (audioKind) {}
XDSPControlPhysicalIOCardComponent::XDSPControlPhysicalIOCardComponent()               : XDSPPhysicalIOCardComponent (controlKind) {}
XDSPLogicPhysicalIOCardComponent::XDSPLogicPhysicalIOCardComponent()                   : XDSPPhysicalIOCardComponent (logicKind) {}
XDSPRelayPhysicalOutputCardComponent::XDSPRelayPhysicalOutputCardComponent()           : XDSPPhysicalIOCardComponent (relayKind) {}
XDSPSerialPhysicalIOCardComponent::XDSPSerialPhysicalIOCardComponent()                 : XDSPPhysicalIOCardComponent (serialKind) {}
XDSPNetworkPhysicalIOCardComponent::XDSPNetworkPhysicalIOCardComponent()               : XDSPPhysicalIOCardComponent (networkKind) {}
XDSPNetworkLogicPhysicalIOCardComponent::XDSPNetworkLogicPhysicalIOCardComponent()     : XDSPPhysicalIOCardComponent (networkLogicKind) {}
XDSPNetworkControlPhysicalIOCardComponent::XDSPNetworkControlPhysicalIOCardComponent() : XDSPPhysicalIOCardComponent (networkControlKind) {}
XDSPTriggerActionIOCardComponent::XDSPTriggerActionIOCardComponent()                   : XDSPPhysicalIOCardComponent (triggerKind) {}

XDSPPhysicalIOCardComponent::~XDSPPhysicalIOCardComponent()
{
    xunlinkSystemModules();
}

//==============================================================================
void XDSPPhysicalIOCardComponent::XobjectInitialize()
{
    XDSPModuleComponent::XobjectInitialize();
    inputCard = isInputCardID (objectID);
}

void XDSPAudioPhysicalIOCardComponent::XobjectInitialize()
{
    XDSPPhysicalIOCardComponent::XobjectInitialize();
    audioCardKind = 0;

    if (auto* dsp = XgetDSPModuleDefinition())
    {
        const auto id = dsp->ID & ~1u;
        audioCardKind = id == 65512 ? 2 : (id == 65514 ? 1 : 0);
    }
}

void XDSPPhysicalIOCardComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XDSPModuleComponent::XobjectClone (target, deep);
    auto* copy = dynamic_cast<XDSPPhysicalIOCardComponent*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPPhysicalIOCardComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->ioType = ioType;
    copy->slotNumber = slotNumber;
    copy->ioBufferBase = ioBufferBase;
    copy->typeOrder = typeOrder;
    copy->pointsPerCard = pointsPerCard;
    copy->nameOverride = nameOverride;
    copy->inputCard = inputCard;

    // The system modules are the target's own: a new copy has none until its design gives it
    // them, and a card an undo gives its old state back keeps those of its design.
}

bool XDSPPhysicalIOCardComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XDSPModuleComponent::XloadXMLAttribute (element);
    slotNumber = XXMLUtility::XreadInt (element, "Slot");
    pointsPerCard = XXMLUtility::XreadInt (element, "PointsPerCard");
    typeOrder = XXMLUtility::XreadInt (element, "TypeOrder");
    nameOverride = XXMLUtility::XreadText (element, "NameOverride");
    return true;
}

bool XDSPPhysicalIOCardComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    const auto number = [] (juce::int32 value) { return juce::String ((juce::uint32) value); };

    // The name override is the user's text: written escaped, so any name reads back.
    return XDSPModuleComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, C_slotNumberTag, number (slotNumber))
        && XXMLUtility::XappendTagValue (stream, C_pointsPerCardTag, number (pointsPerCard))
        && XXMLUtility::XappendEscapedTagValue (stream, C_nameOverrideTag, nameOverride)
        && XXMLUtility::XappendTagValue (stream, C_typeOrderTag, number (typeOrder));
}

//==============================================================================
void XDSPPhysicalIOCardComponent::XsetCardSlotNumber (unsigned int slot, unsigned int cardPoints)
{
    slotNumber = (juce::int32) slot;

    if ((juce::int32) cardPoints != pointsPerCard)
    {
        pointsPerCard = (juce::int32) cardPoints;
        inputChannelCount = (juce::int32) cardPoints;
        XreConstructIOPointsFromDefinition();
    }

    juce::String cardName;

    if (kind.name != nullptr)
        cardName = kind.name;
    else
        cardName = audioCardKind == 2 ? "USB Card S" : (audioCardKind == 1 ? "AES/EBU Card S" : "Analog Audio Card S");

    if (kind.nameHasSlot)
        cardName << juce::String ((int) slot);

    XsetName (cardName);
}

int XDSPPhysicalIOCardComponent::XgetModuleChannelOffset()
{
    switch (kind.channels)
    {
        case XChannelRule::bySlotAndCardSize: return (slotNumber - 1) * pointsPerCard;
        case XChannelRule::bySlot:            return slotNumber - 1;
        case XChannelRule::fromZero:          return 0;
    }

    return 0;
}

juce::uint16 XDSPPhysicalIOCardComponent::XgetIOBufferForPhysicalPoint (int channel)
{
    int buffer = ioBufferBase + channel;

    if (kind.buffers == XBufferRule::bySlotAndCardSize)
        buffer += (slotNumber - 1) * pointsPerCard;
    else if (kind.buffers == XBufferRule::fourPerSlot)
        buffer += 4 * (slotNumber - 1);

    return (juce::uint16) buffer;
}

//==============================================================================
void XDSPPhysicalIOCardComponent::XlinkSystemModules (XDSPCompilableComponent* hardware, XDSPCompilableComponent* system, XDSPCompilableComponent* cpu)
{
    xunlinkSystemModules();
    hardwareComponent = hardware;
    systemComponent = system;
    cpuComponent = cpu;

    for (auto* module : { hardware, system, cpu })
        if (module != nullptr)
            module->XaddDestroyedListener (this);
}

void XDSPPhysicalIOCardComponent::xunlinkSystemModules()
{
    for (auto* module : { hardwareComponent, systemComponent, cpuComponent })
        if (module != nullptr)
            module->XremoveDestroyedListener (this);

    hardwareComponent = systemComponent = cpuComponent = nullptr;
}

void XDSPPhysicalIOCardComponent::XcomponentDestroyedHandler (XComponent* component)
{
    if (component == hardwareComponent) hardwareComponent = nullptr;
    if (component == systemComponent)   systemComponent = nullptr;
    if (component == cpuComponent)      cpuComponent = nullptr;
}

void XDSPPhysicalIOCardComponent::xresetChannels (XDSPCompilableComponent* module, int first, int count)
{
    if (module == nullptr)
        return;

    for (int c = first; c < first + count; ++c)
        module->XresetNoPresetValueParamToModule ((juce::uint8) (c & 0xFF));
}

void XDSPPhysicalIOCardComponent::XresetSystemModuleParameters()
{
    const int first = (slotNumber - 1) * pointsPerCard;
    const int count = inputChannelCount;

    switch (kind.reset)
    {
        case XResetRule::inputChannelsOnHardwareAndSystem:
            if (! inputCard || count <= 0)
                return;

            for (int c = first; c < first + count; ++c)
            {
                xresetChannels (hardwareComponent, c, 1);
                xresetChannels (systemComponent, c, 1);
            }

            return;

        case XResetRule::outputChannelsOnHardware:
            if (! inputCard && count > 0)
                xresetChannels (hardwareComponent, first, count);

            return;

        case XResetRule::triggerChannelsOnCPU:
            if (! inputCard)
                xresetChannels (cpuComponent, 0, 64);

            return;

        case XResetRule::none:
            return;
    }
}

bool XDSPTriggerActionIOCardComponent::XreConstructIOPointsFromDefinition()
{
    const bool rebuilt = XDSPPhysicalIOCardComponent::XreConstructIOPointsFromDefinition();

    // No value is left for trigger channels the card no longer has.
    if (rebuilt && ! inputCard)
        xresetChannels (XgetCPUComponent(), inputChannelCount, 64 - inputChannelCount);

    return rebuilt;
}

//==============================================================================
bool XDSPPhysicalIOCardComponent::XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* point, XComponent* origin,
                                                                               juce::String& label, juce::String& message)
{
    // The channels of a Dante output card follow the rule of the network output module.
    if (auto* changed = dynamic_cast<RUZ*> (point); changed != nullptr && ioType == 2 && changed->direction == 0
                                                    && ! xcheckDanteOutputLabel (*changed, changed->pointType, label, message))
        return false;

    return XDSPModuleComponent::XtriggerConnectivityComponentCheckLabelName (propagate, point, origin, label, message);
}

bool XDSPPhysicalIOCardComponent::XtriggerConnectivityComponentPostLabelChangeProcessing (bool, XComponent* point, XComponent* origin,
                                                                                         juce::String& label)
{
    auto* changed = dynamic_cast<RUZ*> (point);

    if (changed == nullptr || (changed->direction != 0 && changed->direction != 1))
        return true;

    // The device numbers its points of one kind and direction across the cards of that kind.
    const auto& list = changed->direction == 1 ? outputPoints : inputPoints;
    int before = 0;

    for (auto* p : list)
    {
        if (p == changed)
        {
            xhandLabelToDevice (*changed, ioType, before + pointsPerCard * typeOrder, origin, label);
            return true;
        }

        if (p != nullptr && p->direction == changed->direction && p->pointType == changed->pointType)
            ++before;
    }

    return true;
}
