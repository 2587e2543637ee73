/*
 * Carries the rectangle, colours and font size of a model component between memory and its other
 * forms: XML, property rows, DXF drawing and web script. Loading reads the attributes first and
 * then, for an object that is also a container, its children; saving writes the element before the
 * container's content. Position and size edits are measured against the parent container, which is
 * told of the change. The DXF functions pass one handle by reference through every write, and the
 * web functions share an object counter in the same way.
 */
#include "model/core/XSizableComponent.h"

#include "model/core/QueltoContainer.h"
#include "model/core/XDocumentContainer.h"
#include "model/core/XDxfDocWriter.h"
#include "model/core/XUndoableContainer.h"
#include "services/XCopyText.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Each tag holds the leading blank, the attribute name and the opening quote, so a value can
// follow it directly.
const juce::String XSizableComponent::C_compXTag (" X=\"");
const juce::String XSizableComponent::C_compYTag (" Y=\"");
const juce::String XSizableComponent::C_compWidthTag (" WIDTH=\"");
const juce::String XSizableComponent::C_compHeightTag (" HEIGHT=\"");
const juce::String XSizableComponent::C_compColorTag (" COMP_COLOR=\"");
const juce::String XSizableComponent::C_compBorderColorTag (" BORDER_COLOR=\"");
const juce::String XSizableComponent::C_compTextColorTag (" TEXT_COLOR=\"");
const juce::String XSizableComponent::C_compFontSizeTag (" F_SIZE=\"");

void XSizableComponent::XobjectInitialize()
{
    // The colours and the font size set here are the same defaults that XloadXMLAttribute uses for
    // missing attributes. Change them in both places, or a new object and a loaded one will
    // differ.
    x = 0;
    y = 0;
    width = 10;
    height = 10;
    objectColourName = C_blackColourName;
    textColourName = C_whiteColourName;
    borderColourName = C_darkGreyColourName;
    fontSize = 15;
    pasteTargetMask = 0;
    XComponent::XobjectInitialize();
}

void XSizableComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XComponent::XobjectClone (target, deep);

    // The fields below are copied only when the target passes this cast; otherwise the mismatch is
    // logged and they stay as they were.
    auto* sizable = XsameClassCast (target, *this);

    if (sizable == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSizableComponent::XobjectClone: Invalid object type!");
        return;
    }

    sizable->x = x;
    sizable->y = y;
    sizable->width = width;
    sizable->height = height;
    XcopyText (sizable->objectColourName, objectColourName);
    XcopyText (sizable->textColourName, textColourName);
    XcopyText (sizable->borderColourName, borderColourName);
    sizable->fontSize = fontSize;
    sizable->pasteTargetMask = pasteTargetMask;
}

namespace XSizableComponentDetail
{
    // The components of a file are of few classes, and most of them are no container.
    thread_local XClassRunCast<XUndoableContainer> asUndoable;
    // Both cast helpers are thread_local, so loads running on different threads do not share their
    // state.
    thread_local XClassRunCast<XBaseContainer> asContainer;
}

bool XSizableComponent::XloadXML (juce::XmlElement* element)
{
    auto* undoable = XSizableComponentDetail::asUndoable (this);

    // Children and links created while reading record nothing in the undo buffer.
    if (undoable != nullptr)
        undoable->loading = true;

    // The attributes must come before the children: they set the container size that is remembered
    // below and compared once the children are in.
    bool result = XloadXMLAttribute (element);

    if (result)
    {
        if (auto* container = XSizableComponentDetail::asContainer (this))
        {
            // This is the size as the file gave it. Adding children may enlarge or shrink the
            // container, so it has to be taken before XloadContainerXML runs.
            const int fileWidth = container->containerWidth, fileHeight = container->containerHeight;
            result = container->XloadContainerXML (element);

            // A canvas fitted to its children while they were added says so when the file
            // wrote another size.
            if (result && dynamic_cast<XDocumentContainer*> (this) != nullptr
                && (fileWidth != container->containerWidth || fileHeight != container->containerHeight))
                XLogger::Xlog (XLOG_WARNING, "XSizableComponent::XloadXML: " + element->getTagName() + " CONTAINER_WIDTH=\"" + element->getStringAttribute ("CONTAINER_WIDTH")
                                                 + "\" CONTAINER_HEIGHT=\"" + element->getStringAttribute ("CONTAINER_HEIGHT") + "\" become "
                                                 + juce::String (container->containerWidth) + " x " + juce::String (container->containerHeight)
                                                 + " (fitted to its components)");
        }
    }

    // No path above returns early, so the flag is also cleared after a failed load. If it stayed
    // set, later edits would be treated as part of loading.
    if (undoable != nullptr)
        undoable->loading = false;

    return result;
}

