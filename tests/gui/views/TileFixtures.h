#pragma once

// Network-view tiles as the display holds them, and a listener that records what they ask.

#include "gui/views/XNVDeviceGUIComponent.h"
#include "ids/XDeviceID.h"
#include "net/proxies/QueltoDeviceProxy.h"

namespace TileFixtures
{
    /** The display's side of a tile: every request as a line ("delete", "open 40 200",
        "locate", "simple"). */
    struct TileRequests : XNVDeviceGUIComponentListener
    {
        void XnvComponentDeleteRequestHandler (XBaseObject*) override { events.add ("delete"); }
        void XnvComponentOpenControlRequestHandler (XBaseObject*, int x, int y) override { events.add ("open " + juce::String (x) + " " + juce::String (y)); }
        void XnvComponentLocateDeviceRequestHandler (XBaseObject* device) override { events.add ("locate"); located = device; }
        void XnvComponentSimpleDeviceOpenControlRequestHandler (XBaseObject*, int, int) override { events.add ("simple"); }
        juce::StringArray events;
        XBaseObject* located = nullptr;
    };

    /** The tile the factory builds for the unit, 320 x 160 as the display sizes it, kept in
        tiles and heard by requests; null when the factory builds none of the type. */
    template <typename TileType = XNVDeviceGUIComponent>
    TileType* makeTile (XPhysicalDevice* unit, juce::OwnedArray<XNVDeviceGUIComponent>& tiles, XNVDeviceGUIComponentListener& requests)
    {
        auto* made = dynamic_cast<TileType*> (XBaseObject::XcreateObject ((QueltoObjectID) unit->XgetNetworkViewGUIObjectID(), nullptr, unit));

        if (made == nullptr)
            return nullptr;

        tiles.add (made);
        made->XsetComponentSize (320, 160);
        made->XaddTileListener (&requests);
        return made;
    }

    /** Sets the two flag words of the unit's record as the unit would report them. */
    inline void setFlags (XPhysicalDevice* unit, juce::uint32 status, juce::uint32 local)
    {
        auto* proxy = unit->XgetDeviceProxy();
        const juce::ScopedLock lock (proxy->XgetStateLock());
        proxy->XgetDeviceIDObject()->statusFlags = status;
        proxy->XgetDeviceIDObject()->localStatusFlags = local;
    }
}
