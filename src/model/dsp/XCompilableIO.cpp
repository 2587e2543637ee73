/*
 * Carries compile results from an output point along its links to the inputs they feed, and also
 * saves and draws points. XresetCompileState clears the hop count and buffer, and the two
 * spreading methods then fill them in, both using destinationInput to find the point at a link's
 * far end. XCompilablePointKind binds a point to its kindType, which selects the link element name
 * and the marker shape, and leaves the writing to the shared helpers.
 */
#include "model/dsp/XCompilableIO.h"

#include "model/core/XDxfDocWriter.h"
#include "model/core/XObjectFactory.h"
#include "model/dsp/XCompilableComponent.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

namespace
{
    /** The input point a link ends at, when it is a connected compilable input of a
        compilable module; otherwise the reason is logged with the operation's texts. */
    XCompilableIO* destinationInput (XCompilableLink& link, const char* missingModule, const char* badIndex, const char* badPoint,
                                     bool& indexChecked)
    {
        indexChecked = false;
        auto* module = dynamic_cast<XCompilableComponent*> (link.destinationComponent);

        if (module == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, missingModule);
            return nullptr;
        }

        // Set as soon as the module is found, before the index is tested. A null result with true
        // therefore means a refused index or point, and with false a missing module.
        indexChecked = true;
        const int index = link.destinationIndex;

        if (index < 0 || index >= module->inputCount)
        {
            XLogger::Xlog (XLOG_ERROR, badIndex);
            return nullptr;
        }

        // inputCount can exceed the number of point objects: with a count of 4 and two points,
        // index 3 passes the range test but ends as null here and is logged as a bad point.
        auto* point = index < module->inputPoints.size() ? dynamic_cast<XCompilableIO*> (module->inputPoints[index]) : nullptr;

        if (point == nullptr || ! point->connected)
        {
            XLogger::Xlog (XLOG_ERROR, badPoint);
            return nullptr;
        }

        return point;
    }
}

void XCompilableIO::XresetCompileState()
{
    // State before any assignment: no hop count, no buffer, and bufferReleased true because
    // nothing is held. XassignPointAndLinkIOBuffer is what turns that flag to false.
    hopCount = -1;
    bufferID = C_noBuffer;
    bufferReleased = true;
    destinationsCompiled = false;
}

void XCompilableIO::XsetOutputHopCount (juce::int32 hop)
{
    if (direction != 1)
    {
        XLogger::Xlog (XLOG_ERROR, "XCompilableIO::XsetOutputHopCount: Invalid IO point behaviour!");
        return;
    }

    // Each input receives the output's own number with nothing added for the link: a hop of 3 here
    // gives 3 at every valid input.
    hopCount = hop;

    for (auto* entry : outputLinks)
    {
        auto* link = dynamic_cast<XCompilableLink*> (entry);

        if (link == nullptr)
            continue;

        bool indexChecked = false;
        auto* input = destinationInput (*link, "XCompilableLink::XsetDestInputHopCount: Cannot locate destination object",
                                        "XCompilableComponent::XsetComponentInputHopCount: Invalid Input point index!",
                                        "XCompilableComponent::XsetComponentInputHopCount: Invalid Input point or non connected input point!",
                                        indexChecked);

        // The helper has already logged the reason; the remaining links are still served.
        if (input == nullptr)
            continue;

        if (input->direction != 0)
            XLogger::Xlog (XLOG_ERROR, "XCompilableIO::XsetInputHopCount: Invalid IO point behaviour!");
        else
            input->hopCount = hopCount;
    }
}

