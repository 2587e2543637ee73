/*
 * Plays a Varnel unit on the network: it serves control and update connections and a datagram
 * socket, and answers from maps kept in memory. Each stream collects bytes in a buffer,
 * takeMessage cuts frames from it, decode splits them into word and segments, and the request is
 * recorded. On the control side answer applies any scripted behaviour, reads or changes the stored
 * state and gives back the reply's bytes; changed values then go out to subscribed targets over
 * the update streams. The stored state is guarded by lock and the list of update streams by
 * updateLock, while saveState and loadState turn the state into bytes and back.
 */
#include "support/units/SimVarnelUnit.h"

#include "support/units/SimDesignSummary.h"

#include "ids/images/XDSPCardNetlist.h"
#include "net/XTCPVarnelClient.h"
#include "services/XUtility.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace SimVarnelWire
{
    // The word alone decides how segment data is written. A word in neither set, "Ok" included,
    // counts as numeric, so replies to text or binary requests must be given their coding
    // explicitly.
    Coding codingOf (const std::string& word)
    {
        static const std::set<std::string> text { "DevInfo", "HeartBeat", "GetStr", "SetStr", "UpdateStr", "GetFileInfo", "DeleteFile",
                                                  "Run", "Reset", "SetEthernet" };
        static const std::set<std::string> binary { "ProjectGroup", "Upload", "Download", "UploadFile", "DownloadFile" };

        return text.count (word) > 0 ? Coding::text : binary.count (word) > 0 ? Coding::binary : Coding::numeric;
    }

    // Removes zero bytes first, so that the XOR can produce no 0x0D: that byte is the CR that ends
    // a frame. For example 41 00 42 is stuffed to 02 41 02 42 and goes out as 0F 4C 0F 4F.
    std::string stuff (const std::string& data)
    {
        // Blocks of at most 254 non-zero bytes, each led by its length + 1; every byte XOR 0x0D.
        std::string out (1, '\0');
        // Position of the current block's length byte, written as a placeholder and filled in once
        // the block ends.
        size_t code = 0;
        unsigned run = 1;

        for (unsigned char byte : data)
        {
            // The zero itself is not written; the end of a block shorter than 254 bytes stands for
            // it.
            if (byte == 0)
            {
                out[code] = (char) run;
                code = out.size();
                out += '\0';
                run = 1;
                continue;
            }

            out += (char) byte;

            // A full block of 254 bytes gets the code 0xFF, which stands for no zero. Data that
            // ends exactly here is followed by an empty block with code 1.
            if (++run == 0xFF)
            {
                out[code] = (char) 0xFF;
                code = out.size();
                out += '\0';
                run = 1;
            }
        }

        out[code] = (char) run;

        for (auto& c : out)
            c = (char) ((unsigned char) c ^ 0x0D);

        return out;
    }

    // Undoes stuff. Each block but a full one yields a zero byte after it, so the last block
    // yields one that was not in the data.
    std::string unstuff (const std::string& coded)
    {
        std::string out;
        size_t i = 0;

        while (i < coded.size())
        {
            const unsigned code = (unsigned char) coded[i++] ^ 0x0D;

            // The size is checked as well, so a block cut short ends with the input.
            for (unsigned k = 1; k < code && i < coded.size(); ++k)
                out += (char) ((unsigned char) coded[i++] ^ 0x0D);

            if (code != 0xFF)
                out += '\0';
        }

        // Takes off the extra zero of the last block. A result of one byte is left alone, so a
        // lone code 1 decodes to a single zero byte; encode writes empty data as no bytes at all,
        // which comes back empty.
        if (out.size() >= 2)
            out.pop_back();

        return out;
    }

    // Builds ESC, word, blank, the segments joined by ";" and a CR. The targets /A and /B with the
    // data 1 and 2 under the word Set give "Set /A:1;/B:2" between ESC and CR. Without segments
    // the blank still stands, as decode requires it.
    std::string encode (const std::string& word, const std::vector<Segment>& segments, Coding coding)
    {
        std::string bytes = "\x1b" + word + " ";

        for (size_t i = 0; i < segments.size(); ++i)
        {
            if (i > 0)
                bytes += ';';

            bytes += segments[i].target + ":";

            switch (coding)
            {
                case Coding::numeric: bytes += segments[i].data; break;
                // The zero byte ends the data, so text may itself contain ";" or ":".
                case Coding::text:    bytes += segments[i].data + std::string (1, '\0'); break;
                // Stuffed data may contain ";", and decode takes everything up to the closing CR
                // as one segment's data, so a binary message carries one segment.
                case Coding::binary:  bytes += segments[i].data.empty() ? std::string() : stuff (segments[i].data); break;
            }
        }

        return bytes + "\r";
    }

    std::string encode (const std::string& word, const std::vector<Segment>& segments)
    {
        return encode (word, segments, codingOf (word));
    }

    // Expects exactly one frame, as takeMessage cuts it. When it returns false after the word was
    // read, message may already hold part of the content.
    bool decode (const std::string& bytes, Message& message)
    {
        if (bytes.size() < 3 || bytes.front() != '\x1b' || bytes.back() != '\r')
            return false;

        const auto blank = bytes.find (' ');

        if (blank == std::string::npos)
            return false;

        message = {};
        message.word = bytes.substr (1, blank - 1);
        const auto coding = codingOf (message.word);
        size_t at = blank + 1;

        // Skips an optional group in angle brackets before the first target. If the closing
        // bracket is absent, npos + 1 is 0, where the ESC stands, so the loop below does not run
        // and the message has no segments.
        if (at < bytes.size() && bytes[at] == '<')
            at = bytes.find ('>', at) + 1;

        // Ends at the first byte that does not open a target; what follows it is ignored and the
        // message still counts as decoded.
        while (at < bytes.size() && bytes[at] == '/')
        {
            const auto colon = bytes.find (':', at);

            if (colon == std::string::npos)
                return false;

            Segment segment { bytes.substr (at, colon - at), {} };
            at = colon + 1;

            if (coding == Coding::binary)
            {
                segment.data = unstuff (bytes.substr (at, bytes.size() - 1 - at));
                // Set on the closing CR, which ends the loop.
                at = bytes.size() - 1;
            }
            else if (coding == Coding::text)
            {
                const auto nul = bytes.find ('\0', at);

                if (nul == std::string::npos)
                    return false;

                segment.data = bytes.substr (at, nul - at);
                at = nul + 1;
            }
            else
            {
                // An end is found here in every case, because the last byte was checked to be a CR
                // and lies behind the colon.
                const auto end = bytes.find_first_of (";\r", at);
                segment.data = bytes.substr (at, end - at);
                at = end;
            }

            if (at < bytes.size() && bytes[at] == ';')
                ++at;

            message.segments.push_back (segment);
        }

        return true;
    }

    // Cuts the first whole frame out of a stream buffer; call it until it returns false, since one
    // read may bring several frames. A frame without its CR stays in the buffer until more bytes
    // are appended.
    bool takeMessage (std::string& bytes, std::string& message)
    {
        const auto start = bytes.find ('\x1b');

        if (start == std::string::npos)
        {
            // With no ESC in the buffer nothing in it can become part of a frame.
            bytes.clear();
            return false;
        }

        const auto end = bytes.find ('\r', start);

        if (end == std::string::npos)
            return false;

        message = bytes.substr (start, end - start + 1);
        // Erases from the very beginning, so stray bytes before the ESC go as well.
        bytes.erase (0, end + 1);
        return true;
    }

    std::string macText (unsigned long long deviceID)
    {
        // Six pairs of digits, five dashes and the terminating zero make 18.
        char text[18];
        // Highest byte first: 0x001A2B3C4D5E gives 00-1A-2B-3C-4D-5E. Bits above the 48th are
        // masked away.
        std::snprintf (text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", (unsigned) (deviceID >> 40) & 0xFF, (unsigned) (deviceID >> 32) & 0xFF,
                       (unsigned) (deviceID >> 24) & 0xFF, (unsigned) (deviceID >> 16) & 0xFF, (unsigned) (deviceID >> 8) & 0xFF,
                       (unsigned) deviceID & 0xFF);
        return text;
    }
}

