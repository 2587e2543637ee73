/*
 * Gives one console device the behaviour of whichever unit kind its definition names. Creating
 * children, compiling and pushing are switches on XgetCompileType, which yields 0 without a
 * definition. XcompileDevice leaves its results in the image members, and
 * XpushProjectToPhysicalDevice uses them and lets them go, so a compile has to come before the
 * push. For touch, PC, mini and Varnel control units the push itself adds the file contents: it
 * writes the device's XML, reads it back and copies the bytes into the image. Once the unit's own
 * push has worked, the base class handles Dante labels and subscriptions.
 */
#include "model/devices/XPelZidadidDevice.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/panels/XPanelUnitImageNames.h"
#include "model/panels/XWebPanelFiles.h"
#include "model/project/QueltoProjectComponent.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

XPelZidadidDevice::XPelZidadidDevice (XPhysicalDevice* unit) : XPelorandBaseDevice (unit)
{
}

XPelZidadidDevice::~XPelZidadidDevice()
{
    xdropImages();
}

// Clears the image members of every kind without asking for the compile type. A push clears those
// of its own kind, so what is left to clear here comes from a compile that no push followed.
void XPelZidadidDevice::xdropImages()
{
    netlistImage = nullptr;
    presetImage = nullptr;
    schematicImage = nullptr;
    thirdPartyConfigImage = nullptr;
    panelConfig = nullptr;
    miniPanelConfig = nullptr;
    panelImageList = nullptr;
    webFileList = nullptr;
}

// A result of 0 sends the switches to their default branch and makes XisDSPDevice false. A caller
// that has matched one of the types 1 to 7 therefore knows that the definition is not null.
int XPelZidadidDevice::XgetCompileType() const
{
    auto* device = XgetPelorandDefinition();
    return device != nullptr ? device->compileType : C_compileNone;
}

//==============================================================================
bool XPelZidadidDevice::XloadXML (juce::XmlElement* element)
{
    // The base load comes first because the steps below work on loaded state, such as the
    // mappedDeviceID that XloadXMLAttribute reads. If it fails, no unit is mapped.
    const bool loaded = XPelorandBaseDevice::XloadXML (element);

    if (! loaded)
        return false;

    // An ID of 0 belongs to a device that was saved unmapped, so there is nothing to look up. The
    // mapping result is not tested: the load still succeeds when the unit with that ID cannot be
    // mapped.
    if (mappedDeviceID > 0)
        XmapPhysicalDevice (mappedDeviceID);

    xupdateSchematicPhysicalIO();
    XrecountDesignConfigurations();
    return true;
}

void XPelZidadidDevice::xupdateSchematicPhysicalIO()
{
    // Works on the schematics that are in children at the time of the call, so it has to run again
    // after a schematic is added. That is why XloadXML and the DSP branch of XcreateDefaultChild
    // both call it last.
    auto* device = XgetPelorandDefinition();

    if (device != nullptr && XisDSPDevice())
        XDeviceSchematics::XapplySetup (children, XDeviceSchematics::XsetupOf (*device));
}

bool XPelZidadidDevice::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The start tag is opened without its closing bracket because XupdateXMLAttribute still has to
    // append attributes, each with a leading space. The chain stops at the first failed write, so
    // a false result can leave an unfinished element in the stream.
    return XXMLUtility::XappendText (stream, "\n<" + C_elementName)
        && XPelorandBaseDevice::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</" + C_elementName + ">");
}

bool XPelZidadidDevice::XupdateXMLWithNodeName (juce::FileOutputStream* stream, const juce::String& elementName, bool flag, bool, bool)
{
    // Only flag reaches the base writer, as touchPanelForm; storedPresets is fixed at false,
    // panelFileForm at true, and the two unnamed arguments are ignored. In a push, flag is true
    // for touch and Varnel control units and false for PC and mini panels.
    return XXMLUtility::XappendText (stream, "\n<" + elementName)
        && XPelorandBaseDevice::XupdateXML (stream, false, flag, true)
        && XXMLUtility::XappendText (stream, "\n</" + elementName + ">");
}