bool XSizableComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XComponent::XloadXMLAttribute (element);

    x = XXMLUtility::XreadInt (element, "X");
    y = XXMLUtility::XreadInt (element, "Y");
    width = XXMLUtility::XreadInt (element, "WIDTH");
    height = XXMLUtility::XreadInt (element, "HEIGHT");

    // A size is never negative nor larger than a drawing; one outside that is brought within
    // it (as positions are), so the sums of edges and margins stay in range.
    const auto limitedWidth = juce::jlimit (0, XDocumentContainer::C_largestExtent, width);
    // A height of -20 becomes 0, and one above C_largestExtent becomes that extent. The limited
    // values are kept apart from the fields so that the warning can still show what was read.
    const auto limitedHeight = juce::jlimit (0, XDocumentContainer::C_largestExtent, height);

    if (limitedWidth != width || limitedHeight != height)
    {
        XLogger::Xlog (XLOG_WARNING, "XSizableComponent::XloadXMLAttribute: size of component ID " + juce::String ((int) componentID) + " out of range ("
                                         + juce::String (width) + " x " + juce::String (height) + "), brought within 0.."
                                         + juce::String (XDocumentContainer::C_largestExtent));
        width = limitedWidth;
        height = limitedHeight;
    }
    // The writer leaves out an empty colour name, so a component saved without a colour comes back
    // with the default given here.
    objectColourName = XXMLUtility::XreadText (element, "COMP_COLOR", C_blackColourName);
    borderColourName = XXMLUtility::XreadText (element, "BORDER_COLOR", C_darkGreyColourName);
    textColourName = XXMLUtility::XreadText (element, "TEXT_COLOR", C_whiteColourName);
    fontSize = XXMLUtility::XreadInt (element, "F_SIZE", 15);

    // The container's inner size is separate from the component's own WIDTH and HEIGHT, and is
    // stored here so that XloadXML can compare it after the children are added.
    if (auto* container = XSizableComponentDetail::asContainer (this))
    {
        container->containerWidth = XXMLUtility::XreadInt (element, "CONTAINER_WIDTH");
        container->containerHeight = XXMLUtility::XreadInt (element, "CONTAINER_HEIGHT");
    }

    return true;
}

bool XSizableComponent::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The element itself is written with storedPresets false; the caller's choice reaches only the
    // container's content below. The call names XBaseObject directly and so passes over the
    // XComponent level.
    if (! XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm))
        return false;

    if (auto* container = XSizableComponentDetail::asContainer (this))
        return container->XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm);

    return true;
}

bool XSizableComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // Position and size leave no attribute when they are 0. Each condition stops at the first
    // failed write and returns false, so the later attributes are not attempted.
    if (x != 0 && ! XXMLUtility::XappendTagValue (stream, C_compXTag, x))                return false;
    if (y != 0 && ! XXMLUtility::XappendTagValue (stream, C_compYTag, y))                return false;
    if (width != 0 && ! XXMLUtility::XappendTagValue (stream, C_compWidthTag, width))    return false;
    if (height != 0 && ! XXMLUtility::XappendTagValue (stream, C_compHeightTag, height)) return false;

    // Colour names come from files as well as from the colour list, so they are escaped.
    if (objectColourName.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, C_compColorTag, objectColourName))       return false;
    if (borderColourName.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, C_compBorderColorTag, borderColourName)) return false;
    if (textColourName.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, C_compTextColorTag, textColourName))       return false;
    // 15 is the value the loader assumes when F_SIZE is missing, so it need not be written. The
    // two numbers must stay equal, or files without the attribute would load with another size.
    if (fontSize != 15 && ! XXMLUtility::XappendTagValue (stream, C_compFontSizeTag, fontSize))                   return false;

    if (auto* container = XSizableComponentDetail::asContainer (this))
    {
        // Unlike the component's own size, the container size is written even when it is 0.
        if (! XXMLUtility::XappendTagValue (stream, XBaseContainer::C_containerWidthTag, container->containerWidth))
            return false;

        if (! XXMLUtility::XappendTagValue (stream, XBaseContainer::C_containerHeightTag, container->containerHeight))
            return false;
    }

    return true;
}

