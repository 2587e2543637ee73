#pragma once

#include "model/core/XConnectivityComponent.h"
#include "model/core/RUZ.h"
#include "model/core/XDeviceIOCard.h"

#include <array>
#include <functional>

class XVarnelDeviceDefinition;
class RUZBoardDefinition;

/** Sampling rate index of a device, 0 to 2 (others use entry 0). */
using QueltoDSPSamplingRate = juce::int32;

/** The connectivity component of a hardware device whose points come from the cards fitted to
    it: a master card, a Dante card, network logic and control cards and up to 24 option cards.
    Rebuilding reuses the points of each card, with their links and labels. */
class XCardConnectivityComponent : public XConnectivityComponent
{
public:
    static constexpr int C_slotCount = 24;

    /** The card a device's own counts are set on (a Dante device's channels, from its unit). */
    static constexpr QueltoObjectID C_customMasterCardID = 600000;

    XCardConnectivityComponent() = default;
    ~XCardConnectivityComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    bool XreConstructIOPointsFromDefinition() override;

    virtual QueltoDSPSamplingRate XgetComponentSamplingRate() { return 0; }
    virtual void xpostCardSlotChangedAction (unsigned int slot, QueltoObjectID cardModule, int points) {}
    virtual void xpostDanteCardSlotChangedAction (QueltoObjectID cardModule, int points) {}
    virtual void xpostNetworkLogicCardSlotChangedAction (QueltoObjectID cardModule, int points) {}
    virtual void xpostNetworkControlCardSlotChangedAction (QueltoObjectID cardModule, int points) {}
    virtual bool xconstructCardPoints (XDeviceIOCard* card, unsigned int limit, int slot, QueltoIOCardAvailableType kind, QueltoIOType type,
                                       QueltoIOBehavior behaviour, juce::Array<RUZ*>& oldPoints, juce::Array<RUZ*>& newPoints,
                                       int& oldIndex, int& newCount);

    void xremoveExcessPointsForType (int& oldIndex, juce::Array<RUZ*>& oldPoints, QueltoIOType type);
    void xreOrderIOPointsIndex();
    bool XhasOptionCardDefined() const;
    void XsetCustomMasterCardConfig (int* inputs, int* inputOutputs, int* outputs);
    void xreGenerateIOOptionCardObject();

    // Card slot configuration
    void XloadIOCardConfigPropertyAttributes (XPropertyDataList& list, bool editing, bool layout);
    bool XupdateIOCardConfigPropertyAttributes (QueltoPropertyID property, juce::var& value);
    bool XvalidatePointSizeChangedForComponent (QueltoIOCardAvailableType kind, QueltoIOBehavior behaviour, int count);
    bool XvalidateCardSlotChange (int slotIndex, juce::String& displayText, juce::String& reason);

    /** Puts the card of the name into the slot (index 0 ... C_slotCount - 1; an unknown name
        empties it) and rebuilds the points, without telling the design: the card's
        definition, or null. */
    const RUZBoardDefinition* XsetSlotCard (int slotIndex, const juce::String& cardName);

    /** What the slots hold that a device's design follows with its card modules: the card of
        each I/O slot, the Dante card and the point counts of the Dante and network cards. */
    struct XSlotCards
    {
        std::array<juce::String, C_slotCount> ioCards;
        juce::String danteCard;
        juce::int32 dantePoints = 0, networkLogicPoints = 0, networkControlPoints = 0;

        bool operator== (const XSlotCards&) const = default;
    };

    XSlotCards XgetSlotCards() const;

    /** Gives the slots what they held (an unknown card name empties its slot) and rebuilds the
        points, without telling the design. */
    void XrestoreSlotCards (const XSlotCards& cards);
    void XupdateDanteSlotFromCardID (QueltoObjectID cardID);
    void XremoveReplaceInvalidIOCardConfig (QueltoDSPSamplingRate rate);
    void xupdateDanteCardConfig();
    void xupdateNetworkLogicConfig();
    void xupdateNetworkControlConfig();

    /** The device definition, or null. */
    XVarnelDeviceDefinition* XgetDeviceDefinition() const;

    bool danteMaster = false;
    juce::int32 dantePointCount = 0;
    juce::int32 networkLogicPointCount = 0;
    juce::int32 networkControlPointCount = 0;
    std::unique_ptr<XDeviceIOCard> masterCard;
    juce::String danteCardName;
    std::unique_ptr<XDeviceIOCard> danteCard;
    juce::String networkLogicCardName;
    std::unique_ptr<XDeviceIOCard> networkLogicCard;
    juce::String networkControlCardName;
    std::unique_ptr<XDeviceIOCard> networkControlCard;
    juce::String slotCardNames[C_slotCount];
    std::unique_ptr<XDeviceIOCard> slotCards[C_slotCount];
    juce::int32 pointTally[21][3] {};
    juce::int32 danteRange[2] {};
    juce::int32 networkLogicRange[2] {};
    juce::int32 networkControlRange[2] {};

protected:
    /** Runs a change of the slots made on a property sheet (the card of a slot, the Dante card,
        a point count). A device whose design holds the cards' modules makes the change and
        what it does to the design one step of the container the sheet records into. */
    virtual void xchangeSlotsAsStep (const std::function<void()>& change) { change(); }

private:
    /** The slot change of a property row (XupdateIOCardConfigPropertyAttributes). */
    bool xapplyIOCardConfigProperty (QueltoPropertyID property, juce::var& value);

    /** Takes out the cards that do not run at the rate, or puts in the Dante card the
        definition gives for it (XremoveReplaceInvalidIOCardConfig). */
    void xremoveCardsNotAt (const XVarnelDeviceDefinition& device, QueltoDSPSamplingRate rate);

    int xrateIndex();
    std::unique_ptr<XDeviceIOCard> xcreateCard (const RUZBoardDefinition* definition);
    static const RUZBoardDefinition* xfindCardDefinition (const juce::String& name);
    static juce::int32 xclampCount (juce::int32 count, const juce::int32 range[2], bool hasCard);
    void xrebuildAndReport();

    /** Makes the custom master card the master card (its counts as its definition gives them);
        false (logged) without its definition. */
    bool xinstallCustomMasterCard();

    /** Puts in the Dante card of the definition (none for null), keeps the point count within
        the card's range, rebuilds the points and reports the slot change. */
    void xsetDanteCard (const RUZBoardDefinition* cardDefinition);

    /** The Dante card of the definition (none for null) with its point range, without
        rebuilding or reporting: the card module ID, or C_noObjectID for none. */
    QueltoObjectID xputDanteCard (const RUZBoardDefinition* cardDefinition);

    /** While loaded points are adopted their card slot is not known yet; they are reused in
        order. Afterwards points are reused only by the card (slot) they were built for. */
    bool adoptingLoadedPoints = false;
};
