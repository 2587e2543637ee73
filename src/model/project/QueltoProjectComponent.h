#pragma once

// The project document and its lists: presets, schedules, 3rd-party controls and web servers,
// with the project file.

#include "model/dsp/XControlSchematicContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectFile.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectSchedules.h"
#include "model/project/XProjectThirdPartyControl.h"
#include "model/project/XProjectWebServer.h"
