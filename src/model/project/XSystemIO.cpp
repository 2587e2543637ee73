/*
 * Saves, loads and draws the ports of the system view, and follows an input cable back to the port
 * that feeds it. The kind data passed to the constructor steers the shared code: an empty prefix
 * selects the plain RUZ behaviour, while any other prefix supplies the element and cable names.
 * The network kinds share one source lookup, from which audio ports derive Dante names and logic
 * and control ports a device ID and index. The lookup reads the links as they stand and changes
 * none of them.
 */
#include "model/project/XSystemIO.h"

#include "model/core/XDxfDocWriter.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/QueltoDevice.h"
#include "model/project/XSystemLink.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

#include <string>

const juce::String XSystemNetworkAudioIO::C_danteIndexTag (" DANTE_IDX=\"");

void XSystemIO::XobjectInitialize()
{
    RUZ::XobjectInitialize();
    // Set after the base initialisation, so that the kind's own point type is the one that
    // remains.
    pointType = kindPointType;
}

juce::String XSystemIO::XgetElementName() const
{
    if (*kindPrefix == 0)
        return RUZ::XgetElementName();

    return juce::String (kindPrefix) + xdirectionSuffix();
}

bool XSystemIO::XloadXML (juce::XmlElement* element)
{
    // The port itself has to load before its cables; if it fails, no cable element is looked at.
    if (! RUZ::XloadXML (element))
        return false;

    if (*kindPrefix == 0)
        return true;

    // Only a cable may hang on a port: anything else would be used as one later. The tag is
    // short enough to be made without the heap.
    const auto cableTag = std::string (kindPrefix) + "_LNK";
    // A port with the prefix NA reads NA_LNK elements. The tag is a local string, so the pointer
    // passed here is valid only until this method returns.
    return XloadLinkElements (element, cableTag.c_str(), xgetClassName(), "cable");
}

bool XSystemIO::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    if (*kindPrefix == 0)
        return RUZ::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm);

    return xwritePointElement (stream, kindPrefix, network, storedPresets, touchPanelForm, panelFileForm);
}

bool XSystemIO::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame,
                                    unsigned int& handle, unsigned int colour)
{
    // Point type 13 and the plain port have no symbol of their own, so the base drawing is all
    // they get and its result is returned. The other kinds ignore the base result and return true.
    if (kindPointType == 13 || *kindPrefix == 0)
        return RUZ::XprintDXFAttribute (stream, anchor, frame, handle, colour);

    RUZ::XprintDXFAttribute (stream, anchor, frame, handle, colour);

    if (anchor == nullptr)
        return true;

    using W = XDxfDocWriter;
    const auto p = *anchor;
    const auto fill = connected ? dxfSymbol.connectedColour : dxfSymbol.idleColour;

    switch (dxfSymbol.shape)
    {
        case XSystemIOSymbol::rectangle:
            W::XwriteFillRectangle (stream, handle, p, 13, 6, 0, fill);
            break;

        case XSystemIOSymbol::triangle:
            // Directions 0 and 1 differ only in the flag that turns the triangle; any other
            // direction draws no symbol.
            if (direction == 0 || direction == 1)
                W::XwriteFillTriangle (stream, handle, p, 13, 6, direction == 1, fill);
            break;

        case XSystemIOSymbol::control:
            // The symbol is 13 wide, like the others, but built from a rectangle of 9 and a
            // triangle of 4. With p.x at 100, direction 0 puts the triangle at 109 behind the
            // rectangle, and direction 1 puts the rectangle at 104 behind the triangle.
            if (direction == 0)
            {
                W::XwriteFillRectangle (stream, handle, p, 9, 6, 0, fill);
                W::XwriteFillTriangle (stream, handle, { p.x + 9, p.y }, 4, 6, false, fill);
            }
            else if (direction == 1)
            {
                W::XwriteFillTriangle (stream, handle, p, 4, 6, true, fill);
                W::XwriteFillRectangle (stream, handle, { p.x + 4, p.y }, 9, 6, 0, fill);
            }
            break;

        case XSystemIOSymbol::picture:
            if (auto* image = W::XaddImage (dxfSymbol.pictureName, handle))
                W::XwriteImage (stream, handle, p, 13, 6, *image);
            break;

        case XSystemIOSymbol::none:
            break;
    }

    return true;
}

// Walks from this input along its cable to the source component and picks the port there by the
// cable's sourceIndex. A wrong direction, cable kind or port kind, a missing source or an index
// out of range ends the walk with null. A port that is returned always has an XBaseDevice as its
// parent, and the callers rely on that.
template <typename CableKind, typename PortKind>
PortKind* XSystemIO::xgetProjectDeviceSource() const
{
    if (direction != 0 || inputLink == nullptr)
        return nullptr;

    auto* cable = dynamic_cast<CableKind*> (inputLink);

    if (cable == nullptr)
        return nullptr;

    auto* source = dynamic_cast<XConnectivityComponent*> (cable->sourceComponent);

    // A cable drawn since the last reconnection knows its source through the port it leaves.
    if (source == nullptr)
        if (auto* owner = dynamic_cast<const RUZ*> (cable->parent))
            source = dynamic_cast<XConnectivityComponent*> (const_cast<XBaseObject*> (owner->parent));

    if (source == nullptr)
        return nullptr;

    // A behavior other than 0 means that sourceIndex counts the source's input points; with 0 it
    // counts the output points.
    auto& ports = cable->behavior != 0 ? source->inputPoints : source->outputPoints;

    // With four ports, indexes 0 to 3 pass, while -1 and 4 give null.
    if (! juce::isPositiveAndBelow (cable->sourceIndex, ports.size()))
        return nullptr;

    auto* port = dynamic_cast<PortKind*> (ports[cable->sourceIndex]);

    if (port == nullptr || dynamic_cast<const XBaseDevice*> (port->parent) == nullptr)
        return nullptr;

    return port;
}

