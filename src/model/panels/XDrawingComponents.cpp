#include "model/panels/XDrawingComponents.h"

#include "model/core/QueltoContainer.h"
#include "model/core/XDxfDocWriter.h"
#include "services/XCopyText.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

namespace XDrawingDetail
{
    /** Paste targets of the shapes, labels and lines; of the web browser, pictures and page
        buttons (no schematic, preset list or wall panel). */
    constexpr juce::uint32 shapeMask = 0x1DB;
    constexpr juce::uint32 pictureMask = 0x0D9;

    /** Logs a clone into a target of another class; true when the target is of the class. */
    template <typename Class>
    Class* cloneTarget (XBaseObject* target, const Class& self, const char* className)
    {
        auto* copy = XsameClassCast (target, self);

        if (copy == nullptr)
            XLogger::Xlog (XLOG_ERROR, juce::String (className) + "::XobjectClone: Invalid object type!");

        return copy;
    }

    /** LINE_THICKNESS and LINE_TYPE: C's conversion of the text, 1 when absent. */
    int readCount (const juce::XmlElement* element, const char* name)
    {
        return element->hasAttribute (name) ? XXMLUtility::XreadInt (element, name) : 1;
    }
}

using namespace XDrawingDetail;

//==============================================================================
bool XDrawingComponent::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    if (! (XXMLUtility::XappendText (stream, "\n<COMPONENT") && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)))
        return false;

    if (auto* container = dynamic_cast<XBaseContainer*> (this))
        if (! container->XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm))
            return false;

    return XXMLUtility::XappendText (stream, "\n</COMPONENT>");
}

juce::Point<int> XDrawingComponent::xdxfCorner (const juce::Point<int>* origin) const
{
    return origin != nullptr ? juce::Point<int> (x + origin->x, origin->y - y) : juce::Point<int> (x, -y);
}

//==============================================================================
const juce::String XDrawingEllipseComponent::C_elliLineThicknessTag (" LINE_THICKNESS=\"");
const juce::String XDrawingEllipseComponent::C_elliFillTag (" FILL_AREA=\"");
const juce::String XDrawingRectangleComponent::C_rectLineThicknessTag (" LINE_THICKNESS=\"");
const juce::String XDrawingRectangleComponent::C_rectFillTag (" FILL_AREA=\"");

void XDrawingShapeComponent::XobjectInitialize()
{
    lineThickness = 1;
    fillArea = false;
    XExpandableComponent::XobjectInitialize();
    pasteTargetMask |= shapeMask;
}

void XDrawingShapeComponent::xcloneShape (XBaseObject* target, bool deep, const char* className)
{
    XExpandableComponent::XobjectClone (target, deep);

    if (auto* copy = cloneTarget<XDrawingShapeComponent> (target, *this, className); copy != nullptr && typeid (*copy) == typeid (*this))
    {
        copy->lineThickness = lineThickness;
        copy->fillArea = fillArea;
    }
    else if (copy != nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (className) + "::XobjectClone: Invalid object type!");
    }
}

bool XDrawingShapeComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XExpandableComponent::XloadXMLAttribute (element);
    lineThickness = readCount (element, "LINE_THICKNESS");
    fillArea = XXMLUtility::XreadFlag (element, "FILL_AREA");
    return true;
}

bool XDrawingShapeComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XExpandableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, XDrawingEllipseComponent::C_elliLineThicknessTag, juce::String (lineThickness))
        && (! fillArea || XXMLUtility::XappendTagValue (stream, XDrawingEllipseComponent::C_elliFillTag, "TRUE"));
}

bool XDrawingShapeComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XSizableComponent::XloadPropertyAttributes (list, editing, layout);
    list.XaddPropertyData (71, xrowReadOnly (editing, layout), juce::var (lineThickness));
    list.XaddPropertyData (72, xrowReadOnly (editing, layout), fillArea);
    return true;
}