//==============================================================================
bool XPelZidadidDevice::XcreateDefaultChild()
{
    // This may be null, but the branches that read device->CHILD are not reached then: a missing
    // definition gives compile type 0 and the switch goes to default.
    auto* device = XgetPelorandDefinition();

    switch (XgetCompileType())
    {
        case C_compileDSP:
        {
            auto schematic = XObjectFactory::XcreateOwned<XSchematicContainer> (130005, XgetContainerObject());

            // CHILD names the resource that holds the starting design. An empty name or a failed
            // load is treated like a failed creation: it is logged, the new schematic goes away
            // with its owning pointer, and children stays as it was.
            if (schematic == nullptr || device->CHILD.isEmpty() || ! schematic->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
            {
                XLogger::Xlog (XLOG_ERROR, "XPelZidadidDevice::XcreateDefaultChild: Error creating child schematic");
                return false;
            }

            // release() hands the schematic over to the device. The setup call has to follow,
            // since xupdateSchematicPhysicalIO goes through children and would miss a schematic
            // that is not there yet.
            XaddChild (schematic.release());
            xupdateSchematicPhysicalIO();
            return true;
        }

        case C_compileTouch:
        {
            // Built directly instead of through XObjectFactory, so the object ID and parent are
            // set by hand before XobjectInitialize runs. viewObjectID and the name come after it,
            // so that these values stand whatever the initialiser assigned.
            auto page = std::make_unique<XControlPanelTouchContainer>();
            page->objectID = 130013;
            page->parent = XgetContainerObject();
            page->XobjectInitialize();
            page->viewObjectID = C_noObjectID;
            page->XsetName (C_deviceDefaultScreenName);
            XaddChild (page.release());
            return true;
        }

        case C_compileMini:
        {
            // A mini panel starts from the resource named in CHILD, as a DSP schematic does, and
            // fails the same way without one. Touch, PC and Varnel control pages need no resource
            // and just get the default screen name.
            auto page = XObjectFactory::XcreateOwned<XControlPanelMiniContainer> (130008, XgetContainerObject());

            if (page == nullptr || device->CHILD.isEmpty() || ! page->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
            {
                XLogger::Xlog (XLOG_ERROR, "XPelZidadidDevice::XcreateDefaultChild: Error creating child mini panel");
                return false;
            }

            XaddChild (page.release());
            return true;
        }

        case C_compilePC:
        {
            auto page = XObjectFactory::XcreateOwned<XControlPanelPCContainer> (130007, XgetContainerObject());

            if (page == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "XPelZidadidDevice::XcreateDefaultChild: Error creating child PC panel");
                return false;
            }

            page->XsetName (C_deviceDefaultScreenName);
            XaddChild (page.release());
            return true;
        }

        case C_compileSiteManager:
        {
            // All three lists are created before the first is added, so a failure leaves the
            // device without any of them instead of with a partial set. XcompileDevice later finds
            // each list again by its type, not by its position.
            auto webServer = XObjectFactory::XcreateOwned<XProjectWebServerContainer> (130014, XgetContainerObject());
            auto controls = XObjectFactory::XcreateOwned<XProjectThirdPartyControlContainer> (130016, XgetContainerObject());
            auto schedules = XObjectFactory::XcreateOwned<XProjectScheduleContainer> (130017, XgetContainerObject());

            if (webServer == nullptr || controls == nullptr || schedules == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, "XPelZidadidDevice::XcreateDefaultChild: Error creating child web panel");
                return false;
            }

            webServer->XcreateDefaultChild();
            XaddChild (webServer.release());
            XaddChild (controls.release());
            XaddChild (schedules.release());
            return true;
        }

        case C_compileVarnelControl:
        {
            auto page = std::make_unique<XVarnelControlPanelContainer>();
            page->objectID = 130020;
            page->parent = XgetContainerObject();
            page->XobjectInitialize();
            page->viewObjectID = C_noObjectID;
            page->XsetName (C_deviceDefaultScreenName);
            XaddChild (page.release());
            return true;
        }

        // Types 0 and 7 end here. False then means that there is no child to create, and unlike a
        // failed creation it is not logged.
        default:
            return false;
    }
}

bool XPelZidadidDevice::XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message)
{
    // Tested before the kind is asked for, because without a definition XisDSPDevice is false and
    // the device would pass below as one with nothing to check.
    if (XgetPelorandDefinition() == nullptr)
    {
        message << XLiteral::XgetLiteral (71) << "VAL0001\n";
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        return false;
    }

    return ! XisDSPDevice() || XDeviceSchematics::XvalidateAll (children, this, status, message);
}

