#include "model/panels/XControlPanelContainer.h"

#include "definitions/XPelorandDeviceDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XDeviceEditors.h"
#include "model/panels/XPanelImageFiles.h"
#include "model/panels/XPanelUnitImageNames.h"
#include "model/project/XProjectReferences.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "resources/XResourceLibrary.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

const juce::String XControlPanelContainer::C_allowedXMLNode[1] = { "COMPONENT" };
const juce::String XControlPanelContainer::C_defaultSizeNames[3] = { "800 x 600", "1000 x 750", "1200 x 900" };
const juce::int32 XControlPanelContainer::C_defaultSizeWidths[3] = { 800, 1000, 1200 };
const juce::int32 XControlPanelContainer::C_defaultSizeHeights[3] = { 600, 750, 900 };

const juce::String XControlPanelTouchContainer::C_sizeNames[1] = { "800 x 430" };
const juce::int32 XControlPanelTouchContainer::C_sizeWidths[1] = { 800 };
const juce::int32 XControlPanelTouchContainer::C_sizeHeights[1] = { 430 };

const juce::String XVarnelControlPanelContainer::C_sizeNames[10] = {
    "Tavlin50 Landscape", "Tavlin80 Landscape", "Tavlin50 Portrait", "Tavlin80 Portrait", "360 x 640",
    "800 x 480", "1024 x 620", "1024 x 768", "1920 x 1080", "1366 x 768"
};
const juce::int32 XVarnelControlPanelContainer::C_sizeWidths[10] = { 699, 963, 395, 601, 360, 800, 1024, 1024, 1920, 1366 };
const juce::int32 XVarnelControlPanelContainer::C_sizeHeights[10] = { 395, 601, 699, 963, 640, 480, 620, 768, 1080, 768 };

namespace XControlPanelText
{
    const juce::String passwordTag (" PASSWORD=\"");
    const juce::String autoLogoutTag (" AUTO_LOGOUT=\"");
    const juce::String timeoutLogoutTag (" TIMEOUT_LOGOUT=\"");
    const juce::String timeoutHomeTag (" TIMEOUT_HOME=\"");
    const juce::String timeoutTimeTag (" TIMEOUT_TIME=\"");
    const juce::String backgroundColourTag (" BG_COLOR=\"");
    const juce::String backgroundImageTag (" BG_IMAGE=\"");
    const juce::String backgroundImageDataTag (" BG_IMAGE_DATA=\"");
    const juce::String systemImageTag (" SYS=\"");
    const juce::String trueText ("TRUE");
    const juce::String defaultBackgroundColour ("transparentBlack");
}

XControlPanelContainer::XControlPanelContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    containerType = 4;
    xsetCanvas (800, 600, 3, C_defaultSizeNames, C_defaultSizeWidths, C_defaultSizeHeights);
}

void XControlPanelContainer::xsetCanvas (int w, int h, int sizeCount, const juce::String* names, const juce::int32* widths, const juce::int32* heights)
{
    containerWidth = w;
    containerHeight = h;
    allowedSizeCount = sizeCount;
    allowedSizeNames = names;
    allowedWidths = widths;
    allowedHeights = heights;
    sizeRestricted = true;
}

void XControlPanelContainer::XobjectInitialize()
{
    backgroundColourName = XControlPanelText::defaultBackgroundColour;
    backgroundImageName = {};
    systemImage = true;
    imageReloadPending = false;
    XNamedContainer::XobjectInitialize();
}

void XControlPanelContainer::XobjectClone (XBaseObject* target, bool deep)
{
    XNamedContainer::XobjectClone (target, deep);

    auto* copy = XsameClassCast (target, *this);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPanelContainer::XobjectClone: Invalid object type!");
        return;
    }

    copy->password = password;
    copy->autoLogout = autoLogout;
    copy->timeoutLogout = timeoutLogout;
    copy->timeoutHome = timeoutHome;
    copy->timeoutTime = timeoutTime;
    copy->backgroundColourName = backgroundColourName;
    // The framework's copy of an empty block hands a null pointer to memcpy.
    if (backgroundImageData.isEmpty())
        copy->backgroundImageData.reset();
    else
        copy->backgroundImageData = backgroundImageData;

    copy->backgroundImageName = backgroundImageName;
    copy->systemImage = systemImage;
    copy->imageReloadPending = imageReloadPending;
    copy->backgroundNameChosen = backgroundNameChosen;
    copy->backgroundDataGiven = backgroundDataGiven;
}

