#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XUnitModelNames.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XVarnelDeviceID.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XVarnelReplyValues.h"
#include "resources/XResourceLibrary.h"
#include "services/XLogger.h"

// Wall-plate I/O units and amplifiers: the built-in design per model, the Bluetooth, USB and
// amplifier state reads, the online check and the design download.

namespace XVarnelQVTIODetail
{
    const juce::String checkPrefix ("XVarnelQVTIODeviceProxy->xcheckDSPDeviceOnlineAction: ");
    const juce::String reloadPrefix ("XVarnelQVTIODeviceProxy->xreloadDefaultNetlistSchematic: ");
    const juce::String downloadPrefix ("XVarnelQVTIODeviceProxy->xloadDeviceNetlistPresetSchematic: ");
    const juce::String clearedHash (juce::String::repeatedString (" ", 32));
    constexpr juce::uint32 failedReadSize = 0xFFFFFFFF;

    enum class Kind { flag, number, toggle, text };

    struct InfoTarget
    {
        juce::String path;
        Kind kind;
    };

    using Values = std::map<juce::String, juce::String>;

    bool flagOf (const Values& values, const juce::String& path)
    {
        const auto found = values.find (path);
        return found != values.end() && found->second == "1";
    }

    juce::int32 numberOf (const Values& values, const juce::String& path)
    {
        const auto found = values.find (path);
        return found != values.end() ? found->second.getIntValue() : 0;
    }

    juce::String textOf (const Values& values, const juce::String& path)
    {
        const auto found = values.find (path);
        return found != values.end() ? found->second : juce::String();
    }

    const juce::String ampPrefix ("/CPU/MIREL-AMP/");

    juce::String channelTarget (const char* before, int channel, const char* after)
    {
        return ampPrefix + before + juce::String (channel + 1) + after;
    }
}

//==============================================================================
XVarnelQVTIODeviceProxy::XVarnelQVTIODeviceProxy (XDeviceID* record) : XVarnelDSPDeviceProxy (record) {}

XVarnelQVTIODeviceProxy::~XVarnelQVTIODeviceProxy() = default;

std::atomic<bool> XVarnelQVTIODeviceProxy::C_placeholderDesignsAllowed { false };

juce::StringArray XVarnelQVTIODeviceProxy::XgetBuiltInResourceNames()
{
    juce::StringArray names;

    for (const auto& plate : XUnitModelNames::wallPlates())
        for (const char* name : { plate.netlist, plate.schematic })
            if (*name != 0)
                names.addIfNotAlreadyThere (name);

    return names;
}

bool XVarnelQVTIODeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (values.isEmpty())
    {
        const auto failed = [] (const char* what)
        {
            XLogger::Xlog (XLOG_ERROR, juce::String ("XVarnelQVTIODeviceProxy->XperformRemoteCommand: Error reading device ") + what);
            return false;
        };

        switch (command)
        {
            case C_proxyCommandReadBluetooth: return xreadDeviceBluetoothInfo() || failed ("bluetooth info");
            case C_proxyCommandReadUSB: return xreadDeviceUSBInfo() || failed ("usb info");
            case C_proxyCommandReadAmplifier: return xreadDeviceAmpInfo() || failed ("Amp info");
            default: break;
        }
    }

    return XVarnelDSPDeviceProxy::XperformRemoteCommand (command, values);
}

