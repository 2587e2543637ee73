#include "model/devices/XPelorandSMDevice.h"

#include "model/core/XObjectFactory.h"
#include "model/panels/XPanelUnitImageNames.h"
#include "model/panels/XWebPanelFiles.h"
#include "model/project/QueltoProjectComponent.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"

XPelorandSMDevice::XPelorandSMDevice (XPhysicalDevice* unit) : XPelorandDevice (unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 3;
}

XPelorandSMDevice::~XPelorandSMDevice()
{
    webFileList = nullptr;
    panelImageList = nullptr;
}

bool XPelorandSMDevice::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c)
{
    return xwriteDeviceElement (C_elementName, stream, a, b, c);
}

namespace XPelorandSMDeviceDetail
{
    template <typename ChildType>
    ChildType* firstChildOf (const juce::Array<XBaseObject*>& children)
    {
        for (auto* child : children)
            if (auto* found = dynamic_cast<ChildType*> (child))
                return found;

        return nullptr;
    }
}

XProjectWebServerContainer* XPelorandSMDevice::XgetWebServerContainer() const
{
    return XPelorandSMDeviceDetail::firstChildOf<XProjectWebServerContainer> (children);
}

XProjectThirdPartyControlContainer* XPelorandSMDevice::XgetThirdPartyControlContainer() const
{
    return XPelorandSMDeviceDetail::firstChildOf<XProjectThirdPartyControlContainer> (children);
}

XProjectScheduleContainer* XPelorandSMDevice::XgetScheduleContainer() const
{
    return XPelorandSMDeviceDetail::firstChildOf<XProjectScheduleContainer> (children);
}

juce::File XPelorandSMDevice::XgetWebFolder() const
{
    return XWebPanelFiles::XgetDeviceWebFolder (componentID);
}

bool XPelorandSMDevice::XcreateDefaultChild()
{
    auto webServer = XObjectFactory::XcreateOwned<XProjectWebServerContainer> (130014, this);
    auto controls = XObjectFactory::XcreateOwned<XProjectThirdPartyControlContainer> (130016, this);
    auto schedules = XObjectFactory::XcreateOwned<XProjectScheduleContainer> (130017, this);

    if (webServer == nullptr || controls == nullptr || schedules == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandSMDevice::XcreateDefaultChild: Error creating child web panel");
        return false;
    }

    webServer->XcreateDefaultChild();
    XaddChild (webServer.release());
    XaddChild (controls.release());
    XaddChild (schedules.release());
    return true;
}

bool XPelorandSMDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    if (auto* webServer = XgetWebServerContainer())
        webServer->XcreateObjectEditor (owner, panelType, editors);

    for (XBaseContainer* list : { (XBaseContainer*) XgetScheduleContainer(), (XBaseContainer*) XgetThirdPartyControlContainer() })
    {
        if (list == nullptr)
            continue;

        int listPanelType = 0;
        juce::Array<XBaseObject*> listEditors;
        list->XcreateObjectEditor (owner, listPanelType, listEditors);
        editors.addArray (listEditors);
    }

    panelType = 2;
    return true;
}

bool XPelorandSMDevice::XvalidateDeviceForSave (QueltoResultStatus&, juce::String&)
{
    return true;
}

