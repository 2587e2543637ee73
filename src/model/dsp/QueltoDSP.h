#pragma once

// The DSP modules of a device's DSP schematic.

#include "model/dsp/XDSP3rdPartyControlList.h"
#include "model/dsp/XDSPActionTriggerCompilableComponent.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XDSPComponentEditingAttributes.h"
#include "model/dsp/XDSPFeedbackModuleComponent.h"
#include "model/dsp/XDSPIOModuleComponent.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XDSPPhysicalIO.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