void XVarnelQVTIODeviceProxy::XsetDeviceDefinitionCache (XVarnelDeviceDefinition* definition)
{
    using namespace XVarnelQVTIODetail;
    XVarnelDSPDeviceProxy::XsetDeviceDefinitionCache (definition);

    auto unit = xgetVarnelSnapshot();

    if (unit == nullptr)
        return;

    hasBluetooth = false;
    hasUSB = false;
    hasAmplifier = false;

    const auto* row = XUnitModelNames::wallPlateOf (unit->deviceModelName);

    if (row == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelQVTIODeviceProxy->XVarnelQVTIODeviceProxy: Unexpected model name : " + XLogger::XoutsideText (unit->deviceModelName));
        return;
    }

    hasBluetooth = row->bluetooth;
    hasUSB = row->usb;
    hasAmplifier = row->amplifier;

    if (! row->builtInDesign)
        hasBuiltInDesign = false;

    // A design of ours that stands in for the maker's is never sent to a real unit.
    builtInDesignIsPlaceholder = row->builtInDesign && XResourceLibrary::XisMarkedPlaceholder (row->schematic)
                                 && ! C_placeholderDesignsAllowed.load();

    if (definition == nullptr)
        return;

    const auto cores = definition->processor != nullptr ? (juce::uint32) definition->processor->numberOfCores : 1u;
    const auto netlistBytes = XResourceLibrary::XgetNamedResource (row->netlist);
    const auto schematicBytes = XResourceLibrary::XgetNamedResource (row->schematic);

    const juce::ScopedLock sl (XgetDesignLock());
    builtInNetlist.XinitializeNetlistHeader (unit->deviceID, cores);
    builtInNetlist.XloadFromMemoryBuffer (netlistBytes.getData(), (juce::uint32) netlistBytes.getSize());
    builtInNetlistHash = builtInNetlist.XgenerateHash();

    auto* schematic = builtInSchematic.XcreateSchematicBuffer ((juce::uint32) schematicBytes.getSize());

    if (schematic != nullptr && schematicBytes.getSize() != 0)
        std::memcpy (schematic, schematicBytes.getData(), schematicBytes.getSize());

    builtInSchematicHash = builtInSchematic.XgenerateHash();
    builtInNetlistSize = builtInNetlist.XgetDataSize();
    builtInSchematicSize = builtInSchematic.XgetBufferSize();
}

//==============================================================================
namespace XVarnelQVTIODetail
{
    /** One information read: the numeric targets with "Get", the text targets with "GetStr";
        the values only when both were answered with "Ok" holding some of their targets
        (XholdsAnyTarget; the targets an answer lacks then read as their defaults). */
    bool readInfo (XVarnelDeviceID* unit, const juce::String& name, const juce::StringArray& numeric, const juce::StringArray& texts, Values& values)
    {
        auto* service = XVarnelService::XgetInstance();

        if (unit == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelService::Xread" + name + ": Null device to send to! Operation aborted!");
            return false;
        }

        const auto exchange = [&] (XVarnelMessage& request, QueltoVarnelCommandID command, const juce::StringArray& targets, auto* coding)
        {
            request.XinitializeMessage (command);

            for (const auto& target : targets)
                request.XaddSegment (command, target, "0");

            juce::MemoryBlock reply (1024);
            juce::uint32 replyLength = 0;

            if (service == nullptr || ! service->xtcpSendControlCommandAndGetReply (unit, request, reply, replyLength))
            {
                XLogger::Xlog (XLOG_ERROR, "XVarnelService->Xread" + name + ": Error writing TCP message to remote. Checking whether need to retry...");
                return false;
            }

            const auto answered = XreadVarnelReplyValues<std::remove_pointer_t<decltype (coding)>> (reply, replyLength);

            if (! targets.isEmpty() && ! XholdsAnyTarget (answered, targets))
            {
                XLogger::Xlog (XLOG_ERROR, "XVarnelService->Xread" + name + ": The answer of " + unit->deviceIPString + " ("
                                               + juce::String::toHexString ((juce::int64) unit->deviceID) + ") holds none of the "
                                               + juce::String (targets.size()) + " targets asked; the values are kept");
                service->XreplaceControlConnection (unit);
                return false;
            }

            for (auto& [target, value] : answered)
                values[target] = value;

            return true;
        };

        XVarnelNumericMessage get;
        XVarnelStringMessage getText;
        return exchange (get, VARNEL_COMMAND_GET, numeric, (XVarnelNumericMessage*) nullptr)
            && exchange (getText, VARNEL_COMMAND_GET_STR, texts, (XVarnelStringMessage*) nullptr);
    }
}

