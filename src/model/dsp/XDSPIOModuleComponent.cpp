/*
 * Extends the base's cloning, property rows, drawing and label checks for the modules that stand
 * for a device's physical channels. The two channel counts start at zero, travel with a clone and
 * decide how many points are marked in a drawing. A label change passes through two steps: the
 * check may refuse it, and the later step hands it to the device. The fixed ioType decides whether
 * the Dante rule applies and which type the device is told.
 */
#include "model/dsp/XDSPIOModuleComponent.h"

#include "model/core/XDxfDocWriter.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"

void XDSPIOModuleComponent::XobjectInitialize()
{
    XDSPCompilableComponent::XobjectInitialize();
    physicalInputCount = physicalOutputCount = 0;
}

void XDSPIOModuleComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XDSPCompilableComponent::XobjectClone (target, deep);

    if (auto* copy = dynamic_cast<XDSPIOModuleComponent*> (target))
    {
        copy->physicalInputCount = physicalInputCount;
        copy->physicalOutputCount = physicalOutputCount;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPIOModuleComponent::XobjectClone: Invalid object type!");
    }
}

bool XDSPIOModuleComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XDSPCompilableComponent::XloadPropertyAttributes (list, editing, layout);

    // The base has to fill the list first, as rows 10 and 11 can only be taken out once they are
    // in it.
    if (dspType == QUELTO_DSP_PELORAND)
    {
        list.XremovePropertyData (10);
        list.XremovePropertyData (11);
    }

    return true;
}

bool XDSPIOModuleComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                                unsigned int& handle, unsigned int colour)
{
    // One bar serves both directions, so the larger count sets its height.
    const int active = juce::jmax (physicalInputCount, physicalOutputCount);

    if (! XNamedComponent::XprintDXFAttribute (stream, origin, second, handle, colour))
        return false;

    // With no active channel, or no origin to place the bar, the drawing is complete after the
    // base part and counts as a success.
    if (active <= 0 || origin == nullptr)
        return true;

    // The bar takes 10 units for each active channel less 1: 8 channels give a height of 79.
    if (! XDxfDocWriter::XwriteString (stream, handle, "Active Physical IO", XdxfPointOf (*origin, 0, 25), width, 6, 5.0f,
                                       C_dxfMiddleCentre, 0x00EE33)
        || ! XDxfDocWriter::XwriteFillRectangle (stream, handle, XdxfPointOf (*origin, 16, 35), width - 32, 10 * active - 1, 3,
                                                 0x6F6F6F))
        return false;

    // The points print themselves afterwards, green where they reach a physical channel.
    for (int i = 0; i < juce::jmin (physicalInputCount, inputPoints.size()); ++i)
        if (auto* point = inputPoints[i])
            point->labelColour = 0xFF00EE33;

    // The smaller of count and list size bounds the loop, so a count above the number of points
    // never reads past the list.
    for (int i = 0; i < juce::jmin (physicalOutputCount, outputPoints.size()); ++i)
        if (auto* point = outputPoints[i])
            point->labelColour = 0xFF00EE33;

    return true;
}

// The Dante rule comes before the base check, and a refusal ends here with the message filled. The
// points compared are the module's input points of type 0.
bool XDSPIOModuleComponent::XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* point, XComponent* origin,
                                                                         juce::String& label, juce::String& message)
{
    // The input points of a network output module are the Dante output channels.
    if (auto* changed = dynamic_cast<RUZ*> (point); changed != nullptr && ioType == 2 && changed->direction == 0
                                                    && ! xcheckDanteOutputLabel (*changed, 0, label, message))
        return false;

    return XDSPCompilableComponent::XtriggerConnectivityComponentCheckLabelName (propagate, point, origin, label, message);
}

bool XDSPIOModuleComponent::XtriggerConnectivityComponentPostLabelChangeProcessing (bool, XComponent* point, XComponent* origin,
                                                                                    juce::String& label)
{
    auto* changed = dynamic_cast<RUZ*> (point);

    if (changed == nullptr)
        return true;

    // Direction 1 selects the outputs and 0 the inputs; with another value the list stays null and
    // nothing is handed on.
    const juce::Array<RUZ*>* list = changed->direction == 1 ? &outputPoints : (changed->direction == 0 ? &inputPoints : nullptr);

    // On card-based devices the cards carry the device-side labels.
    for (auto* lists : { &inputPoints, &outputPoints })
        for (auto* p : *lists)
            if (p != nullptr && p->pointType >= 14 && p->pointType <= 16)
                return true;

    // A point that is not in this module's own list is ignored, and the call still returns true.
    if (list != nullptr && list->contains (changed))
        xhandLabelToDevice (*changed, ioType, changed->pointNumber, origin, label);

    return true;
}
