#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDefinitionLibraryResources.h"

#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

#include <juce_events/juce_events.h>

#include <vector>

XDefinitionLibraryManager XDefinitionLibraryManager::C_Singleton;
const juce::Array<juce::uint32> XDefinitionLibraryManager::C_emptyIntArray;
XLuaDriverDownloadListener XDefinitionLibraryManager::C_driverDownloadListener;

namespace XDefinitionLibraryManagerDetail
{
    using M = XDefinitionLibraryManager;

    struct LoadStep
    {
        XObjectDefinitionLibrary* library;
        const char* source;
        bool userFile;
    };

    /** Steps 1 to 20 of the start-up chain. Device models and processors come before the
        device libraries and the I/O cards before the card-based devices, whose loaders look
        them up. */
    std::vector<LoadStep> loadSteps (M& m)
    {
        return { { &m.ioLibrary, "QueltoIOConf_xml", false },
                 { &m.linkLibrary, "QueltoLinkConf_xml", false },
                 { &m.deviceModelLibrary, "QueltoDeviceModelComponentConf_xml", false },
                 { &m.deviceProcessorLibrary, "QueltoDeviceProcessorConf_xml", false },
                 { &m.ioBoardLibrary, "QueltoIOBoardConf_xml", false },
                 { &m.controlLibrary, "QueltoControlComponentConf_xml", false },
                 { &m.containerLibrary, "QueltoContainerConf_xml", false },
                 { &m.editorLibrary, "QueltoEditorConf_xml", false },
                 { &m.miniPanelLibrary, "QueltoMiniPanelConf_xml", false },
                 { &m.awDSPLibrary, "QueltoAWDSPComponentConf_xml", false },
                 { &m.awSuperModuleLibrary, "AWSuperModuleComponentList.xml", true },
                 { &m.dspLibrary, "QueltoDSPComponentConf_xml", false },
                 { &m.ctlLibrary, "QueltoCTLComponentConf_xml", false },
                 { &m.systemComponentLibrary, "QueltoSystemComponentConf_xml", false },
                 { &m.pelorandDeviceLibrary, "QueltoPelorandDeviceComponentConf_xml", false },
                 { &m.varnelDeviceLibrary, "QueltoVarnelDeviceComponentConf_xml", false },
                 { &m.varnelDeviceLibrary, "Quelto3rdPartyDeviceConf_xml", false },
                 { &m.thirdPartyControlLibrary, "Quelto3rdPartyControlComponentConf_xml", false },
                 { &m.genericControlLibrary, "QueltoGenericControlComponentConf_xml", false },
                 { &m.genericProtocolLibrary, "QueltoGenericProtocolConf_xml", false } };
    }

    const char* const C_customProtocolFile = "CustomGenericProtocolConf.xml";

    /** Library members in the by-name (byName true) or by-ID search order. */
    juce::Array<XObjectDefinitionLibrary*> searchOrder (M& m, bool byName)
    {
        juce::Array<XObjectDefinitionLibrary*> order { &m.dspLibrary, &m.varnelDeviceLibrary, &m.pelorandDeviceLibrary,
                                                       &m.systemComponentLibrary, &m.controlLibrary, &m.thirdPartyControlLibrary,
                                                       &m.genericControlLibrary, &m.containerLibrary, &m.ioLibrary, &m.linkLibrary,
                                                       &m.editorLibrary, &m.miniPanelLibrary, &m.deviceModelLibrary,
                                                       &m.deviceProcessorLibrary };

        if (byName)
            order.addArray (juce::Array<XObjectDefinitionLibrary*> { &m.awDSPLibrary, &m.awSuperModuleLibrary, &m.ctlLibrary });
        else
            order.addArray (juce::Array<XObjectDefinitionLibrary*> { &m.ctlLibrary, &m.awDSPLibrary, &m.awSuperModuleLibrary });

        order.addArray (juce::Array<XObjectDefinitionLibrary*> { &m.ioBoardLibrary, &m.genericProtocolLibrary });
        return order;
    }
}