bool XVarnelQVTIODeviceProxy::xreadDeviceBluetoothInfo()
{
    using namespace XVarnelQVTIODetail;
    const juce::String bt ("/CPU/BT/");
    Values values;

    if (! readInfo (xgetVarnelSnapshot().get(), "DeviceBluetoothInfo",
                    { bt + "Enable", bt + "Pairing", bt + "LED", bt + "ConnectionMode", bt + "SupportedProfile", bt + "PIN" },
                    { bt + "BroadcastName", bt + "PinCode" }, values))
        return false;

    XVarnelBluetoothState state;
    state.enabled = flagOf (values, bt + "Enable");
    state.pairing = flagOf (values, bt + "Pairing");
    state.led = flagOf (values, bt + "LED");
    state.connectionMode = numberOf (values, bt + "ConnectionMode");
    state.supportedProfile = numberOf (values, bt + "SupportedProfile");
    state.pinRequired = flagOf (values, bt + "PIN");
    state.broadcastName = textOf (values, bt + "BroadcastName");
    state.pinCode = textOf (values, bt + "PinCode");

    if (! xwithVarnelRecord<bool> (false, [&state] (XVarnelDeviceID& r) { r.bluetoothState = state; return true; }))
        return false;

    XsendAction (C_proxyActionStatusFlags);
    return true;
}

bool XVarnelQVTIODeviceProxy::xreadDeviceUSBInfo()
{
    using namespace XVarnelQVTIODetail;
    const juce::String usb ("/CPU/USB/");
    Values values;

    if (! readInfo (xgetVarnelSnapshot().get(), "DeviceUSBInfo", { usb + "Enable", usb + "ID" }, { usb + "Name" }, values))
        return false;

    XVarnelUSBState state;
    state.enabled = flagOf (values, usb + "Enable");
    state.id = numberOf (values, usb + "ID");
    state.name = textOf (values, usb + "Name");

    if (! xwithVarnelRecord<bool> (false, [&state] (XVarnelDeviceID& r) { r.usbState = state; return true; }))
        return false;

    XsendAction (C_proxyActionStatusFlags);
    return true;
}

bool XVarnelQVTIODeviceProxy::xreadDeviceAmpInfo()
{
    using namespace XVarnelQVTIODetail;
    constexpr int channels = XVarnelAmplifierState::C_channelCount;
    juce::StringArray numeric { ampPrefix + "InStatus" }, texts { ampPrefix + "MicName" };

    const auto perChannel = [] (juce::StringArray& list, const char* before, const char* after)
    {
        for (int c = 0; c < channels; ++c)
            list.add (channelTarget (before, c, after));
    };

    perChannel (numeric, "Out", "Status");
    perChannel (numeric, "Out", "Config");
    perChannel (numeric, "Ch", "Test");
    numeric.addArray ({ ampPrefix + "TestTone", ampPrefix + "TestVol", ampPrefix + "StartTest", ampPrefix + "InPower", ampPrefix + "Standby" });
    perChannel (numeric, "Ch", "Impedance");
    numeric.add (ampPrefix + "MasterMute");
    perChannel (numeric, "Ch", "Mute");
    perChannel (texts, "Ch", "Name");

    Values values;

    if (! readInfo (xgetVarnelSnapshot().get(), "DeviceAmpInfo", numeric, texts, values))
        return false;

    XVarnelAmplifierState state;
    state.inputStatus = numberOf (values, ampPrefix + "InStatus");
    state.testTone = numberOf (values, ampPrefix + "TestTone");
    state.testVolume = numberOf (values, ampPrefix + "TestVol");
    state.startTest = numberOf (values, ampPrefix + "StartTest");
    state.inputPower = numberOf (values, ampPrefix + "InPower");
    state.standby = numberOf (values, ampPrefix + "Standby") != 0;
    state.masterMute = numberOf (values, ampPrefix + "MasterMute") != 0;
    state.microphoneName = textOf (values, ampPrefix + "MicName");

    for (int c = 0; c < channels; ++c)
    {
        state.outputStatus[c] = numberOf (values, channelTarget ("Out", c, "Status"));
        state.outputConfiguration[c] = numberOf (values, channelTarget ("Out", c, "Config"));
        state.channelTest[c] = numberOf (values, channelTarget ("Ch", c, "Test"));
        state.impedance[c] = numberOf (values, channelTarget ("Ch", c, "Impedance"));
        state.channelMute[c] = numberOf (values, channelTarget ("Ch", c, "Mute")) != 0;
        state.channelName[c] = textOf (values, channelTarget ("Ch", c, "Name"));
    }

    if (! xwithVarnelRecord<bool> (false, [&state] (XVarnelDeviceID& r) { r.amplifierState = state; return true; }))
        return false;

    XsendAction (C_proxyActionStatusFlags);
    return true;
}

