#pragma once

// The control-logic blocks: the bases and every block family, and the driver that evaluates
// them outside a unit.

#include "model/logic/XCTLModuleComponent.h"
#include "model/logic/XCTLIOModuleComponents.h"
#include "model/logic/XCTLLogicGates.h"
#include "model/logic/XCTLTCPBlocks.h"
#include "model/logic/XCTLUDPBlocks.h"
#include "model/logic/XCTLUIBlocks.h"
#include "model/logic/XCTLLogicTimingBlocks.h"
#include "model/logic/XCTLNumericBlocks.h"
#include "model/logic/XCTLNumericArithmeticBlocks.h"
#include "model/logic/XCTLStorageBlocks.h"
#include "model/logic/XCTLNumericRoutingBlocks.h"
#include "model/logic/XCTLBinaryBlocks.h"
#include "model/logic/XCTLBinaryRoutingBlocks.h"
#include "model/logic/XCTLConverterBlocks.h"
#include "model/logic/XCTLFeedbackBlocks.h"
#include "model/logic/XCTLLuaScriptBlock.h"
#include "model/logic/XCTLEvaluationDriver.h"
