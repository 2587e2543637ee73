#include "model/project/XProjectFile.h"

#include "model/core/XObjectFactory.h"
#include "model/devices/QueltoDevice.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XZorumDevice.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/project/XMissingDefinitions.h"
#include "model/project/XMissingProtocols.h"
#include "ids/XGenericParameterID.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XBackgroundRelease.h"
#include "services/XFileLock.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XOem.h"
#include "services/XSameClassCast.h"
#include "services/XStagedWrite.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLStreamedRead.h"
#include "services/XXMLUtility.h"

#include <optional>
#include <vector>

namespace XProjectFileText
{
    constexpr int invalidProjectRow = 2;
    constexpr int saveErrorRow = 6;
    constexpr int invalidPasswordRow = 47;
    constexpr int foreignApplicationRow = 78;
    constexpr int conversionQuestionRow = 79;
    constexpr int passwordPromptRow = 130;
    constexpr int otherEditionRow = 240;
    constexpr int saveAsLabelRow = 11;   // "Save Project As"
    constexpr int cancelLabelRow = 80;
    constexpr int noProjectFileRow = 459;
    constexpr int projectFileNotFoundRow = 460;
    constexpr int projectFileSizeRow = 461;
    constexpr int backupTooLargeRow = 462;
    constexpr int backupOkayRow = 463;
    constexpr int changePasswordLabelRow = 223;
    constexpr QueltoObjectID projectObjectID = 130001;

    const juce::String& literal (int row) { return XLiteral::XgetLiteral (row); }
}

//==============================================================================
void XProjectContainer::xfillDeviceMaps (const std::vector<std::pair<XBaseObject*, XBaseDevice*>>& deviceChildren,
                                         XDeviceCompileMaps& maps, juce::Array<XBaseDevice*>& devices) const
{
    for (auto [child, device] : deviceChildren)
    {
        if (dynamic_cast<XComponent*> (child) == nullptr)
            continue;

        const auto key = (short) child->componentID;
        const auto address = device->XisSupportControlMapping() ? (long long) device->controlDeviceID : (long long) device->mappedDeviceID;
        maps.deviceIDs.set (key, address);

        if (dynamic_cast<XDSPBaseDevice*> (child) != nullptr && device->XisDSPDevice())
        {
            maps.dspDeviceIDs.set (key, address);
            maps.dspTypes.set (key, device->XgetDSPDeviceType());
        }

        maps.genericParameters.set (key, device->XgetGenericControlDeviceParameter());
        devices.add (device);
    }
}

std::vector<std::pair<XBaseObject*, XBaseDevice*>> XProjectContainer::xdeviceChildren() const
{
    // Each child is cast once: a cast that fails walks the whole class tree, and most children
    // of a large site are no devices, of a few classes.
    std::vector<std::pair<XBaseObject*, XBaseDevice*>> deviceChildren;
    XClassRunCast<XBaseDevice, 4> asDevice;

    for (auto* child : children)
        if (auto* device = asDevice (child))
            deviceChildren.emplace_back (child, device);

    return deviceChildren;
}