//==============================================================================
bool XVarnelQVTIODeviceProxy::xcheckDSPDeviceOnlineAction (bool forceNetlistRead, bool readCurrentValues, bool updateCache)
{
    // Skipped while another check or a download holds the unit: not checked, so no caller takes
    // the unit as checked (an online action tries again later). The other may have read the unit
    // before a change this caller has to see, such as a unit restarted during a load.
    if (! xstartOnlineCheckProcess())
        return false;

    struct EndCheck
    {
        XVarnelQVTIODeviceProxy& proxy;
        ~EndCheck() { proxy.xendOnlineCheckProcess(); }
    } endCheck { *this };

    auto unit = xgetVarnelSnapshot();

    if (unit == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, XVarnelQVTIODetail::checkPrefix + "Invalid Device ID object");
        return false;
    }

    const juce::ScopedLock sl (XgetDesignLock());
    return ! XOnlineSpell::XendedOnThisThread() && xcheckQVTOnline (*unit, forceNetlistRead, readCurrentValues, updateCache);
}

bool XVarnelQVTIODeviceProxy::xcheckQVTOnline (XVarnelDeviceID& unit, bool forceNetlistRead, bool readCurrentValues, bool updateCache)
{
    using namespace XVarnelQVTIODetail;
    auto* service = XVarnelService::XgetInstance();
    juce::String projectID, netlistHash, schematicHash;
    juce::uint32 netlistSize = 0, schematicSize = 0;

    // Between its reads the check stops once its online spell has ended: the unit is asked who
    // it is before anything more is read from it or loaded to it.
    const auto ended = [] { return XOnlineSpell::XendedOnThisThread(); };

    const auto readConfig = [&]
    {
        const bool read = service != nullptr && service->XreadDeviceConfigInfo (&unit, projectID, netlistHash, netlistSize, schematicHash, schematicSize)
                          && netlistSize != failedReadSize;

        if (ended())
            return false;

        if (read)
            return true;

        XLogger::Xlog (XLOG_ERROR, checkPrefix + "error reading device config!");
        XsetProxyReadyStatus (2);
        XsendAction (C_proxyActionDesignFiles);
        return false;
    };

    if (! readConfig())
        return false;

    bool changed = false;
    xcheckDSPDeviceConfigFileStatus (changed);

    // The results are kept in the record; a failed read does not stop the check.
    if (hasBluetooth.load())
        xreadDeviceBluetoothInfo();

    if (hasUSB.load())
        xreadDeviceUSBInfo();

    if (hasAmplifier.load())
        xreadDeviceAmpInfo();

    if (ended())
        return false;

    const auto store = [this] (auto&& f) { xwithVarnelRecord<bool> (false, [&f] (XVarnelDeviceID& r) { f (r); return true; }); };
    auto& netlist = XgetNetlistCache();

    if (netlistSize > 0 && netlistHash.isNotEmpty() && (forceNetlistRead || netlistHash != unit.netlistHash))
    {
        const bool read = netlist.XallocateIfDeferred() && netlistSize <= netlist.XgetCapacity()
                          && service->XreadDeviceNetlist (&unit, netlist.XgetBuffer(), netlist.XgetCapacity());

        if (ended())
            return false;

        if (! read)
        {
            XLogger::Xlog (XLOG_ERROR, checkPrefix + "error reading Netlist Data from Device!");
            XsendAction (C_proxyActionDesignFiles);
            return false;
        }

        netlist.XUpdateCacheFromBuffer (netlistSize);
        const auto hash = netlist.XgenerateHash();

        if (updateCache)
        {
            store ([&] (XVarnelDeviceID& r) { r.netlistHash = hash; r.netlistSize = netlistSize; });
            changed = true;

            if (! netlist.XwriteToCacheFile())
                XLogger::Xlog (XLOG_ERROR, checkPrefix + "error writing Netlist to cache file!");
        }
    }

    store ([&] (XVarnelDeviceID& r) { r.netlistHash = netlistHash; });

    const auto markDifference = [this] (bool differs)
    {
        XupdateDeviceIDLocalStatusFlag (QUELTO_LOCAL_STATUS_DESIGN_DIFFERS, differs);
    };

    const auto isEmpty = [&] { return netlistSize == 0 || netlistHash.isEmpty(); };

    if (hasBuiltInDesign.load())
    {
        if (isEmpty() && builtInDesignIsPlaceholder.load())
        {
            XLogger::Xlog (XLOG_WARNING, checkPrefix + "the built-in design of model " + XLogger::XoutsideText (unit.deviceModelName)
                                             + " is a placeholder; it is not loaded into the unit");
            markDifference (true);
        }
        else if (isEmpty())
        {
            if (ended())
                return false;

            if (xreloadDefaultNetlistSchematic (unit))
                markDifference (false);

            if (! readConfig())
                return false;
        }
        else
        {
            markDifference (netlistHash != builtInNetlistHash);
        }

        if (isEmpty())
        {
            XLogger::Xlog (XLOG_DEBUG, checkPrefix + "detected empty device!");
            xforgetDesignOfEmptyUnit (updateCache);
            return false;
        }
    }
    else
    {
        markDifference (false);
    }

    store ([] (XVarnelDeviceID& r) { r.presetHashes.clear(); });

    if (ended())
    {
        if (changed)
            XsendAction (C_proxyActionDesignFiles);

        return false;
    }

    if (readCurrentValues && ! XupdateAllDSPValueFromNetwork())
    {
        XLogger::Xlog (XLOG_ERROR, checkPrefix + "error reading or applying Current Value from Device!");

        if (changed)
            XsendAction (C_proxyActionDesignFiles);

        return false;
    }

    if (changed)
        XsendAction (C_proxyActionDesignFiles);

    return true;
}