bool XDrawingShapeComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XSizableComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property == 71)
        lineThickness = (int) value;
    else if (property == 72)
        fillArea = (bool) value;
    else
        return false;

    XpropagateParentModifiedState (true);
    return true;
}

void XDrawingEllipseComponent::XobjectInitialize()
{
    XDrawingShapeComponent::XobjectInitialize();
    width = 60;
    height = 40;
}

void XDrawingEllipseComponent::XobjectClone (XBaseObject* target, bool deep)
{
    xcloneShape (target, deep, "XDrawingEllipseComponent");
}

bool XDrawingEllipseComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>*,
                                                   unsigned int& handle, unsigned int)
{
    const auto corner = xdxfCorner (origin);

    // The outline takes its handle first; the fill, written before it, names it as boundary.
    unsigned int outlineHandle = handle++;

    if (fillArea && ! XDxfDocWriter::XwriteFillEllipse (stream, handle, outlineHandle, corner, width, height, XgetColourValue (objectColourName)))
        return false;

    return XDxfDocWriter::XwriteEllipse (stream, outlineHandle, corner, width, height, XgetColourValue (borderColourName));
}

void XDrawingRectangleComponent::XobjectInitialize()
{
    XDrawingShapeComponent::XobjectInitialize();
    width = 60;
    height = 60;
}

void XDrawingRectangleComponent::XobjectClone (XBaseObject* target, bool deep)
{
    xcloneShape (target, deep, "XDrawingRectangleComponent");
}

bool XDrawingRectangleComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>*,
                                                     unsigned int& handle, unsigned int)
{
    const auto corner = xdxfCorner (origin);
    return (! fillArea || XDxfDocWriter::XwriteFillRectangle (stream, handle, corner, width, height, 0, XgetColourValue (objectColourName)))
        && XDxfDocWriter::XwriteRectangle (stream, handle, corner, width, height, 0, XgetColourValue (borderColourName));
}

//==============================================================================
const juce::String XDrawingLineComponent::C_lineThicknessTag (" LINE_THICKNESS=\"");
const juce::String XDrawingLineComponent::C_lineTypeTag (" LINE_TYPE=\"");

void XDrawingLineComponent::XobjectInitialize()
{
    lineThickness = 1;
    lineType = 1;
    XExpandableComponent::XobjectInitialize();
    pasteTargetMask |= shapeMask;
    width = 60;
    height = 20;
}

void XDrawingLineComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XExpandableComponent::XobjectClone (target, deep);

    if (auto* copy = cloneTarget<XDrawingLineComponent> (target, *this, "XDrawingLineComponent"))
    {
        copy->lineThickness = lineThickness;
        copy->lineType = lineType;
    }
}

bool XDrawingLineComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XExpandableComponent::XloadXMLAttribute (element);
    lineThickness = readCount (element, "LINE_THICKNESS");
    lineType = readCount (element, "LINE_TYPE");
    return true;
}

bool XDrawingLineComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XExpandableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, C_lineThicknessTag, juce::String (lineThickness))
        && XXMLUtility::XappendTagValue (stream, C_lineTypeTag, juce::String (lineType));
}

bool XDrawingLineComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XSizableComponent::XloadPropertyAttributes (list, editing, layout);
    list.XaddPropertyData (71, xrowReadOnly (editing, layout), juce::var (lineThickness));
    list.XaddPropertyData (89, xrowReadOnly (editing, layout), juce::var (lineType));
    return true;
}

bool XDrawingLineComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XSizableComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property == 71)
        lineThickness = (int) value;
    else if (property == 89)
        lineType = (int) value;
    else
        return false;

    XpropagateParentModifiedState (true);
    return true;
}