//==============================================================================
void XSystemNetworkAudioIO::XobjectInitialize()
{
    danteIndex = 0;
    XSystemIO::XobjectInitialize();
}

bool XSystemNetworkAudioIO::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! RUZ::XloadXMLAttribute (element))
        return false;

    danteIndex = XXMLUtility::XreadInt (element, "DANTE_IDX");
    return true;
}

bool XSystemNetworkAudioIO::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! RUZ::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // An index of 0 writes no attribute and counts as success.
    return danteIndex == 0 || XXMLUtility::XappendTagValue (stream, C_danteIndexTag, danteIndex);
}

// Clears every result first, so that no old value of the caller survives an early return. If the
// source port is labelled "Left" and its device's unit has the Dante name "Stage", the result is
// named, with "Stage" and "Left". The last two arguments may be null when the caller does not need
// them.
XSystemNetworkAudioIO::XDanteSource XSystemNetworkAudioIO::XgetConnectedDanteSourceInfo (juce::String& unitName, juce::String& channelLabel,
                                                                                         juce::String* sourceDevice, XPhysicalDevice** sourceUnit) const
{
    unitName = {};
    channelLabel = {};

    if (sourceDevice != nullptr)
        *sourceDevice = {};

    if (sourceUnit != nullptr)
        *sourceUnit = nullptr;

    auto* port = xgetProjectDeviceSource<XSystemNetworkAudioLink, XSystemNetworkAudioIO>();

    if (port == nullptr)
        return XDanteSource::none;

    // Cannot be null here, because the lookup has already made the same cast on this parent.
    auto* device = dynamic_cast<const XBaseDevice*> (port->parent);
    channelLabel = port->label.isNotEmpty() ? port->label : port->baseLabel;

    if (sourceDevice != nullptr)
        if (auto* named = dynamic_cast<const XNamedComponent*> (port->parent))
            *sourceDevice = named->name;

    // Devices are found by their Dante name, not by the unit's own name (a unit of the maker
    // names its Dante module apart; a Dante unit carries its proxy's name).
    if (device->mappedUnit != nullptr)
        unitName = device->mappedUnit->XgetDanteDeviceName();

    if (sourceUnit != nullptr)
        *sourceUnit = device->mappedUnit;

    if (unitName.isNotEmpty())
        return XDanteSource::named;

    // Reached only when no Dante name was found. A mapped device ID is enough for nameUnknown,
    // even while there is no unit object. With neither, the answer is none, although the channel
    // label may already be filled in.
    return device->mappedUnit != nullptr || device->mappedDeviceID != 0 ? XDanteSource::nameUnknown : XDanteSource::none;
}

namespace XSystemIOGPIO
{
    template <typename PortKind>
    void sourceInfo (const PortKind* port, juce::uint64& deviceID, juce::int32& index)
    {
        // Both results are set before the port is tested, so a null port gives 0 and 0. A port
        // that is not null must come from xgetProjectDeviceSource, since the cast below needs a
        // device as its parent.
        deviceID = 0;
        index = 0;

        if (port != nullptr)
        {
            deviceID = (juce::uint64) dynamic_cast<const XBaseDevice*> (port->parent)->mappedDeviceID;
            index = port->typeIndex;
        }
    }
}

void XSystemNetworkLogicIO::XgetConnectedNetworkGPIOInfo (juce::uint64& deviceID, juce::int32& index) const
{
    // The two kinds in the template arguments must belong together: a cable or port of another
    // kind counts as no source.
    XSystemIOGPIO::sourceInfo (xgetProjectDeviceSource<XSystemNetworkLogicLink, XSystemNetworkLogicIO>(), deviceID, index);
}

void XSystemNetworkControlIO::XgetConnectedNetworkGPIOInfo (juce::uint64& deviceID, juce::int32& index) const
{
    XSystemIOGPIO::sourceInfo (xgetProjectDeviceSource<XSystemNetworkControlLink, XSystemNetworkControlIO>(), deviceID, index);
}

//==============================================================================
void XSystemDanteConnectionDetailIO::XobjectInitialize()
{
    highlighted = false;
    pendingSubscriptionMarker = -1;
    XSystemIO::XobjectInitialize();
    // Set after the base initialisation, so that it holds whatever value the base leaves.
    nonEditable = true;
}

void XSystemDanteConnectionDetailIO::XclearPendingSubscription()
{
    // Reset before the message goes out, because listeners run before the synchronous call returns
    // and must already find -1. JUCE expects that call on the message thread.
    pendingSubscriptionMarker = -1;
    sendSynchronousChangeMessage();
}

// Only logs an error and leaves the target as it was. The caller gets no result that tells it so.
void XSystemDanteConnectionDetailIO::XobjectClone (XBaseObject*, bool)
{
    XLogger::Xlog (XLOG_ERROR, "XSystemDanteConnectionDetailIO::XobjectClone: Does NOT support object clone for Dante Connection Detail IO!");
}
