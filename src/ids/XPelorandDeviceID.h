#pragma once

#include "ids/XDeviceID.h"

/** The identity record of a unit of the Pelorand family; the program's own record as a unit
    of that family is one too. */
class XPelorandDeviceID : public XDeviceID
{
public:
    XPelorandDeviceID();
    ~XPelorandDeviceID() override;
};