bool XControlPanelContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XNamedContainer::XloadXMLAttribute (element);
    password = XXMLUtility::XreadText (element, "PASSWORD");
    autoLogout = XXMLUtility::XreadFlag (element, "AUTO_LOGOUT");
    timeoutLogout = XXMLUtility::XreadFlag (element, "TIMEOUT_LOGOUT");
    timeoutHome = XXMLUtility::XreadFlag (element, "TIMEOUT_HOME");
    systemImage = XXMLUtility::XreadFlag (element, "SYS");
    timeoutTime = XXMLUtility::XreadInt (element, "TIMEOUT_TIME", C_defaultTimeoutTime);
    backgroundColourName = XXMLUtility::XreadText (element, "BG_COLOR", XControlPanelText::defaultBackgroundColour);
    backgroundImageName = XXMLUtility::XreadText (element, "BG_IMAGE");
    backgroundImageData.reset();
    backgroundImageData.fromBase64Encoding (XXMLUtility::XreadText (element, "BG_IMAGE_DATA"));
    backgroundDataGiven = ! backgroundImageData.isEmpty();
    backgroundNameChosen = false;

    if (password.isEmpty())
        autoLogout = timeoutLogout = false;

    return true;
}

bool XControlPanelContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    using namespace XControlPanelText;

    if (! XNamedContainer::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    const bool hasPassword = password.isNotEmpty();
    const auto imageName = XPanelUnitImageNames::XnameOf (backgroundImageData, backgroundImageName);

    return (! hasPassword || XXMLUtility::XappendEscapedTagValue (stream, passwordTag, password))
        && (! (hasPassword && autoLogout) || XXMLUtility::XappendTagValue (stream, autoLogoutTag, trueText))
        && (! (hasPassword && timeoutLogout) || XXMLUtility::XappendTagValue (stream, timeoutLogoutTag, trueText))
        && (! timeoutHome || XXMLUtility::XappendTagValue (stream, timeoutHomeTag, trueText))
        && (timeoutTime == C_defaultTimeoutTime || XXMLUtility::XappendTagValue (stream, timeoutTimeTag, juce::String (timeoutTime)))
        && (backgroundColourName.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, backgroundColourTag, backgroundColourName))
        && (imageName.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, backgroundImageTag, imageName))
        && (! XPanelImageFiles::XwritesImageData (imageName, backgroundImageData, backgroundDataGiven)
            || XXMLUtility::XappendTagValue (stream, backgroundImageDataTag, backgroundImageData.toBase64Encoding()))
        && (! XPanelUnitImageNames::XmarkOf (backgroundImageData, systemImage) || XXMLUtility::XappendTagValue (stream, systemImageTag, trueText));
}

bool XControlPanelContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm);
}

bool XControlPanelContainer::xwriteElement (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    const auto elementName = XgetElementName();
    return XXMLUtility::XappendText (stream, "\n<" + elementName)
        && XControlPanelContainer::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</" + elementName + ">");
}

bool XControlPanelContainer::XallowComponentPaste (unsigned int pasteTargetMask)
{
    return pasteBit >= 0 && (pasteTargetMask & (1u << pasteBit)) != 0;
}

juce::Array<XControlPanelElement*> XControlPanelContainer::xgetElements() const
{
    juce::Array<XControlPanelElement*> elements;

    for (auto* child : children)
        if (auto* element = dynamic_cast<XControlPanelElement*> (child))
            elements.add (element);

    return elements;
}

