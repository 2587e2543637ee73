#pragma once

/** Registers the project device classes, the live units and the panel documents they own. */
void XregisterDeviceObjects();
