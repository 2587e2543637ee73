#pragma once

#include "model/logic/XCTLNumericBlocks.h"
#include "model/logic/XCTLNumericRoutingBlocks.h"

/** The byte-string counterparts of the numeric delay, holder, queue and selectors: inputs that
    hold no bytes are skipped, values start empty, and the binary queue is emptied by a
    clean-up. */
class XCTLBDELAY_CComponent : public XCTLValueDelayComponent     { public: XCTLBDELAY_CComponent() : XCTLValueDelayComponent (XCTLValueKind::bytes) {} };
class XCTLBBUFFERCComponent : public XCTLHolderComponent         { public: XCTLBBUFFERCComponent() : XCTLHolderComponent (XCTLValueKind::bytes) {} };
class XCTLBQUEUE_CComponent : public XCTLQueueComponent          { public: XCTLBQUEUE_CComponent() : XCTLQueueComponent (XCTLValueKind::bytes) {} };
class XCTLBINSEL_CComponent : public XCTLInputSelectorComponent  { public: XCTLBINSEL_CComponent() : XCTLInputSelectorComponent (XCTLValueKind::bytes) {} };
class XCTLBOUTSELCComponent : public XCTLOutputSelectorComponent { public: XCTLBOUTSELCComponent() : XCTLOutputSelectorComponent (XCTLValueKind::bytes) {} };
