/*
 * Turns service callbacks into text lines that a test can wait for, count and compare, for three
 * device families and their DSP services. Callbacks arrive on service threads and append to the
 * listener's RecordingEvents, while the test thread reads copies of the lines. Where a device
 * record is handed over, a copy is stored before the line is added, so a test that has waited for
 * the "info" line finds it through lastRecord. Three of the listeners also answer the service
 * back, from fields the test sets before the call comes.
 */
#pragma once

#include "ids/XBrimcastelDeviceID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/XDeviceServiceListeners.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

/** What a recording listener heard: one line per call ("heartbeat 42 5"), in order, and copies
    of the records it was handed (they are only valid during the call). Thread-safe: the
    services call from several threads at once. */
class RecordingEvents
{
public:
    // Calls from different threads are ordered by who gets the lock first, so only lines of the
    // same thread are sure to keep their call order.
    void add (const std::string& line)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.push_back (line);
    }

    // Returns a copy, so the caller can walk the lines without the lock while services go on
    // adding.
    std::vector<std::string> snapshot() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return lines;
    }

    /** Lines that begin with the prefix. */
    std::vector<std::string> with (const std::string& prefix) const
    {
        // The match is on plain text, not on whole words: "heartbeat 4" also finds "heartbeat 42
        // 5". End the prefix with a space to pin an id that more text follows. An empty prefix
        // matches every line.
        std::vector<std::string> found;

        // The lock is held only while the copy is made; the loop then runs on that temporary,
        // which lives until the loop ends.
        for (const auto& line : snapshot())
            if (line.rfind (prefix, 0) == 0)
                found.push_back (line);

        return found;
    }

    size_t count (const std::string& prefix) const { return with (prefix).size(); }

    /** Waits until at least n lines begin with the prefix. */
    bool waitFor (const std::string& prefix, size_t n = 1, int timeoutMs = 5000) const
    {
        // The count covers all lines since the last clear, not since this call. With one "preset
        // 7" already recorded, waiting for it returns at once; call clear before the action, or
        // ask for n = 2, to wait for a new one.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        // The condition is tested before the clock, so lines that are already there count even
        // with a timeout of 0.
        while (count (prefix) < n)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }

        return true;
    }

    // A callback still running on a service thread can add its line after this, so let the earlier
    // traffic settle first.
    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.clear();
    }

private:
    // Mutable because the const readers have to lock it too.
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

//==============================================================================
struct RecordingPelorandDeviceListener : XPelorandDeviceServiceListener
{
    void XDeviceHeartBeatReceived (juce::uint64 id, juce::uint16 status, const juce::String&) override
    {
        events.add ("heartbeat " + std::to_string (id) + " " + std::to_string (status));
    }

    void XDeviceLocalProgressUpdate (juce::uint64 id, bool first, bool last, const juce::String& text, double fraction) override
    {
        // Flags are "F" for first and "L" for last, with "-" for unset: id 42, first only, text
        // "Load" and 0.25 give "progress 42 F- Load 0.2500". The fixed four decimals let a test
        // compare the line exactly.
        events.add ("progress " + std::to_string (id) + " " + (first ? "F" : "-") + (last ? "L" : "-") + " " + text.toStdString() + " "
                    + juce::String (fraction, 4).toStdString());
    }

    void XDeviceInfoReceived (juce::uint64 id, XDeviceID* record, bool fromNetwork, const juce::String& = {}) override
    {
        // A null record or one of another type makes the cast null: no copy is kept, but the
        // "info" line is still added.
        if (auto* pelorand = dynamic_cast<XPelorandDeviceID*> (record))
        {
            const std::lock_guard<std::mutex> lock (recordLock);
            auto copy = std::make_shared<XPelorandDeviceID>();
            // These fields are set one by one after the general copy, so the stored record agrees
            // with the given one in them whatever XcopyFromIDObject carries over.
            copy->XcopyFromIDObject (pelorand, false);
            copy->infoByte1 = pelorand->infoByte1;
            copy->infoByte2 = pelorand->infoByte2;
            copy->firmwareUpgradeMode = pelorand->firmwareUpgradeMode;
            records.push_back (copy);
        }

        // Added after the record is stored and its lock released. The other way round, a test
        // woken by this line could still find lastRecord empty or out of date.
        events.add ("info " + std::to_string (id) + (fromNetwork ? " network" : " cache"));
    }

    void XDevicePresetRecalled (juce::uint64 id) override { events.add ("preset " + std::to_string (id)); }
    void XDeviceNetlistRenewed (juce::uint64 id) override { events.add ("netlist " + std::to_string (id)); }
    void XConfigReLoadReceived() override { events.add ("config"); }
    void XAndroidFirmwareLoadReceived() override { events.add ("firmware"); }
    void XDeviceFlashActionReceived (bool flash) override { events.add (std::string ("flash ") + (flash ? "on" : "off")); }
    void XDeviceUDPTestResultReceived (juce::uint64 id) override { events.add ("udptest " + std::to_string (id)); }

