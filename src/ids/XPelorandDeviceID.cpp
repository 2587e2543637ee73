#include "ids/XPelorandDeviceID.h"

XPelorandDeviceID::XPelorandDeviceID() = default;

XPelorandDeviceID::~XPelorandDeviceID() = default;
