/*
 * Gives a component its name and carries it through cloning, XML, the property sheet, DXF drawing,
 * BOM lists and web output. Most overrides run the base class step first and then add the name.
 * Initialising, cloning and loading write the name directly and leave the container's name
 * registry alone; here only XreplaceName moves a registry entry along with the name. An edit in
 * the property sheet passes from XupdatePropertyAttributes to XreplaceName, which ends by telling
 * subclasses through xnameReplaced.
 */
#include "model/core/XNamedComponent.h"

#include "ids/XUniqueName.h"
#include "model/core/QueltoContainer.h"
#include "model/core/XDxfDocWriter.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XNamedComponent::C_compNameTag (" NAME=\"");
const juce::String XNamedComponent::C_initialName ("Name");

void XNamedComponent::XobjectInitialize()
{
    // One shared text: a load initialises tens of thousands of named objects.
    name = C_initialName;
    XSizableComponent::XobjectInitialize();
}

// The copy takes the same name as its source and no registry is asked, so both objects hold one
// name afterwards. With a target of another class the base part has already been copied when the
// error is logged.
void XNamedComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XSizableComponent::XobjectClone (target, deep);

    if (auto* named = XsameClassCast (target, *this))
        named->name = name;
    else
        XLogger::Xlog (XLOG_ERROR, "XNamedComponent::XobjectClone: Invalid object type!");
}

bool XNamedComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    XSizableComponent::XloadXMLAttribute (element);
    name = XXMLUtility::XreadText (element, "NAME");
    return true;
}

bool XNamedComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XSizableComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // An empty name is no failure: the attribute is left out and the save goes on.
    if (name.isEmpty())
        return true;

    return XXMLUtility::XappendEscapedTagValue (stream, C_compNameTag, name);
}

bool XNamedComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XSizableComponent::XloadPropertyAttributes (list, editing, layout);
    // XupdatePropertyAttributes tests for this same property number 1, so the two must change
    // together.
    list.XaddPropertyData (1, XgetLayoutReadOnly (editing, layout), juce::var (name));
    return true;
}

bool XNamedComponent::XreplaceName (const juce::String& newName)
{
    if (newName == name)
        return true;

    // A component with no parent, or whose parent is not a container, ends in the refusal below.
    auto* container = dynamic_cast<XBaseContainer*> (const_cast<XBaseObject*> (parent));

    if (container == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XNamedComponent::XreplaceName: Error container is null");
        return false;
    }

    // Only the letter case changes: the registry, which ignores case, keeps the entry it has.
    if (auto* registry = container->XgetNameRegistry(); registry != nullptr && ! XUniqueName::XisSameName (newName, name))
    {
        if (registry->XisNameUsed (newName))
        {
            XLogger::Xlog (XLOG_ERROR, "XNamedComponent::XreplaceName: Cannot use name :" + XLogger::XoutsideText (newName) + " in container");
            return false;
        }

        if (! registry->XisNameUsed (name))
        {
            // Nothing registered yet: leave the registry as it was rather than keep a name nobody holds.
            XLogger::Xlog (XLOG_ERROR, "XNamedComponent::XreplaceName: Cannot release name :" + XLogger::XoutsideText (name) + " in container");
            return false;
        }

        // Both checks come before the first change, so a refusal leaves registry and name as they
        // were.
        registry->XaddName (newName);
        registry->XreleaseName (name);
    }

    // Also reached without a registry and for a change of case: "Pump" to "PUMP" skips the
    // registry, yet the name changes and subclasses are told. The old text is copied because the
    // hook needs it after the overwrite.
    const auto previous = name;
    name = newName;
    xnameReplaced (previous);
    return true;
}

bool XNamedComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XSizableComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 1)
        return false;

    const auto newName = value.toString();

    // An unchanged name reports false without a message, and the parent is not marked as modified.
    if (newName == name)
        return false;

    // Row 90 stays for an empty name; row 155 replaces it when XreplaceName refuses a name that
    // has text.
    int messageRow = 90;

    if (newName.isNotEmpty())
    {
        if (XreplaceName (newName))
        {
            XpropagateParentModifiedState (true);
            return true;
        }

        messageRow = 155;
    }

    xshowWarningMessage (XLiteral::XgetLiteral (messageRow));
    return false;
}

bool XNamedComponent::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                          unsigned int& handle, unsigned int colour)
{
    if (! XSizableComponent::XprintDXFAttribute (stream, origin, second, handle, colour))
        return false;

    // A component that is also a container with separateDrawing set gets no name bar, which still
    // counts as success.
    if (auto* container = dynamic_cast<XBaseContainer*> (this))
        if (container->separateDrawing)
            return true;

    const auto q = XdxfPointOf (*origin, 3, 2);

    // The fill is written before the text that shares its point and size; a width of 100 gives a
    // bar 94 wide. When the fill fails, the string is not attempted.
    return XDxfDocWriter::XwriteFillRectangle (stream, handle, q, width - 6, 15, 4, XgetColourValue (objectColourName))
        && XDxfDocWriter::XwriteString (stream, handle, name, q, width - 6, 15, (float) (fontSize / 2),
                                        C_dxfMiddleCentre, XgetColourValue (textColourName));
}

void XNamedComponent::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber)
{
    if (data == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XNamedComponent::XfillBOMList: null bomData");
        return;
    }

    // Only the address of the member is handed over, so the data must not read the name once this
    // component is gone.
    data->deviceName = &name;
    XComponent::XfillBOMList (data, add, added, list, newItem, itemNumber, cableNumber);
}

bool XNamedComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                                         XWebControlHash&, int&, int&)
{
    if (! XwriteWebCommonLines (page, script))
        return false;

    // The trailing comma leaves the script's object open for further entries.
    XwriteWebText (script, "objLabel:" + XwebString (XUtility::XconvertLabelStringToWebLabelString (name)) + ",\n");
    return true;
}