bool XPelorandSMDevice::XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                        juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                        juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                        bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                        QueltoResultStatus& status)
{
    auto* unit = XDeviceCompileStep::XtakePart (*this, dynamic_cast<XPelorandSMPhysicalDevice*> (mappedUnit) != nullptr, included, target, status);

    if (unit == nullptr)
        return true;

    webFileList = new XPelorandWebFileListConfig();
    webFileList->deviceID = (juce::uint64) mappedDeviceID;
    panelImageList = new XPelorandPanelImageConfig();
    panelImageList->deviceID = (juce::uint64) mappedDeviceID;

    // A site master is always treated as not holding the design.
    modifiedType = QUELTO_NETLIST_NOT_COMPARED;

    auto* project = dynamic_cast<XProjectContainer*> (XgetContainerProject());
    auto* webServer = XgetWebServerContainer();
    auto* schedules = XgetScheduleContainer();
    auto* controls = XgetThirdPartyControlContainer();

    if (project == nullptr || webServer == nullptr || schedules == nullptr || controls == nullptr)
        return false;

    XgenericGenerateImageList (webServer->children, panelImageList.get(), status, message);

    const auto folder = XgetWebFolder();

    {
        // The pages' scripts name the pictures as the unit receives them.
        const XPanelUnitImageNames::XScope unitNames (panelImageList.get());

        if (! XgenericCompileWebPanels (project, deviceIDs, dspDeviceIDs, genericParameters, dspTypes, webServer->children, status, message, folder)
            || ! XgenericCompileScheduler (schedules->children, status, message, folder)
            || ! XgenericCompile3rdPartyControl (controls->children, deviceIDs, status, message, folder))
            return false;
    }

    if (unit->XisUnitOnline())
        online = true;

    return true;
}

bool XPelorandSMDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool, bool skipDante, juce::String& message)
{
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    auto* webServer = XgetWebServerContainer();

    if (webServer == nullptr)
    {
        message << "Error getting web server config container";
        return false;
    }

    if (! XgenericPushProjectToPhysicalDevice (name, mappedUnit, webServer->children, webFileList.get(), panelImageList.get(),
                                               units, message, XgetWebFolder()))
        return false;

    XVarnelBaseDevice::XpushProjectToPhysicalDevice (units, false, skipDante, message);
    return true;
}

bool XPelorandSMDevice::XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, juce::Array<XBaseObject*>& pages,
                                                             XPelorandWebFileListConfig* webFiles, XPelorandPanelImageConfig* images,
                                                             juce::Array<XPhysicalDevice*>& units, juce::String& message, const juce::File& webFolder)
{
    if (dynamic_cast<XPelorandSMPhysicalDevice*> (unit) == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (deviceName);
        return false;
    }

    if (webFiles == nullptr)
        return false;

    // Every push lists the files anew: a second push must not send them twice.
    webFiles->XclearArrays();

    const juce::String conf ("../conf/");

    for (auto* file : { "project.conf", "webserver.conf", "translator.conf", "scheduler.conf" })
        webFiles->XaddFileNameToList (webFolder.getChildFile (file).getFullPathName(), conf + file);

    webFiles->XaddFileNameToList (webFolder.getChildFile ("index.html").getFullPathName(), "index.html");
    webFiles->XaddFileNameToList (webFolder.getChildFile ("password.conf").getFullPathName(), conf + "password.conf");

    for (auto& resource : C_styleFileList)
        webFiles->XaddResourceNameToList (resource, "styles/" + resource);

    for (auto& resource : C_javascriptFileList)
        webFiles->XaddResourceNameToList (resource, "javascript/" + resource);

    for (auto& resource : C_cgiFileList)
        webFiles->XaddResourceNameToList (resource, "cgi/" + resource);

    // The pages the compile wrote, under the names it gave them.
    for (const auto& pageFile : XWebPanelFiles::XgetPageFiles (pages))
    {
        const auto html = pageFile.stem + ".html";
        const auto script = "XObjectList_" + juce::String (pageFile.index) + ".js";
        webFiles->XaddFileNameToList (webFolder.getChildFile (html).getFullPathName(), html);
        webFiles->XaddFileNameToList (webFolder.getChildFile ("javascript").getChildFile (script).getFullPathName(), "javascript/" + script);
    }

    return XDevicePushStep::XstartCommand (dynamic_cast<XPelorandSMDeviceProxy*> (unit->XgetDeviceProxy()), unit, C_proxyCommandLoadSiteManager,
                                           { juce::var (webFiles), juce::var (images), juce::var (deviceName) },
                                           units, XLiteral::XgetLiteral (75), deviceName, message);
}