bool XPelZidadidDevice::XretreveDataFromPhysicalDevice (QueltoResultStatus& status, juce::String& message)
{
    // True also covers the cases with nothing to read: another kind of device, no DSP unit mapped,
    // or a unit that is offline. The cast gives null for a null mappedUnit, so it has to stay
    // ahead of the XisUnitOnline call.
    return ! (XisDSPDevice() && dynamic_cast<XPelorandDSPPhysicalDevice*> (mappedUnit) != nullptr && mappedUnit->XisUnitOnline())
        || XDeviceSchematics::XreadValuesFromUnit (children, (juce::uint64) mappedDeviceID, name, status, message);
}

bool XPelZidadidDevice::XretreveDataFromGoneUnit (juce::uint64 givenAfter, int& taken, QueltoResultStatus& status, juce::String& message)
{
    // Same conditions as the read from a live unit but without the online test, since the unit is
    // gone; givenAfter is passed on through XunitGone. When the conditions fail, the result is
    // true and taken keeps the caller's value.
    return ! (XisDSPDevice() && dynamic_cast<XPelorandDSPPhysicalDevice*> (mappedUnit) != nullptr)
        || XDeviceSchematics::XreadValuesFromUnit (children, (juce::uint64) mappedDeviceID, name, status, message,
                                                   XUnitValueSource::XunitGone (givenAfter), &taken);
}

//==============================================================================
bool XPelZidadidDevice::xcompilePages (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                       juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                       juce::HashMap<short, QueltoDSPType>& dspTypes, QueltoResultStatus& status, juce::String& message)
{
    return XControlPanelContainer::XcompilePanels (children, deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message);
}

void XPelZidadidDevice::XsaveDevicePreProcessing (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                  juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                  juce::HashMap<short, QueltoDSPType>& dspTypes)
{
    const int type = XgetCompileType();

    // The pages rebind their controls before the device is saved. Status and message are local and
    // dropped, so a page that fails here does not stop the save; the same failure is reported when
    // XcompileDevice runs the pages again.
    if (type == C_compileTouch || type == C_compilePC || type == C_compileVarnelControl)
    {
        QueltoResultStatus status = QUELTO_RESULT_OK;
        juce::String message;
        xcompilePages (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message);
    }
}

