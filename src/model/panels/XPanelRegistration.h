#pragma once

/** Registers the control elements, the drawing elements and the panel documents of the Lua
    drivers and the module windows. */
void XregisterPanelElementObjects();
