#pragma once

#include "model/core/RUZ.h"

/** A point that stands for one physical channel of a card-based device: every point of a card
    module and the device-side points of the I/O modules of those devices. The netlist writer
    knows them by their class and asks the card at the other end of the link for the channel's
    buffer. Its links are the local DSP links of the same signal kind. */
class XDSPPhysicalIO : public RUZ
{
public:
    void XobjectInitialize() override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame,
                             unsigned int& handle, unsigned int colour) override;
    QueltoObjectID XgetLinkObjectID() override { return C_IOTypeLinkObjectID[kindType]; }

protected:
    XDSPPhysicalIO (QueltoIOType type, const char* name, const char* linkElement)
        : kindType (type), className (name), linkElementName (linkElement) {}

private:
    const QueltoIOType kindType;
    const char* const className;
    const char* const linkElementName;
};

class XDSPPhysicalAudioIO : public XDSPPhysicalIO   { public: XDSPPhysicalAudioIO()   : XDSPPhysicalIO (14, "XDSPPhysicalAudioIO", "LA_LNK") {} };
class XDSPPhysicalLogicIO : public XDSPPhysicalIO   { public: XDSPPhysicalLogicIO()   : XDSPPhysicalIO (15, "XDSPPhysicalLogicIO", "LL_LNK") {} };
class XDSPPhysicalControlIO : public XDSPPhysicalIO { public: XDSPPhysicalControlIO() : XDSPPhysicalIO (16, "XDSPPhysicalControlIO", "LC_LNK") {} };
