#pragma once

// The AW modules of Brimcastel DSP schematics.

#include "model/dsp/XAWDSPModuleComponent.h"
