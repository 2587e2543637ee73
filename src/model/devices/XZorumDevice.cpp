/*
 * Keeps the project-side state of a wall controller: two passwords, a logo bitmap with its name,
 * and the IDs of its installed drivers. The load, save and copy methods run the base class first
 * and then deal with these fields, so base and device data share one XML element. The panel itself
 * is a child object: XcreateDefaultChild builds it from the template the device definition names,
 * and XgetPanels finds it again by type for the compile and the push. The editor methods work on
 * that same child and do not touch the passwords or the logo.
 */
#include "model/devices/XZorumDevice.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XControlDeviceSupport.h"
#include "model/devices/XDeviceEditors.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "resources/XResourceLibrary.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XZorumDeviceText
{
    const juce::String installedDriversTag (" INSTALLED_DRIVERS=\"");
}

XZorumDevice::XZorumDevice (XPhysicalDevice* unit) : XPelorandDevice (unit)
{
    // The count beside the array has to match its length, so a new allowed element name means
    // changing both.
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    width = 200;
    height = 300;
}

XZorumDevice::~XZorumDevice()
{
    panelConfig = nullptr;
}

XQVTDorveDevice::XQVTDorveDevice (XPhysicalDevice* unit) : XZorumDevice (unit)
{
    // The base constructor has already set its own list. Here the unqualified name means this
    // class's static array, so these lines replace the inherited one.
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

//==============================================================================
void XZorumDevice::XobjectInitialize()
{
    // The logo is emptied before the embedded picture is looked up, so a missing picture leaves
    // the device with neither a bitmap nor a name.
    password = controlPassword = logoName = {};
    logoBitmap.reset();
    XVarnelBaseDevice::XobjectInitialize();
    // Set after the base call so that these sizes win over whatever the base initialises.
    width = 200;
    height = 300;
    containerWidth = 200;
    containerHeight = 800;

    const auto picture = XResourceLibrary::XgetNamedResource (C_initialLogoResource);

    if (! picture.isEmpty())
    {
        XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (picture.getData()), (int) picture.getSize(), logoBitmap, 0, 0);
        logoName = C_initialLogoName;
    }
}

void XZorumDevice::XobjectClone (XBaseObject* target, bool deep)
{
    XVarnelBaseDevice::XobjectClone (target, deep);

    auto* copy = dynamic_cast<XZorumDevice*> (target);

    // The base part has been copied by now. A target of another type is logged and receives none
    // of the fields below.
    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XZorumDevice::XobjectClone: Invalid object type!");
        return;
    }

    copy->password = password;
    copy->controlPassword = controlPassword;
    copy->logoName = logoName;

    // Copying a device onto itself leaves the bitmap alone.
    if (copy != this)
        copy->logoBitmap = logoBitmap;
}

bool XZorumDevice::XdecodeLogoData (const juce::String& text, juce::MemoryBlock& bitmap)
{
    // The text has the form JUCE's MemoryBlock::toBase64Encoding writes: the byte count, a dot,
    // then six bits per character. 1568 bytes are 12544 bits, so a full logo is "1568." followed
    // by 2091 characters.
    return XUtility::XdecodeFixedSizeBase64 (text, C_logoBitmapSize, bitmap);
}

bool XZorumDevice::XloadXMLAttribute (juce::XmlElement* element)
{
    XVarnelBaseDevice::XloadXMLAttribute (element);

    // No format check is made here, which is why XcompileDevice tests both passwords again before
    // they can reach a unit.
    password = XXMLUtility::XreadText (element, "PASSWORD");
    controlPassword = XXMLUtility::XreadText (element, "CTRL_PASSWORD");
    logoName = XXMLUtility::XreadText (element, "LOGO");

    const auto logoText = XXMLUtility::XreadText (element, "LOGO_DATA");

    // An absent attribute is no error: the bitmap already held stays and nothing is logged.
    if (logoText.isNotEmpty() && ! XdecodeLogoData (logoText, logoBitmap))
        XLogger::Xlog (XLOG_ERROR, "XZorumDevice::XloadXMLAttribute: Invalid logo data of device \"" + name
                                       + "\"; the logo is kept as it was");

    // The push sends this list as it stands, so these IDs count until a successful compile
    // collects new ones.
    installedDriverIDs = XControlDeviceSupport::XreadUnsignedIDs (XXMLUtility::XreadText (element, "INSTALLED_DRIVERS"));
    return true;
}

bool XZorumDevice::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The push writes through here too, with touchPanelForm true and no stored presets, so a
    // change to the element affects the unit as well as the project file.
    return xwriteDeviceElement (C_elementName, stream, storedPresets, touchPanelForm, panelFileForm);
}