bool XVarnelQVTIODeviceProxy::xreloadDefaultNetlistSchematic (XVarnelDeviceID& unit)
{
    using namespace XVarnelQVTIODetail;
    auto* service = XVarnelService::XgetInstance();
    XbeginProgressPlan (0);

    const bool loaded = service != nullptr
                     && service->XsendTCPStringCommand (&unit, VARNEL_COMMAND_RUN, "/Dev/NetlistInit", "1")
                     && service->XsetDeviceConfigInfo (&unit, {}, clearedHash, 0, clearedHash, 0)
                     && service->XloadDeviceNetlist (&unit, builtInNetlist.XgetBuffer(), builtInNetlistSize)
                     && service->XsetDeviceConfigInfo (&unit, {}, builtInNetlistHash, builtInNetlistSize, builtInSchematicHash, builtInSchematicSize);

    if (! loaded)
    {
        XLogger::Xlog (XLOG_ERROR, reloadPrefix + "error updating device Netlist!");
        XendProgressPlan();
        return false;
    }

    const auto hash = builtInNetlistHash;
    const auto size = builtInNetlistSize;
    xwithVarnelRecord<bool> (false, [&] (XVarnelDeviceID& r) { r.netlistHash = hash; r.netlistSize = size; return true; });
    XsendAction (C_proxyActionDesignFiles);

    const bool running = service->XsendTCPStringCommand (&unit, VARNEL_COMMAND_RUN, "/Dev/NetlistRun", "1");

    if (! running)
        XLogger::Xlog (XLOG_ERROR, reloadPrefix + "error issuing netlist run command to device");

    XendProgressPlan();
    return running;
}