void XCompilableIO::XassignPointAndLinkIOBuffer (juce::uint16 buffer)
{
    bufferID = buffer;
    bufferReleased = false;

    // This also ends the recursion: the call at the bottom of the loop runs this method on the
    // destination, and an input point only records the buffer and returns here.
    if (direction != 1)
        return;

    for (auto* entry : outputLinks)
    {
        auto* link = dynamic_cast<XCompilableLink*> (entry);

        if (link == nullptr)
            continue;

        link->bufferID = buffer;
        bool indexChecked = false;
        auto* input = destinationInput (*link, "XCompilableLink::XsetLinkIOBuffer: Cannot locate destination object",
                                        "XCompilableComponent::XsetComponentInputIOBuffer: Invalid Input point index!",
                                        "XCompilableComponent::XsetComponentInputIOBuffer: Invalid Input point or non connected input point!",
                                        indexChecked);

        // A link whose reader cannot be found keeps its released state and never holds a buffer.
        if (! indexChecked)
            continue;

        // Reached whenever the destination module exists, even if its index or point was refused;
        // only the forwarding below needs a valid input.
        link->linkReleased = false;

        if (input != nullptr)
            input->XassignPointAndLinkIOBuffer (buffer);
    }
}

//==============================================================================
bool XCompilableIO::XwritePointElement (RUZ& point, juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    const auto name = point.XgetElementName();

    if (! XXMLUtility::XappendText (stream, "\n<" + name))
        return false;

    // The qualified name bypasses virtual dispatch. XCompilablePointKind::XupdateXML calls this
    // helper, so a virtual call would come straight back here without end.
    if (! point.XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm))
        return false;

    // The links receive the caller's storedPresets, whereas the base writer above is given false.
    return point.XwriteLinkElements (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "</" + name + ">");
}

bool XCompilableIO::XwritePointMarker (juce::OutputStream* stream, unsigned int& handle, juce::Point<int> p, QueltoIOType type,
                                       QueltoIOBehavior direction, unsigned int colour)
{
    // These two types get the same full block in either direction, so they are handled before
    // direction is looked at.
    if (type == 0 || type == 14)
        return XDxfDocWriter::XwriteFillRectangle (stream, handle, p, 13, 6, 0, colour);

    // Any other direction draws nothing but reports success, so the rest of the drawing goes on.
    if (direction != 0 && direction != 1)
        return true;

    if (type == 6 || type == 16)
    {
        // Both halves together fill the 13 units of the other markers. With p.x at 100, an input
        // has its rectangle from 100 to 109 and its triangle from 109 to 113; an output has the
        // triangle from 100 to 104 and the rectangle from 104 to 113.
        if (direction == 0)
            return XDxfDocWriter::XwriteFillRectangle (stream, handle, p, 9, 6, 0, colour)
                && XDxfDocWriter::XwriteFillTriangle (stream, handle, { p.x + 9, p.y }, 4, 6, false, colour);

        return XDxfDocWriter::XwriteFillTriangle (stream, handle, p, 4, 6, true, colour)
            && XDxfDocWriter::XwriteFillRectangle (stream, handle, { p.x + 4, p.y }, 9, 6, 0, colour);
    }

    return XDxfDocWriter::XwriteFillTriangle (stream, handle, p, 13, 6, direction == 1, colour);
}

//==============================================================================
void XCompilablePointKind::XobjectInitialize()
{
    // The base runs first, so kindType is the value that remains in pointType.
    RUZ::XobjectInitialize();
    pointType = kindType;
}

bool XCompilablePointKind::XloadXML (juce::XmlElement* element)
{
    if (! RUZ::XloadXML (element))
        return false;

    // The child tag is the kind's prefix plus _LNK, so kindType must be a valid index into
    // C_IOTypeElementPrefix.
    return XloadLinkElements (element, juce::String (C_IOTypeElementPrefix[kindType]) + "_LNK", className);
}

bool XCompilablePointKind::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XwritePointElement (*this, stream, storedPresets, touchPanelForm, panelFileForm);
}

bool XCompilablePointKind::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame,
                                               unsigned int& handle, unsigned int colour)
{
    if (! RUZ::XprintDXFAttribute (stream, anchor, frame, handle, colour))
        return false;

    // The caller's colour goes only to the base drawing; the marker's fill depends on connected
    // alone. The handle is passed by reference, so the marker continues from the value the base
    // left. The anchor is dereferenced and must not be null.
    return XwritePointMarker (stream, handle, *anchor, kindType, direction, connected ? 0xFFB8C4u : 0x93777Bu);
}
