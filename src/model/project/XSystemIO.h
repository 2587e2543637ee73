#pragma once

#include "model/core/RUZ.h"
#include "model/core/XConnectivityComponent.h"

/** How a port kind is drawn in DXF drawings. */
struct XSystemIOSymbol
{
    enum Shape { none, rectangle, triangle, control, picture };

    Shape shape = none;
    juce::uint32 connectedColour = 0;
    juce::uint32 idleColour = 0;
    const char* pictureName = nullptr;
};

/** A port of the system view, on a project device or a system component, where cables
    attach. A port writes the cables that leave it inside its own element, under the cable tag
    of its kind. The kinds differ in their data: point type, element names, cable kind and
    symbol. The plain port has no kind of its own and is written as a plain point. */
class XSystemIO : public RUZ
{
public:
    XSystemIO() = default;
    ~XSystemIO() override = default;

    void XobjectInitialize() override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame,
                             unsigned int& handle, unsigned int colour) override;
    QueltoObjectID XgetLinkObjectID() override { return kindLinkID; }
    juce::String XgetElementName() const override;

    /** The element name of the cables of this kind, e.g. SA_LNK; empty for the plain port. */
    juce::String XgetCableTag() const { return *kindPrefix == 0 ? juce::String() : juce::String (kindPrefix) + "_LNK"; }

protected:
    XSystemIO (const char* prefix, QueltoIOType type, QueltoObjectID linkID, bool networkKind, XSystemIOSymbol symbol)
        : kindPrefix (prefix), kindPointType (type), kindLinkID (linkID), network (networkKind), dxfSymbol (symbol) {}

    /** The port at the other end of the input cable when that cable is of the given kind and
        starts at a port of the given kind on a project device; null otherwise. */
    template <typename CableKind, typename PortKind>
    PortKind* xgetProjectDeviceSource() const;

    /** The class name used in the log line of a refused cable. */
    virtual const char* xgetClassName() const { return "XSystemIO"; }

private:
    const char* kindPrefix = "";   // a literal of the kind's class: ports are made by the ten thousand
    QueltoIOType kindPointType = 0;
    QueltoObjectID kindLinkID = 90002;
    bool network = false;
    XSystemIOSymbol dxfSymbol;
};

class XSystemAudioIO : public XSystemIO
{
public:
    XSystemAudioIO() : XSystemIO ("SA", 4, 290004, false, { XSystemIOSymbol::rectangle, 0x2020A0, 0x8F8FD1, nullptr }) {}
protected:
    const char* xgetClassName() const override { return "XSystemAudioIO"; }
};

class XSystemLogicIO : public XSystemIO
{
public:
    XSystemLogicIO() : XSystemIO ("SL", 5, 290005, false, { XSystemIOSymbol::triangle, 0x2020A0, 0x8F8FD1, nullptr }) {}
protected:
    const char* xgetClassName() const override { return "XSystemLogicIO"; }
};

class XSystemControlIO : public XSystemIO
{
public:
    XSystemControlIO() : XSystemIO ("SC", 8, 290008, false, { XSystemIOSymbol::control, 0x2020A0, 0x8F8FD1, nullptr }) {}
protected:
    const char* xgetClassName() const override { return "XSystemControlIO"; }
};

class XSystemEthernetIO : public XSystemIO
{
public:
    XSystemEthernetIO() : XSystemIO ("SE", 9, 290009, false, { XSystemIOSymbol::picture, 0, 0, "NetworkInterface_png" }) {}
protected:
    const char* xgetClassName() const override { return "XSystemEthernetIO"; }
};

class XSystemRS232IO : public XSystemIO
{
public:
    XSystemRS232IO() : XSystemIO ("S232", 10, 290010, false, { XSystemIOSymbol::picture, 0, 0, "RS232_png" }) {}
protected:
    const char* xgetClassName() const override { return "XSystemRS232IO"; }
};

