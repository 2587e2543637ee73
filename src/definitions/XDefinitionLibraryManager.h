#pragma once

#include "definitions/RUZBoardDefinition.h"
#include "definitions/XAWDefinitions.h"
#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "definitions/XLuaDeviceDriverDefinitionLibrary.h"
#include "definitions/XPelorandDeviceDefinition.h"
#include "definitions/XSimpleDefinitions.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "services/XURLFileLoader.h"

/** Selects a library for XgetDefinitionIDList. */
enum QueltoDefintionLibraryType : int
{
    QUELTO_DEF_LIBRARY_CONTROL = 5,
    QUELTO_DEF_LIBRARY_CONTAINER = 6,
    QUELTO_DEF_LIBRARY_EDITOR = 7,
    QUELTO_DEF_LIBRARY_MINI_PANEL = 8,
    QUELTO_DEF_LIBRARY_DSP = 9,
    QUELTO_DEF_LIBRARY_CTL = 10,
    QUELTO_DEF_LIBRARY_SYSTEM_COMPONENT = 11,
    QUELTO_DEF_LIBRARY_PELORAND_DEVICE = 12,
    QUELTO_DEF_LIBRARY_VARNEL_DEVICE = 13,
    QUELTO_DEF_LIBRARY_3RD_PARTY_CONTROL = 14,
    QUELTO_DEF_LIBRARY_GENERIC_CONTROL = 15,
    QUELTO_DEF_LIBRARY_GENERIC_PROTOCOL = 16
};

/** Hands each finished official driver download to the message thread, which refreshes the
    driver's status and installs it there, never while the libraries are read. */
class XLuaDriverDownloadListener : public XURLFileLoaderListener
{
public:
    void XfileDownloadCompleted (juce::String localFileName, bool succeeded) override;
};

/** The Lua drivers the start-up could not install from their files, as the user is told of
    them: one line per driver ("Lua Driver ID : <id> Error loading in driver definition cache
    file : <path>"). */
struct XLuaDriverInstallReport
{
    /** One line for each of the user's library files that did not read, with the reason;
        empty when every one read. */
    juce::String userFiles;

    /** The lines of the cached drivers; empty when every one installed. */
    juce::String cachedDrivers;
    /** The whole report after the installed drivers (the cached drivers' lines first); empty
        when no installed driver failed. */
    juce::String installedDrivers;
};

/** The one registry of definitions: every definition library of the system, the start-up
    chain that fills them, the lookups by ID, by name and by boot ID, and the installation of
    Lua drivers. Everything is static and works on C_Singleton. The libraries are filled and
    changed on the message thread; lookups take no lock. */
class XDefinitionLibraryManager
{
public:
    XDefinitionLibraryManager() = default;

    //==============================================================================
    /** The start-up chain: the embedded libraries in their fixed order, each only after every
        earlier one loaded, with the user's AW super-module list among them (a bad user file
        is logged and skipped) and the user's custom protocols after them; then the official
        Lua driver list, the cached and installed Lua drivers and, when a loader is given, the
        downloads of official drivers that have no cache file. Returns whether every embedded
        library loaded; the drivers that did not install go into the report when one is given. */
    static bool XloadDefinitionLibraries (XURLFileLoader* driverLoader = nullptr, XLuaDriverInstallReport* report = nullptr);

    /** Deletes every definition of every library, in member order (shut-down). */
    static void XcleanupLibraries();

    //==============================================================================
    /** The first definition of that exact name in the by-name search order, or null (logged). */
    static XObjectDefinition* XgetDefinition (const juce::String& definitionName);

    /** The first definition of that ID in the by-ID search order, or null (logged). Lua driver
        definitions are found with XgetLuaDeviceDriverDefinition. */
    static XObjectDefinition* XgetDefinition (juce::uint32 definitionID);

    /** While one lives (on the message thread), a look-up by ID of the ID looked up last gives
        the answer found then, logged as a search would log it: for a caller that makes many
        objects of one ID at once (an expanded window's copies), during which no library
        changes. A miss searches every library. Scopes nest. */
    class XRepeatedLookupScope
    {
    public:
        XRepeatedLookupScope();
        ~XRepeatedLookupScope();

    private:
        JUCE_DECLARE_NON_COPYABLE (XRepeatedLookupScope)
    };

    /** The device model of a boot ID, or null (nothing logged). */
    static XDeviceModelDefinition* XgetDeviceModelDefinition (juce::uint16 bootID);

    /** The IDs of the library the type selects; empty for any other type. */
    static juce::Array<juce::uint32> XgetDefinitionIDList (QueltoDefintionLibraryType type);