bool XPelZidadidDevice::XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                        juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                        juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                        bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                        QueltoResultStatus& status)
{
    // A device that takes no part returns true with no image made. True from this method therefore
    // means that nothing failed, not that there is something to push.
    if (XDeviceCompileStep::XtakePart (*this, true, included, target, status) == nullptr)
        return true;

    auto* project = dynamic_cast<XProjectContainer*> (XgetContainerProject());

    // Returns false itself, so that a branch can report and leave in one statement. It appends to
    // message, which keeps any text a failed step has already put there.
    auto internalError = [&message, &status]
    {
        message << XLiteral::XgetLiteral (71) << "COM0001\n";
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        return false;
    };

    if (XgetPelorandDefinition() == nullptr || project == nullptr)
        return internalError();

    const auto id = (juce::uint64) mappedDeviceID;

    switch (XgetCompileType())
    {
        case C_compileDSP:
        {
            auto* unit = dynamic_cast<XPelorandDSPPhysicalDevice*> (mappedUnit);

            // Only the DSP branch insists on a mapped unit of the right class, as XcompileDesign
            // is given that unit. The other branches can compile without one.
            if (unit == nullptr)
            {
                XraiseStatus (status, QUELTO_RESULT_ERROR);
                return false;
            }

            if (! XPelorandDSPDevice::XcompileDesign (*this, children, name, unit, mappedDeviceID, netlistImage, presetImage, schematicImage,
                                                      thirdPartyConfigImage, status, message))
                return false;

            // The hashes can be compared only with a unit that answers; offline, online and
            // modifiedType keep the caller's values. One difference is enough: an equal netlist
            // hash with a different schematic hash gives QUELTO_NETLIST_DIFFERENT. Presets and the
            // 3rd-party configuration are not compared.
            if (unit->XisUnitOnline())
            {
                online = true;
                modifiedType = netlistImage->XgetHashText() != unit->XgetPhysicalDeviceNetlistHash()
                                       || schematicImage->XgetHashText() != unit->XgetPhysicalDeviceSchematicHash()
                                   ? QUELTO_NETLIST_DIFFERENT
                                   : QUELTO_NETLIST_SAME;
            }

            return true;
        }

        case C_compileTouch:
        case C_compilePC:
            // The two images get just the device ID at first. The picture list is filled below
            // once the pages have compiled, and the panel file is copied into panelConfig during
            // the push, so a compile alone does not produce the bytes to send.
            panelConfig = new XPelorandPanelConfig();
            panelConfig->deviceID = id;
            panelImageList = new XPelorandPanelImageConfig();
            panelImageList->deviceID = id;

            if (! xcompilePages (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message))
            {
                // Cleared so that a later push finds null images and reports them as missing,
                // instead of sending the result of a failed compile.
                panelConfig = nullptr;
                panelImageList = nullptr;
                return false;
            }

            XPelorandPCDevice::XgenericGenerateImageList (children, panelImageList.get(), status, message);
            break;

        case C_compileMini:
            miniPanelConfig = new XPelorandMiniPanelConfig();
            miniPanelConfig->deviceID = id;
            // For a mini panel the schematic image carries the device file, which the push copies
            // in. The device ID and the project's power-on preset are set here because the push
            // has no project at hand.
            schematicImage = new XDSPQueltoSchematic();
            schematicImage->XsetDeviceID (id, {}, project->powerOnPreset);

            if (! XPelorandMiniDevice::XgenericCompileMiniDevice (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, children, name,
                                                                  mappedUnit, miniPanelConfig.get(), status, message))
            {
                miniPanelConfig = nullptr;
                schematicImage = nullptr;
                return false;
            }

            break;

        case C_compileSiteManager:
        {
            webFileList = new XPelorandWebFileListConfig();
            webFileList->deviceID = id;
            panelImageList = new XPelorandPanelImageConfig();
            panelImageList->deviceID = id;
            // The pages, entries and control objects are the children of the console's three
            // lists, as for a site master; the console's own children are the lists themselves.
            const auto folder = XWebPanelFiles::XgetDeviceWebFolder (componentID);
            // The argument is a typed null pointer that serves only to name the list class. The
            // first child of that class supplies the entries; if there is none, the result is an
            // empty array and the compile goes on with nothing in that list.
            auto listOf = [this] (auto* typed) -> juce::Array<XBaseObject*>
            {
                for (auto* child : children)
                    if (auto* list = dynamic_cast<decltype (typed)> (child))
                        return list->children;

                return {};
            };

            auto pages = listOf ((XProjectWebServerContainer*) nullptr);
            auto schedules = listOf ((XProjectScheduleContainer*) nullptr);
            auto controls = listOf ((XProjectThirdPartyControlContainer*) nullptr);
            // As a site master's: the list first, so that the pages and their scripts name the
            // pictures as the unit receives them.
            XPelorandSMDevice::XgenericGenerateImageList (pages, panelImageList.get(), status, message);
            bool compiled = false;

            {
                // unitNames was given the bare pointer of panelImageList, so the inner block ends
                // its life before the failure branch below can let go of that list. The chain runs
                // pages, then schedules, then controls, and stops at the first failure.
                const XPanelUnitImageNames::XScope unitNames (panelImageList.get());
                compiled = XPelorandSMDevice::XgenericCompileWebPanels (project, deviceIDs, dspDeviceIDs, genericParameters, dspTypes,
                                                                        pages, status, message, folder)
                        && XPelorandSMDevice::XgenericCompileScheduler (schedules, status, message, folder)
                        && XPelorandSMDevice::XgenericCompile3rdPartyControl (controls, deviceIDs, status, message, folder);
            }

            if (! compiled)
            {
                webFileList = nullptr;
                panelImageList = nullptr;
                return internalError();
            }

            break;
        }

        case C_compileVarnelControl:
            panelConfig = new XPelorandPanelConfig();
            panelConfig->deviceID = id;

            if (! xcompilePages (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message))
            {
                panelConfig = nullptr;
                return false;
            }

            break;

        // Types 0 and 7 have nothing to compile. They leave before the check below, so online
        // keeps the caller's value even if a unit is connected.
        default:
            return true;
    }

    // Reached by the panel and site manager kinds; the DSP branch has set online itself and
    // returned. For the kinds that arrive here modifiedType is left alone, as no hash is compared
    // with the unit.
    if (dynamic_cast<XPelorandPhysicalDevice*> (mappedUnit) != nullptr && mappedUnit->XisUnitOnline())
        online = true;

    return true;
}