namespace SimVarnelUnitDetail
{
    std::string md5 (const std::string& data)
    {
        return juce::MD5 (data.data(), data.size()).toHexString().toStdString();
    }

    // Big-endian, as presetHeader reads it: 258 gives the bytes 01 02. The braces list single
    // characters, so zero bytes are kept.
    std::string u16 (unsigned value) { return { (char) ((value >> 8) & 0xFF), (char) (value & 0xFF) }; }
    // The same over four bytes: 80 gives 00 00 00 50. Higher bits of a wider value are dropped.
    std::string u32 (unsigned long value)
    {
        return { (char) ((value >> 24) & 0xFF), (char) ((value >> 16) & 0xFF), (char) ((value >> 8) & 0xFF), (char) (value & 0xFF) };
    }

    // Cuts or zero-fills the text to the exact width; a text that fills the width has no zero
    // after it.
    std::string field (const std::string& text, size_t width)
    {
        auto bytes = text.substr (0, width);
        bytes.resize (width, '\0');
        return bytes;
    }

    /** A control-logic or binary target: its data is text ending in a zero byte. */
    bool isTextTarget (const std::string& target)
    {
        return target.rfind ("/CTL", 0) == 0 || target.rfind ("/D_B", 0) == 0;
    }

    /** A target of the design (a DSP or control-logic parameter), not one of the unit itself. */
    bool isParameterTarget (const std::string& target)
    {
        for (const char* own : { "/Dev/", "/Sys/", "/Int/", "/CPU/" })
            if (target.rfind (own, 0) == 0)
                return false;

        return ! target.empty() && target[0] == '/';
    }

    /** Pairs as the design images and the current values hold them: target ":" data, joined by
        ";", the data of a text target ending in a zero byte, the last pair closed by a CR.
        False unless the bytes are exactly that (nothing at all is no pairs). */
    bool readPairs (const std::string& bytes, std::vector<SimVarnelWire::Segment>& pairs)
    {
        pairs.clear();
        size_t at = 0;

        while (at < bytes.size())
        {
            const auto colon = bytes.find (':', at);

            // The colon must come before any separator; otherwise it would belong to a later pair
            // and this one would have no data.
            if (bytes[at] != '/' || colon == std::string::npos || bytes.find_first_of (";\r", at) < colon)
                return false;

            auto target = bytes.substr (at, colon - at);
            // In a text target just the zero byte ends the data, so ";" and CR may stand inside
            // it.
            const auto end = isTextTarget (target) ? bytes.find ('\0', colon + 1) : bytes.find_first_of (";\r", colon + 1);

            if (end == std::string::npos)
                return false;

            pairs.push_back ({ std::move (target), bytes.substr (colon + 1, end - colon - 1) });
            // Steps over the zero byte of a text, but stays on the separator of other data, so
            // that both kinds are looked at alike below.
            at = bytes[end] == '\0' ? end + 1 : end;

            // A CR is accepted solely as the very last byte.
            if (at < bytes.size() && bytes[at] == '\r')
                return at + 1 == bytes.size();

            if (at >= bytes.size() || bytes[at] != ';')
                return false;

            ++at;
        }

        // Reached with empty input, which is valid, or after a trailing ";", which is refused
        // because pairs were already read.
        return pairs.empty();
    }

    // The counterpart of readPairs, in the map's order. Values of the unit itself, such as
    // /Dev/Name, are left out.
    std::string writePairs (const std::map<std::string, std::string>& values)
    {
        std::string bytes;

        for (const auto& [target, data] : values)
        {
            if (! isParameterTarget (target))
                continue;

            if (! bytes.empty())
                bytes += ';';

            bytes += target + ":" + data;

            if (isTextTarget (target))
                bytes += '\0';
        }

        // No values give no bytes: a lone CR would be refused by readPairs.
        return bytes.empty() ? bytes : bytes + "\r";
    }

    /** The parameter values of a netlist: the pairs of its parameter section, which follows 0
        to 3 core blocks and the fixed sections and runs to the image's end. False when no core
        count gives a section of pairs. */
    bool designValues (const std::string& netlist, std::vector<SimVarnelWire::Segment>& pairs)
    {
        // The image is tried with each number of cores in turn; a wrong one is rejected because
        // readPairs accepts a section only when it fits to the last byte.
        for (size_t cores = 0; cores <= XDSPCardNetlist::C_maxCores; ++cores)
        {
            const auto start = cores * XDSPCardNetlist::C_blockSize + XDSPCardNetlist::C_parameterSection;

            // An image that ends right where the section would begin is a design without
            // parameters, not an error.
            if (start == netlist.size())
            {
                pairs.clear();
                return true;
            }

            if (start < netlist.size() && netlist[start] == '/' && readPairs (netlist.substr (start), pairs))
                return true;
        }

        return false;
    }

    /** The values of a stored preset: an 80-byte header (its data size, big-endian, at byte 2)
        and the pairs. */
    bool presetValues (const std::string& preset, std::vector<SimVarnelWire::Segment>& pairs)
    {
        constexpr size_t headerSize = 80;

        if (preset.size() < headerSize)
            return false;

        size_t size = 0;

        // Highest byte first: 00 00 01 2C gives 300.
        for (size_t i = 2; i < 6; ++i)
            size = (size << 8) | (unsigned char) preset[i];

        // Bytes behind the announced size are ignored. If there are fewer, readPairs gets what is
        // there and refuses a pair cut short.
        return readPairs (preset.substr (headerSize, size), pairs);
    }

