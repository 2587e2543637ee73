#pragma once

// The definition libraries: every definition class, its library and the library manager that
// finds a definition by ID or name.
#include "definitions/RUZBoardDefinition.h"
#include "definitions/XAWDefinitions.h"
#include "definitions/XCardBasedDeviceDefinition.h"
#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "definitions/XLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/XObjectDefinition.h"
#include "definitions/XObjectDefinitionLibrary.h"
#include "definitions/XParameterDefinition.h"
#include "definitions/XPelorandDeviceDefinition.h"
#include "definitions/XSimpleDefinitions.h"
#include "definitions/XVarnelDeviceDefinition.h"