bool XDrawingLineComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>*,
                                                unsigned int& handle, unsigned int)
{
    const auto p = xdxfCorner (origin);
    const auto colour = XgetColourValue (borderColourName);
    juce::Point<int> start, end;

    if (lineType >= 1 && lineType <= 4)
    {
        const int middle = (origin != nullptr ? origin->y : 0) - y - height / 2;
        const int arrow = lineThickness + 10;
        start = { p.x, middle };
        end = { p.x + width, middle };

        if ((lineType == 2 || lineType == 4) && ! XDxfDocWriter::XwriteFillTriangle (stream, handle, { p.x, middle + arrow / 2 }, 15, arrow, true, colour))
            return false;

        if ((lineType == 3 || lineType == 4)
            && ! XDxfDocWriter::XwriteFillTriangle (stream, handle, { p.x + width - 15, middle + arrow / 2 }, 15, arrow, false, colour))
            return false;
    }
    else if (lineType >= 5 && lineType <= 8)
    {
        start = { p.x + width / 2, p.y };
        end = { p.x + width / 2, p.y - height };
    }
    else if (lineType >= 9 && lineType <= 12)
    {
        start = { p.x, p.y - height };
        end = { p.x + width, p.y };
    }
    else if (lineType >= 13 && lineType <= 16)
    {
        start = p;
        end = { p.x + width, p.y - height };
    }

    return XDxfDocWriter::XwriteLine (stream, handle, start, end, colour);
}

//==============================================================================
const juce::String XDrawingLabelComponent::C_inputSubstitudeString ("#i");
const juce::String XDrawingLabelComponent::C_outputSubstitudeString ("#o");
const juce::String XDrawingLabelComponent::C_frequencySubstitudeString ("#f");
const juce::String XDrawingLabelComponent::C_frequencyStringSubtitudeString ("#GEQFrequency");
const juce::String XDrawingLabelComponent::C_labelTextTag (" LABEL_TEXT=\"");
const juce::String XDrawingLabelComponent::C_labelDynTextTag (" DYNAMIC_LABEL_TEXT=\"");

void XDrawingLabelComponent::XobjectInitialize()
{
    labelText = dynamicLabelText = {};
    XExpandableComponent::XobjectInitialize();
    pasteTargetMask |= shapeMask;
    width = 60;
    height = 20;
}

void XDrawingLabelComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XExpandableComponent::XobjectClone (target, deep);

    if (auto* copy = cloneTarget<XDrawingLabelComponent> (target, *this, "XDrawingLabelComponent"))
    {
        XcopyText (copy->labelText, labelText);
        XcopyText (copy->dynamicLabelText, dynamicLabelText);
    }
}

bool XDrawingLabelComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XExpandableComponent::XloadXMLAttribute (element);
    labelText = XXMLUtility::XreadText (element, "LABEL_TEXT");
    dynamicLabelText = XXMLUtility::XreadText (element, "DYNAMIC_LABEL_TEXT");

    if (labelText.isEmpty())
        labelText = XXMLUtility::XreadText (element, "NAME");

    return true;
}

bool XDrawingLabelComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XExpandableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (labelText.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_labelTextTag, labelText))
        && (dynamicLabelText.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_labelDynTextTag, dynamicLabelText));
}

bool XDrawingLabelComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XSizableComponent::XloadPropertyAttributes (list, editing, layout);
    list.XaddPropertyData (33, xrowReadOnly (editing, layout), labelText);
    return true;
}

bool XDrawingLabelComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XSizableComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 33)
        return false;

    labelText = value.toString();
    XpropagateParentModifiedState (true);
    return true;
}

bool XDrawingLabelComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>*,
                                                 unsigned int& handle, unsigned int)
{
    const auto p = xdxfCorner (origin);
    return XDxfDocWriter::XwriteFillRectangle (stream, handle, p, width, height, 4, XgetColourValue (objectColourName))
        && XDxfDocWriter::XwriteRectangle (stream, handle, p, width, height, 4, XgetColourValue (borderColourName))
        && XDxfDocWriter::XwriteString (stream, handle, labelText, p, width, height, (float) (fontSize / 2), C_dxfMiddleCentre,
                                        XgetColourValue (textColourName));
}

