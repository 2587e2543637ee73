#pragma once

#include "model/core/QueltoBaseObject.h"
#include "net/dante/XDanteTypes.h"

class RUZBoardDefinition;

/** Kinds of card I/O, 0 to 11; XDeviceIOCard::C_IOTypeMapping gives each one's point type. */
using QueltoIOCardAvailableType = juce::int32;

/** One I/O card fitted to a device symbol: which card it is and how many input, input/output
    and output points it contributes per kind of card I/O. */
class XDeviceIOCard : public XBaseObject
{
public:
    static constexpr int C_kindCount = 12;

    /** The most points a card takes from a file: a kind's count as a unit reports one (a Dante
        device's channels), and a side two such counts (its channels beside its interfaces). A
        count past them is cut, so that a damaged file cannot make millions of points. */
    static constexpr int C_mostPointsOfAKind = C_danteMaxChannels;
    static constexpr int C_mostPointsOfASide = 2 * C_danteMaxChannels;

    /** The factory hands the card definition as its data argument. */
    explicit XDeviceIOCard (const RUZBoardDefinition* definition = nullptr) : cardDefinition (definition) {}
    ~XDeviceIOCard() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    bool XsetCustomInputPointsForType (QueltoIOCardAvailableType kind, int count);
    bool XsetCustomOutputPointsForType (QueltoIOCardAvailableType kind, int count);
    bool XsetCustomInputOutputPointsForType (QueltoIOCardAvailableType kind, int count);

    /** A card with a definition whose counts are not fixed. */
    bool XisConfigurable() const;

    /** The definition's count of a kind and direction (0 in, 1 out, 2 in-out); 0 without one. */
    static int XgetDefinitionCount (const RUZBoardDefinition* definition, int kind, int behaviour);

    const RUZBoardDefinition* cardDefinition = nullptr;
    juce::int32 totalInputPoints = 0;
    juce::int32 totalOutputPoints = 0;
    juce::int32 inputPoints[C_kindCount] {};
    juce::int32 inputOutputPoints[C_kindCount] {};
    juce::int32 outputPoints[C_kindCount] {};

    static const int C_IOTypeMapping[C_kindCount];
    static const juce::String C_emptyLabel;

private:
    bool xsetCount (const char* operation, const char* exceedText, int* counts, int& total, int kind, int count);
};