    /** The number (bytes 0-1), data size (2-5), name (7-38) and hash text (39-70) of a stored
        preset's header, as the preset table reports them; false for bytes shorter than it. */
    bool presetHeader (const std::string& preset, int& slot, unsigned long& size, std::string& name, std::string& hash)
    {
        // The four results are left untouched when this fails.
        if (preset.size() < 80)
            return false;

        const auto number = [&preset] (size_t from, size_t count)
        {
            unsigned long value = 0;

            for (size_t i = from; i < from + count; ++i)
                value = (value << 8) | (unsigned char) preset[i];

            return value;
        };
        const auto text = [&preset] (size_t from, size_t width)
        {
            const auto bytes = preset.substr (from, width);
            // A text without a zero byte uses its whole width.
            return bytes.substr (0, bytes.find ('\0'));
        };

        slot = (int) number (0, 2);
        size = number (2, 4);
        name = text (7, 32);
        hash = text (39, 32);
        return true;
    }

    /** The path and range of a file target "path[start end total]". */
    bool splitRange (const std::string& target, std::string& path, unsigned long& start, unsigned long& end, unsigned long& total)
    {
        // Searched from the end, so the path itself may contain a bracket. "/a/b[0 512 2048]"
        // gives the path /a/b, start 0, end 512 and total 2048.
        const auto open = target.rfind ('[');

        if (open == std::string::npos || target.back() != ']')
            return false;

        path = target.substr (0, open);
        return std::sscanf (target.c_str() + open + 1, "%lu %lu %lu", &start, &end, &total) == 3;
    }
}

using SimVarnelWire::Segment;

//==============================================================================
SimVarnelUnit::SimVarnelUnit (SimUnitNetwork& simNetwork, unsigned long long id, const std::string& model)
    : address (simNetwork.allocateAddress()), deviceID (id), network (simNetwork)
{
    // The highest of the six bytes comes first: shifts of 40 down to 0.
    for (int i = 0; i < 6; ++i)
        identity.deviceMac[i] = (unsigned char) (id >> (40 - 8 * i));

    identity.deviceID = id;
    identity.deviceModelName = model;
    identity.deviceName = "Varnel " + juce::String::toHexString ((juce::int64) (id & 0xFFFF));
    identity.deviceVersion = "2.4.1-1.3";
    // Taken from the network's plan, so that units differ in address and share their ports.
    identity.controlPort = network.varnel.controlPort;
    identity.updatePort = network.varnel.updatePort;
    std::memcpy (identity.deviceSubnetMask, juce::IPAddress (network.mask()).address, 4);
    std::memcpy (identity.deviceGateway, juce::IPAddress (network.gateway()).address, 4);
    unsigned char ip[4] = {};
    juce::IPAddress parsed (address);
    std::memcpy (ip, parsed.address, 4);
    identity.XsetDeviceIP (ip);
    identity.dhcpEnabled = 0;
    identity.samplingRate = 0; // the code of 48 kHz, as a unit reports its rate
    identity.serialNumber = "SN-" + juce::String ((int) (id & 0xFFFF));

    TestStreamAcceptor::Options options;
    options.address = address;
    options.port = network.varnel.controlPort;
    control = std::make_unique<TestStreamAcceptor> (options, [this] (TestStream& s) { serveControl (s); });
    options.port = network.varnel.updatePort;
    update = std::make_unique<TestStreamAcceptor> (options, [this] (TestStream& s) { serveUpdate (s); });
    // A datagram can arrive before this assignment is done. The handler then spins until
    // datagramSocket is no longer negative, so the member must hold a negative value up to this
    // point.
    datagramSocket = network.openDatagram (address, network.varnel.unitUDPPort,
                                           SimUnitNetwork::replyingThrough (datagramSocket, [this] (const std::string& bytes) { onDatagram (bytes); }));
}

SimVarnelUnit::~SimVarnelUnit()
{
    // Comes first, because a request waiting in holdHere or pauseHere would otherwise keep its
    // connection's handler from returning.
    scripts.closeAll();
    // After this no datagram handler touches the object any more.
    network.closeDatagram (datagramSocket);
    control.reset();
    // Taken because setUpdateListening replaces the same acceptor.
    const std::lock_guard<std::mutex> guard (listeningLock);
    update.reset();
}

// Called from the connections' handlers and the datagram handler alike, hence the lock. The link
// number tells connections apart.
void SimVarnelUnit::record (const std::string& channel, const SimVarnelWire::Message& message, const std::string& bytes, int link)
{
    const std::lock_guard<std::mutex> guard (lock);
    requests.push_back ({ channel, message, bytes, link });
}

std::vector<SimVarnelUnit::Request> SimVarnelUnit::received()
{
    const std::lock_guard<std::mutex> guard (lock);
    // A copy, so that callers can go through it while further requests come in.
    return requests;
}

// Takes the lock through received, so it must not be called with the lock held.
std::vector<std::string> SimVarnelUnit::receivedWords (const std::string& channel, bool withKeepAlives)
{
    std::vector<std::string> words;

    for (const auto& request : received())
        if (request.channel == channel && (withKeepAlives || request.message.word != "KeepAlive"))
            words.push_back (request.message.word);

    return words;
}

bool SimVarnelUnit::lastLinkKeptAlive()
{
    const auto requests = received();
    const auto onControl = [] (const Request& r) { return r.channel == "control"; };
    // Searched from the end: the last control request that is not itself a KeepAlive names the
    // link in question.
    const auto last = std::find_if (requests.rbegin(), requests.rend(), [&] (const Request& r)
    {
        return onControl (r) && r.message.word != "KeepAlive";
    });

    // Without such a request the answer is false. With DevInfo on link 1 and Get on link 2, a
    // KeepAlive counts if it came on link 2.
    return last != requests.rend() && std::any_of (requests.begin(), requests.end(), [&] (const Request& r)
    {
        return onControl (r) && r.link == last->link && r.message.word == "KeepAlive";
    });
}

// Counts from the last clearReceived on, with KeepAlives included, so requests that came before
// the call count as well.
bool SimVarnelUnit::waitForRequests (const std::string& channel, size_t count, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (receivedWords (channel, true).size() < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}

void SimVarnelUnit::clearReceived()
{
    const std::lock_guard<std::mutex> guard (lock);
    requests.clear();
}

void SimVarnelUnit::setValue (const std::string& target, const std::string& newValue, bool pushAsString)
{
    {
        // The lock is given back before pushValue, which takes the same mutex again.
        const std::lock_guard<std::mutex> guard (lock);
        values[target] = newValue;
    }

    pushValue (target, newValue, pushAsString);
}

std::string SimVarnelUnit::value (const std::string& target)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = values.find (target);
    // A target that was never set and one set to nothing look the same to the caller.
    return found != values.end() ? found->second : std::string();
}