bool XProjectContainer::XsaveProjectXML (const juce::File& file, XWriteOutcome* outcome)
{
    QueltoResultStatus overall = QUELTO_RESULT_OK;
    juce::String message;
    bool clean = true;

    const auto deviceChildren = xdeviceChildren();

    for (auto [child, device] : deviceChildren)
    {
        QueltoResultStatus status = QUELTO_RESULT_OK;

        if (! device->XvalidateDeviceForSave (status, message))
        {
            clean = false;

            if (status == QUELTO_RESULT_ERROR)
                overall = QUELTO_RESULT_ERROR;
            else if (status == QUELTO_RESULT_WARNING && overall != QUELTO_RESULT_ERROR)
                overall = QUELTO_RESULT_WARNING;
        }
    }

    // The control-logic schematic must sequence: a loop fails the save like a device error.
    if (auto* logic = XgetControlSchematic())
    {
        QueltoResultStatus status = QUELTO_RESULT_OK;
        juce::Array<XCompilableComponent*> sequence;
        juce::uint16 logicCounter = 0;

        if (! logic->XpreCompileForProject (sequence, logicCounter, status, message))
        {
            clean = false;

            if (status == QUELTO_RESULT_ERROR)
                overall = QUELTO_RESULT_ERROR;
        }
    }

    if (! clean)
    {
        if (overall == QUELTO_RESULT_ERROR)
        {
            XMessageBox::XshowWarningMessage (message);
            return false;
        }

        if (! XMessageBox::XshowOkCancelMessage (message))
            return false;
    }

    // The backup holds the same passwords as the project: it is as closed as the project.
    XXMLUtility::XbackupFile (file, true);

    XDeviceCompileMaps maps;
    juce::Array<XBaseDevice*> devices;
    xfillDeviceMaps (deviceChildren, maps, devices);

    {
        // A binding to what the project no longer holds is written as it was read.
        const XProjectReferences::XKeepCachedUnits keeping (references);

        for (auto* device : devices)
            device->XsaveDevicePreProcessing (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes);
    }

    // The document is written beside the target and renamed over it, so the old file stays
    // whole until the new one is complete. Projects hold device and page passwords: only the
    // user may read the file.
    enum class Stage { notStarted, body, done } stage = Stage::notStarted;

    XWriteOutcome written;
    XXMLUtility::XwriteDocument (file, QUELTO_XML_TYPE_GENERAL, [this, &stage] (juce::OutputStream* stream)
    {
        stage = Stage::body;
        auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream);

        if (fileStream == nullptr || ! XupdateXML (fileStream, true, false, false))
            return false;

        stage = Stage::done;
        return true;
    }, true, &written);

    if (outcome != nullptr)
        *outcome = written;

    if (! written)
    {
        const auto why = " (" + written.XlogText() + ")";

        if (stage == Stage::notStarted)
            XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XsaveProjectXML: Error creating temp file" + why);
        else if (stage == Stage::body)
            XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XsaveProjectXML: Error writing project XML" + why);
        else
            XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XsaveProjectXML: Error copying temp file" + why);

        return false;
    }

    XpropagateChildModifiedState (false);
    return true;
}

bool XProjectContainer::XcheckProjectBackupFileSizeLimit (juce::String& message) const
{
    using namespace XProjectFileText;

    if (projectFilePath.isEmpty())
    {
        message = literal (noProjectFileRow);
        return true;
    }

    const juce::File file (projectFilePath);

    if (! file.existsAsFile())
    {
        message = literal (projectFileNotFoundRow) + projectFilePath;
        return false;
    }

    const auto size = file.getSize();

    if (size > C_maximumBackupFileSize)
    {
        message = literal (projectFileSizeRow) + juce::String (size) + literal (backupTooLargeRow);
        return false;
    }

    message = literal (backupOkayRow);
    return true;
}

//==============================================================================
bool XProjectFile::XloadProjectXML (XProjectContainer& project, const juce::File& file)
{
    if (! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XloadProjectXML: Project file does not exists!");
        return false;
    }

    juce::String warnings;
    XProjectShapeCheck shape;
    auto root = xreadProjectDocument (file, shape);
    const bool loaded = xloadProjectDocument (project, file, root.get(), shape, warnings);
    XBackgroundRelease::Xrelease (std::move (root));
    return loaded;
}

std::unique_ptr<juce::XmlElement> XProjectFile::xreadProjectDocument (const juce::File& file, XProjectShapeCheck& shape)
{
    return XXMLUtility::XreadXMLFile (file, [&shape] (const juce::XmlElement* parent, const juce::XmlElement& element, int depth)
    {
        shape.visit (parent, element, depth);
    });
}

bool XProjectFile::xloadProjectDocument (XProjectContainer& project, const juce::File& file, juce::XmlElement* root,
                                         const XProjectShapeCheck& shape, juce::String& warnings)
{
    project.projectFilePath = file.getFullPathName();

    // A save that was cut short (the program killed) may have left its staging file beside the project.
    XStagedWrite::XremoveLeftOvers (file);
    auto* element = XXMLUtility::XfindFirstChild (root, "PROJECT");

    if (element == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XloadProjectXML: Project Node not found, Invalid XML file!");
        return false;
    }

    // The project is written back as a project: one that names another object would change.
    if (element->hasAttribute ("DEF_ID") && XXMLUtility::XreadInt (element, "DEF_ID") != (int) project.objectID)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XloadProjectXML: Project Node of object ID " + XLogger::XoutsideText (element->getStringAttribute ("DEF_ID"))
                                       + ", not " + juce::String ((int) project.objectID));
        return false;
    }

    jassert (shape.XgetProject() == element);
    return shape.Xpasses() && xcheckProjectDrivers (project, shape.XgetDevices(), warnings) && project.XloadXML (element);
}