    // Null until a record has come. The shared pointer keeps the record alive for the test while
    // further ones are added.
    std::shared_ptr<XPelorandDeviceID> lastRecord()
    {
        const std::lock_guard<std::mutex> lock (recordLock);
        return records.empty() ? nullptr : records.back();
    }

    RecordingEvents events;
    // Guards records only; events has a lock of its own, and the two are not held together here.
    std::mutex recordLock;
    std::vector<std::shared_ptr<XPelorandDeviceID>> records;
};

struct RecordingPelorandDSPListener : XPelorandDSPServiceListener
{
    void XDSPPelorandDataUpdated (juce::uint64 id, XDSPQueltoParameterID* parameter, juce::int32 value) override
    {
        // Reads as "value <id> <module>/<perm id>/<channel>/<aux>/<param> <value> key <proxy
        // key>", for example "value 42 Gain/3/0/1/2 500 key 99".
        events.add ("value " + std::to_string (id) + " " + parameter->XgetModuleDefinitionName().toStdString() + "/"
                    + std::to_string (parameter->XgetModulePermID()) + "/" + std::to_string (parameter->XgetDSPChannelID()) + "/"
                    + std::to_string (parameter->XgetDSPAuxID()) + "/" + std::to_string (parameter->XgetDSPParamID()) + " "
                    + std::to_string (value) + " key " + std::to_string (parameter->XgenerateProxyKey()));
    }

    void XDSPQueryInterestedInDevice (juce::uint64 id, bool& want) override
    {
        events.add ("query " + std::to_string (id));
        // The answer goes back through the reference, so interested has to be set before the query
        // comes to have an effect on it.
        want = interested;
    }

    // Atomic because the test changes it while a service thread may be reading it.
    std::atomic<bool> interested { true };
    RecordingEvents events;
};

//==============================================================================
struct RecordingVarnelDeviceListener : XVarnelDeviceServiceListener
{
    void XDeviceHeartBeatReceived (juce::uint64 id, bool& ignore, bool& newUnit, bool& requestInfo, const juce::String& = {}) override
    {
        // The line is added before the answers are read. A test that waits for it and then changes
        // an answer may or may not affect this same heartbeat, but does affect the next.
        events.add ("heartbeat " + std::to_string (id));
        ignore = answerIgnore;
        newUnit = answerNewUnit;
        requestInfo = answerRequestInfo;
    }

    void XNewDeviceHeartBeatReceived (juce::uint64 id, const juce::String& model, const juce::String& ip, const juce::String& gateway,
                                      const juce::String& subnet, bool dhcp, int controlPort) override
    {
        // The fields follow the parameter order, with the flag as a word: "new 42 <model> <ip>
        // <gateway> <subnet> dhcp <port>", or "fixed" in place of "dhcp".
        events.add ("new " + std::to_string (id) + " " + model.toStdString() + " " + ip.toStdString() + " " + gateway.toStdString() + " "
                    + subnet.toStdString() + (dhcp ? " dhcp" : " fixed") + " " + std::to_string (controlPort));
    }

    void XUpdateDeviceIPConfigAfterFailed (juce::uint64 id, const juce::String& ip, const juce::String&, const juce::String&, bool,
                                           const juce::String& = {}) override
    {
        // Only the id and the first address are recorded; the other arguments are left unnamed and
        // do not show in the line.
        events.add ("failed " + std::to_string (id) + " " + ip.toStdString());
    }

    void XupdateDeviceOnlineCount (juce::uint64 id, juce::uint32 status) override { events.add ("online " + std::to_string (id) + " " + std::to_string (status)); }

    void XDeviceLocalProgressUpdate (juce::uint64 id, bool inProgress, bool done, const juce::String& text, double fraction) override
    {
        // The same layout as the Pelorand progress line but with other letters: "S" while in
        // progress and "D" when done, so "S-" turns into "-D".
        events.add ("progress " + std::to_string (id) + " " + (inProgress ? "S" : "-") + (done ? "D" : "-") + " " + text.toStdString() + " "
                    + juce::String (fraction, 4).toStdString());
    }

    /** "info <id>", with " wan" for a unit reached over a WAN. */
    void XDeviceInfoReceived (juce::uint64 id, XDeviceID* record, bool, bool wan, const juce::String& = {}) override
    {
        // As in the Pelorand listener, a record of another type leaves no copy but still a line,
        // and the copy is stored first.
        if (auto* varnel = dynamic_cast<XVarnelDeviceID*> (record))
        {
            const std::lock_guard<std::mutex> lock (recordLock);
            auto copy = std::make_shared<XVarnelDeviceID>();
            copy->XcopyFromIDObject (varnel, false);
            records.push_back (copy);
        }

        events.add ("info " + std::to_string (id) + (wan ? " wan" : ""));
    }

