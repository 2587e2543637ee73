#pragma once

// The system view's model: system components, ports of the system port kinds and the cables
// between them.

#include "model/XSystemComponent.h"
#include "model/XSystemIO.h"
#include "model/XSystemLink.h"