bool XProjectFile::xcheckProjectDrivers (XProjectContainer& project, const juce::Array<juce::XmlElement*>& devices, juce::String& warnings)
{
    bool found = true;

    for (auto* child : devices)
    {
        const auto objectID = XXMLUtility::XreadInt (child, "DEF_ID", 9999999);

        if (! XDanteLuaDevice::XisLuaDriverID (objectID))
            continue;

        // A device of its own, read and dropped: the project is read only when every driver is there.
        auto device = XObjectFactory::XcreateOwned<XDanteLuaDevice> (objectID, &project);
        juce::int32 driverID = 0;
        bool changed = false;
        juce::String message;

        if (device != nullptr && device->XloadXML (child) && ! device->XcheckAndValidateCustomLuaDriver (driverID, changed, message))
        {
            warnings << message;
            found = false;
        }
    }

    return found;
}

bool XProjectFile::xremapProjectDrivers (XProjectContainer& project, juce::String& warnings)
{
    bool found = true;
    std::map<juce::uint16, QueltoObjectID> remapped;
    XClassRunCast<XDanteLuaDevice> asDriverDevice;

    for (auto* child : project.children)
    {
        auto* device = asDriverDevice (child);

        if (device == nullptr)
            continue;

        juce::int32 driverID = 0;
        bool changed = false;
        juce::String message;

        if (! device->XcheckAndValidateCustomLuaDriver (driverID, changed, message))
        {
            warnings << message;
            found = false;
        }
        else if (changed)
        {
            device->XreMapObjectID (driverID);
            remapped[device->componentID] = driverID;
        }
    }

    // Every binding that speaks the moved driver to its device follows it, wherever it is held.
    if (! remapped.empty())
        project.XgetReferences().XfollowMovedDrivers (remapped);

    return found;
}

std::unique_ptr<juce::XmlElement> XProjectFile::xreadWhileLoading (const juce::File& file, XProjectShapeCheck& shape,
                                                                   std::unique_ptr<XProjectContainer>& project, bool& loaded,
                                                                   XLoadLines& lines, XFileStamp& stamp)
{
    juce::MemoryBlock bytes;

    if (! XXMLUtility::XloadXMLFileBytes (file, bytes))
        return {};

    // The file as read: a save tells from it whether another program wrote the file since.
    stamp = XFileStamp::XofBytes (file, bytes.getData(), bytes.getSize());

    XXMLStreamedRead read (std::move (bytes), file.getFullPathName(), "PROJECT", [&shape] (const juce::XmlElement* parent, const juce::XmlElement& element, int depth)
    {
        shape.visit (parent, element, depth);
    });

    if (auto* element = read.XwaitForStreamedElement(); element != nullptr && xopensAsItStands (read.XgetRoot(), *element))
    {
        lines.creation.emplace();
        project = XObjectFactory::XcreateOwned<XProjectContainer> (XProjectFileText::projectObjectID, nullptr);
        lines.creation->XstopHolding();

        if (project != nullptr)
        {
            const XXMLStreamedRead::ActiveScope streaming (read);
            project->projectFilePath = file.getFullPathName();
            lines.load.emplace();
            loaded = project->XloadXML (element);
            lines.load->XstopHolding();
        }
    }

    return read.XtakeDocument();
}

bool XProjectFile::xopensAsItStands (const juce::XmlElement* root, const juce::XmlElement& element)
{
    juce::String application, version;
    QueltoOemID edition = QUELTO_OEM_QUELTO;
    const auto type = XXMLUtility::XretrieverQueltoXMLType (root, application, version, edition);

    return type == QUELTO_XML_TYPE_GENERAL && xeditionOpens (edition)
        && ! xneedsConversion (application)
        && version == XSystemSetting::C_Singleton.softwareVersion
        && (! element.hasAttribute ("DEF_ID") || XXMLUtility::XreadInt (&element, "DEF_ID") == (int) XProjectFileText::projectObjectID);
}

