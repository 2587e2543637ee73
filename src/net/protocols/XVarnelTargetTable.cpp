#include "net/protocols/XVarnelTargetTable.h"

namespace XVarnelTargetTableDetail
{
    /** One entry or one numbered run of the table: prefix alone (count 0), or prefix + n +
        suffix for n = 1 .. count; a null prefix is a row without path. */
    struct TargetRun
    {
        const char* prefix;
        int count;
        const char* suffix;
    };

    constexpr TargetRun targetRuns[] =
    {
        { "/Int/SrcMac", 0, "" }, { "/Int/DestMac", 0, "" }, { "/Int/Error", 0, "" }, { "/Int/TcpTest", 0, "" },
        { "/Int/UdpTest", 0, "" }, { "/Int/UdpTestResp", 0, "" },
        { "/Sys/Status", 0, "" }, { "/Sys/Ip", 0, "" }, { "/Sys/Gateway", 0, "" }, { "/Sys/Subnet", 0, "" },
        { "/Sys/Dhcp", 0, "" }, { "/Sys/CtrlPort", 0, "" }, { "/Sys/UpdatePort", 0, "" }, { "/Sys/Mac", 0, "" },
        { "/Sys/Version", 0, "" }, { "/Sys/NetworkConfig", 0, "" },
        { "/Sys/Dante1/Mac", 0, "" }, { "/Sys/Dante1/Ip", 0, "" }, { "/Sys/Dante1/Gateway", 0, "" },
        { "/Sys/Dante1/Subnet", 0, "" }, { "/Sys/Dante1/Dhcp", 0, "" },
        { "/Sys/Dante2/Mac", 0, "" }, { "/Sys/Dante2/Ip", 0, "" }, { "/Sys/Dante2/Gateway", 0, "" },
        { "/Sys/Dante2/Subnet", 0, "" }, { "/Sys/Dante2/Dhcp", 0, "" },
        { "/Sys/Clock", 0, "" }, { "/Sys/TimeZone", 0, "" }, { "/Sys/NTPEnable", 0, "" }, { "/Sys/DNSIp", 0, "" },
        { "/Dev/Model", 0, "" }, { "/Dev/Name", 0, "" }, { "/Dev/Flash", 0, "" }, { "/Dev/Mute", 0, "" },
        { "/Dev/CurrentPreset", 0, "" }, { "/Dev/Password", 0, "" }, { "/Dev/Firmware", 0, "" },
        { "/Dev/Netlist/Hash", 0, "" }, { "/Dev/Netlist/Size", 0, "" }, { "/Dev/Netlist", 0, "" },
        { "/Dev/Schematic/Hash", 0, "" }, { "/Dev/Schematic/Size", 0, "" }, { "/Dev/Schematic", 0, "" },
        { "/Dev/PresetMask", 0, "" }, { "/Dev/PresetInfo", 0, "" }, { "/Dev/3rdPartyConfig", 0, "" },
        { "/Dev/CurrentValue", 0, "" }, { "/Dev/Initialize", 0, "" }, { "/Dev/ClearData", 0, "" },
        { "/Dev/FirmwareRun", 0, "" }, { "/Dev/NetlistInit", 0, "" }, { "/Dev/NetlistRun", 0, "" },
        { "/Dev/Reset", 0, "" }, { "/Dev/SamplingRate", 0, "" }, { "/Dev/PowerOnPreset", 0, "" },
        { "/Dev/ProjectID", 0, "" }, { "/Dev/GroupID", 0, "" }, { "/Dev/PresetUpdate", 0, "" },
        { "/Dev/PresetDelete", 0, "" }, { "/Dev/SerialNumber", 0, "" }, { "/Dev/Scheduler/Enable", 0, "" },
        { "/Dev/Controller/Enable", 0, "" }, { nullptr, 0, "" },
        { "/Dev/SelectedPresetNum", 0, "" }, { "/Dev/SelectedPresetName", 0, "" }, { "/Dev/ActivePresetName", 0, "" },
        { "/Dev/SlotInfo", 0, "" }, { "/Dev/TimeoutDisplay", 0, "" }, { "/Dev/TimeoutMainmenu", 0, "" },
        { "/Dev/AutoLock", 0, "" }, { "/Dev/QvtSettings", 0, "" }, { nullptr, 0, "" }, { nullptr, 0, "" },
        { "/Dev/GPIO/Logic", 0, "" }, { "/Dev/GPIO/Voltage", 0, "" }, { "/Dev/CardID/Dante", 0, "" },
        { "/Dev/CardID/", 24, "" }, { "/Dev/MainBoardVersion", 0, "" }, { "/Dev/CardVersion/", 24, "" },
        { "/Dev/Preset/", 200, "" }, { "/Dev/RudezRecovery", 0, "" }, { "/Dev/3rdPartyCtl", 0, "" },
        { "/CPU/Logic/Input/", 8, "" }, { "/CPU/Logic/Output/", 8, "" }, { "/CPU/Logic/ControlIn/", 128, "" },
        { "/CPU/Logic/ControlOut/", 128, "" }, { "/CPU/Logic/PresetTrigger/", 4, "" },
        { "/CPU/Serial/Input/", 24, "" }, { "/CPU/Serial/Output/", 24, "" },
        { "/CPU/ProjectGroupList", 0, "" }, { "/CPU/File/Upload", 0, "" }, { "/CPU/File/Download", 0, "" },
        { "/CPU/File/Info", 0, "" }, { "/CPU/File/Delete", 0, "" },
        { "/CPU/Input/SP/", 4, "" }, { "/CPU/Input/Clip/", 4, "" }, { "/CPU/Output/SP/", 4, "" },
        { "/CPU/Output/Clip/", 4, "" }, { "/CPU/Mips/Overflow/", 2, "" }, { "/CPU/PMDA/Used/", 2, "" },
        { "/CPU/DMDA/Used/", 2, "" }, { "/CPU/ExtMem/Used/", 2, "" },
        { "/CPU/Temperature", 0, "" }, { "/CPU/DspErr/Write", 0, "" },
        { "/CPU/BT/Enable", 0, "" }, { "/CPU/BT/BroadcastName", 0, "" }, { "/CPU/BT/Pairing", 0, "" },
        { "/CPU/BT/ConnectionMode", 0, "" }, { "/CPU/BT/LED", 0, "" }, { "/CPU/BT/SupportedProfile", 0, "" },
        { "/CPU/BT/PIN", 0, "" }, { "/CPU/BT/PinCode", 0, "" }, { "/CPU/BT/ClearPairing", 0, "" },
        { "/CPU/BT/Disconnect", 0, "" }, { "/CPU/BT/ConfigApply", 0, "" },
        { "/CPU/USB/Enable", 0, "" }, { "/CPU/USB/Name", 0, "" }, { "/CPU/USB/ID", 0, "" },
        { "/CPU/USB/ConfigApply", 0, "" },
        { "/CPU/MIREL-AMP/MicName", 0, "" }, { "/CPU/MIREL-AMP/Ch", 4, "Name" }, { "/CPU/MIREL-AMP/InStatus", 0, "" },
        { "/CPU/MIREL-AMP/Out", 4, "Status" }, { "/CPU/MIREL-AMP/Ch", 4, "Test" }, { "/CPU/MIREL-AMP/TestTone", 0, "" },
        { "/CPU/MIREL-AMP/TestVol", 0, "" }, { "/CPU/MIREL-AMP/StartTest", 0, "" }, { "/CPU/MIREL-AMP/PowerTest", 0, "" },
        { "/CPU/MIREL-AMP/InPower", 0, "" }, { "/CPU/MIREL-AMP/Standby", 0, "" }, { "/CPU/MIREL-AMP/Ch", 4, "Impedance" },
        { "/CPU/MIREL-AMP/MasterMute", 0, "" }, { "/CPU/MIREL-AMP/Ch", 4, "Mute" }, { "/CPU/MIREL-AMP/Out", 4, "Config" },
        { "/CPU/MIREL-AMP/ConfigApply", 0, "" }, { "/CPU/Log/Prepare", 0, "" }
    };
}

