/*
 * Runs one update pass on a background thread: the software version list is fetched first, and the
 * version attributes on its root decide which of the other three lists are fetched too. Each list
 * goes through the same two steps, xfetchList into memory and then xstoreList to disk, and what
 * follows depends on the file being in place. The exit flag is tested between stages, so a stop
 * request skips the stages left. Listeners are called from this thread, the Lua-driver report
 * before the software and firmware one.
 */
#include "services/XVersionChecker.h"

#include "services/XCLocale.h"
#include "services/XDSPDesignInfo.h"
#include "services/XDeviceFirmwareInfo.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XURLFetcher.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <juce_cryptography/juce_cryptography.h>

const char* const XVersionChecker::C_softwareListFile = "QueltoDarevivoVersion.xml";
const char* const XVersionChecker::C_firmwareListFile = "FirmwareVersion.xml";
const char* const XVersionChecker::C_templateListFile = "DSPTemplateList.xml";
const char* const XVersionChecker::C_luaDriverListFile = "LuaOfficalDriver.xml";

XVersionChecker::XVersionChecker() : juce::Thread ("Version Checker Thread") {}

XVersionChecker::~XVersionChecker()
{
    // Asks the pass to exit and waits up to ten seconds; this returns at once if XshutDown has
    // already ended the thread.
    stopThread (10000);
}

void XVersionChecker::XshutDown (XVersionCheckerListener* listener)
{
    // The thread is stopped before the listener is removed, because a running pass may be walking
    // the same list.
    stopThread (10000);
    listeners.remove (listener);
}

void XVersionChecker::run()
{
    const XCLocaleScope cLocale;

    // An exception from any stage abandons the rest of the pass and is logged here, so it does not
    // leave the thread function.
    try
    {
        xrunPass();
    }
    catch (...)
    {
        XLogger::Xlog (XLOG_ERROR, "XVersionChecker::run: *** Error detected in background version check!!!");
    }
}

bool XVersionChecker::xfetchList (const juce::URL& url, const char* marker, const char* failureText, juce::MemoryBlock& body)
{
    // Passing this gives the fetch the thread whose exit request can end it. The marker test turns
    // away a reply that arrived but is something else, such as an HTML error page; where the
    // marker is the closing root tag, it also turns away a list cut off midway.
    const auto fetched = XURLFetcher::XfetchURL (url, body, this)
                      && body.getSize() > 0
                      && body.toString().contains (marker);

    if (! fetched)
        XLogger::Xlog (XLOG_ERROR, failureText);

    return fetched;
}

bool XVersionChecker::xstoreList (const juce::File& folder, const char* name, const juce::MemoryBlock& body)
{
    if (body.getSize() == 0)
        return false;

    const auto target = folder.getChildFile (name);

    if (XUtility::XreplaceFileWithData (target, body.getData(), body.getSize()))
        return true;

    XLogger::Xlog (XLOG_ERROR, "XVersionChecker->xstoreList: Cannot write " + target.getFullPathName());
    return false;
}

