#pragma once

#include "ids/XVarnelDeviceID.h"
#include "support/TestStreamAcceptor.h"
#include "support/units/SimUnitNetwork.h"
#include "support/units/SimMisbehaviour.h"
#include "support/units/SimUnitScript.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

/** The Varnel wire format written from its description, independent of the program's codec:
    ESC, word, blank, segments joined by ";", CR; string data ends in a NUL, binary data is byte
    stuffed and XORed with 0x0D. */
namespace SimVarnelWire
{
    enum class Coding { numeric, text, binary };

    struct Segment
    {
        std::string target, data;
        bool operator== (const Segment&) const = default;
    };

    /** The coding a command word's segments use. */
    Coding codingOf (const std::string& word);

    std::string encode (const std::string& word, const std::vector<Segment>& segments);
    std::string encode (const std::string& word, const std::vector<Segment>& segments, Coding coding);

    std::string stuff (const std::string& data);
    std::string unstuff (const std::string& coded);

    struct Message
    {
        std::string word;
        std::vector<Segment> segments;
    };

    /** Reads one whole message (ESC .. CR); false when it is not one. */
    bool decode (const std::string& bytes, Message& message);

    /** Cuts the first whole message (ESC .. CR) off the front of the bytes. */
    bool takeMessage (std::string& bytes, std::string& message);

    /** The MAC text of a 48-bit device ID, upper case, "-" between the pairs. */
    std::string macText (unsigned long long deviceID);
}

/** A Varnel unit on the simulated network: it sends heartbeats on demand, answers the UDP test,
    and on its control port DevInfo, KeepAlive, Get/Set(Str), Upload/Download of its /Dev blobs,
    the current values and the preset table, the file commands with ranges and the firmware run;
    on its update port it records subscriptions and pushes "Update"/"UpdateStr" when a subscribed
    value is set.

    Its current values ("Download /Dev/CurrentValue") are the parameter values it holds: a
    netlist upload replaces them by the design's, a preset recalled ("Set /Dev/CurrentPreset",
    or the power-on preset when the netlist runs) lays the stored preset's values over them and
    every Set/SetStr of a parameter changes one; a blob given with setBlob answers instead.
    The identity and the heartbeats carry the network's mask and gateway; the identity names
    the unit by the name last set ("SetStr /Dev/Name"), else by its record's.

    Scripts are keyed by the command word ("Download") or by a target path ("/Dev/Netlist"); a
    target's script wins over its command's. */
class SimVarnelUnit
{
public:
    /** The Varnel DSP device of the built-in definitions, for which the program makes a proxy. */
    static constexpr const char* C_defaultModel = "GENERIC_VARNEL_DSP";

    SimVarnelUnit (SimUnitNetwork& network, unsigned long long deviceID, const std::string& model = C_defaultModel);
    ~SimVarnelUnit();

    XVarnelDeviceID identity;
    const std::string address;
    const unsigned long long deviceID;

    void script (const std::string& key, SimBehaviour behaviour) { scripts.set (key, behaviour); }
    void release() { scripts.release(); }
    int heldCount() { return scripts.heldCount(); }

    struct Request
    {
        /** "control", "update" or "udp". */
        std::string channel;
        SimVarnelWire::Message message;
        /** The whole message as it came (ESC .. CR). */
        std::string bytes;
        /** The connection that carried it, numbered from 1 across both TCP channels in the
            order the unit took them; 0 for a datagram. */
        int link = 0;
    };

    std::vector<Request> received();
    /** The words of the requests received on one channel; the keep-alives the PC's connections
        send by themselves are left out unless asked for. */
    std::vector<std::string> receivedWords (const std::string& channel, bool withKeepAlives = false);
    bool waitForRequests (const std::string& channel, size_t count, int timeoutMs = 5000);
    /** Whether the control connection that carried the last request, keep-alives aside, has
        carried a keep-alive too: each connection's first comes when its thread starts, which may
        be late, so a count over all connections may meet an older one's. */
    bool lastLinkKeptAlive();
    void clearReceived();

    //==============================================================================
    /** Values read by Get/GetStr and written by Set/SetStr, by target. A value set here is
        pushed when subscribed: as "UpdateStr" when asked, for a control-logic or binary target
        ("/CTL", "/D_B") and for one last written by SetStr, else as "Update". */
    void setValue (const std::string& target, const std::string& value, bool pushAsString = false);
    std::string value (const std::string& target);

    /** Blobs of Upload/Download ("/Dev/Netlist", "/Dev/CurrentValue", "/Dev/Preset/3"...). */
    void setBlob (const std::string& target, const std::string& data);
    std::string blob (const std::string& target);
    void setFile (const std::string& path, const std::string& data);
    std::string file (const std::string& path);
    /** The unit stores every later write of this file with its first byte changed (a faulty flash). */
    void damageStoredFile (const std::string& path);
    /** The preset table answered for /Dev/PresetInfo: slot, size, name, hash. An upload of a
        preset ("/Dev/Preset/N") replaces its slot's row by what its header says, unless
        presetTableFollowsUploads is off (a unit that loses the presets it was given). */
    struct Preset { int slot; unsigned long size; std::string name, hash; };
    void setPresetTable (const std::vector<Preset>& presets);
    std::atomic<bool> presetTableFollowsUploads { true };