//==============================================================================
const juce::String XDrawingWebBrowserComponent::C_WebUrlTag (" WEB_URL=\"");
const juce::String XDrawingWebBrowserComponent::C_WebShowMenuTag (" WEB_MENU=\"");
const juce::String XDrawingWebBrowserComponent::C_WebShowReloadTag (" WEB_RELOAD=\"");
const juce::String XDrawingWebBrowserComponent::C_WebShowBackTag (" WEB_BACK=\"");
const juce::String XDrawingWebBrowserComponent::C_WebShowForwardTag (" WEB_FORWARD=\"");

void XDrawingWebBrowserComponent::XobjectInitialize()
{
    homeURL = {};
    showMenuBar = showReloadButton = showBackButton = showForwardButton = false;
    XExpandableComponent::XobjectInitialize();
    pasteTargetMask |= pictureMask;
    width = 300;
    height = 200;
}

void XDrawingWebBrowserComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XExpandableComponent::XobjectClone (target, deep);

    if (auto* copy = cloneTarget<XDrawingWebBrowserComponent> (target, *this, "XDrawingWebBrowserComponent"))
    {
        copy->homeURL = homeURL;
        copy->showMenuBar = showMenuBar;
        copy->showReloadButton = showReloadButton;
        copy->showBackButton = showBackButton;
        copy->showForwardButton = showForwardButton;
    }
}

bool XDrawingWebBrowserComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XExpandableComponent::XloadXMLAttribute (element);
    homeURL = XXMLUtility::XreadText (element, "WEB_URL");
    showMenuBar = XXMLUtility::XreadFlag (element, "WEB_MENU");
    showReloadButton = XXMLUtility::XreadFlag (element, "WEB_RELOAD");
    showBackButton = XXMLUtility::XreadFlag (element, "WEB_BACK");
    showForwardButton = XXMLUtility::XreadFlag (element, "WEB_FORWARD");
    return true;
}

bool XDrawingWebBrowserComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    auto flag = [stream] (bool on, const juce::String& tag) { return ! on || XXMLUtility::XappendTagValue (stream, tag, "TRUE"); };

    return XExpandableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (homeURL.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_WebUrlTag, homeURL))
        && flag (showMenuBar, C_WebShowMenuTag) && flag (showReloadButton, C_WebShowReloadTag)
        && flag (showBackButton, C_WebShowBackTag) && flag (showForwardButton, C_WebShowForwardTag);
}

bool XDrawingWebBrowserComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XSizableComponent::XloadPropertyAttributes (list, editing, layout);
    const bool readOnly = xrowReadOnly (editing, layout);
    list.XaddPropertyData (147, readOnly, homeURL);
    list.XaddPropertyData (148, readOnly, showMenuBar);

    // Without the bar its buttons are shown off and cannot be chosen.
    list.XaddPropertyData (151, readOnly || ! showMenuBar, showMenuBar && showReloadButton);
    list.XaddPropertyData (149, readOnly || ! showMenuBar, showMenuBar && showBackButton);
    list.XaddPropertyData (150, readOnly || ! showMenuBar, showMenuBar && showForwardButton);
    return true;
}

bool XDrawingWebBrowserComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XSizableComponent::XupdatePropertyAttributes (property, value))
        return true;

    const bool on = (bool) value;

    switch (property)
    {
        case 147:
            homeURL = value.toString();
            break;

        case 148:
            if (on == showMenuBar)
                return false;

            showMenuBar = on;

            if (! on)
                showReloadButton = showBackButton = showForwardButton = false;
            break;

        case 149:
        case 150:
        case 151:
        {
            auto& flag = property == 149 ? showBackButton : property == 150 ? showForwardButton : showReloadButton;

            if (on == flag)
                return false;

            flag = on;
            break;
        }

        default:
            return false;
    }

    XpropagateParentModifiedState (true);
    return true;
}
