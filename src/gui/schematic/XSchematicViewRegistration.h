#pragma once

#include "model/core/QueltoBaseComponent.h"
#include "model/core/XObjectFactory.h"

/** Registers a view class under its class name: the factory hands views their model as the
    data argument (an XBaseObject). */
template <typename View>
void XregisterViewClass (const char* className)
{
    XObjectFactory::XregisterClass (className, [] (const void* data) -> XBaseObject*
    {
        auto* object = static_cast<XBaseObject*> (const_cast<void*> (data));
        return new View (dynamic_cast<XComponent*> (object));
    });
}

/** Registers the schematic views with the object factory: the plain point and link views, the
    DSP module boxes, pins and links, the system component box, its ports and its cables. The
    object model may not reach up to the GUI, so the program (and the test runner) calls this
    once at start, before any view is built. */
void XregisterSchematicViews();