bool XPelZidadidDevice::xreadBackDeviceFile (int xmlType, const juce::String& elementName, bool flag, juce::MemoryBlock& bytes, juce::String& message)
{
    // The writer callback produces the element under the given name, and the bytes that come back
    // are what the push copies into an image. Text 70 is used when the file could not be written
    // and text 68 for any other failure, the same text as for an image missing at the push.
    const auto readBack = XDeviceFileReadBack::XwriteAndReadBack (xmlType, [this, &elementName, flag] (juce::FileOutputStream* stream)
                                                                  { return XupdateXMLWithNodeName (stream, elementName, flag, false, false); },
                                                                  bytes, "XPelZidadidDevice::XpushProjectToPhysicalDevice");

    if (readBack == XDeviceFileReadBack::Result::done)
        return true;

    message << XDevicePushStep::XlineFor (readBack == XDeviceFileReadBack::Result::notWritten ? 70 : 68, name);
    return false;
}

bool XPelZidadidDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message)
{
    // Both are tested because a stored ID can be present without its unit: XloadXML keeps going
    // when the mapping fails.
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    if (XgetPelorandDefinition() == nullptr)
    {
        message << XLiteral::XgetLiteral (71) << "PSH0001\n";
        return false;
    }

    // Starts as true so that a kind without a push of its own, type 0 or 7, still reaches the base
    // class step at the end.
    bool pushed = true;
    juce::MemoryBlock bytes;
    const auto missing = [this, &message] { message << XDevicePushStep::XlineFor (68, name); return false; };

    switch (XgetCompileType())
    {
        case C_compileDSP:
            pushed = XPelorandDSPDevice::XgenericPushProjectToPhysicalDevice (name, children, mappedUnit, netlistImage.get(), presetImage.get(),
                                                                              schematicImage.get(), thirdPartyConfigImage.get(), units,
                                                                              fullLoad, message);
            // The images are let go whether or not the push worked. A second push therefore needs
            // a new compile first, and cannot send a design that has been edited since.
            netlistImage = nullptr;
            presetImage = nullptr;
            schematicImage = nullptr;
            thirdPartyConfigImage = nullptr;
            break;

        case C_compileTouch:
        case C_compilePC:
        {
            const bool touch = XgetCompileType() == C_compileTouch;

            // One missing image makes the other useless, so both are cleared before the failure is
            // reported.
            if (panelConfig == nullptr || panelImageList == nullptr)
            {
                panelConfig = nullptr;
                panelImageList = nullptr;
                return missing();
            }

            {
                // The unit's file names the pictures as its image list sends them.
                const XPanelUnitImageNames::XScope unitNames (panelImageList.get());
                pushed = xreadBackDeviceFile (3, touch ? "PELPANEL_TOUCH_DEVICE" : "PELPANEL_PC_DEVICE", touch, bytes, message);
            }

            if (pushed)
            {
                // The buffer is requested with the exact size of the file read back, and the copy
                // writes that many bytes: a file of 2048 bytes asks for 2048 and fills 2048. The
                // hash has to come after the copy, because until then the buffer does not hold the
                // file.
                std::memcpy (panelConfig->XcreatePanelConfigBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());
                panelConfig->XgenerateHash();
                pushed = touch ? XPelorandTouchDevice::XgenericPushProjectToPhysicalDevice (name, mappedUnit, panelConfig.get(), panelImageList.get(), units, message)
                               : XPelorandPCDevice::XgenericPushProjectToPhysicalDevice (name, mappedUnit, panelConfig.get(), panelImageList.get(), units, message);
            }

            panelConfig = nullptr;
            panelImageList = nullptr;
            break;
        }

        case C_compileMini:
            if (miniPanelConfig == nullptr || schematicImage == nullptr)
            {
                miniPanelConfig = nullptr;
                schematicImage = nullptr;
                return missing();
            }

            pushed = xreadBackDeviceFile (6, "PELPANEL_MINI_DEVICE", false, bytes, message);

            if (pushed)
            {
                // Same order as for the other panels, buffer, copy, hash, but into schematicImage;
                // miniPanelConfig goes to the unit as the compile left it.
                std::memcpy (schematicImage->XcreateSchematicBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());
                schematicImage->XgenerateHash();
                pushed = XPelorandMiniDevice::XgenericPushProjectToPhysicalDevice (name, mappedUnit, miniPanelConfig.get(), schematicImage.get(), units, message);
            }

            miniPanelConfig = nullptr;
            schematicImage = nullptr;
            break;

        case C_compileVarnelControl:
            if (panelConfig == nullptr)
                return missing();

            // The flag is true, so a Varnel control unit's file is written in the touch panel
            // form. No picture names are put in scope, since the compile makes no image list for
            // this kind.
            pushed = xreadBackDeviceFile (3, "VARNEL_CONTROL_DEVICE", true, bytes, message);

            if (pushed)
            {
                std::memcpy (panelConfig->XcreatePanelConfigBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());
                panelConfig->XgenerateHash();
                pushed = XVarnelControlDevice::XgenericPushProjectToPhysicalDevice (name, mappedUnit, panelConfig.get(), units, {}, message);
            }

            panelConfig = nullptr;
            break;

        // The compile of this kind can succeed, yet its push ends in this branch with false, so
        // the base class step below is not reached.
        case C_compileSiteManager:
            // A console acting as a site manager has no way to hand its web files to a unit.
            webFileList = nullptr;
            panelImageList = nullptr;
            message << "Site manager configuration cannot be sent to console device:" << name << "\n";
            return false;

        default:
            break;
    }

    // Stops before the Dante step, so labels and subscriptions are not changed for a unit that did
    // not take its configuration.
    if (! pushed)
        return false;

    XPelorandBaseDevice::XpushProjectToPhysicalDevice (units, fullLoad, skipDante, message);
    return true;
}