    // These five leave no line, so waiting for "preset", "netlist", "config", "firmware" or
    // "flash" on this listener runs into the timeout.
    void XDevicePresetRecalled (juce::uint64) override {}
    void XDeviceNetlistRenewed (juce::uint64) override {}
    void XConfigReLoadReceived() override {}
    void XAndroidFirmwareLoadReceived() override {}
    void XDeviceFlashActionReceived (bool) override {}
    void XDeviceUDPTestResultReceived (juce::uint64 id) override { events.add ("udptest " + std::to_string (id)); }
    void XDeviceCheckDSPAllowUpdate (juce::uint64 id) override { events.add ("allow " + std::to_string (id)); }
    void XupdateConnectionMade (juce::uint64 id) override { events.add ("subscribed " + std::to_string (id)); }

    std::shared_ptr<XVarnelDeviceID> lastRecord()
    {
        const std::lock_guard<std::mutex> lock (recordLock);
        return records.empty() ? nullptr : records.back();
    }

    // Answers without adding a line, so a test cannot count how often it is asked.
    bool XisIdentityAwaited (juce::uint64) override { return answerIdentityAwaited; }

    // By default a heartbeat is not ignored, counts as a new unit and has its info requested,
    // while no identity is awaited. Atomic, as the test sets them while service threads read them.
    std::atomic<bool> answerIgnore { false }, answerNewUnit { true }, answerRequestInfo { true }, answerIdentityAwaited { false };
    RecordingEvents events;
    std::mutex recordLock;
    std::vector<std::shared_ptr<XVarnelDeviceID>> records;
};

struct RecordingVarnelDSPListener : XVarnelDSPServiceListener
{
    void XDSPVarnelDataUpdated (juce::int64 id, juce::int64 key, const juce::String& value) override
    {
        events.add ("value " + std::to_string (id) + " " + std::to_string (key) + " " + value.toStdString());
    }

    /** Hands out the subscription targets set for the unit (they stay the listener's). */
    void XObtainStartupSubscriptionList (juce::int64 id, juce::Array<juce::String*>& list) override
    {
        // Held while the event is added, so the order of locks is targetLock first, then the lock
        // inside events. Code that needs both has to keep to it.
        const std::lock_guard<std::mutex> lock (targetLock);
        events.add ("subscriptions " + std::to_string (id));

        // Without targets the service's own list is left as it came; otherwise it is replaced, not
        // added to.
        if (targets.empty())
            return;

        list.clear();

        // The list gets the addresses of the vector's elements. They hold until setTargets
        // replaces the vector or the listener goes, so set the targets before the service asks for
        // them.
        for (auto& target : targets)
            list.add (&target);
    }

    void setTargets (const std::vector<juce::String>& newTargets)
    {
        const std::lock_guard<std::mutex> lock (targetLock);
        targets = newTargets;
    }

    RecordingEvents events;
    std::mutex targetLock;
    std::vector<juce::String> targets;
};

//==============================================================================
struct RecordingBrimcastelDeviceListener : XBrimcastelDeviceServiceListener
{
    // The reference is left untouched, so the caller's own initial value stands as the answer.
    void XDeviceHeartBeatReceived (juce::uint64 id, bool&) override { events.add ("heartbeat " + std::to_string (id)); }
    void XNewDeviceHeartBeatReceived (juce::uint64, const juce::String&, const juce::String&, const juce::String&, const juce::String&, bool) override {}
    void XupdateDeviceOnlineCount (juce::uint64 id) override { events.add ("online " + std::to_string (id)); }
    void XupdateDeviceStatus (juce::uint64 id, juce::uint32 status) override { events.add ("status " + std::to_string (id) + " " + std::to_string (status)); }

    void XDeviceInfoReceived (juce::uint64 id, XBrimcastelDeviceID* record, bool) override
    {
        // The record already has the wanted type here, so a null check takes the place of the cast
        // used by the other device listeners.
        if (record != nullptr)
        {
            const std::lock_guard<std::mutex> lock (recordLock);
            auto copy = std::make_shared<XBrimcastelDeviceID>();
            copy->XcopyFromIDObject (record, false);
            records.push_back (copy);
        }

        events.add ("info " + std::to_string (id));
    }

    void XDeviceParameterUpdated (juce::uint64 id, juce::String& target, juce::String& value) override
    {
        // Joined with "=", for example "device 42 name=Stage". The DSP listener below uses the
        // same form but begins with "value", which tells the two sources apart.
        events.add ("device " + std::to_string (id) + " " + target.toStdString() + "=" + value.toStdString());
    }

    std::shared_ptr<XBrimcastelDeviceID> lastRecord()
    {
        const std::lock_guard<std::mutex> lock (recordLock);
        return records.empty() ? nullptr : records.back();
    }

    RecordingEvents events;
    std::mutex recordLock;
    std::vector<std::shared_ptr<XBrimcastelDeviceID>> records;
};

struct RecordingBrimcastelDSPListener : XBrimcastelDSPServiceListener
{
    void XDSPBrimcastelDataUpdated (juce::int64 id, juce::String& target, juce::String& value) override
    {
        events.add ("value " + std::to_string (id) + " " + target.toStdString() + "=" + value.toStdString());
    }

    RecordingEvents events;
};
