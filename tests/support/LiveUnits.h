#pragma once

#include "net/units/XPhysicalDeviceManager.h"

/** Puts units a test built itself under the physical device manager, which otherwise makes its
    units only from the proxies that the proxy managers report. Tests of project devices, views
    and dialogs need units of recording kinds, or over proxies of no family: such a unit is
    stored and announced as one made from a reported proxy is (a duplicate ID keeps the first
    unit and deletes the new one). Its removal goes the program's way, as its proxy's removal. */
struct XPhysicalDeviceManagerTestAccess
{
    static void XadoptUnit (juce::uint64 deviceID, XPhysicalDevice* unit)
    {
        if (unit != nullptr)
            XPhysicalDeviceManager::XgetInstance()->xstoreDevice (deviceID, unit);
    }

    /** The proxy of the unit held under the ID is reported gone: the removed-listeners hear
        of the unit, which is then deleted. */
    static void XreportProxyRemoved (juce::uint64 deviceID)
    {
        auto* manager = XPhysicalDeviceManager::XgetInstance();

        if (auto* unit = manager->XgetDevice (deviceID))
            manager->XproxyRemovedHandler (unit->XgetDeviceProxy());
    }
};