bool XSizableComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    const bool readOnly = XgetLayoutReadOnly (editing, layout);
    XComponent::XloadPropertyAttributes (list, editing, layout);

    // The numbers are the property IDs that XupdatePropertyAttributes switches on: 3 to 6 for the
    // rectangle, 7 to 9 for the colours and 22 for the font size. Both functions must change
    // together.
    list.XaddPropertyData (3, readOnly, juce::var (x));
    list.XaddPropertyData (4, readOnly, juce::var (y));
    list.XaddPropertyData (5, readOnly, juce::var (width));
    list.XaddPropertyData (6, readOnly, juce::var (height));
    list.XaddPropertyData (9, readOnly, juce::var (textColourName));
    list.XaddPropertyData (8, readOnly, juce::var (borderColourName));
    list.XaddPropertyData (7, readOnly, juce::var (objectColourName));
    list.XaddPropertyData (22, readOnly, juce::var (fontSize));
    return true;
}

bool XSizableComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // The base class gets the property first; what it accepts never reaches the switch below.
    if (XComponent::XupdatePropertyAttributes (property, value))
        return true;

    switch (property)
    {
        case 3: case 4: case 5: case 6:
        {
            auto* container = dynamic_cast<XBaseContainer*> (containerComponent);

            // The limits come from the parent container, so a component without one refuses
            // position and size edits.
            if (container == nullptr)
                return false;

            const bool horizontal = (property == 3 || property == 5);
            const int limit = horizontal ? container->containerWidth : container->containerHeight;
            // Values snap to a grid of 10, and the division truncates towards zero: 47 becomes 40,
            // -7 becomes 0 and is accepted, while -12 becomes -10 and is refused.
            const int v = ((int) value / 10) * 10;

            if (v < 0 || v > limit)
                return false;

            // A position that would push the far edge past the limit is pulled back: with limit
            // 500 and width 120, an x of 450 becomes 380. A size is cut instead of the position:
            // at x 380 a width of 200 becomes 120. Sizes then stay within 10 to 3000, so a width
            // of 0 becomes 10.
            if (property == 3)
                x = (v + width <= limit) ? v : limit - width;
            else if (property == 4)
                y = (v + height <= limit) ? v : limit - height;
            else if (property == 5)
                width = juce::jlimit (10, 3000, (x + v <= limit) ? v : limit - x);
            else
                height = juce::jlimit (10, 3000, (y + v <= limit) ? v : limit - y);

            // The container is told after the field is stored, and for a changed size as well as
            // for a move.
            container->XchildMoved (this);
            break;
        }

        case 7: case 8: case 9:
        {
            auto name = value.toString();
            auto& field = property == 7 ? objectColourName : property == 8 ? borderColourName : textColourName;
            // The default colour name stands for a different colour in each property: black for
            // the object, dark grey for the border and white for the text. The actual name is
            // stored, not the placeholder.
            const auto& fallback = property == 7 ? C_blackColourName : property == 8 ? C_darkGreyColourName : C_whiteColourName;
            field = (name == XUtility::C_defaultColourName) ? fallback : name;
            break;
        }

        case 22:
            fontSize = (int) value;
            break;

        default:
            return false;
    }

    // Only an accepted value gets here; refused and unknown properties have returned false without
    // reporting a modification.
    XpropagateParentModifiedState (true);
    return true;
}

bool XSizableComponent::XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle)
{
    // The colour passed here has no effect in this class, whose XprintDXFAttribute ignores that
    // argument; an override may use it.
    if (! XprintDXFAttribute (stream, origin, second, handle, 0xFF000000))
        return false;

    // A container with separateDrawing set prints its content here and got no box from
    // XprintDXFAttribute. Any other container is just a box, and its content is left out.
    if (auto* container = dynamic_cast<XBaseContainer*> (this))
        if (container->separateDrawing)
            return container->XprintContainerDXF (stream, origin, second, handle);

    return true;
}

juce::uint32 XSizableComponent::XgetColourValue (const juce::String& colourName)
{
    return XUtility::XgetDXFColourOfName (colourName);
}

juce::Point<int> XSizableComponent::XdxfPointOf (const juce::Point<int>& origin, juce::int64 dx, juce::int64 dy) const noexcept
{
    // With origin (100, 1000), a component at (20, 30) and an offset of (5, 10), the sums are 125
    // and 960. Y is subtracted because the drawing's axis points up.
    return { XDxfDocWriter::XcoordinateOf ((juce::int64) origin.x + x + dx), XDxfDocWriter::XcoordinateOf ((juce::int64) origin.y - y - dy) };
}