juce::Array<XObjectDefinitionLibrary*> XDefinitionLibraryManager::xlibraries()
{
    return { &ioLibrary, &linkLibrary, &deviceModelLibrary, &deviceProcessorLibrary, &ioBoardLibrary, &controlLibrary,
             &containerLibrary, &editorLibrary, &miniPanelLibrary, &awDSPLibrary, &awSuperModuleLibrary, &dspLibrary,
             &ctlLibrary, &systemComponentLibrary, &pelorandDeviceLibrary, &varnelDeviceLibrary, &thirdPartyControlLibrary,
             &genericControlLibrary, &genericProtocolLibrary, &luaDriverLibrary };
}

//==============================================================================
bool XDefinitionLibraryManager::XloadDefinitionLibraries (XURLFileLoader* driverLoader, XLuaDriverInstallReport* report)
{
    JUCE_ASSERT_MESSAGE_THREAD

    using namespace XDefinitionLibraryManagerDetail;
    auto& m = C_Singleton;
    bool loaded = true;
    juce::String userFiles;

    for (auto& step : loadSteps (m))
    {
        auto& library = *step.library;

        if (! step.userFile)
        {
            // A built-in library that fails leaves every later library empty.
            if (! library.XloadLibraryXML (step.source))
            {
                loaded = false;
                break;
            }

            continue;
        }

        // A user's file is the user's: one that is bad is logged, named in the report, and
        // skipped, and the built-in libraries after it load all the same.
        if (juce::String reason; ! library.XloadLibraryConfigFile (step.source, &reason))
        {
            XLogger::Xlog (XLOG_ERROR, "XDefinitionLibraryManager->XloadDefinitionLibraries: User file " + juce::String (step.source)
                                           + " skipped; the other libraries load on");
            userFiles << XLiteral::XformatLiteral (XMessageRow::userLibraryFileLeftOut, { juce::String (step.source), reason }) << "\n";
        }
    }

    if (juce::String reason; loaded && ! m.genericProtocolLibrary.XloadLibraryConfigFile (C_customProtocolFile, &reason))
    {
        XLogger::Xlog (XLOG_ERROR, "XDefinitionLibraryManager->XloadDefinitionLibraries: User file " + juce::String (C_customProtocolFile)
                                       + " skipped");
        userFiles << XLiteral::XformatLiteral (XMessageRow::userLibraryFileLeftOut, { juce::String (C_customProtocolFile), reason }) << "\n";
    }

    XreloadDeviceAndDriverFromConfigFile();
    auto drivers = XreInstallCachedAndInstalledLuaDrivers();
    drivers.userFiles = userFiles.trimEnd();

    if (report != nullptr)
        *report = std::move (drivers);

    if (driverLoader != nullptr)
        XqueueOfficialLuaDriverDownloads (*driverLoader);

    return loaded;
}

juce::StringArray XDefinitionLibraryResources::XgetBuiltIn()
{
    juce::StringArray names;

    for (const auto& step : XDefinitionLibraryManagerDetail::loadSteps (XDefinitionLibraryManager::C_Singleton))
        if (! step.userFile)
            names.add (step.source);

    return names;
}

void XDefinitionLibraryManager::XcleanupLibraries()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* library : C_Singleton.xlibraries())
        library->XcleanupLibraries();
}

//==============================================================================
XObjectDefinition* XDefinitionLibraryManager::XgetDefinition (const juce::String& definitionName)
{
    // The libraries live in the singleton, so the order is built once, not on every lookup.
    static const auto order = XDefinitionLibraryManagerDetail::searchOrder (C_Singleton, true);

    for (auto* library : order)
        if (auto* definition = library->XgetDefinition (definitionName))
            return definition;

    // Objects without a definition of their own (panel controls) ask on every creation.
    if (XLogger::XisWritten (XLOG_WARNING))
        XLogger::Xlog (XLOG_WARNING, "XDefinitionLibraryManager->XgetDefinition: Definition Name not found: " + XLogger::XoutsideText (definitionName));
    return nullptr;
}