void XVersionChecker::xrunPass()
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    auto& settings = XSystemSetting::C_Singleton;
    const auto edition = XOem::XcurrentIndex();
    // A path that is not absolute becomes the null File, which is tested after the first fetch.
    const juce::File folder (juce::File::isAbsolutePath (settings.appDataFolder) ? settings.appDataFolder : juce::String());

    // 1. The software version list; without it nothing else is looked at.
    juce::MemoryBlock softwareList;

    if (! xfetchList (XOem::C_oemZidadidVersionCheckURL[edition], "</VARNEL_ZIDADID_VERSION>",
                      "XVersionChecker::run: Cannot obtain software version XML file form web site. Skipping check!", softwareList))
        return;

    if (folder == juce::File())
        return;

    // 2. Parse the fetched copy when it differs from the stored one, else the stored one.
    const auto stored = folder.getChildFile (C_softwareListFile);
    const auto storedHash = XUtility::XgenerateFileHashCode (stored);
    const auto fetchedHash = juce::MD5 (softwareList).toHexString();
    std::unique_ptr<juce::XmlElement> root;

    // An empty stored hash counts as a difference. The fetched bytes are parsed from memory, so a
    // failed write does not stop the pass.
    if (storedHash.isEmpty() || storedHash != fetchedHash)
    {
        root = XXMLUtility::XreadXMLData (softwareList.getData(), softwareList.getSize(), "the fetched software version list");
        xstoreList (folder, C_softwareListFile, softwareList);
    }
    else
    {
        if (! stored.existsAsFile())
            return;

        root = XXMLUtility::XreadXMLFile (stored);
    }

    // 3.
    if (root == nullptr || threadShouldExit())
        return;

    // 4.
    auto version = root->getStringAttribute ("ZIDADID_SOFTWARE_VERSION");
    const auto firmwareVersion = root->getStringAttribute ("FIRMWARE_FILE_VERSION");
    const auto templateVersion = root->getStringAttribute ("DESIGN_TEMPLATE_VERSION");
    const auto luaVersion = root->getStringAttribute ("LUA_DRIVER_LIST_VERSION");
    auto helpVersion = root->getStringAttribute ("HELP_FILE_VERSION");
    auto downloadURL = root->getStringAttribute ("MAC_SOFTWARE_URL");
    juce::String note;

    // Texts are joined in document order with nothing between them: "A" and "B" give "AB".
    for (auto* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (XXMLUtility::XtagIs (child, "NOTE"))
            note << child->getStringAttribute ("TEXT");

    // Any difference counts, with no ordering: an older announced version is reported just as a
    // newer one is.
    const bool softwareNew = version != XSystemSetting::C_programVersion;

    // 5. The firmware list counts as changed only once a new one is in place.
    bool firmwareChanged = false;

    if (settings.firmwareListVersion.isEmpty() || settings.firmwareListVersion != firmwareVersion)
    {
        juce::MemoryBlock body;

        if (xfetchList (XOem::C_oemZidadidFirmwareDetailURL[edition], "</FIRMWARE_LIST>",
                        "XVersionChecker::run: Cannot obtain firmware detail version XML file form web site. Skipping check!", body)
            && xstoreList (folder, C_firmwareListFile, body))
        {
            // The loader is handed no data, so it has to run after the new file is stored.
            XDeviceFirmwareInfo::XloadFirmwareListFromFile();
            firmwareChanged = true;
        }
    }

    // 6.
    if (! threadShouldExit() && (settings.designListVersion.isEmpty() || settings.designListVersion != templateVersion))
    {
        juce::MemoryBlock body;

        if (xfetchList (XOem::C_oemZidadidTemplateDetailURL[edition], "DESIGN_LIST",
                        "XVersionChecker::run: Cannot obtain template detail version XML file form web site. Skipping check!", body)
            && xstoreList (folder, C_templateListFile, body))
        {
            XDSPDesignInfo::XloadDesignListFromFile();
        }
    }

    // 7.
    if (! threadShouldExit() && (settings.luaDriverListVersion.isEmpty() || settings.luaDriverListVersion != luaVersion))
    {
        juce::MemoryBlock body;

        if (xfetchList (XOem::C_oemZidadidLuaDriverDetailURL[edition], "LUA_DRIVER_LIST",
                        "XVersionChecker::run: Cannot obtain Lua Driver detail version XML file form web site. Skipping check!", body))
        {
            juce::String error;

            // Parsing comes before storing, so a list that does not parse never replaces the
            // stored one.
            if (const auto driverList = XXMLUtility::XparseXMLData (body.getData(), body.getSize(), error))
            {
                auto driverNote = driverList->getStringAttribute ("LUA_DRIVER_NOTE");

                if (xstoreList (folder, C_luaDriverListFile, body))
                    listeners.call ([&driverNote] (XVersionCheckerListener& l) { l.XluaDriverModifiedHandler (driverNote); });
            }
        }
    }

    // 8.
    if (! threadShouldExit() && (softwareNew || firmwareChanged))
        listeners.call ([&] (XVersionCheckerListener& l)
        {
            l.XsoftwareVersionModifiedHandler (softwareNew, firmwareChanged, version, helpVersion, downloadURL, note);
        });
}
