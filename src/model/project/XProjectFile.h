#pragma once

#include "model/project/XProjectContainer.h"
#include "model/project/XProjectSaveResult.h"
#include "model/project/XProjectShapeCheck.h"
#include "services/QueltoServiceTypes.h"
#include "services/XLogger.h"

#include <optional>

#include <memory>

/** Opening and saving project files on behalf of the main controller: the header checks of a
    file before it is read, the backup copy of a file from another version, the project
    password, and the messages the user gets. Opening builds a new project, so a refused or
    broken file never touches the project that is open. */
class XProjectFile
{
public:
    XProjectFile() = delete;

    /** The project of the file, or null after telling the user why not (no message for a
        missing file or a declined conversion). */
    static std::unique_ptr<XProjectContainer> XopenProjectFile (const juce::File& file);

    /** Saves the project to the file; on success the file becomes the project's file, on
        failure the user is told and the old file stays as it was.

        Another program may have saved the project's own file since this one last opened or
        saved it: the user is then asked whether to replace it (Replace), to save the project
        under another name (the result asks the caller for a Save As) or not to save (Cancel).
        A file deleted or moved since is written without a question, and so is another file
        than the project's own when askedAlready (Save As onto a file the chooser asked about).
        The check and the write run under the lock beside the file (XFileLock). */
    static XProjectSaveResult XsaveProjectFile (XProjectContainer& project, const juce::File& file, bool askedAlready = false);

    /** Reads the PROJECT element of a file into a project; false (logged) when the file or
        the element is missing or the project does not load. */
    static bool XloadProjectXML (XProjectContainer& project, const juce::File& file);

private:
    /** What an open that loads while its file is read logs for the project's creation and
        for its load, written once the whole file stands, in the order of any other open. */
    struct XLoadLines
    {
        std::optional<XLogger::XHeldLines> creation, load;
    };

    /** The document of a project file, with its shape checked while it was read. */
    static std::unique_ptr<juce::XmlElement> xreadProjectDocument (const juce::File& file, XProjectShapeCheck& shape);

    /** Loads the PROJECT element of a document read from the file (xreadProjectDocument), after
        the checks of its shape and of the Lua drivers its devices need; the messages of missing
        drivers go into warnings. */
    static bool xloadProjectDocument (XProjectContainer& project, const juce::File& file, juce::XmlElement* root,
                                      const XProjectShapeCheck& shape, juce::String& warnings);

    /** Reads the file; when its header asks nothing of the user (a project of this version
        and an edition that opens it), its PROJECT element loads into a new project (project,
        loaded) while the rest of the file is read, its shape and drivers not yet checked, and
        what the creation and the load log waits in lines. The whole document, or null (logged). */
    static std::unique_ptr<juce::XmlElement> xreadWhileLoading (const juce::File& file, XProjectShapeCheck& shape,
                                                                std::unique_ptr<XProjectContainer>& project, bool& loaded,
                                                                XLoadLines& lines, XFileStamp& stamp);

    /** Whether a project of this header (the root) and PROJECT element opens without a
        question, a backup copy or a refusal before its load. */
    static bool xopensAsItStands (const juce::XmlElement* root, const juce::XmlElement& element);

    /** Whether a file the application named wrote (none, or the older program) is converted,
        with the user's consent. */
    static bool xneedsConversion (const juce::String& application);

    /** Whether this program opens projects of the edition. */
    static bool xeditionOpens (QueltoOemID edition);

    /** Whether every one of the DANTE_DEVICE elements run by a Lua driver finds its driver installed. */
    static bool xcheckProjectDrivers (XProjectContainer& project, const juce::Array<juce::XmlElement*>& devices, juce::String& warnings);

    /** A device whose custom driver is installed under another ID takes that ID, and the
        controls and control-logic blocks that address the device follow; false when a device's
        driver is missing. */
    static bool xremapProjectDrivers (XProjectContainer& project, juce::String& warnings);
};