// Stores the bytes without the effects of an Upload: no entry in the preset table and no values
// read from a netlist. Data set for /Dev/CurrentValue is what a Download returns from then on, in
// place of the list built from the values.
void SimVarnelUnit::setBlob (const std::string& target, const std::string& data)
{
    const std::lock_guard<std::mutex> guard (lock);
    blobs[target] = data;
}

std::string SimVarnelUnit::blob (const std::string& target)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = blobs.find (target);
    return found != blobs.end() ? found->second : std::string();
}

void SimVarnelUnit::setFile (const std::string& path, const std::string& data)
{
    const std::lock_guard<std::mutex> guard (lock);
    // Stored as given; damage asked for by damageStoredFile applies to uploads over the network.
    files[path] = data;
}

std::string SimVarnelUnit::file (const std::string& path)
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = files.find (path);
    return found != files.end() ? found->second : std::string();
}

// Leaves a file already stored as it is. Each later upload of the path that begins at offset 0
// gets its first byte inverted, so the hash reported by GetFileInfo no longer matches what was
// sent.
void SimVarnelUnit::damageStoredFile (const std::string& path)
{
    const std::lock_guard<std::mutex> guard (lock);
    damagedFiles.insert (path);
}

void SimVarnelUnit::setPresetTable (const std::vector<Preset>& table)
{
    const std::lock_guard<std::mutex> guard (lock);
    presets = table;
}

void SimVarnelUnit::setUpdateListening (bool on)
{
    // Held throughout, and always taken before lock, so that the acceptor is not made and dropped
    // at the same time.
    const std::lock_guard<std::mutex> guard (listeningLock);

    if (! on)
    {
        update.reset();
        const std::lock_guard<std::mutex> values (lock);
        // Subscriptions belong to the unit, not to a connection, so they have to be cleared
        // explicitly when listening ends.
        subscribed.clear();
        return;
    }

    // Switching on twice keeps the acceptor and its connections.
    if (update == nullptr)
    {
        TestStreamAcceptor::Options options;
        options.address = address;
        options.port = network.varnel.updatePort;
        update = std::make_unique<TestStreamAcceptor> (options, [this] (TestStream& s) { serveUpdate (s); });
    }
}

std::vector<std::string> SimVarnelUnit::subscriptions()
{
    const std::lock_guard<std::mutex> guard (lock);
    return subscribed;
}

//==============================================================================
void SimVarnelUnit::sendDatagram (const std::string& bytes)
{
    // Sent through the unit's own socket, so that the PC sees the unit's address as the sender.
    SimUnitNetwork::sendDatagram (datagramSocket, network.pcAddress(), network.varnel.serverPort, bytes);
}

void SimVarnelUnit::sendHeartbeat (unsigned heartbeatStatus, const std::string& destination, const std::string& source)
{
    // An empty source means this unit; a given one lets the heartbeat carry another MAC while the
    // address stays this unit's.
    const auto mac = source.empty() ? SimVarnelWire::macText (deviceID) : source;
    sendDatagram (SimVarnelWire::encode ("HeartBeat", { { "/Int/SrcMac", mac }, { "/Int/DestMac", destination },
                                                        { "/Sys/CtrlPort", std::to_string (identity.controlPort) },
                                                        { "/Sys/Status", std::to_string (heartbeatStatus) }, { "/Sys/Ip", address },
                                                        { "/Dev/Model", identity.deviceModelName.toStdString() },
                                                        { "/Sys/Gateway", network.gateway() }, { "/Sys/Subnet", network.mask() },
                                                        { "/Sys/Dhcp", identity.dhcpEnabled != 0 ? "1" : "0" } }));
}

void SimVarnelUnit::push (const std::string& bytes)
{
    // Held while writing: a stream cannot be taken off the list by its handler meanwhile, and two
    // pushes do not mix on one connection.
    const std::lock_guard<std::mutex> guard (updateLock);

    for (auto* stream : updateStreams)
        stream->write (bytes);
}

// Sends a value to every update stream, provided that some connection has subscribed to the
// target. The decision is made under the lock and the sending happens after it.
void SimVarnelUnit::pushValue (const std::string& target, const std::string& newValue, bool asString)
{
    bool wanted = false;

    {
        const std::lock_guard<std::mutex> guard (lock);
        wanted = std::find (subscribed.begin(), subscribed.end(), target) != subscribed.end();
        // A target last written with SetStr is pushed as text even if the caller did not ask for
        // it.
        asString = asString || textTargets.count (target) > 0 || SimVarnelUnitDetail::isTextTarget (target);
    }

    if (wanted)
        push (SimVarnelWire::encode (asString ? "UpdateStr" : "Update", { { target, newValue } }));
}

void SimVarnelUnit::onDatagram (const std::string& bytes)
{
    SimVarnelWire::Message message;

    // What cannot be decoded is dropped before it is recorded, so it does not show in received.
    if (! SimVarnelWire::decode (bytes, message))
        return;

    record ("udp", message, bytes);

    // Other words are recorded and have no further effect.
    if (message.word != "Run")
        return;

    std::string requester;
    bool test = false;

    for (const auto& segment : message.segments)
    {
        // The requester's MAC goes back as the destination of the reply. A destination that is
        // neither this unit nor all zeros means another unit, and the datagram is left unanswered.
        if (segment.target == "/Int/SrcMac")
            requester = segment.data;
        else if (segment.target == "/Int/DestMac" && segment.data != SimVarnelWire::macText (deviceID) && segment.data != "00-00-00-00-00-00")
            return;
        else if (segment.target == "/Int/UdpTest")
            test = true;
    }

    if (test)
        sendDatagram (SimVarnelWire::encode ("Run", { { "/Int/SrcMac", SimVarnelWire::macText (deviceID) }, { "/Int/DestMac", requester },
                                                      { "/Int/UdpTestResp", "1" } }));
}