bool XZorumDevice::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // An empty value counts as written, which lets the chain below go on while the attribute is
    // left out.
    auto text = [stream] (const juce::String& tag, const juce::String& value)
    {
        return value.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, tag, value);
    };

    // The chain stops at the first failed write and reports it. Passwords and the logo name are
    // free text and need escaping; JUCE's base64 text has only letters, digits, plus signs and
    // dots, so it goes out directly.
    return XVarnelBaseDevice::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && text (C_passwordTag, password)
        && text (C_ctrlPasswordTag, controlPassword)
        && text (C_qvtLogoNameTag, logoName)
        && (logoBitmap.isEmpty() || XXMLUtility::XappendTagValue (stream, C_qvtLogoDataTag, logoBitmap.toBase64Encoding()))
        && (installedDriverIDs.isEmpty()
            || XXMLUtility::XappendTagValue (stream, XZorumDeviceText::installedDriversTag, XControlDeviceSupport::XjoinIDs (installedDriverIDs)));
}

//==============================================================================
bool XZorumDevice::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XVarnelBaseDevice::XloadPropertyAttributes (list, editing, layout);

    // The fields can be edited only when both flags are set and nonEditable is false; every other
    // combination shows them read-only.
    const bool readOnly = (editing && layout) ? nonEditable : true;
    // IDs 69 and 70 must stay the same as the ones XupdatePropertyAttributes accepts.
    list.XaddPropertyData (69, readOnly, juce::var (password));
    list.XaddPropertyData (70, readOnly, juce::var (controlPassword));
    return true;
}

bool XZorumDevice::XisValidPassword (const juce::String& text)
{
    // For example, "" and "0420" pass, while "420" fails on its length and "04a0" on its
    // characters.
    return text.isEmpty() || (text.length() == 4 && text.containsOnly (XUtility::C_validSimplePasswordCharacter));
}

bool XZorumDevice::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // A property the base accepts ends here; only what it declines is compared with the two
    // password IDs.
    if (XCardConnectivityComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 69 && property != 70)
        return false;

    const auto text = value.toString();

    // A refused text leaves the old password in place and does not mark the project as modified.
    if (! XisValidPassword (text))
    {
        xshowWarningMessage (XLiteral::XgetLiteral (424));
        return false;
    }

    (property == 69 ? password : controlPassword) = text;
    XpropagateParentModifiedState (true);
    return true;
}

//==============================================================================
juce::Array<XControlPanelContainer*> XZorumDevice::XgetPanels() const
{
    juce::Array<XControlPanelContainer*> panels;

    // The result keeps the order of the children and skips other kinds. The pointers are not owned
    // by the caller; the children stay with the device.
    for (auto* child : children)
        if (auto* panel = dynamic_cast<ZorumPanelContainer*> (child))
            panels.add (panel);

    return panels;
}

bool XZorumDevice::XcreateDefaultChild()
{
    auto panel = XObjectFactory::XcreateOwned<ZorumPanelContainer> (130023, this);
    auto* device = XgetDeviceDefinition();

    // The tests run left to right, so the definition is known to exist before its CHILD text is
    // read. On failure the owning pointer destroys the half-made panel.
    if (panel == nullptr || device == nullptr || device->CHILD.isEmpty() || ! panel->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
    {
        XLogger::Xlog (XLOG_ERROR, "XZorumDevice::XcreateDefaultChild: Error creating child Zorum panel");
        return false;
    }

    // Ownership passes to the child list only now, after the template has loaded.
    XaddChild (panel.release());
    return true;
}

bool XZorumDevice::XvalidateDeviceForSave (QueltoResultStatus& status, juce::String&)
{
    // Saving is never refused here; an unusable password is stopped at the compile instead.
    status = QUELTO_RESULT_OK;
    return true;
}

bool XZorumDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 0;
    // Only the first child is considered, so a panel further down the list is not found here,
    // although XgetPanels would return it.
    auto* panel = children.isEmpty() ? nullptr : dynamic_cast<ZorumPanelContainer*> (children.getFirst());

    if (panel == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XZorumDevice::XcreateObjectEditor: Not able to obtain Zorum panel for device");
        return false;
    }

    // A missing editor is not a failure: the method still returns true and the editor list is left
    // unchanged.
    if (auto* editor = XDeviceEditors::XcreateEditor (220018, owner, panel))
        editors.add (editor);

    return true;
}

XBaseObject* XZorumDevice::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    // Membership is tested first, so an object that is not a child of this device gets nullptr and
    // a log line, and no editor is built.
    auto* editor = children.contains (child) ? XDeviceEditors::XcreateEditorOfKind<ZorumPanelContainer> (220018, owner, child) : nullptr;

    if (editor == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XZorumDevice->XcreateObjectEditorForChild: Child not found!");

    return editor;
}