bool XProjectFile::xneedsConversion (const juce::String& application)
{
    return application.isEmpty() || application == XXMLUtility::C_appNameLegacy;
}

bool XProjectFile::xeditionOpens (QueltoOemID edition)
{
    return XSystemSetting::C_Singleton.superUser || edition == QUELTO_OEM_QUELTO || edition == QUELTO_OEM_QUELTO_CHINA
        || edition == QUELTO_OEM_FERLIN || edition == XOem::C_CurrentOEM;
}

std::unique_ptr<XProjectContainer> XProjectFile::XopenProjectFile (const juce::File& file)
{
    using namespace XProjectFileText;

    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return {};

    // The file is read once: the header checks and the load use the same document. A project
    // that asks nothing of the user loads while the rest of its file is read; the checks of
    // the whole file then decide, as they decide before the load of any other.
    XProjectShapeCheck shape;
    std::unique_ptr<XProjectContainer> project;
    bool loaded = false;
    juce::String warnings;
    XLoadLines lines;
    XFileStamp stamp;
    auto root = xreadWhileLoading (file, shape, project, loaded, lines, stamp);

    if (project != nullptr)
    {
        if (root == nullptr)
        {
            XMessageBox::XshowWarningMessage (literal (invalidProjectRow));
            return {};
        }

        // The checks of the whole file, in the order they come before any other load; a file
        // they refuse ends as if nothing had loaded.
        lines.creation->XwriteHeld();
        XStagedWrite::XremoveLeftOvers (file);
        jassert (shape.XgetProject() == XXMLUtility::XfindFirstChild (root.get(), "PROJECT"));
        const bool stands = shape.Xpasses() && xcheckProjectDrivers (*project, shape.XgetDevices(), warnings);

        if (stands)
            lines.load->XwriteHeld();

        loaded = stands && loaded;
    }
    else
    {
        juce::String application, version;
        QueltoOemID edition = QUELTO_OEM_QUELTO;
        const auto type = XXMLUtility::XretrieverQueltoXMLType (root.get(), application, version, edition);

        if (type == QUELTO_XML_TYPE_FOREIGN_APPLICATION)
        {
            XMessageBox::XshowWarningMessage (literal (foreignApplicationRow) + application);
            return {};
        }

        if (type != QUELTO_XML_TYPE_GENERAL)
        {
            XMessageBox::XshowWarningMessage (literal (invalidProjectRow));
            return {};
        }

        if (! xeditionOpens (edition))
        {
            XMessageBox::XshowWarningMessage (literal (otherEditionRow));
            return {};
        }

        const bool converting = xneedsConversion (application);

        if (converting && ! XMessageBox::XshowYesNoMessage (literal (conversionQuestionRow)))
            return {};

        if (converting || version != XSystemSetting::C_Singleton.softwareVersion)
        {
            // The version text comes from the file: only its plain characters name the backup, so
            // it stays beside the file ("../x" would have left the folder).
            const auto plain = version.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._-");
            // Beside the real file, as closed as a project's backup.
            juce::File real;

            if (XStagedWrite::XresolveTarget (file, real))
            {
                const juce::File backup (real.getFullPathName() + "_" + (plain.isEmpty() ? juce::String ("UnknownVersion") : plain));

                if (const auto copied = XStagedWrite::XcopyFile (real, backup, XStagedWrite::Secrecy::secret); ! copied)
                    XLogger::Xlog (XLOG_ERROR, "XProjectFile::XopenProjectFile: No backup of the older version: " + copied.XlogText());
            }
        }

        project = XObjectFactory::XcreateOwned<XProjectContainer> (projectObjectID, nullptr);

        if (project == nullptr)
            return {};

        loaded = xloadProjectDocument (*project, file, root.get(), shape, warnings);
    }

    // A file from a newer program or library names what this computer cannot build: it is
    // named, each with its device, rather than refused without a word.
    if (auto* element = loaded ? nullptr : XXMLUtility::XfindFirstChild (root.get(), "PROJECT"))
        if (const auto missing = XMissingDefinitions::XdescribeIn (*element); missing.isNotEmpty())
            warnings << (warnings.isEmpty() ? "" : "\n") << missing;

    // A large project's document has tens of thousands of elements: the user does not wait for
    // them to be freed, nor does the next open wait for their memory to be gathered up.
    XBackgroundRelease::XreleaseReturningMemory (std::move (root));

    if (! loaded)
    {
        XMessageBox::XshowWarningMessage (literal (invalidProjectRow) + "\n\n" + warnings);
        return {};
    }

    if (! xremapProjectDrivers (*project, warnings))
    {
        XMessageBox::XshowWarningMessage (warnings);
        return {};
    }

    if (project->key.isNotEmpty())
    {
        juce::String password;

        if (! XMessageBox::XgetUserStringInput (XLabelText::XgetLabel (changePasswordLabelRow), literal (passwordPromptRow), password, true))
            return {};

        if (juce::String (password.hashCode64()) != project->key)
        {
            XMessageBox::XshowWarningMessage (literal (invalidPasswordRow));
            return {};
        }
    }

    project->projectFilePath = file.getFullPathName();
    project->fileStamp = stamp;

    if (project->name != file.getFileNameWithoutExtension())
    {
        project->XsetName (file.getFileNameWithoutExtension());
        project->XpropagateParentModifiedState (true);
    }

    // Bindings to protocols this computer lacks are kept for the computer that has them.
    if (const auto missing = XMissingProtocols::XwarningOnOpen (*project); missing.isNotEmpty())
        XMessageBox::XshowWarningMessage (missing);

    return project;
}

