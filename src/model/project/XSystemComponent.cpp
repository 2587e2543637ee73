/*
 * Gives a system component its allowed port kinds, XML element, property rows, drawing picture and
 * bill of materials data. Each override leaves the shared work to a base class and adds its own
 * part before or after that call. The order matters: initialisation builds on what the base has
 * set, while the bill of materials record is completed before the base receives it.
 */
#include "model/project/XSystemComponent.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/RUZ.h"
#include "model/core/XDxfDocWriter.h"
#include "model/project/XProjectContainer.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XXMLUtility.h"

void XSystemComponent::XobjectInitialize()
{
    // The base goes first so that the tag lists and count set below are the ones that remain, and
    // |= adds the paste bit to whatever mask the base leaves.
    XModuleConnectivityComponent::XobjectInitialize();
    allowedInputTags = RUZ::C_SystemAllowedInputIO;
    allowedOutputTags = RUZ::C_SystemAllowedOutputIO;
    allowedInOutTags = RUZ::C_SystemAllowedInputOutputIO;
    allowedTagCount = 11;
    pasteTargetMask |= XProjectContainer::C_pasteBit;
}

bool XSystemComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XModuleConnectivityComponent::XloadXMLAttribute (element);
    return true;
}

bool XSystemComponent::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The opening text has no closing bracket, so the base call in the middle has to complete the
    // start tag. The chain stops at the first failed write, which can leave the element unfinished
    // in the stream.
    return XXMLUtility::XappendText (stream, "\n<COMPONENT")
        && XConnectivityComponent::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</COMPONENT>");
}

bool XSystemComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XModuleConnectivityComponent::XloadPropertyAttributes (list, editing, layout);
    list.XaddPropertyData (20, ! editing, juce::var (overrideManufacturer));
    list.XaddPropertyData (42, ! editing, juce::var (overrideModel));
    return true;
}

juce::String XSystemComponent::XgetPictureName() const
{
    // The cast also gives null for a null definition, so a component without one has an empty
    // picture name.
    if (auto* systemDefinition = dynamic_cast<const XSystemComponentDefinition*> (definition))
        return systemDefinition->image;

    return {};
}

bool XSystemComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                           unsigned int& handle, unsigned int colour)
{
    XNamedComponent::XprintDXFAttribute (stream, origin, second, handle, colour);

    if (origin == nullptr)
        return true;

    // Without an image only the picture is left out and the method still returns true. A component
    // 100 wide gets a picture 96 wide, at its full height.
    if (auto* image = XDxfDocWriter::XaddImage (XgetPictureName(), handle))
        XDxfDocWriter::XwriteImage (stream, handle, XdxfPointOf (*origin, 3, 19), width - 4, height, *image);

    return true;
}

void XSystemComponent::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber)
{
    if (data == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemComponent::XfillBOMList: null bomData");
        return;
    }

    // The record takes pointers to this component's own strings, not copies, so they are valid
    // only as long as the component lives.
    data->manufacturer = &overrideManufacturer;
    data->model = &overrideModel;
    XConnectivityComponent::XfillBOMList (data, add, added, list, newItem, itemNumber, cableNumber);
}