    /** The targets subscribed on the update connections, in order. */
    std::vector<std::string> subscriptions();
    int updateConnectionCount() const { return updateConnections.load(); }

    /** Off: the update port stops listening and its connections end (their subscriptions are
        forgotten), so that connects to it are refused; on: it listens again, on the same port. */
    void setUpdateListening (bool on);

    /** Replaces the data of a segment of the identity answer (DevInfo), or adds the segment. */
    void setInfoSegment (const std::string& target, const std::string& data);

    /** The unit reset to its factory state: no design, values, presets or files (its identity,
        and what setInfoSegment gave it, stay). */
    void factoryReset();

    /** Status answered to keep-alives. */
    std::atomic<unsigned> status { 0 };

    //==============================================================================
    /** A heartbeat to the PC; the source and destination MAC texts may be replaced. */
    void sendHeartbeat (unsigned heartbeatStatus = 0, const std::string& destination = "00-00-00-00-00-00", const std::string& source = {});
    /** Any message to the PC's UDP server. */
    void sendDatagram (const std::string& bytes);
    /** Pushes a message on every update connection. */
    void push (const std::string& bytes);


    //==============================================================================
    /** Misbehaviour on demand: how the control channel answers from now on (every request is
        still recorded; the update channel and the heartbeats go on as they are). twice: the
        answer's bytes twice in one write; random: instead of the answer 24 to 63 random bytes,
        an ESC, a byte no command word starts with, bytes holding no ESC with one CR inside, so
        that the program reads a frame that is no message and stray bytes behind it; silent: no
        answer; oversized: an "Ok" frame of the first target longer than the program takes
        (XTCPVarnelClientConnection::C_maximumFrameSize), ending in a CR. */
    void misbehave (SimMisbehaviour mode) { misbehaviour = mode; }
    SimMisbehaviour currentMisbehaviour() const { return misbehaviour.load(); }
    /** Sends datagrams the PC's UDP server cannot read, in turn: a heartbeat cut short (no CR),
        one with a misspelt command word, one whose message ID is never closed, a heartbeat
        without its leading ESC; 50 ms apart, so that the PC takes each on its own. */
    void sendMalformedDatagrams (int count);
    /** Everything a restart keeps (values, stored blobs and files, presets, identity segments,
        the damaged files, the status and the identity the unit reports) as bytes, and taking it
        back into a new unit before anything talks to it (the identity is written unlocked, as
        the tests write it); false, the unit unchanged, when the bytes are not a saved state. */
    std::string saveState();
    bool loadState (const std::string& state);

    /** What the unit holds of a design (SimDesignSummary): its stored blobs and files. */
    std::string designSummary();

private:
    std::atomic<SimMisbehaviour> misbehaviour { SimMisbehaviour::none };
    void serveControl (TestStream& stream);
    void serveUpdate (TestStream& stream);
    void onDatagram (const std::string& bytes);
    std::string answer (const SimVarnelWire::Message& request, bool& reply, bool& closeAfter, int& truncate, int& againAfterMs);
    std::string deviceInfo (const std::string& requester);
    void record (const std::string& channel, const SimVarnelWire::Message& message, const std::string& bytes, int link = 0);
    void pushValue (const std::string& target, const std::string& value, bool asString);
    /** Under lock: the answer of "Download /Dev/CurrentValue". */
    std::string currentValues();
    /** Under lock: lays the values of a stored preset (0-199) over the current ones; the
        changed ones go into pushes. */
    void recallPreset (const std::string& number, std::vector<std::pair<std::string, std::string>>& pushes);
    /** The answer as the misbehaviour wants it (empty: nothing). */
    std::string misbehaved (SimMisbehaviour mode, const SimVarnelWire::Message& request, const std::string& answer);

    SimUnitNetwork& network;
    SimUnitScript scripts;
    /** Set once the socket is open; its handler may run before (a datagram that came at once),
        and waits for it. */
    std::atomic<int> datagramSocket { -1 };
    std::mutex lock;
    std::vector<Request> requests;
    std::map<std::string, std::string> values, blobs, files, infoSegments;
    std::set<std::string> damagedFiles;
    /** Targets last written by SetStr. */
    std::set<std::string> textTargets;
    std::mutex randomLock;
    std::mt19937 random { std::random_device{}() };
    std::vector<Preset> presets;
    std::vector<std::string> subscribed;
    std::vector<TestStream*> updateStreams;
    std::mutex updateLock;
    std::atomic<int> updateConnections { 0 };
    std::atomic<int> linksTaken { 0 };
    std::mutex listeningLock;
    std::unique_ptr<TestStreamAcceptor> control, update;
};