bool XControlPanelContainer::XcompilePanels (const juce::Array<XBaseObject*>& children, juce::HashMap<short, long long>& deviceIDs,
                                             juce::HashMap<short, long long>& dspDeviceIDs,
                                             juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                             juce::HashMap<short, QueltoDSPType>& dspTypes, QueltoResultStatus& status, juce::String& message)
{
    for (auto* child : children)
        if (auto* page = dynamic_cast<XControlPanelContainer*> (child))
            if (! page->XcompilePanel (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message))
                return false;

    return true;
}

bool XControlPanelContainer::XcompilePanel (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                            juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                            juce::HashMap<short, QueltoDSPType>& dspTypes, QueltoResultStatus&, juce::String&)
{
    for (auto* element : xgetElements())
        element->XupdateDSPParameterPhysicalDeviceID (deviceIDs, dspDeviceIDs, genericParameters, dspTypes);

    return true;
}

void XControlPanelContainer::XgenerateImageList (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message)
{
    // The unit's names stay with the list: the document keeps the designer's.
    if (backgroundImageName.isNotEmpty() && ! backgroundImageData.isEmpty() && ! imageReloadPending)
        images.XsetNextImage (&backgroundImageData);

    for (auto* element : xgetElements())
        element->XaddPanelImages (images, status, message);
}

void XControlPanelContainer::XreMapLuaDriver (QueltoObjectID driverID)
{
    for (auto* element : xgetElements())
        element->XreMapLuaDriver (driverID);
}

void XControlPanelContainer::XdetermineLuaDriverProtocol (juce::Array<QueltoObjectID>& driverIDs)
{
    for (auto* element : xgetElements())
        element->XdetermineLuaDriverProtocol (driverIDs);
}

void XControlPanelContainer::XdetermineGenericProtocol (juce::Array<QueltoObjectID>& protocolIDs)
{
    for (auto* element : xgetElements())
        element->XdetermineGenericProtocol (protocolIDs);
}

void XControlPanelContainer::XupdateVarnelControlObjectTargetDeviceID (juce::uint16 componentID, juce::uint64 deviceID)
{
    for (auto* element : xgetElements())
        element->XupdateVarnelControlObjectTargetDeviceID (componentID, deviceID);
}

bool XControlPanelContainer::xloadFromResource (const char* resourceName, const juce::String& className)
{
    const juce::String name (resourceName);
    juce::String error;
    const auto data = XResourceLibrary::XgetResource (name);
    auto root = XXMLUtility::XparseXMLData (data.getData(), data.getSize(), error);

    if (root == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->XloadContainerXMLFromResource: Cannot Parse XML from resource:" + name + " *** Error : " + error);
        return false;
    }

    auto* element = XXMLUtility::XfindFirstChild (root.get(), XgetElementName());

    if (element == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->XloadContainerXMLFromResource: Node NOT found:");
        return false;
    }

    return XloadXML (element);
}

//==============================================================================
// Property rows.

void XControlPanelContainer::xnameReplaced (const juce::String& previous)
{
    // Only a page of a document is named by its buttons; one not (yet) in it has none.
    auto* document = dynamic_cast<XBaseContainer*> (const_cast<XBaseObject*> (parent));

    if (document != nullptr && document->children.contains (this))
        XProjectReferences::XfollowRenamedPage (*document, previous, name);
}

bool XControlPanelContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XNamedContainer::XloadPropertyAttributes (list, editing, layout);

    // A page is not moved, sized, coloured or renamed through its rows.
    for (auto row : { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22 })
        list.XremovePropertyData (row);

    const bool readOnly = XgetLayoutReadOnly (editing, layout);
    const bool hasPassword = password.isNotEmpty();
    list.XaddPropertyData (70, readOnly, password);

    if (hasPassword)
    {
        list.XaddPropertyData (152, readOnly, autoLogout);
        list.XaddPropertyData (153, readOnly, timeoutLogout);
    }

    if ((hasPassword && timeoutLogout) || timeoutHome)
        list.XaddPropertyData (209, readOnly, juce::var (timeoutTime));

    list.XaddPropertyData (201, readOnly, timeoutHome);
    return true;
}

