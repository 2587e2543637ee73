#pragma once

/** Registers the classes of the DSP schematic compiler and the DSP modules: compilable points
    and links, module presets and the module kinds. */
void XregisterDSPObjects();