//==============================================================================
bool XVarnelQVTIODeviceProxy::xloadDeviceNetlistPresetSchematic (XDSPQueltoNetlist* netlist, XDSPQueltoPreset* presets,
                                                                 XDSPQueltoSchematic* schematic, XDSPQuelto3rdPartyControlConfig* config,
                                                                 bool, const juce::String& name, const juce::String&, bool force)
{
    using namespace XVarnelQVTIODetail;

    const auto fail = [this] (const juce::String& text)
    {
        XLogger::Xlog (XLOG_ERROR, downloadPrefix + text);

        if (XisMultiStepBusy())
            XendProgressPlan();

        return false;
    };

    if (netlist == nullptr || presets == nullptr || schematic == nullptr || config == nullptr)
        return fail ("Null netlist, preset, schematic or config passed in!");

    auto unit = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (unit == nullptr || service == nullptr)
        return fail ("Invalid Device ID object");

    const auto netlistSize = netlist->XgetDataSize();
    const auto netlistHash = netlist->XgenerateHash();
    const auto schematicSize = schematic->XgetBufferSize();
    const auto schematicHash = schematic->XgetHashText().isNotEmpty() ? schematic->XgetHashText() : schematic->XgenerateHash();
    bool loadNetlist = true;

    if (! force)
    {
        // The unit's project ID is read into a local: the caller's image keeps its own.
        juce::String unitProjectID, unitNetlistHash, unitSchematicHash;
        juce::uint32 unitNetlistSize = 0, unitSchematicSize = 0;

        if (! service->XreadDeviceConfigInfo (unit.get(), unitProjectID, unitNetlistHash, unitNetlistSize, unitSchematicHash, unitSchematicSize))
            return fail ("error reading Netlist or Schematic info!");

        if (unitNetlistHash == netlistHash)
        {
            XLogger::Xlog (XLOG_INFO, downloadPrefix + "No need to load same netlist to device. Return.");
            loadNetlist = false;
        }
    }

    const unsigned char noConfig[2] = { 0, 0 };
    const bool hasConfig = config->XgetNumOfConfig() != 0;
    const void* configData = hasConfig ? (const void*) config->XgetBuffer() : (const void*) noConfig;
    const juce::uint32 configLength = hasConfig ? config->XgetBufferSize() : 2;

    XbeginProgressPlan (loadNetlist ? 3 : 1);

    if (loadNetlist)
    {
        const bool sent = service->XsendTCPStringCommand (unit.get(), VARNEL_COMMAND_RUN, "/Dev/NetlistInit", "1")
                       && service->XsetDeviceConfigInfo (unit.get(), {}, clearedHash, 0, clearedHash, 0)
                       && service->XloadDeviceNetlist (unit.get(), netlist->XgetBuffer(), netlistSize)
                       && service->XsetDeviceConfigInfo (unit.get(), schematic->XgetProjectID(), netlistHash, netlistSize, schematicHash, schematicSize);

        if (! sent)
            return fail ("error updating device Netlist!");
    }

    const bool thirdParty = unit->thirdPartyControl;

    if (thirdParty && ! service->XloadDevice3rdPartyConfig (unit.get(), configData, configLength))
        return fail ("error updating device 3rd Party Config!");

    {
        // Holding the design lock waits for an online check of the unit that runs now.
        const juce::ScopedLock sl (XgetDesignLock());
        auto& unitConfig = XgetThirdPartyConfigCache();

        if (! xcheckQVTOnline (*unit, loadNetlist, false, false) || XgetNetlistCache().XgenerateHash() != netlistHash)
            return fail ("Netlist verification error");

        if (thirdParty)
        {
            auto* buffer = unitConfig.XgetBuffer();
            const auto expected = config->XgetNumOfConfig();

            if (! service->XreadDevice3rdPartyConfig (unit.get(), buffer, unitConfig.XgetBufferSize())
                || juce::ByteOrder::bigEndianShort (buffer) != expected
                || (expected != 0 && XDSPQuelto3rdPartyControlConfig::XgenerateHash (config->XgetBuffer(), config->XgetBufferSize())
                                         != XDSPQuelto3rdPartyControlConfig::XgenerateHash (buffer, unitConfig.XgetBufferSize())))
                return fail ("3rd party config verification error!");
        }

        if (! XgetNetlistCache().XwriteToCacheFile() || ! unitConfig.XwriteToCacheFile())
            return fail ("error saving netlist, preset or 3rd party config to cache file!");
    }

    xwithVarnelRecord<bool> (false, [&] (XVarnelDeviceID& r) { r.netlistHash = netlistHash; r.netlistSize = netlistSize; return true; });
    XsendAction (C_proxyActionDesignFiles);
    XendProgressPlan();

    if (! service->XsendTCPStringCommand (unit.get(), VARNEL_COMMAND_SET_STR, "/Dev/Name", name))
        return fail ("error setting device name!");

    // The record follows the name the design gave the unit.
    service->XsendDeviceInfoRequest (unit.get());

    if (loadNetlist && ! service->XsendTCPStringCommand (unit.get(), VARNEL_COMMAND_RUN, "/Dev/NetlistRun", "1"))
        return fail ("error issuing netlist run command to device!");

    if (! XupdateAllDSPValueFromNetwork())
        return fail ("error reading back current value from device!");

    XsetProxyReadyStatus (1);
    return true;
}