bool XControlPanelContainer::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XNamedContainer::XupdatePropertyAttributes (property, value))
        return true;

    switch (property)
    {
        case 70:
            password = value.toString();

            if (password.isEmpty())
                autoLogout = timeoutLogout = false;
            break;

        case 152: autoLogout = (bool) value; break;
        case 153: timeoutLogout = (bool) value; break;
        case 201: timeoutHome = (bool) value; break;
        case 209: timeoutTime = (int) value < 1 ? C_defaultTimeoutTime : (int) value; break;
        default:  return false;
    }

    XpropagateParentModifiedState (true);
    return true;
}

void XControlPanelContainer::xaddBackgroundRows (XPropertyDataList& list, bool editing, bool layout)
{
    const bool readOnly = XgetLayoutReadOnly (editing, layout);
    list.XaddPropertyData (154, readOnly, backgroundColourName);
    list.XaddPropertyData (155, readOnly, backgroundImageName);
}

bool XControlPanelContainer::xupdateBackgroundRow (QueltoPropertyID property, juce::var& value)
{
    const auto text = value.toString();

    if (property == 155)
    {
        if (! XPanelImageFiles::XapplyImageRow (text, backgroundImageName, backgroundImageData, imageReloadPending, backgroundDataGiven))
            return false;

        backgroundNameChosen = true;

        if (text.isEmpty())
        {
            backgroundImageData.reset();
            imageReloadPending = backgroundDataGiven = false;
        }
    }
    else if (property == 154)
    {
        backgroundColourName = text == XUtility::C_defaultColourName ? juce::String() : text;
    }
    else
    {
        return false;
    }

    XcallListeners (listeners, [this] (XContainerListener& l) { l.XcontainerBackgroundChangedHandler (backgroundColourName, backgroundImageName); });
    XpropagateParentModifiedState (true);
    return true;
}

//==============================================================================
// Editors, display and background pictures.

bool XControlPanelContainer::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 0;

    if (auto* editor = XDeviceEditors::XcreateEditor (220008, owner, this))
        editors.add (editor);

    return true;
}

XBaseObject* XControlPanelContainer::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    if (! children.contains (child))
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPanelContainer->XcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    return XDeviceEditors::XcreateEditor (220008, owner, this);
}

XBaseObject* XControlPanelContainer::XcreateControlDisplay (XBaseObject* owner)
{
    return XDeviceEditors::XcreateEditor (215000, owner, this);
}

bool XControlPanelContainer::XloadBackgroundImageDataFromImageName (juce::String& message)
{
    if (! XPanelImageFiles::XloadImageByName (backgroundImageName, backgroundNameChosen, backgroundImageData, message))
        return false;

    imageReloadPending = backgroundDataGiven = false;
    return true;
}

bool XControlPanelContainer::XloadBackgroundImageDataFromFile (const juce::String& path, juce::String& message)
{
    if (! XPanelImageFiles::XloadImageFileByName (path, backgroundNameChosen, backgroundImageData, message))
        return false;

    backgroundDataGiven = false;
    return true;
}

bool XControlPanelContainer::XisSupportVarnelControlElement (XBaseObject* owner)
{
    auto* container = dynamic_cast<XBaseContainer*> (owner);
    return container != nullptr && container->XisSupportVarnelControlElement();
}

//==============================================================================
XControlPanelMiniContainer::XControlPanelMiniContainer()
{
    pasteBit = 5;
}

bool XControlPanelMiniContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) { return xwriteElement (stream, a, b, c); }

bool XControlPanelMiniContainer::XloadContainerXMLFromResource (const char* resourceName)
{
    return xloadFromResource (resourceName, "XControlPanelMiniContainer");
}

bool XControlPanelMiniContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlPanelContainer::XloadPropertyAttributes (list, editing, layout);
    list.XremovePropertyData (70);
    return true;
}

