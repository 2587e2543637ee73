/*
 * Carries a control unit's project settings through initialisation, cloning, the project file and
 * the property rows, and creates the panel pages with their editors. Those paths work on the same
 * plain fields, so a new setting has to be added to each path that should know it. Saving leaves
 * out a setting that holds its resting value, and loading turns the missing attribute back into
 * that value. Rows are matched by number between loading and updating the properties, and an
 * accepted edit marks the parent as modified. Pages are ordinary children, found again by their
 * type.
 */
#include "model/devices/XVarnelControlDevice.h"

#include "model/core/XObjectFactory.h"
#include "model/devices/XControlDeviceSupport.h"
#include "model/devices/XDeviceEditors.h"
#include "model/panels/XControlPanelContainer.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XXMLUtility.h"

namespace XVarnelControlDeviceText
{
    // Each tag brings the leading space and the opening quote, so a writer passes only the bare
    // value with it.
    const juce::String installedDriversTag (" INSTALLED_DRIVERS=\"");
    const juce::String dspDevicesTag (" DSP_DEVICES=\"");
    const juce::String trueText ("TRUE");

    // Index 0 gives DSP_HASH_0. The loader builds the same name from the position in the DSP list,
    // so the numbering has to start at 0 and stay without gaps.
    juce::String dspHashTag (int index)
    {
        return " DSP_HASH_" + juce::String (index) + "=\"";
    }
}

XVarnelControlDevice::XVarnelControlDevice (XPhysicalDevice* unit) : XPelorandDevice (unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    // Must equal the size of C_allowedXMLNode, which is declared with one entry.
    allowedChildElementNameCount = 1;
    width = 200;
    height = 300;
}

XVarnelControlDevice::~XVarnelControlDevice()
{
    panelConfig = nullptr;
}

void XVarnelControlDevice::XobjectInitialize()
{
    password = loadPassword = accessPassword = {};
    accessTimeout = -1;
    displayScreenMenu = true;
    // Names XVarnelBaseDevice and not the direct base, so an override in XPelorandDevice is passed
    // over. The size is set again afterwards, so that it stands whatever the base leaves in those
    // fields.
    XVarnelBaseDevice::XobjectInitialize();
    width = 200;
    height = 300;
}

void XVarnelControlDevice::XobjectClone (XBaseObject* target, bool deep)
{
    XVarnelBaseDevice::XobjectClone (target, deep);

    auto* copy = dynamic_cast<XVarnelControlDevice*> (target);

    // The base part has already been copied when the kind is tested, so a target of another kind
    // keeps that part and only the settings below are left out.
    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelControlDevice::XobjectClone: Invalid object type!");
        return;
    }

    copy->password = password;
    copy->loadPassword = loadPassword;
    copy->displayScreenMenu = displayScreenMenu;
    copy->accessPassword = accessPassword;
    copy->accessTimeout = accessTimeout;
}

bool XVarnelControlDevice::XloadXMLAttribute (juce::XmlElement* element)
{
    XVarnelBaseDevice::XloadXMLAttribute (element);

    password = XXMLUtility::XreadText (element, "PASSWORD");
    loadPassword = XXMLUtility::XreadText (element, "LOAD_PASSWORD");
    accessPassword = XXMLUtility::XreadText (element, "ACCESS_PASSWORD");
    // A missing attribute means -1, the value the writer leaves out. Text that is not a number
    // reads as 0, and "30" as 30.
    accessTimeout = element->hasAttribute ("ACCESS_TIMEOUT") ? XXMLUtility::XreadText (element, "ACCESS_TIMEOUT").getIntValue() : -1;
    // Only the exact text TRUE switches this on. The writer omits the attribute when the switch is
    // off, so a missing one must load as false, although a new device starts with true.
    displayScreenMenu = XXMLUtility::XreadText (element, "SCREEN_MENU") == XVarnelControlDeviceText::trueText;
    installedDriverIDs = XControlDeviceSupport::XreadUnsignedIDs (XXMLUtility::XreadText (element, "INSTALLED_DRIVERS"));
    dspDeviceIDs = XControlDeviceSupport::XreadLargeIDs (XXMLUtility::XreadText (element, "DSP_DEVICES"));
    dspDeviceHashes.clear();

    // The two lists always have the same length: a hash the element lacks is empty.
    for (int k = 0; k < dspDeviceIDs.size(); ++k)
        dspDeviceHashes.add (XXMLUtility::XreadText (element, "DSP_HASH_" + juce::String (k)));

    return true;
}

bool XVarnelControlDevice::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return xwriteDeviceElement (C_elementName, stream, storedPresets, touchPanelForm, panelFileForm);
}

