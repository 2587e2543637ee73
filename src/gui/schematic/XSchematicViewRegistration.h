#pragma once

/** Registers the schematic views with the object factory: the plain point and link views, the
    DSP module boxes, pins and links, the system component box, its ports and its cables. The
    object model may not reach up to the GUI, so the program (and the test runner) calls this
    once at start, before any view is built. */
void XregisterSchematicViews();