//==============================================================================
bool XPelZidadidDevice::XtriggerConnectivityComponentLabelChange (bool, XComponent* source, XComponent*, bool byOrdinal, juce::String& newLabel)
{
    // Handles the direction from the schematic to the device block;
    // XtriggerConnectivityComponentPostLabelChangeProcessing handles the one from the port back to
    // the schematic. Kinds without a schematic return false from both.
    return XisDSPDevice() && XDeviceSchematics::XlabelPortFromSchematic (*this, source, byOrdinal, newLabel);
}

bool XPelZidadidDevice::XtriggerConnectivityComponentPostLabelChangeProcessing (bool, XComponent* source, XComponent*, juce::String& newLabel)
{
    if (! XisDSPDevice())
        return false;

    XDeviceSchematics::XlabelSchematicFromPort (*this, children, source, newLabel);
    return true;
}

bool XPelZidadidDevice::XpropagateParentCheck3rdPartyControlConfigNameRequest (juce::uint16, juce::String& controlName)
{
    // The ID that comes in is ignored and this device's componentID is sent up in its place, so
    // that the project can tell which device asks. The three requests below work the same way.
    // Without a parent, or for another kind than DSP, the answer is false.
    auto* p = XgetParentComponent();
    return XisDSPDevice() && p != nullptr && p->XpropagateParentCheck3rdPartyControlConfigNameRequest (componentID, controlName);
}

int XPelZidadidDevice::XpropagateParentCheck3rdPartyControlConfigCountRequest (juce::uint16)
{
    auto* p = XgetParentComponent();
    // A count of 0 stands for no parent or a device that is not a DSP, as well as for no
    // configuration.
    return (XisDSPDevice() && p != nullptr) ? p->XpropagateParentCheck3rdPartyControlConfigCountRequest (componentID) : 0;
}

bool XPelZidadidDevice::XpropagateParentSet3rdPartyControlConfigRequest (int index, juce::uint16, juce::uint16 moduleID, juce::String& controlName)
{
    auto* p = XgetParentComponent();
    return XisDSPDevice() && p != nullptr && p->XpropagateParentSet3rdPartyControlConfigRequest (index, componentID, moduleID, controlName);
}

bool XPelZidadidDevice::XpropagateParentRemove3rdPartyControlConfigRequest (int index, juce::uint16, juce::uint16 moduleID)
{
    auto* p = XgetParentComponent();
    return XisDSPDevice() && p != nullptr && p->XpropagateParentRemove3rdPartyControlConfigRequest (index, componentID, moduleID);
}