XVarnelTargetTable::XVarnelTargetTable()
{
    for (const auto& run : XVarnelTargetTableDetail::targetRuns)
    {
        if (run.prefix == nullptr)
            paths.add ({});
        else if (run.count == 0)
            paths.add (run.prefix);
        else
            for (int n = 1; n <= run.count; ++n)
                paths.add (juce::String (run.prefix) + juce::String (n) + run.suffix);
    }

    jassert (paths.size() == C_rowCount);

    for (int row = 0; row < paths.size(); ++row)
    {
        const auto& path = paths.getReference (row);

        if (path.isNotEmpty())
            rowsByHash[xhash (path)] = row;
    }
}

const XVarnelTargetTable& XVarnelTargetTable::XgetInstance()
{
    static const XVarnelTargetTable table;
    return table;
}

int XVarnelTargetTable::XfindRow (juce::int64 hash) const
{
    const auto found = rowsByHash.find (hash);
    return found != rowsByHash.end() ? found->second : C_rowCount;
}

const juce::String& XVarnelTargetTable::XgetPath (int row) const
{
    static const juce::String none;
    return row >= 0 && row < paths.size() ? paths.getReference (row) : none;
}

juce::int64 XVarnelTargetTable::xhash (const juce::String& path)
{
    juce::uint64 hash = 0;

    for (auto* p = path.toRawUTF8(); *p != 0; ++p)
        hash = hash * 101 + (unsigned char) *p;

    return (juce::int64) hash;
}