//==============================================================================
void SimVarnelUnit::serveControl (TestStream& stream)
{
    // Numbered from one counter shared with the update connections, so a link number is unique
    // within the unit.
    const int link = ++linksTaken;
    std::string pending, message;
    // One mebibyte, kept on the heap rather than on the handler's stack.
    std::vector<char> chunk (1 << 20);

    for (;;)
    {
        const int n = stream.read (chunk.data(), (int) chunk.size(), 20);

        // A negative count ends the service. Zero appends nothing, and the loop reads again.
        if (n < 0)
            return;

        pending.append (chunk.data(), (size_t) n);

        while (SimVarnelWire::takeMessage (pending, message))
        {
            SimVarnelWire::Message request;

            // Skipped without a record and without an answer; the connection stays open.
            if (! SimVarnelWire::decode (message, request))
                continue;

            record ("control", request, message, link);
            // Read before answer, which may wait at the gate: a held request is answered in the
            // mode that was set when it came.
            const auto mode = misbehaviour.load();
            bool reply = true, closeAfter = false;
            int truncate = -1, againAfterMs = -1;
            auto bytes = answer (request, reply, closeAfter, truncate, againAfterMs);

            // Checked before any writing, so the client sees the connection end in place of an
            // answer.
            if (closeAfter)
            {
                stream.shutdown();
                return;
            }

            // The minimum keeps resize from lengthening a short answer with zero bytes.
            if (truncate >= 0)
                bytes.resize (std::min (bytes.size(), (size_t) truncate));

            // The misbehaviour is applied to the bytes as already truncated.
            if (reply && mode != SimMisbehaviour::silent)
                stream.write (misbehaved (mode, request, bytes));

            // A unit that answers twice, the second time late: the next request waits for it.
            if (reply && againAfterMs >= 0)
            {
                scripts.pauseHere (againAfterMs);
                stream.write (bytes);
            }
        }
    }
}

void SimVarnelUnit::serveUpdate (TestStream& stream)
{
    const int link = ++linksTaken;
    ++updateConnections;

    {
        // Registered before the first read, so that pushes reach a connection that has sent
        // nothing yet.
        const std::lock_guard<std::mutex> guard (updateLock);
        updateStreams.push_back (&stream);
    }

    std::string pending, message;
    char chunk[65536];

    for (;;)
    {
        const int n = stream.read (chunk, sizeof chunk, 20);

        if (n < 0)
            break;

        pending.append (chunk, (size_t) n);

        while (SimVarnelWire::takeMessage (pending, message))
        {
            SimVarnelWire::Message request;

            if (! SimVarnelWire::decode (message, request))
                continue;

            record ("update", request, message, link);
            // Taken anew for each message and dropped before the next read, as pushValue needs the
            // same lock.
            const std::lock_guard<std::mutex> guard (lock);

            for (const auto& segment : request.segments)
            {
                // Targets are added without a look for duplicates: two Subscribes give two
                // entries, the value is still pushed once, and one Unsubscribe removes both.
                if (request.word == "Subscribe")
                    subscribed.push_back (segment.target);
                else if (request.word == "Unsubscribe")
                    subscribed.erase (std::remove (subscribed.begin(), subscribed.end(), segment.target), subscribed.end());
            }
        }
    }

    // The list holds bare pointers, so the stream must be off it before this handler returns.
    const std::lock_guard<std::mutex> guard (updateLock);
    updateStreams.erase (std::remove (updateStreams.begin(), updateStreams.end(), &stream), updateStreams.end());
    --updateConnections;
}

// Builds the segments in three layers, of which the later wins: the identity, then a name stored
// under /Dev/Name, then whatever setInfoSegment was given.
std::string SimVarnelUnit::deviceInfo (const std::string& requester)
{
    const auto& id = identity;
    std::vector<Segment> segments {
        { "/Int/SrcMac", SimVarnelWire::macText (deviceID) }, { "/Int/DestMac", requester },
        { "/Sys/Ip", address }, { "/Sys/Gateway", network.gateway() }, { "/Sys/Subnet", network.mask() },
        { "/Sys/Dhcp", id.dhcpEnabled != 0 ? "1" : "0" },
        { "/Sys/CtrlPort", std::to_string (id.controlPort) }, { "/Sys/UpdatePort", std::to_string (id.updatePort) },
        { "/Sys/Mac", SimVarnelWire::macText (deviceID) }, { "/Sys/Version", id.deviceVersion.toStdString() },
        { "/Sys/TimeZone", id.timeZone.toStdString() }, { "/Sys/NTPEnable", id.ntpEnabled ? "1" : "0" },
        { "/Dev/Model", id.deviceModelName.toStdString() }, { "/Dev/Name", id.deviceName.toStdString() },
        { "/Dev/SerialNumber", id.serialNumber.toStdString() }, { "/Dev/SamplingRate", std::to_string (id.samplingRate) },
        { "/Dev/CardID/Dante", std::to_string (id.cardObjectID[0]) },
    };

    // Slot 0 was reported above as the Dante card. An object ID of 0 means that nothing is
    // reported for the slot.
    for (int slot = 1; slot <= 24; ++slot)
        if (id.cardObjectID[slot] != 0)
        {
            segments.push_back ({ "/Dev/CardID/" + std::to_string (slot), std::to_string (id.cardObjectID[slot]) });
            segments.push_back ({ "/Dev/CardVersion/" + std::to_string (slot), id.cardVersion[slot].toStdString() });
        }

    if (id.thirdPartyControl)
        segments.push_back ({ "/Dev/3rdPartyCtl", "1" });

    // Taken here, so deviceInfo must be called without the lock; answer does so before its own
    // locked part.
    const std::lock_guard<std::mutex> guard (lock);

    // The name a load gave it ("SetStr /Dev/Name") is the name it reports.
    if (const auto name = values.find ("/Dev/Name"); name != values.end())
        for (auto& segment : segments)
            if (segment.target == "/Dev/Name")
                segment.data = name->second;

    for (const auto& [target, data] : infoSegments)
    {
        // The name is captured through an initializer because C++17 does not let a lambda capture
        // a structured binding directly.
        auto found = std::find_if (segments.begin(), segments.end(), [&name = target] (const Segment& s) { return s.target == name; });

        if (found != segments.end())
            found->data = data;
        else
            segments.push_back ({ target, data });
    }

    // Text is given explicitly, since the word "Ok" by itself would select the numeric coding.
    return SimVarnelWire::encode ("Ok", segments, SimVarnelWire::Coding::text);
}

// Clears what was loaded into the unit. The identity, the subscriptions, the info segments and the
// list of files to damage stay.
void SimVarnelUnit::factoryReset()
{
    const std::lock_guard<std::mutex> guard (lock);
    values.clear();
    blobs.clear();
    files.clear();
    presets.clear();
    textTargets.clear();
}

void SimVarnelUnit::setInfoSegment (const std::string& target, const std::string& data)
{
    const std::lock_guard<std::mutex> guard (lock);
    infoSegments[target] = data;
}

