#pragma once

// Live units for the set-up dialog tests: a unit with its own proxy whose identity record reports
// a model name, and the question which of a dialog's screens a unit's lists hold.

#include "dialogs/setup/XDeviceSetupScreen.h"
#include "ids/XDeviceID.h"
#include "net/units/QueltoPhysicalDevice.h"

#include <memory>

namespace DeviceSetupFixtures
{
    /** A unit of the maker as the network view holds it: its proxy (online) reports the model. */
    struct SetupUnit
    {
        explicit SetupUnit (const juce::String& modelName = "Model 7", const juce::String& name = "Unit")
            : proxy (std::make_unique<XDeviceProxy> (new XDeviceID()))
        {
            auto* record = proxy->XgetDeviceIDObject();
            record->deviceModelName = modelName;
            record->deviceName = name;
            proxy->XsetProxyOnlineStatus (true);
            device = std::make_unique<XPhysicalDevice> (proxy.get());
        }

        ~SetupUnit() { device.reset(); }

        /** True when the screen is on the unit's status list. */
        bool follows (const XDeviceSetupScreen* screen) const
        {
            return device != nullptr && device->statusListeners.contains (const_cast<XDeviceSetupScreen*> (screen));
        }

        /** The screens of a set that the unit's status list holds. */
        template <typename Screens>
        int screensFollowing (const Screens& screens) const
        {
            int n = 0;

            for (auto* s : screens)
                n += follows (s) ? 1 : 0;

            return n;
        }

        std::unique_ptr<XDeviceProxy> proxy;
        std::unique_ptr<XPhysicalDevice> device;
    };
}