    /** The frame of a generic-protocol file around the protocols written into it. */
    static void XexportGenericProtocolXMLHeader (juce::OutputStream* stream);
    static void XexportGenericProtocolXMLFooter (juce::OutputStream* stream);

    //==============================================================================
    // Lua drivers.

    /** Reads the official driver list "LuaOfficalDriver.xml" of the application data folder
        into the Lua driver library and the device library. */
    static void XreloadDeviceAndDriverFromConfigFile();

    /** Installs a driver from its cache file (driver part, then device part); a custom driver
        is recorded in the installed drivers. Failures are appended to error. */
    static bool XreInstallSpecificLuaDriverDefinition (juce::uint32 driverID, juce::String& error);

    /** Marks the driver and its device definition removed; nothing is deleted. */
    static void XremoveLuaDeviceAndDriverID (juce::uint32 driverID);

    /** The driver definition of that ID, removed or not, or null (logged). */
    static XLuaDeviceDriverDefinition* XgetLuaDeviceDriverDefinition (juce::uint32 driverID);

    /** The installed, not removed custom driver that bears the signature, or 0. */
    static juce::uint32 XsearchLuaDefinitionIDWithSignature (const juce::String& signature);

    /** The official drivers that have no cache file. */
    static void XgetListOfAllNonCachedOfficialLuaDriverID (juce::Array<juce::uint32>& list);

    /** A NAME or DESC that no driver of the library uses. */
    static juce::String XgenerateLuaDriverName (const juce::String& text);
    static juce::String XgenerateLuaDriverDescription (const juce::String& text);

    /** Reinstalls every driver whose cache file is present, then every installed custom driver
        (each once, in the settings' order); returns the drivers that did not install. */
    static XLuaDriverInstallReport XreInstallCachedAndInstalledLuaDrivers();

    /** Queues the downloads of the official drivers without cache file. Only HTTPS addresses
        are fetched (the loader verifies the server); a zip archive is unpacked inside the cache
        folder. Returns the number queued. */
    static int XqueueOfficialLuaDriverDownloads (XURLFileLoader& loader);

    /** Queues the download of one driver into its cache file: only an HTTPS address with a host
        is fetched (the loader verifies the server), a zip archive is unpacked inside the cache
        folder. Marks the download requested; false (logged) when the address is refused or the
        driver is queued already. The caller starts the loader. */
    static bool XqueueLuaDriverDownload (XURLFileLoader& loader, XLuaDeviceDriverDefinition& driver);

    /** Whether the file is a Lua driver file whose definitions all carry the driver's ID
        (and there is at least one). */
    static bool XdefinesOnlyDriver (const juce::String& path, juce::uint32 driverID);

    /** What a finished driver download leads to, on the message thread. */
    static void XluaDriverDownloadCompleted (const juce::String& localFileName, bool succeeded);

    //==============================================================================
    // The libraries, in member order.
    RUZDefinitionLibrary ioLibrary;
    XLinkDefinitionLibrary linkLibrary;
    XDeviceModelDefinitionLibrary deviceModelLibrary;
    XDeviceProcessorDefinitionLibrary deviceProcessorLibrary;
    RUZBoardDefinitionLibrary ioBoardLibrary;
    XControlDefinitionLibrary controlLibrary;
    XContainerDefinitionLibrary containerLibrary;
    XEditorDefinitionLibrary editorLibrary;
    XMiniPanelDefinitionLibrary miniPanelLibrary;
    XAWDSPDefinitionLibrary awDSPLibrary;
    XAWSuperModuleDefinitionLibrary awSuperModuleLibrary;
    XDSPDefinitionLibrary dspLibrary;
    XCTLDefinitionLibrary ctlLibrary;
    XSystemComponentDefinitionLibrary systemComponentLibrary;
    XPelorandDeviceDefinitionLibrary pelorandDeviceLibrary;
    XVarnelDeviceDefinitionLibrary varnelDeviceLibrary;
    XControlDefinitionLibrary thirdPartyControlLibrary;
    XControlDefinitionLibrary genericControlLibrary;
    XGenericProtocolDefinitionLibrary genericProtocolLibrary;
    XLuaDeviceDriverDefinitionLibrary luaDriverLibrary;

    static XDefinitionLibraryManager C_Singleton;
    static const juce::Array<juce::uint32> C_emptyIntArray;
    static XLuaDriverDownloadListener C_driverDownloadListener;

private:
    /** The libraries in member order. */
    juce::Array<XObjectDefinitionLibrary*> xlibraries();

    JUCE_DECLARE_NON_COPYABLE (XDefinitionLibraryManager)
};