// Works out the reply to one control request. The caller sets defaults for the four references and
// acts on them afterwards: no reply, close, cut to a length, or send again after a time. Must be
// called without the lock, which is taken further down.
std::string SimVarnelUnit::answer (const SimVarnelWire::Message& request, bool& reply, bool& closeAfter, int& truncate, int& againAfterMs)
{
    using SimVarnelWire::encode;
    using namespace SimVarnelUnitDetail;

    const auto& word = request.word;
    const auto coding = SimVarnelWire::codingOf (word);
    const auto firstTarget = request.segments.empty() ? std::string() : request.segments[0].target;

    // Firmware runs are sent without waiting for an answer; the unit keeps the upgrade kind it was told.
    if (firstTarget == "/Dev/FirmwareRun")
    {
        reply = false;

        if (word == "SetStr")
        {
            const std::lock_guard<std::mutex> guard (lock);
            values[firstTarget] = request.segments[0].data;
        }

        return {};
    }

    // A script for the first target goes before one for the word. The word's script is asked, and
    // used up by one, only when the target's gives normal, which includes the requests its after
    // count lets pass.
    auto behaviour = scripts.take (firstTarget);

    if (behaviour.kind == SimBehaviour::normal)
        behaviour = scripts.take (word);

    // The cases that return leave the stored state untouched: a Set answered busy changes nothing.
    // Those that break go on to the normal handling, so a held or delayed Set takes effect after
    // its wait.
    switch (behaviour.kind)
    {
        case SimBehaviour::busy:       return encode ("Error", { { "/Int/Error", "10" } }, SimVarnelWire::Coding::numeric);
        case SimBehaviour::resultCode: return encode ("Error", { { "/Int/Error", std::to_string (behaviour.value) } }, SimVarnelWire::Coding::numeric);
        case SimBehaviour::close:      closeAfter = true; return {};
        // Waits before the lock is taken, so other connections are still served meanwhile.
        case SimBehaviour::hold:       scripts.holdHere(); break;
        case SimBehaviour::truncate:   truncate = behaviour.value; break;
        case SimBehaviour::delay:      scripts.pauseHere (behaviour.value); break;
        case SimBehaviour::twice:      againAfterMs = behaviour.value; break;
        case SimBehaviour::bareOk:     return encode ("Ok", {});
        default: break;
    }

    if (word == "DevInfo")
    {
        std::string requester;

        for (const auto& segment : request.segments)
            if (segment.target == "/Int/SrcMac")
                requester = segment.data;

        // The requester's MAC is returned as the destination, and stays empty when the request
        // named none.
        return deviceInfo (requester);
    }

    if (word == "KeepAlive")
        return encode ("KeepAlive", { { "/Sys/UpdatePort", std::to_string (identity.updatePort) }, { "/Sys/Status", std::to_string (status.load()) } });

    std::vector<Segment> answers;
    // Gathered under the lock and sent after it, because pushValue takes the lock itself.
    std::vector<std::pair<std::string, std::string>> pushes;

    {
        const std::lock_guard<std::mutex> guard (lock);

        for (const auto& segment : request.segments)
        {
            const auto& target = segment.target;

            if (word == "Get" || word == "GetStr")
            {
                const auto found = values.find (target);
                // An unknown target is answered with empty data rather than left out, so answers
                // line up with the targets asked.
                answers.push_back ({ target, found != values.end() ? found->second : std::string() });
            }
            else if (word == "Set" || word == "SetStr")
            {
                values[target] = segment.data;

                // Remembers the form of the last write, which pushValue uses to choose between
                // UpdateStr and Update.
                if (word == "SetStr")
                    textTargets.insert (target);
                else
                    textTargets.erase (target);

                pushes.emplace_back (target, segment.data);

                // Runs after the value itself is stored and queued, so the preset number is pushed
                // before the values it brings.
                if (target == "/Dev/CurrentPreset")
                    recallPreset (segment.data, pushes);
            }
            else if (word == "Upload")
            {
                blobs[target] = segment.data;
                std::vector<Segment> design;
                Preset stored;

                // A stored preset's header is the unit's record of it: the preset table follows.
                if (presetTableFollowsUploads && target.rfind ("/Dev/Preset/", 0) == 0
                    && SimVarnelUnitDetail::presetHeader (segment.data, stored.slot, stored.size, stored.name, stored.hash))
                {
                    // One entry per slot: a preset uploaded again replaces its earlier entry.
                    presets.erase (std::remove_if (presets.begin(), presets.end(), [&] (const Preset& p) { return p.slot == stored.slot; }),
                                   presets.end());
                    presets.push_back (stored);
                }

                // The unit runs the new design with its values; the old design's are gone.
                if (target == "/Dev/Netlist" && designValues (segment.data, design))
                {
                    // erase returns the next iterator, which keeps the loop valid. Values of the
                    // unit itself, such as /Dev/Name, are kept.
                    for (auto it = values.begin(); it != values.end();)
                        it = isParameterTarget (it->first) ? values.erase (it) : std::next (it);

                    for (const auto& pair : design)
                        values[pair.target] = pair.data;
                }
            }
            else if (word == "Run")
            {
                const auto found = values.find ("/Dev/PowerOnPreset");

                // Running a netlist recalls the power-on preset, if one was set, over the values
                // the design brought.
                if (target == "/Dev/NetlistRun" && found != values.end())
                    recallPreset (found->second, pushes);
            }
            else if (word == "Download" && target == "/Dev/CurrentValue")
            {
                const auto given = blobs.find (target);
                answers.push_back ({ target, given != blobs.end() ? given->second : currentValues() });
            }
            else if (word == "Download")
            {
                if (target == "/Dev/PresetInfo")
                {
                    std::string table;

                    // A record is 2 + 4 + 1 + 32 + 32 + 9 = 80 bytes, with the fields at the
                    // offsets where presetHeader reads them.
                    for (const auto& p : presets)
                        table += u16 ((unsigned) p.slot) + u32 (p.size) + std::string (1, '\0') + field (p.name, 32) + field (p.hash, 32)
                               + std::string (9, '\0');

                    answers.push_back ({ target, table });
                }
                else
                {
                    const auto found = blobs.find (target);
                    answers.push_back ({ target, found != blobs.end() ? found->second : std::string() });
                }
            }
            else if (word == "GetFileInfo")
            {
                const auto found = files.find (target);

                // For an absent file the answer is "Ok" without segments, which is how the client
                // can tell it from an empty file with size 0.
                if (found != files.end())
                {
                    answers.push_back ({ "/CPU/File/Info/size", std::to_string (found->second.size()) });
                    answers.push_back ({ "/CPU/File/Info/hash", md5 (found->second) });
                }
            }
            else if (word == "DeleteFile")
            {
                files.erase (target);
            }
            else if (word == "UploadFile" || word == "DownloadFile")
            {
                std::string path;
                unsigned long start = 0, end = 0, total = 0;

                // Returns out of the loop; no pushes are lost, as the file words queue none.
                if (! splitRange (target, path, start, end, total))
                    return encode ("Error", { { "/Int/Error", "1" } }, SimVarnelWire::Coding::numeric);

                if (word == "DownloadFile")
                {
                    // A file the unit does not have reads as nothing (and stays absent).
                    const auto found = files.find (path);
                    // The temporary string lives as long as the reference bound to it, so this
                    // holds for an absent file too.
                    const auto& content = found != files.end() ? found->second : std::string();
                    // The end is exclusive: a range of 0 to 512 gives 512 bytes, fewer if the file
                    // is shorter, and none from its end on.
                    answers.push_back ({ target, start < content.size() ? content.substr (start, end - start) : std::string() });
                    continue;
                }

                auto& content = files[path];

                {
                    // A file written from its start is a new file of the announced size.
                    if (start == 0)
                        content.assign (total, '\0');

                    // Makes room for a later chunk even if the file is still shorter than the
                    // chunk's end. With a total of 2048 the first chunk already made 2048 bytes,
                    // and a chunk from 512 to 1024 changes nothing here.
                    content.resize (std::max (content.size(), (size_t) end));
                    content.replace (start, segment.data.size(), segment.data);

                    // Done with the first chunk alone: inverting again with a later one would
                    // restore the byte.
                    if (start == 0 && ! content.empty() && damagedFiles.count (path) != 0)
                        content[0] = (char) ~content[0];
                }
            }
        }
    }

    for (const auto& [target, newValue] : pushes)
        pushValue (target, newValue, false);

    // Uses the request's coding, so a Download is answered in binary and a GetStr in text,
    // although the word is "Ok" for both.
    return encode ("Ok", answers, coding);
}

