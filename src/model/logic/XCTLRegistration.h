#pragma once

/** Registers the control-logic block classes (object IDs 800000 to 800800). */
void XregisterControlLogicObjects();