bool XSizableComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>*,
                                            unsigned int& handle, unsigned int)
{
    if (origin == nullptr)
        return false;

    const auto p = XdxfPointOf (*origin, 0, 0);
    const auto outline = XgetColourValue (borderColourName);

    // The fill is written before the outline, over the same rectangle, and a failed fill skips the
    // outline. Both writes take the shared handle by reference.
    auto box = [&] (unsigned int fill)
    {
        return XDxfDocWriter::XwriteFillRectangle (stream, handle, p, width, height, 5, fill)
            && XDxfDocWriter::XwriteRectangle (stream, handle, p, width, height, 5, outline);
    };

    // Containers are settled here and never ask XgetDXFFigure, so a figure chosen by a container
    // class has no effect in this function.
    if (auto* container = dynamic_cast<XBaseContainer*> (this))
        return container->separateDrawing ? true : box (0xC0C0C0);

    const auto figure = XgetDXFFigure();

    // An element without a figure counts as printed, so the export goes on.
    if (figure.kind == XDXFFigure::none)
        return true;

    if (figure.kind == XDXFFigure::plainBox)
        return box (0x808080);

    if (! box (figure.fillColour))
        return false;

    if (figure.label.isEmpty())
        return true;

    // The 22.5 is added before the cast drops the fraction: a corner at 100 gives 122. The label
    // starts 15 units below the top edge, its area is 15 smaller each way, and its text is 4
    // smaller than the font size, so 15 prints as 11.
    const int labelX = figure.indentLabel ? (int) (p.x + 22.5) : p.x;
    return XDxfDocWriter::XwriteString (stream, handle, figure.label, { labelX, p.y - 15 }, width - 15, height - 15,
                                        (float) (fontSize - 4), C_dxfMiddleCentre, 0xFFFFFF);
}

void XSizableComponent::XtriggerSizableComponentDataModelUpdatedCallback()
{
    // JUCE delivers this message asynchronously, so listeners have not yet run when the call
    // returns, and several calls in a row may reach them as one.
    sendChangeMessage();
}

XComponent* XSizableComponent::XgetContainerComponent()
{
    return XgetParentComponent();
}

bool XSizableComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                                           XWebControlHash&, int&, int&)
{
    // The plain element opens no script object and leaves the hash and both counters untouched.
    return XwriteWebCommonLines (page, script);
}

void XSizableComponent::XwriteWebText (juce::FileOutputStream* stream, const juce::String& text)
{
    // The null line ending makes JUCE write the text's own line breaks unchanged.
    if (stream != nullptr)
        stream->writeText (text, false, false, nullptr);
}

juce::String XSizableComponent::XwebString (const juce::String& text)
{
    return "\"" + XUtility::XconvertTextForJSString (text) + "\"";
}

void XSizableComponent::XwriteWebObjectHead (juce::FileOutputStream* script, int& objectCounter, const juce::String& typeWord) const
{
    // The slot is the counter's old value: with 4 on entry, the object goes to G_objectList[4] and
    // the counter leaves as 5. The brace opened below stays open for the lines that follow, so the
    // head must be written before the common lines.
    const auto slot = objectCounter++;
    XwriteWebText (script, "G_objectList[" + juce::String (slot) + "] =\n{\n");
    XwriteWebText (script, "objType:" + XwebString (typeWord) + ", objName:\"X_" + juce::String (componentID) + "\", \n");
}

bool XSizableComponent::XwriteWebCommonLines (juce::FileOutputStream* page, juce::FileOutputStream* script) const
{
    // The check stands before the first write, so a refusal leaves no half-written object lines.
    // The page and the definition are only tested here; both lines go to the script.
    if (page == nullptr || script == nullptr || definition == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSizableComponent::XgenerateWebFiles: null file stream! Abort!");
        return false;
    }

    // 64-bit sum: a crafted Y near the limit must not wrap.
    XwriteWebText (script, "x:" + juce::String (x) + ", y:" + juce::String ((juce::int64) y + 30) + ", width:" + juce::String (width)
                               + ", height:" + juce::String (height) + ",\n");
    // Both lines end with a comma, so the object needs further members or its closing brace after
    // them.
    XwriteWebText (script, "fontSize:" + juce::String (fontSize) + ", objColor:" + XwebString (objectColourName)
                               + ", borderColor:" + XwebString (borderColourName) + ", textColor:" + XwebString (textColourName) + ",\n");
    return true;
}

bool XSizableComponent::XgenerateWebConfigFiles (juce::FileOutputStream*, XWebControlHash&)
{
    // Having nothing to write counts as success.
    return true;
}

void XSizableComponent::XgetComponentColourName (juce::String& objectColour, juce::String& borderColour, juce::String& textColour) const
{
    objectColour = objectColourName;
    borderColour = borderColourName;
    textColour = textColourName;
}