// Reads the values without locking; answer calls it with the lock held.
std::string SimVarnelUnit::currentValues()
{
    return SimVarnelUnitDetail::writePairs (values);
}

// Writes a stored preset's values over the current ones and queues the changed ones in pushes. The
// caller holds the lock and sends the pushes after releasing it.
void SimVarnelUnit::recallPreset (const std::string& number, std::vector<std::pair<std::string, std::string>>& pushes)
{
    int slot = -1;

    // Text that does not begin with a number, or a number outside 0 to 199, recalls nothing.
    if (std::sscanf (number.c_str(), "%d", &slot) != 1 || slot < 0 || slot > 199)
        return;

    // Numbers count from 0 and the stored targets from 1: "0" recalls /Dev/Preset/1 and "199"
    // recalls /Dev/Preset/200.
    const auto stored = blobs.find ("/Dev/Preset/" + std::to_string (slot + 1));
    std::vector<Segment> preset;

    if (stored == blobs.end() || ! SimVarnelUnitDetail::presetValues (stored->second, preset))
        return;

    for (const auto& pair : preset)
        if (SimVarnelUnitDetail::isParameterTarget (pair.target))
        {
            auto& held = values[pair.target];

            // Compared before the assignment below; a value that stays the same is not pushed.
            if (held != pair.data)
                pushes.emplace_back (pair.target, pair.data);

            held = pair.data;
        }
}

//==============================================================================
std::string SimVarnelUnit::misbehaved (SimMisbehaviour mode, const SimVarnelWire::Message& request, const std::string& bytes)
{
    switch (mode)
    {
        case SimMisbehaviour::twice:
            return bytes + bytes;

        case SimMisbehaviour::random:
        {
            // A frame that is no message, so that the reader does not just wait, and stray
            // bytes behind it.
            const std::lock_guard<std::mutex> guard (randomLock);
            // Drawn under the lock, since several connections may use the one generator.
            const auto size = std::uniform_int_distribution<size_t> (24, 63) (random);
            std::uniform_int_distribution<int> byte (0, 255);
            // The second byte is 0x80 or higher, so the frame cannot begin with a known word.
            std::string junk { '\x1b', (char) std::uniform_int_distribution<int> (0x80, 0xFF) (random) };

            // ESC and CR are left out of the filling, so the CR placed below is the one end of the
            // frame.
            while (junk.size() < size)
                if (const auto b = (char) byte (random); b != '\x1b' && b != '\r')
                    junk += b;

            // At index size - 2 at the latest, which leaves at least one stray byte behind the
            // frame.
            junk[std::uniform_int_distribution<size_t> (2, size - 2) (random)] = '\r';
            return junk;
        }

        case SimMisbehaviour::oversized:
        {
            const auto target = request.segments.empty() ? std::string ("/Int/Error") : request.segments[0].target;
            auto frame = "\x1bOk " + target + ":";
            // The data alone exceeds the client's largest frame by 4096 bytes, whatever the length
            // of the target.
            frame.append (XTCPVarnelClientConnection::C_maximumFrameSize + 4096, '7');
            return frame + "\r";
        }

        // serveControl writes nothing in this mode and does not come here; the case gives no bytes
        // for any other caller.
        case SimMisbehaviour::silent:
            return {};

        case SimMisbehaviour::none:
        default:
            return bytes;
    }
}

