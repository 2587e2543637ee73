#pragma once

#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XPelorandDevice.h"
#include "model/panels/XControlPanelWebContainer.h"

class XProjectContainer;
class XProjectWebServerContainer;
class XProjectThirdPartyControlContainer;
class XProjectScheduleContainer;

/** A Pelorand site master: it serves the web control pages of its web-server container, runs the
    project's schedules and translates 3rd-party control messages into DSP parameter changes.
    Its compile writes the unit's web and configuration files into a web folder of its own; its
    push gives the unit the list of those files with their names on the unit (remote command 20). */
class XPelorandSMDevice : public XPelorandDevice
{
public:
    explicit XPelorandSMDevice (XPhysicalDevice* unit = nullptr);
    ~XPelorandSMDevice() override;

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** The web server (with its first page), the 3rd-party control list and the schedule list. */
    bool XcreateDefaultChild() override;

    bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override;

    /** The editors of the web pages, then of the schedule list, then of the 3rd-party control list. */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject*, XBaseObject*) override { return nullptr; }
    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    XProjectWebServerContainer* XgetWebServerContainer() const;
    XProjectThirdPartyControlContainer* XgetThirdPartyControlContainer() const;
    XProjectScheduleContainer* XgetScheduleContainer() const;

    /** The folder the device's compile writes into (web/<component ID>/ of the data folder). */
    juce::File XgetWebFolder() const;

    //==============================================================================
    // The compile steps of a site master (also run by a console acting as one). Each writes
    // into the given web folder, every file through a scratch file that replaces it only when
    // complete.

    /** index.html, password.conf, webserver.conf and project.conf, and every usable web page of
        the list; a page whose file name cannot be used is refused (status 2, a line naming it)
        and the result is false. For a Brimcastel unit (web panel type 1) the buttons open the
        pages directly, every page has its password.conf entry, a page with a password the unit
        does not enforce gives a warning line, and there is no project.conf. */
    static bool XgenericCompileWebPanels (XProjectContainer* project, juce::HashMap<short, long long>& deviceIDs,
                                          juce::HashMap<short, long long>& dspDeviceIDs,
                                          juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                          juce::HashMap<short, QueltoDSPType>& dspTypes, juce::Array<XBaseObject*>& webPanels,
                                          QueltoResultStatus& status, juce::String& message, const juce::File& webFolder,
                                          XWebPanelType panelType = 0);

    /** scheduler.conf: one SCHEDULE line per schedule entry of the list. */
    static bool XgenericCompileScheduler (juce::Array<XBaseObject*>& schedules, QueltoResultStatus& status, juce::String& message,
                                          const juce::File& webFolder);

    /** translator.conf: one DSP line per 3rd-party control object, each object's parameter
        taking the device ID of the map; any other element fails it (status 2). */
    static bool XgenericCompile3rdPartyControl (juce::Array<XBaseObject*>& controls, juce::HashMap<short, long long>& deviceIDs,
                                                QueltoResultStatus& status, juce::String& message, const juce::File& webFolder);

    /** The images of the web pages among the children. */
    static void XgenericGenerateImageList (juce::Array<XBaseObject*>& children, XPelorandPanelImageConfig* images,
                                          QueltoResultStatus& status, juce::String& message);

    /** Lists the folder's files and the web assets (emptying the list first) and starts command
        20 on the unit's proxy. */
    static bool XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, juce::Array<XBaseObject*>& pages,
                                                     XPelorandWebFileListConfig* webFiles, XPelorandPanelImageConfig* images,
                                                     juce::Array<XPhysicalDevice*>& units, juce::String& message, const juce::File& webFolder);

    XPelorandWebFileListConfig::Ptr webFileList;
    XPelorandPanelImageConfig::Ptr panelImageList;

    static const juce::String C_allowedXMLNode[3];
    static const juce::String C_elementName;
    static const juce::String C_styleFileList[24];
    static const juce::String C_javascriptFileList[11];
    static const juce::String C_cgiFileList[5];
};
