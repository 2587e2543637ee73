#pragma once

/** Registers the classes of the project and system model: the project document and its lists,
    the control-logic document, system components, ports and cables. */
void XregisterProjectAndSystemObjects();