class XSystemRS485IO : public XSystemIO
{
public:
    XSystemRS485IO() : XSystemIO ("S485", 11, 290011, false, { XSystemIOSymbol::picture, 0, 0, "RS485_png" }) {}
protected:
    const char* xgetClassName() const override { return "XSystemRS485IO"; }
};

class XSystemPotIO : public XSystemIO
{
public:
    XSystemPotIO() : XSystemIO ("SPOT", 12, 290012, false, { XSystemIOSymbol::picture, 0, 0, "Pot_png" }) {}
protected:
    const char* xgetClassName() const override { return "XSystemPotIO"; }
};

class XSystemUSBIO : public XSystemIO
{
public:
    XSystemUSBIO() : XSystemIO ("SUSB", 20, 290017, false, { XSystemIOSymbol::picture, 0, 0, "Usb_png" }) {}
protected:
    const char* xgetClassName() const override { return "XSystemUSBIO"; }
};

/** A Dante channel of a device: the port that network audio cables join. */
class XSystemNetworkAudioIO : public XSystemIO,
                              public XNetworkAudioPoint
{
public:
    XSystemNetworkAudioIO() : XSystemIO ("NA", 2, 290002, true, { XSystemIOSymbol::rectangle, 0x202020, 0x787878, nullptr }) {}

    void XobjectInitialize() override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    void XsetNetworkChannelIndex (int index) override { danteIndex = index; }

    /** What feeds this receive port, as a push subscribes it. */
    enum class XDanteSource
    {
        none,         // no source device, or one mapped to no unit: the channel is cleared
        named,        // the source's unit has a Dante device name: the channel subscribes to it
        nameUnknown   // mapped, but no Dante device name is known for its unit: left as it is
    };

    /** The Dante source that feeds this receive port: the current Dante device name of the
        source device's unit (its Dante module's for a unit of the maker; empty unless named), the
        source port's label (else its default name), the source device's name and its unit; all
        empty without a source. */
    XDanteSource XgetConnectedDanteSourceInfo (juce::String& unitName, juce::String& channelLabel, juce::String* sourceDevice = nullptr,
                                               XPhysicalDevice** sourceUnit = nullptr) const;

    juce::int32 danteIndex = 0;

    static const juce::String C_danteIndexTag;

protected:
    const char* xgetClassName() const override { return "XSystemNetworkAudioIO"; }
};

class XSystemNetworkLogicIO : public XSystemIO
{
public:
    XSystemNetworkLogicIO() : XSystemIO ("NL", 3, 290003, true, { XSystemIOSymbol::triangle, 0x202020, 0x787878, nullptr }) {}

    /** The mapped device ID of the project device and the type index of the network logic
        port that feed this input; 0 and 0 when there is none. */
    void XgetConnectedNetworkGPIOInfo (juce::uint64& deviceID, juce::int32& index) const;

protected:
    const char* xgetClassName() const override { return "XSystemNetworkLogicIO"; }
};

class XSystemNetworkControlIO : public XSystemIO
{
public:
    XSystemNetworkControlIO() : XSystemIO ("NC", 7, 290007, true, { XSystemIOSymbol::triangle, 0x202020, 0x787878, nullptr }) {}

    /** As for network logic ports, for network control. */
    void XgetConnectedNetworkGPIOInfo (juce::uint64& deviceID, juce::int32& index) const;

protected:
    const char* xgetClassName() const override { return "XSystemNetworkControlIO"; }
};

/** A Dante channel in the Dante view's channel grid; never copied, not editable. */
class XSystemDanteConnectionDetailIO : public XSystemIO
{
public:
    XSystemDanteConnectionDetailIO() : XSystemIO ("DD", 13, 290013, false, {}) {}

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;

    /** The square of a subscription asked for and not yet reported goes; its views are told. */
    void XclearPendingSubscription();

    bool highlighted = false;
    /** Where the grid shows the square of a subscription asked for here; -1 for none. */
    juce::int32 pendingSubscriptionMarker = -1;

protected:
    const char* xgetClassName() const override { return "XSystemDanteConnectionDetailIO"; }
};
