#pragma once

#include "ids/XPelorandDeviceID.h"
#include "support/TestStreamAcceptor.h"
#include "support/units/SimUnitNetwork.h"
#include "support/units/SimMisbehaviour.h"
#include "support/units/SimUnitScript.h"

#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

/** The Pelorand wire format written from its layouts, independent of the program's codec:
    frames, the unit identity payload and DSP addresses. */
namespace SimPelorandWire
{
    using Bytes = std::string;

    /** Big-endian numbers and fixed-width texts (zero-padded, cut at the width). */
    Bytes u16 (unsigned value);
    Bytes u32 (unsigned long value);
    Bytes text (const std::string& value, size_t width);
    Bytes mac (unsigned long long deviceID);

    /** A whole frame: start, length, checksum, transport, source, destination, payload type,
        result, payload, end. An extended frame (payload type 3) carries 0xFFFF and the real
        length at 21..24. */
    Bytes frame (int transport, unsigned long long source, unsigned long long destination, int payloadType,
                 int result, const Bytes& payload, bool extended = false);

    /** The 8-bit sum of bytes 1 through lastByte without byte 3 (the frame's checksum). */
    unsigned char checksum (const Bytes& frame, size_t lastByte);

    /** The 6-byte CPU header. */
    Bytes cpu (unsigned command, unsigned item = 0, unsigned sequence = 0);

    /** A DSP address (14 bytes) with the write flag in bit 15 of the module ID. */
    Bytes dspAddress (const std::string& module, int type, unsigned moduleID, int channel, int aux, int parameter, bool write);

    /** The 1,024 bytes behind the CPU header of a unit's identity. */
    Bytes identity (const XPelorandDeviceID& record);

    /** One frame read back: its fields and the payload behind the 19-byte head. */
    struct Frame
    {
        int transport = 0, payloadType = 0, result = 0;
        unsigned long long source = 0, destination = 0;
        unsigned command = 0, item = 0, sequence = 0;
        Bytes payload;
        bool checksumOk = false;
    };

    /** Cuts the first whole frame off the front of the bytes; false when none is complete yet. */
    bool takeFrame (Bytes& bytes, Frame& frame);
}

/** A Pelorand unit on the simulated network: its identity, DSP values, preset table and the
    blobs it stores (netlist, schematic, presets 0 to 70, 3rd-party and mini-panel
    configurations, files, firmware), each with its size and MD5 text. It answers every TCP
    command of the protocol on the family's TCP port and the identity request (14) and UDP
    test (55) datagrams, and sends heartbeats, notices and DSP value datagrams on demand.

    Scripts are keyed by the command number in decimal ("22"), "dsp" for DSP reads and writes
    and "pc" for the extended PC-data requests.

    A fresh unit is a built-in model the program makes a proxy for, holds no design (netlist and
    schematic size 0xFFFFFFFF) and reports the network's mask and gateway. Its current values
    (preset slot 70, read by the PC with 43, 45, 47) are the defaults of a netlist loaded over
    TCP, then follow every DSP write and preset recall. */
class SimPelorandUnit
{
public:
    /** The model of the built-in Pelorand DSP unit definition. */
    static constexpr const char* C_defaultModel = "GENERIC_PELORAND_DSP_UNIT";

    /** at: the unit's address (a unit moved or swapped to another's), else the network's next. */
    SimPelorandUnit (SimUnitNetwork& network, unsigned long long deviceID, const std::string& model = C_defaultModel,
                     const std::string& at = {});
    ~SimPelorandUnit();

    /** What the unit announces; its address is the unit's own. Read and change it through
        editIdentity and identityCopy once the unit is on the network (its threads read it). */
    XPelorandDeviceID identity;
    void editIdentity (const std::function<void (XPelorandDeviceID&)>& edit);
    std::unique_ptr<XPelorandDeviceID> identityCopy();
    const std::string address;
    const unsigned long long deviceID;

    //==============================================================================
    void script (const std::string& key, SimBehaviour behaviour) { scripts.set (key, behaviour); }
    void script (int command, SimBehaviour behaviour) { scripts.set (std::to_string (command), behaviour); }
    void release() { scripts.release(); }
    int heldCount() { return scripts.heldCount(); }

