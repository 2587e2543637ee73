#pragma once

#include "model/core/XDocumentContainer.h"

/** A schematic document for the canvas benchmarks: it holds the test modules and takes their
    copies. */
class BenchSchematic : public XDocumentContainer
{
public:
    BenchSchematic()
    {
        static const juce::String names[] = { "COMPONENT" };
        allowedChildElementNames = names;
        allowedChildElementNameCount = 1;
        separateDrawing = true;
        containerType = 2;
    }

    bool XallowComponentPaste (unsigned int mask) override { return (mask & 2u) != 0; }
};