void SimVarnelUnit::sendMalformedDatagrams (int count)
{
    const auto mac = SimVarnelWire::macText (deviceID);
    const auto heartbeat = SimVarnelWire::encode ("HeartBeat", { { "/Int/SrcMac", mac }, { "/Int/DestMac", "00-00-00-00-00-00" },
                                                                 { "/Sys/Ip", address }, { "/Dev/Model", identity.deviceModelName.toStdString() } });

    for (int i = 0; i < count; ++i)
    {
        // Four kinds in turn: the first half of a heartbeat, a misspelt word, a bracket that is
        // opened and not closed, and a frame without its ESC.
        switch (i % 4)
        {
            case 0:  sendDatagram (heartbeat.substr (0, heartbeat.size() / 2)); break;
            // ESC and the nine letters of the word take indexes 0 to 9, so 10 keeps the blank; the
            // next case cuts at 11 because it writes a blank of its own.
            case 1:  sendDatagram ("\x1bHaertBeat" + heartbeat.substr (10)); break;
            case 2:  sendDatagram ("\x1bHeartBeat <" + std::to_string (i) + heartbeat.substr (11)); break;
            default: sendDatagram (heartbeat.substr (1)); break;
        }

        // The PC joins the datagrams of a message that follow within 20 ms: each one stands
        // alone (a cut heartbeat must not be completed by the next datagram).
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}

namespace SimVarnelUnitDetail
{
    // loadState compares this whole text first. A change to the layout needs a change here as
    // well, or older state would be read with the wrong fields.
    const std::string stateMagic = "SimVarnelUnit state 1\n";

    void putText (std::string& out, const std::string& text)
    {
        // The length goes first, so the text may hold any bytes, zeros and CRs included: "ab"
        // becomes 00 00 00 02 61 62.
        out += u32 (text.size()) + text;
    }

    // The number of entries, then key and data in turn, as StateReader::map reads them.
    void putMap (std::string& out, const std::map<std::string, std::string>& map)
    {
        out += u32 (map.size());

        for (const auto& [key, data] : map)
        {
            putText (out, key);
            putText (out, data);
        }
    }

    void putSet (std::string& out, const std::set<std::string>& set)
    {
        out += u32 (set.size());

        for (const auto& key : set)
            putText (out, key);
    }

    /** Reads what the put functions wrote; every read fails once the bytes run out. */
    struct StateReader
    {
        // A reference: the bytes must outlive the reader.
        const std::string& bytes;
        size_t at = 0;
        bool ok = true;

        unsigned long number()
        {
            // at never passes the size, so the subtraction cannot wrap. The comma expression
            // clears ok and returns 0; from then on each further read fails too.
            if (! ok || bytes.size() - at < 4)
                return ok = false, 0;

            unsigned long value = 0;

            for (int i = 0; i < 4; ++i)
                value = (value << 8) | (unsigned char) bytes[at++];

            return value;
        }

        std::string text()
        {
            const auto size = number();

            // The announced size is compared with what is left before at moves, so a wrong length
            // cannot lead past the end.
            if (! ok || bytes.size() - at < size)
                return ok = false, std::string();

            at += size;
            return bytes.substr (at - size, size);
        }

        std::map<std::string, std::string> map()
        {
            std::map<std::string, std::string> read;

            // Testing ok ends the loop at the first failed read, however large the announced count
            // is.
            for (auto n = number(); ok && n > 0; --n)
            {
                // Read in a statement of its own: in a single assignment the right side, the data,
                // would be read before the key.
                auto key = text();
                read[key] = text();
            }

            return read;
        }

        std::set<std::string> set()
        {
            std::set<std::string> read;

            for (auto n = number(); ok && n > 0; --n)
                read.insert (text());

            return read;
        }
    };

    juce::String outsideText (const std::string& bytes)
    {
        return XUtility::XdecodeUTF8 (bytes.data(), bytes.size());
    }
}

// Goes through blobs and then files in the order of their keys, so equal contents are added in the
// same order however they were loaded.
std::string SimVarnelUnit::designSummary()
{
    const std::lock_guard<std::mutex> guard (lock);
    SimDesignSummary summary;

    for (const auto& [target, data] : blobs)
        summary.add (target, data);

    for (const auto& [path, data] : files)
        summary.add (path, data);

    return summary.text();
}

// Writes the fields in a fixed order without names, so loadState must read them in exactly this
// order. The device ID, the addresses and ports, the subscriptions, the scripts and the recorded
// requests are not part of it.
std::string SimVarnelUnit::saveState()
{
    using namespace SimVarnelUnitDetail;
    std::string state = stateMagic;
    const auto& id = identity;

    for (const auto& text : { id.deviceModelName, id.deviceName, id.deviceVersion, id.serialNumber, id.timeZone })
        putText (state, text.toStdString());

    for (const auto number : { (unsigned long) id.dhcpEnabled, (unsigned long) id.ntpEnabled, (unsigned long) id.samplingRate,
                               (unsigned long) id.thirdPartyControl, (unsigned long) status.load() })
        state += u32 (number);

    for (int slot = 0; slot < XVarnelDeviceID::C_slotCount; ++slot)
    {
        // Goes through a 32-bit unsigned type, so that a negative ID keeps its bits and loadState
        // can cast it back.
        state += u32 ((unsigned long) (juce::uint32) id.cardObjectID[slot]);
        putText (state, id.cardVersion[slot].toStdString());
    }

    const std::lock_guard<std::mutex> guard (lock);
    putMap (state, values);
    putMap (state, blobs);
    putMap (state, files);
    putMap (state, infoSegments);
    putSet (state, damagedFiles);
    putSet (state, textTargets);
    state += u32 (presets.size());

    for (const auto& preset : presets)
    {
        state += u32 ((unsigned long) preset.slot) + u32 (preset.size);
        putText (state, preset.name);
        putText (state, preset.hash);
    }

    return state;
}

// Reads everything into local variables and takes it over once the whole state has proved
// readable; a refused state leaves the unit as it was.
bool SimVarnelUnit::loadState (const std::string& state)
{
    using namespace SimVarnelUnitDetail;

    if (state.compare (0, stateMagic.size(), stateMagic) != 0)
        return false;

    // Starts behind the magic text, which the comparison above has shown to be there.
    StateReader in { state, stateMagic.size() };
    XVarnelDeviceID id;
    std::string texts[5];

    for (auto& text : texts)
        text = in.text();

    unsigned long numbers[5] = {};

    for (auto& number : numbers)
        number = in.number();

    for (int slot = 0; slot < XVarnelDeviceID::C_slotCount; ++slot)
    {
        id.cardObjectID[slot] = (juce::int32) (juce::uint32) in.number();
        id.cardVersion[slot] = outsideText (in.text());
    }

    // Declarators are initialized from left to right, so the maps are read in the order in which
    // saveState wrote them.
    auto readValues = in.map(), readBlobs = in.map(), readFiles = in.map(), readInfo = in.map();
    auto readDamaged = in.set(), readText = in.set();
    std::vector<Preset> readPresets;

    for (auto n = in.number(); in.ok && n > 0; --n)
    {
        Preset preset;
        preset.slot = (int) in.number();
        preset.size = in.number();
        preset.name = in.text();
        preset.hash = in.text();
        readPresets.push_back (preset);
    }

    // Bytes left over are refused just like missing ones: either means that the layout does not
    // match.
    if (! in.ok || in.at != state.size())
        return false;

    // Copied field by field rather than as a whole, because id holds defaults for what was not
    // saved; this unit's MAC, address and ports must stay.
    identity.deviceModelName = outsideText (texts[0]);
    identity.deviceName = outsideText (texts[1]);
    identity.deviceVersion = outsideText (texts[2]);
    identity.serialNumber = outsideText (texts[3]);
    identity.timeZone = outsideText (texts[4]);
    identity.dhcpEnabled = (juce::uint8) numbers[0];
    identity.ntpEnabled = numbers[1] != 0;
    identity.samplingRate = (juce::int32) (juce::uint32) numbers[2];
    identity.thirdPartyControl = numbers[3] != 0;
    status = (unsigned) numbers[4];

    for (int slot = 0; slot < XVarnelDeviceID::C_slotCount; ++slot)
    {
        identity.cardObjectID[slot] = id.cardObjectID[slot];
        identity.cardVersion[slot] = id.cardVersion[slot];
    }

    // Covers the maps, the sets and the preset table, which are replaced together as seen by any
    // request that takes the lock.
    const std::lock_guard<std::mutex> guard (lock);
    values = std::move (readValues);
    blobs = std::move (readBlobs);
    files = std::move (readFiles);
    infoSegments = std::move (readInfo);
    damagedFiles = std::move (readDamaged);
    textTargets = std::move (readText);
    presets = std::move (readPresets);
    return true;
}
