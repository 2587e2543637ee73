#pragma once

#include "model/core/XLink.h"

/** A cable of the system view: a link from the port it leaves to a port of another component,
    with five free texts the user documents it with. The texts are stored, written and read
    back exactly as typed. Kinds differ in their element name. */
class XSystemLink : public XLink
{
public:
    XSystemLink() = default;
    ~XSystemLink() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    /** The cable in its colour and a yellow label box with its type and ID. */
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber) override;

    /** The DXF label: the type, " ID:" and the ID; "ID:" and the ID; the type alone; or empty. */
    juce::String XgetCableLabel() const;

    /** The true colour the cable is drawn in. */
    juce::uint32 XgetDXFColour() const;

    juce::String cableID;
    juce::String cableType;
    juce::String cableLength;
    juce::String cableDescription;
    juce::String cableColour;

    static const juce::String C_cableIDTag;
    static const juce::String C_cableTypeTag;
    static const juce::String C_cableLengthTag;
    static const juce::String C_cableDescTag;
    static const juce::String C_cableColorTag;
    static constexpr juce::uint32 C_defaultCableColour = 0xFF2020A0;
};

class XSystemNetworkAudioLink : public XSystemLink   { public: juce::String XgetElementName() const override { return "NA_LNK"; } };
class XSystemNetworkLogicLink : public XSystemLink   { public: juce::String XgetElementName() const override { return "NL_LNK"; } };
class XSystemAudioLink : public XSystemLink          { public: juce::String XgetElementName() const override { return "SA_LNK"; } };
class XSystemLogicLink : public XSystemLink          { public: juce::String XgetElementName() const override { return "SL_LNK"; } };
class XSystemNetworkControlLink : public XSystemLink { public: juce::String XgetElementName() const override { return "NC_LNK"; } };
class XSystemControlLink : public XSystemLink        { public: juce::String XgetElementName() const override { return "SC_LNK"; } };
class XSystemEthernetLink : public XSystemLink       { public: juce::String XgetElementName() const override { return "SE_LNK"; } };
class XSystemRS232Link : public XSystemLink          { public: juce::String XgetElementName() const override { return "S232_LNK"; } };
class XSystemRS485Link : public XSystemLink          { public: juce::String XgetElementName() const override { return "S485_LNK"; } };
class XSystemPotLink : public XSystemLink            { public: juce::String XgetElementName() const override { return "SPOT_LNK"; } };
class XSystemUSBLink : public XSystemLink            { public: juce::String XgetElementName() const override { return "SUSB_LNK"; } };

/** The cable the Dante view draws for a live subscription; never edited or copied by the user. */
class XSystemDanteConnectionDetailLink : public XSystemLink
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    juce::String XgetElementName() const override { return "DD_LNK"; }

    /** Not 0 while the removal of the subscription the cable shows is pending. */
    juce::int32 removalPending = 0;
};