    struct Request
    {
        bool tcp = true;
        SimPelorandWire::Frame frame;
    };

    /** Every request received, in order (TCP and UDP). */
    std::vector<Request> received();
    /** The commands of the CPU requests received, in order. */
    std::vector<unsigned> receivedCommands();
    bool waitForRequests (size_t count, int timeoutMs = 5000);
    void clearReceived();

    //==============================================================================
    enum class Blob { netlist, schematic, firmware, thirdParty, miniPanel };

    void setBlob (Blob kind, const std::string& data);
    std::string blob (Blob kind);
    /** A whole slot in the family's layout (20,992 bytes, byte 0 = 0x00) is reported with the
        hash text its header carries, as the PC wrote it; other data with its MD5 text. */
    void setPreset (int preset, const std::string& data, const std::string& name = {});
    std::string preset (int preset);
    void removePreset (int preset);
    void setFile (const std::string& path, const std::string& data);
    std::string file (const std::string& path);
    /** What the unit reports of a file (command 67) whatever it holds, until the file is loaded again. */
    void reportFileInfo (const std::string& path, const std::string& hash, unsigned long size);
    /** Files stored by the extended PC-data requests, by name. */
    std::string pcData (const std::string& name);

    /** Netlist and schematic size and hash as reported (command 17 and 25), set by 18 and 26. */
    struct Info { unsigned long size = 0; std::string hash; };
    /** The size a unit reports of a netlist or schematic it does not hold. */
    static constexpr unsigned long C_none = 0xFFFFFFFFul;
    Info netlistInfo();
    Info schematicInfo();
    /** What the unit reports of its netlist or schematic (size 0xFFFFFFFF: it holds none). */
    void setInfo (Blob kind, const Info& info);

    /** The unit reset to its factory state: no design (netlist and schematic of size
        0xFFFFFFFF), no stored blobs, presets, files or DSP values; its identity stays. */
    void factoryReset();

    /** A DSP value as a write sets it (also in the current values, where the netlist has the
        parameter), and as a read answers it. */
    void setDSPValue (const std::string& module, unsigned moduleID, int channel, int aux, int parameter, int value);
    int dspValue (const std::string& module, unsigned moduleID, int channel, int aux, int parameter);
    std::string lastClockSet();
    /** The clock the unit reports (command 70). */
    void setClock (const std::string& text);

    /** DNS server, NTP use and time zone as set by commands 76 and 77 and read by 79. */
    struct NetworkTime { std::string dns = std::string (4, '\0'); bool ntp = false; std::string zone; };
    NetworkTime networkTime();

    /** Segment size of firmware reads (512, or 4,096 for zipped firmware). */
    std::atomic<int> firmwareSegment { 512 };
    /** Reads of these kinds answer with byte 0 inverted (a copy that went wrong in the unit);
        {} for none. */
    void damageReads (const std::set<Blob>& kinds);

    //==============================================================================
    // Datagrams to the PC's servers (index 0: 10002, 1: 10006, 2: 10003).
    void sendHeartbeat (unsigned status, int serverIndex = 0);
    void sendPresetRecalled (int serverIndex = 0);
    void sendNetlistRenewed (int serverIndex = 0);
    void sendIdentity (int serverIndex = 0);
    struct DSPEntry { std::string module; int type; unsigned moduleID; int channel, aux, parameter, value; };
    void sendDSPWrite (const DSPEntry& entry, int serverIndex = 1);
    /** count: the count field (entries may be fewer). */
    void sendDSPMultiWrite (const std::vector<DSPEntry>& entries, int count = -1, int serverIndex = 1);
    void sendRaw (const std::string& bytes, int serverIndex = 0);

    /** Closes the unit's TCP port (its connections end, a connect is refused) or opens it
        again, as the unit's switching off and on does (with no request held: the close waits
        for the handlers); datagrams are not affected. */
    void setStreamPortOpen (bool open);

    static std::string md5 (const std::string& data);
    /** The hash text the unit reports for a preset slot's data. */
    static std::string presetHash (const std::string& slot);