bool XVarnelControlDevice::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    using namespace XVarnelControlDeviceText;

    // An empty text counts as written, which keeps it out of the file without ending the chain
    // below. Other texts are escaped, because a quote or an angle bracket typed into a password
    // would break the element.
    auto text = [stream] (const juce::String& tag, const juce::String& value)
    {
        return value.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, tag, value);
    };

    // The chain stops at the first write that fails. Each optional part reads as "at its resting
    // value, or written", so skipping it is a success.
    if (! XVarnelBaseDevice::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        || ! text (C_passwordTag, password)
        || ! text (C_loadPasswordTag, loadPassword)
        || ! text (C_accessPasswordTag, accessPassword)
        || ! (accessTimeout == -1 || XXMLUtility::XappendTagValue (stream, C_accessTimeoutTag, accessTimeout))
        || ! (! displayScreenMenu || XXMLUtility::XappendTagValue (stream, C_displayScreenMenuTag, trueText))
        || ! (installedDriverIDs.isEmpty() || XXMLUtility::XappendTagValue (stream, installedDriversTag, XControlDeviceSupport::XjoinIDs (installedDriverIDs)))
        || ! (dspDeviceIDs.isEmpty() || XXMLUtility::XappendTagValue (stream, dspDevicesTag, XControlDeviceSupport::XjoinIDs (dspDeviceIDs))))
        return false;

    // The hash texts come from the units: escaped like every text from outside.
    for (int k = 0; k < dspDeviceHashes.size(); ++k)
        if (! XXMLUtility::XappendEscapedTagValue (stream, dspHashTag (k), dspDeviceHashes[k]))
            return false;

    return true;
}

//==============================================================================
bool XVarnelControlDevice::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XVarnelBaseDevice::XloadPropertyAttributes (list, editing, layout);

    // Rows can be edited only when both flags are set and nonEditable is false; editing without
    // layout gives read-only rows.
    const bool readOnly = (editing && layout) ? nonEditable : true;
    list.XaddPropertyData (69, readOnly, juce::var (password));
    list.XaddPropertyData (173, readOnly, juce::var (loadPassword));
    list.XaddPropertyData (174, readOnly, juce::var (accessPassword));
    list.XaddPropertyData (175, readOnly, juce::var (accessTimeout));
    list.XaddPropertyData (200, readOnly, juce::var (displayScreenMenu));
    return true;
}

bool XVarnelControlDevice::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // The card component gets the first chance, and true means that it has dealt with the
    // property. Only the numbers it declines reach the switch.
    if (XCardConnectivityComponent::XupdatePropertyAttributes (property, value))
        return true;

    switch (property)
    {
        case 69:  password = value.toString(); break;
        case 173: loadPassword = value.toString(); break;
        case 174: accessPassword = value.toString(); break;
        case 175: accessTimeout = (juce::int32) value; break;
        case 200: displayScreenMenu = (bool) value; break;
        default:  return false;
    }

    // Reached only after one of the rows above was set; an unknown number has already returned, so
    // it leaves the project unmarked.
    XpropagateParentModifiedState (true);
    return true;
}

//==============================================================================
bool XVarnelControlDevice::XcreateDefaultChild()
{
    auto page = XObjectFactory::XcreateOwned<XVarnelControlPanelContainer> (130020, this);

    if (page == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelControlDevice::XcreateDefaultChild: Error creating child Varnel panel");
        return false;
    }

    page->viewObjectID = C_noObjectID;
    page->XsetName (C_deviceDefaultScreenName);
    // Ownership passes to the child list here. Until then the local pointer owns the page, so the
    // failure path above leaves no half-made child behind.
    XaddChild (page.release());
    return true;
}

XBaseObject* XVarnelControlDevice::xcreatePageEditor (XBaseObject* owner, XBaseObject* child)
{
    return XDeviceEditors::XcreateEditorOfKind<XVarnelControlPanelContainer> (220011, owner, child);
}

bool XVarnelControlDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 1;
    XDeviceEditors::XcreatePageEditors (*this, [owner] (XBaseObject* page) { return xcreatePageEditor (owner, page); }, editors);
    return true;
}

XBaseObject* XVarnelControlDevice::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    // Membership is tested first, so no editor is made for another device's page. A child that is
    // not a Varnel page also ends as null and gets the same log line.
    auto* editor = children.contains (child) ? xcreatePageEditor (owner, child) : nullptr;

    if (editor == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XVarnelControlDevice->XcreateObjectEditorForChild: Child not found!");

    return editor;
}

juce::Array<XControlPanelContainer*> XVarnelControlDevice::XgetPanelPages() const
{
    juce::Array<XControlPanelContainer*> pages;

    for (auto* child : children)
        if (auto* page = dynamic_cast<XControlPanelContainer*> (child))
            pages.add (page);

    return pages;
}
