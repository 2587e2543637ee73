#pragma once

// The system view's model: system components, ports of the system port kinds and the cables
// between them.

#include "model/project/XSystemComponent.h"
#include "model/project/XSystemIO.h"
#include "model/project/XSystemLink.h"
