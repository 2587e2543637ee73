#pragma once

// The device identity records of every family, for code that handles records of any family
// (the device list, the proxies, the physical devices).

#include "ids/XBrimcastelDeviceID.h"
#include "ids/XDanteDeviceID.h"
#include "ids/XDeviceID.h"
#include "ids/XIP232DeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XQueltoNetworkConfig.h"
#include "ids/XVarnelDeviceID.h"

/** Bits of XDeviceID::localStatusFlags, the status the program keeps about a unit. The family
    proxies add bits of their own. */
enum QueltoDeviceLocalStatusFlag : juce::uint32
{
    /** A local multi-step operation on the unit is in progress. */
    QUELTO_LOCAL_STATUS_IN_PROGRESS = 0x1,
    /** The unit's clock is outside the 30 s window around the computer's. */
    QUELTO_LOCAL_STATUS_CLOCK_DIFFERS = 0x2,
    /** The unit's firmware is older than its model's reference but compatible. */
    QUELTO_LOCAL_STATUS_FIRMWARE_OUTDATED = 0x4,
    /** The unit's firmware is not compatible with its model's reference. */
    QUELTO_LOCAL_STATUS_FIRMWARE_INCOMPATIBLE = 0x8,
    /** The unit's clock is ahead of the computer's. */
    QUELTO_LOCAL_STATUS_CLOCK_AHEAD = 0x10,
    /** The unit's main-board firmware is below the version its definition requires. */
    QUELTO_LOCAL_STATUS_MAINBOARD_OUTDATED = 0x20,
    /** The last design download into the unit failed. */
    QUELTO_LOCAL_STATUS_DOWNLOAD_FAILED = 0x40,
    /** The unit's design differs from its model's built-in design. */
    QUELTO_LOCAL_STATUS_DESIGN_DIFFERS = 0x80
};
