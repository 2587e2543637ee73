#pragma once

// The project document and its lists: presets, schedules, 3rd-party controls and web servers,
// with the project file.

#include "model/XControlSchematicContainer.h"
#include "model/XProjectContainer.h"
#include "model/XProjectFile.h"
#include "model/XProjectPresets.h"
#include "model/XProjectSchedules.h"
#include "model/XProjectThirdPartyControl.h"
#include "model/XProjectWebServer.h"