XProjectSaveResult XProjectFile::XsaveProjectFile (XProjectContainer& project, const juce::File& file, bool askedAlready)
{
    JUCE_ASSERT_MESSAGE_THREAD
    using namespace XProjectFileText;

    // Only the file the project last opened or saved is checked, not a file the chooser of a
    // Save As already asked about.
    const bool ownFile = ! askedAlready && project.fileStamp.known && project.projectFilePath == file.getFullPathName();
    XFileStamp agreed;

    for (;;)
    {
        // The check and the staged rename, as every saver of the file does them: under its lock.
        std::optional<XFileLock> lock (std::in_place, file);

        if (ownFile && file.existsAsFile())
        {
            const auto now = XFileStamp::XofFile (file);

            if (! now.XsameContentAs (project.fileStamp) && ! now.XsameContentAs (agreed))
            {
                XLogger::Xlog (XLOG_INFO, "XProjectFile::XsaveProjectFile: " + file.getFullPathName() + " was changed since this project opened or saved it ("
                                              + project.fileStamp.XlogText() + ", now " + now.XlogText() + ")");
                lock.reset();

                switch (XMessageBox::XshowThreeButtonMessage (XLiteral::XformatLiteral (XMessageRow::projectFileChangedSince, { file.getFullPathName() }),
                                                              XLiteral::XgetLiteral (XMessageRow::replaceFile), XLabelText::XgetLabel (saveAsLabelRow),
                                                              XLabelText::XgetLabel (cancelLabelRow)))
                {
                    case 1:
                        // Replaced as it was when the user was asked: another change meanwhile asks again.
                        agreed = now;
                        continue;

                    case 2:
                        return { XProjectSaveResult::Kind::saveAs };

                    default:
                        return XProjectSaveResult::Xcancelled();
                }
            }
        }

        // A refusal of the validation, the user's Cancel and a writer that gave up by itself keep
        // the plain message; a failure of the file names the file and the system's reason.
        XWriteOutcome outcome;
        outcome.ok = true;

        if (! project.XsaveProjectXML (file, &outcome))
        {
            lock.reset();
            const auto& heading = literal (saveErrorRow);
            XMessageBox::XshowWarningMessage (outcome.ok || outcome.error == 0 ? heading : heading + "\n\n" + outcome.XuserText());
            return XProjectSaveResult::Xfailed();
        }

        project.projectFilePath = file.getFullPathName();
        project.fileStamp = XFileStamp::XofFile (file);
        return XProjectSaveResult::Xsaved();
    }
}