bool XControlPanelMiniContainer::XcompileMiniPanel (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                    juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                    juce::HashMap<short, QueltoDSPType>& dspTypes, XPelorandMiniPanelConfig* table,
                                                    QueltoResultStatus& status, juce::String& message)
{
    if (table == nullptr)
    {
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        message << XLiteral::XgetLiteral (71) << "MINI0001\n";
        return false;
    }

    juce::Array<juce::uint64> dspDevices;

    for (juce::HashMap<short, long long>::Iterator it (dspDeviceIDs); it.next();)
        dspDevices.addIfNotAlreadyThere ((juce::uint64) it.getValue());

    table->writePosition = 0;
    table->usedLength = 0;
    std::fill (std::begin (table->buffer), std::end (table->buffer), (unsigned char) 0xFF);

    bool allFitted = true;

    for (auto* element : xgetElements())
    {
        if (! element->XisMiniPanelControl())
            continue;

        // A control met after the table is full is not processed at all.
        if (table->writePosition >= XPelorandMiniPanelConfig::C_bufferSize
            || ! element->XwriteMiniPanelRecords (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, *table, dspDevices))
            allFitted = false;
    }

    // A unit handed a cut-down table would drive only some of the controls the user placed.
    if (! allFitted)
    {
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        message << XLiteral::XgetLiteral (76) << "\n";
        return false;
    }

    return true;
}

//==============================================================================
XControlPanelPCContainer::XControlPanelPCContainer()
{
    pasteBit = 4;
}

bool XControlPanelPCContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) { return xwriteElement (stream, a, b, c); }

//==============================================================================
XControlPanelTouchContainer::XControlPanelTouchContainer()
{
    pasteBit = 3;
    xsetCanvas (800, 430, 1, C_sizeNames, C_sizeWidths, C_sizeHeights);
}

bool XControlPanelTouchContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) { return xwriteElement (stream, a, b, c); }

//==============================================================================
XVarnelControlPanelContainer::XVarnelControlPanelContainer()
{
    pasteBit = 7;
    xsetCanvas (699, 395, 10, C_sizeNames, C_sizeWidths, C_sizeHeights);
}

bool XVarnelControlPanelContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) { return xwriteElement (stream, a, b, c); }

bool XVarnelControlPanelContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlPanelContainer::XloadPropertyAttributes (list, editing, layout);
    xaddBackgroundRows (list, editing, layout);
    return true;
}

bool XVarnelControlPanelContainer::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    return XControlPanelContainer::XupdatePropertyAttributes (property, value) || xupdateBackgroundRow (property, value);
}

//==============================================================================
const juce::String XControlPanelLuaContainer::C_sizeNames[10] = {
    "Tavlin50 Landscape", "Tavlin80 Landscape", "Tavlin50 Portrait", "Tavlin80 Portrait", "360 x 640",
    "800 x 480", "1024 x 620", "1024 x 768", "1920 x 1080", "1366 x 768"
};
const juce::int32 XControlPanelLuaContainer::C_sizeWidths[10] = { 656, 963, 369, 601, 360, 800, 1024, 1024, 1920, 1366 };
const juce::int32 XControlPanelLuaContainer::C_sizeHeights[10] = { 369, 601, 656, 963, 640, 480, 620, 768, 1080, 768 };

XControlPanelLuaContainer::XControlPanelLuaContainer()
{
    pasteBit = 7;
    containerType = 6;
    xsetCanvas (656, 369, 10, C_sizeNames, C_sizeWidths, C_sizeHeights);
}

bool XControlPanelLuaContainer::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) { return xwriteElement (stream, a, b, c); }

bool XControlPanelLuaContainer::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlPanelContainer::XloadPropertyAttributes (list, editing, layout);
    xaddBackgroundRows (list, editing, layout);

    for (auto row : { 70, 152, 153, 201 })
        list.XremovePropertyData (row);

    return true;
}

bool XControlPanelLuaContainer::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    return XControlPanelContainer::XupdatePropertyAttributes (property, value) || xupdateBackgroundRow (property, value);
}