namespace XDefinitionLibraryManagerDetail
{
    /** What the live repeated-look-up scopes of a thread remember: the last ID and its answer. */
    struct RepeatedLookup
    {
        int depth = 0;
        bool known = false;
        juce::uint32 definitionID = 0;
        XObjectDefinition* definition = nullptr;
    };

    thread_local RepeatedLookup repeated;
}

XDefinitionLibraryManager::XRepeatedLookupScope::XRepeatedLookupScope()
{
    ++XDefinitionLibraryManagerDetail::repeated.depth;
}

XDefinitionLibraryManager::XRepeatedLookupScope::~XRepeatedLookupScope()
{
    if (--XDefinitionLibraryManagerDetail::repeated.depth == 0)
        XDefinitionLibraryManagerDetail::repeated = {};
}

XObjectDefinition* XDefinitionLibraryManager::XgetDefinition (juce::uint32 definitionID)
{
    static const auto order = XDefinitionLibraryManagerDetail::searchOrder (C_Singleton, false);
    auto& repeated = XDefinitionLibraryManagerDetail::repeated;
    XObjectDefinition* found = nullptr;

    if (repeated.depth > 0 && repeated.known && repeated.definitionID == definitionID)
    {
        found = repeated.definition;
    }
    else
    {
        for (auto* library : order)
            if ((found = library->XgetDefinition (definitionID)) != nullptr)
                break;

        if (repeated.depth > 0)
            repeated = { repeated.depth, true, definitionID, found };
    }

    if (found == nullptr && XLogger::XisWritten (XLOG_WARNING))
        XLogger::Xlog (XLOG_WARNING, "XDefinitionLibraryManager->XgetDefinition: Definition ID not found: " + juce::String (definitionID));

    return found;
}

XDeviceModelDefinition* XDefinitionLibraryManager::XgetDeviceModelDefinition (juce::uint16 bootID)
{
    return C_Singleton.deviceModelLibrary.XgetDefinitionByBootID (bootID);
}

juce::Array<juce::uint32> XDefinitionLibraryManager::XgetDefinitionIDList (QueltoDefintionLibraryType type)
{
    auto& m = C_Singleton;

    switch (type)
    {
        case QUELTO_DEF_LIBRARY_CONTROL:           return m.controlLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_CONTAINER:         return m.containerLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_EDITOR:            return m.editorLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_MINI_PANEL:        return m.miniPanelLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_DSP:               return m.dspLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_CTL:               return m.ctlLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_SYSTEM_COMPONENT:  return m.systemComponentLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_PELORAND_DEVICE:   return m.pelorandDeviceLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_VARNEL_DEVICE:     return m.varnelDeviceLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_3RD_PARTY_CONTROL: return m.thirdPartyControlLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_GENERIC_CONTROL:   return m.genericControlLibrary.XgetDefinitionIDList();
        case QUELTO_DEF_LIBRARY_GENERIC_PROTOCOL:  return m.genericProtocolLibrary.XgetDefinitionIDList();
        default:                                   return C_emptyIntArray;
    }
}

void XDefinitionLibraryManager::XexportGenericProtocolXMLHeader (juce::OutputStream* stream)
{
    if (! (stream != nullptr && XXMLUtility::XwriteXMLHeader (stream, QUELTO_XML_TYPE_GENERAL)
           && XXMLUtility::XappendText (stream, "\n<LIBRARY>\n")))
        XLogger::Xlog (XLOG_ERROR, "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLHeader: Error writing header");
}

void XDefinitionLibraryManager::XexportGenericProtocolXMLFooter (juce::OutputStream* stream)
{
    if (stream == nullptr || ! XXMLUtility::XappendText (stream, "\n</LIBRARY>\n"))
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter: Error writing end tag");
        return;
    }

    if (! XXMLUtility::XwriteXMLFooter (stream))
        XLogger::Xlog (XLOG_ERROR, "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter: Error writing footer");
}
