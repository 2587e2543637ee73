#pragma once

// The compilable modules of DSP and control-logic schematics: their points and links, values
// and presets.

#include "model/dsp/XCompilableComponent.h"
#include "model/dsp/XCompilableIO.h"
#include "model/dsp/XModuleComponentListener.h"
#include "model/dsp/XModulePreset.h"
#include "model/dsp/XModuleValue.h"