    //==============================================================================
    /** Misbehaviour on demand: how the TCP channel answers from now on. Every request is still
        read, recorded and carried out; heartbeats and datagram answers are not affected.
        twice: each answer frame is written twice; random: 32 to 63 random bytes, none of them
        a frame's start byte, instead of the answer; silent: no answer; oversized: the answer
        as a frame of C_oversizedFrame bytes (its payload padded with zeros, checksum and end
        byte right), one byte beyond the largest reply the PC reads. */
    void misbehave (SimMisbehaviour mode) { misbehaviour = mode; }

    /** Whether the unit answers the PC's identity requests (command 14 datagrams; on by
        default); those it does not answer are still received. */
    void answerIdentityRequests (bool answer) { answersIdentity = answer; }

    /** How many identity requests (command 14 datagrams) the unit received. */
    int identityRequestsReceived();
    SimMisbehaviour currentMisbehaviour() const { return misbehaviour.load(); }

    /** The largest reply the PC reads (a zipped-firmware segment of 4,096 bytes in its frame),
        and the size of an oversized answer. */
    static constexpr size_t C_largestReplyFrame = 4096 + 6 + 20;
    static constexpr size_t C_oversizedFrame = C_largestReplyFrame + 1;

    /** Sends count heartbeat frames that the PC cannot take to its server on 10002, in turn:
        a wrong checksum, cut to half its size, a length field two bytes short (the end byte is
        then not where the length says). */
    void sendMalformedDatagrams (int count);

    /** Everything a restart keeps as bytes: the identity (but its address: the unit keeps its
        own), the blobs and their reported infos, presets with names, files and reported file
        infos, PC data, DSP and current values, clock, last clock set, network time and
        firmware segment size. Not kept: transfers in progress, requests received, scripts,
        damaged reads and misbehaviour. loadState takes such bytes back into a unit of the
        same device ID, false (and nothing changed) for anything else. */
    std::string saveState();
    bool loadState (const std::string& state);

    /** What the unit holds of a design (SimDesignSummary): netlist and schematic with what it
        reports of them, its stored blobs, presets but the current values (slot 70), files, and
        how many transfers are still open. */
    std::string designSummary();

private:
    std::atomic<SimMisbehaviour> misbehaviour { SimMisbehaviour::none };
    std::atomic<bool> answersIdentity { true };
    /** Writes an answer as the misbehaviour says. */
    void deliver (TestStream& stream, const std::string& bytes);
    /** Under the lock: a DSP value stored and read (current values first, where the netlist
        has the parameter). */
    void storeValue (const std::string& module, unsigned moduleID, int channel, int aux, int parameter, int value);
    int valueOf (const std::string& module, unsigned moduleID, int channel, int aux, int parameter);
    /** Under the lock: the current values a recall of the preset leaves. */
    void recallPreset (int preset);
    void openStreamPort();
    void serve (TestStream& stream);
    std::string answer (const SimPelorandWire::Frame& request, bool& reply, bool& closeAfter);
    std::string answerCPU (const SimPelorandWire::Frame& request, int& result);
    void onDatagram (const std::string& bytes);
    std::string reply (const SimPelorandWire::Frame& request, int payloadType, int result, const std::string& payload, int transport = 1) const;
    void sendToPC (const std::string& bytes, int serverIndex);
    std::string& blobRef (Blob kind);
    static std::string dspKey (const std::string& module, unsigned moduleID, int channel, int aux, int parameter);

    SimUnitNetwork& network;
    SimUnitScript scripts;
    /** Set once the socket is open; its handler may run before (a datagram that came at once),
        and waits for it. */
    std::atomic<int> datagramSocket { -1 };
    std::mutex lock;
    std::vector<Request> requests;
    std::map<Blob, std::string> blobs;
    std::set<Blob> damagedReads;
    std::map<int, std::string> presets;
    std::map<int, std::string> presetNames;
    std::map<std::string, std::string> files;
    std::map<std::string, std::pair<std::string, unsigned long>> reportedFileInfo;
    std::map<std::string, std::string> pcFiles;
    std::map<std::string, int> dspValues;
    Info netlist { C_none, {} }, schematic { C_none, {} };
    std::string clock { "2024-01-02 03:04:05" };
    std::string clockSet;
    NetworkTime time;
    /** Loads in progress, by begin command: the bytes so far and the target. */
    struct Load { std::string data; std::string path; int item = 0; };
    std::map<unsigned, Load> loads;
    std::unique_ptr<TestStreamAcceptor> acceptor;
};
