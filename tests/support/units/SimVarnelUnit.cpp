#include "support/units/SimVarnelUnit.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace SimVarnelWire
{
    Coding codingOf (const std::string& word)
    {
        static const std::set<std::string> text { "DevInfo", "HeartBeat", "GetStr", "SetStr", "UpdateStr", "GetFileInfo", "DeleteFile",
                                                  "Run", "Reset", "SetEthernet" };
        static const std::set<std::string> binary { "ProjectGroup", "Upload", "Download", "UploadFile", "DownloadFile" };

        return text.count (word) > 0 ? Coding::text : binary.count (word) > 0 ? Coding::binary : Coding::numeric;
    }

    std::string stuff (const std::string& data)
    {
        // Blocks of at most 254 non-zero bytes, each led by its length + 1; every byte XOR 0x0D.
        std::string out (1, '\0');
        size_t code = 0;
        unsigned run = 1;

        for (unsigned char byte : data)
        {
            if (byte == 0)
            {
                out[code] = (char) run;
                code = out.size();
                out += '\0';
                run = 1;
                continue;
            }

            out += (char) byte;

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

    std::string unstuff (const std::string& coded)
    {
        std::string out;
        size_t i = 0;

        while (i < coded.size())
        {
            const unsigned code = (unsigned char) coded[i++] ^ 0x0D;

            for (unsigned k = 1; k < code && i < coded.size(); ++k)
                out += (char) ((unsigned char) coded[i++] ^ 0x0D);

            if (code != 0xFF)
                out += '\0';
        }

        if (out.size() >= 2)
            out.pop_back();

        return out;
    }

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
                case Coding::text:    bytes += segments[i].data + std::string (1, '\0'); break;
                case Coding::binary:  bytes += segments[i].data.empty() ? std::string() : stuff (segments[i].data); break;
            }
        }

        return bytes + "\r";
    }

    std::string encode (const std::string& word, const std::vector<Segment>& segments)
    {
        return encode (word, segments, codingOf (word));
    }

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

        if (at < bytes.size() && bytes[at] == '<')
            at = bytes.find ('>', at) + 1;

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

    bool takeMessage (std::string& bytes, std::string& message)
    {
        const auto start = bytes.find ('\x1b');

        if (start == std::string::npos)
        {
            bytes.clear();
            return false;
        }

        const auto end = bytes.find ('\r', start);

        if (end == std::string::npos)
            return false;

        message = bytes.substr (start, end - start + 1);
        bytes.erase (0, end + 1);
        return true;
    }

    std::string macText (unsigned long long deviceID)
    {
        char text[18];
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

    std::string u16 (unsigned value) { return { (char) ((value >> 8) & 0xFF), (char) (value & 0xFF) }; }
    std::string u32 (unsigned long value)
    {
        return { (char) ((value >> 24) & 0xFF), (char) ((value >> 16) & 0xFF), (char) ((value >> 8) & 0xFF), (char) (value & 0xFF) };
    }

    std::string field (const std::string& text, size_t width)
    {
        auto bytes = text.substr (0, width);
        bytes.resize (width, '\0');
        return bytes;
    }

    /** The path and range of a file target "path[start end total]". */
    bool splitRange (const std::string& target, std::string& path, unsigned long& start, unsigned long& end, unsigned long& total)
    {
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
    for (int i = 0; i < 6; ++i)
        identity.deviceMac[i] = (unsigned char) (id >> (40 - 8 * i));

    identity.deviceID = id;
    identity.deviceModelName = model;
    identity.deviceName = "Varnel " + juce::String::toHexString ((juce::int64) (id & 0xFFFF));
    identity.deviceVersion = "2.4.1-1.3";
    identity.controlPort = network.varnel.controlPort;
    identity.updatePort = network.varnel.updatePort;
    const unsigned char mask[4] = { 255, 0, 0, 0 }, gateway[4] = { 127, 0, 0, 1 };
    std::memcpy (identity.deviceSubnetMask, mask, 4);
    std::memcpy (identity.deviceGateway, gateway, 4);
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
    datagramSocket = network.openDatagram (address, network.varnel.unitUDPPort,
                                           [this] (const std::string& bytes, const std::string&, int) { onDatagram (bytes); });
}

SimVarnelUnit::~SimVarnelUnit()
{
    scripts.closeAll();
    network.closeDatagram (datagramSocket);
    control.reset();
    update.reset();
}

void SimVarnelUnit::record (const std::string& channel, const SimVarnelWire::Message& message, const std::string& bytes)
{
    const std::lock_guard<std::mutex> guard (lock);
    requests.push_back ({ channel, message, bytes });
}

std::vector<SimVarnelUnit::Request> SimVarnelUnit::received()
{
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

std::vector<std::string> SimVarnelUnit::receivedWords (const std::string& channel, bool withKeepAlives)
{
    std::vector<std::string> words;

    for (const auto& request : received())
        if (request.channel == channel && (withKeepAlives || request.message.word != "KeepAlive"))
            words.push_back (request.message.word);

    return words;
}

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
        const std::lock_guard<std::mutex> guard (lock);
        values[target] = newValue;
    }

    pushValue (target, newValue, pushAsString);
}

std::string SimVarnelUnit::value (const std::string& target)
{
    const std::lock_guard<std::mutex> guard (lock);
    return values[target];
}

void SimVarnelUnit::setBlob (const std::string& target, const std::string& data)
{
    const std::lock_guard<std::mutex> guard (lock);
    blobs[target] = data;
}

std::string SimVarnelUnit::blob (const std::string& target)
{
    const std::lock_guard<std::mutex> guard (lock);
    return blobs[target];
}

void SimVarnelUnit::setFile (const std::string& path, const std::string& data)
{
    const std::lock_guard<std::mutex> guard (lock);
    files[path] = data;
}

std::string SimVarnelUnit::file (const std::string& path)
{
    const std::lock_guard<std::mutex> guard (lock);
    return files[path];
}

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

std::vector<std::string> SimVarnelUnit::subscriptions()
{
    const std::lock_guard<std::mutex> guard (lock);
    return subscribed;
}

//==============================================================================
void SimVarnelUnit::sendDatagram (const std::string& bytes)
{
    SimUnitNetwork::sendDatagram (datagramSocket, network.pcAddress(), network.varnel.serverPort, bytes);
}

void SimVarnelUnit::sendHeartbeat (unsigned heartbeatStatus, const std::string& destination, const std::string& source)
{
    const auto mac = source.empty() ? SimVarnelWire::macText (deviceID) : source;
    sendDatagram (SimVarnelWire::encode ("HeartBeat", { { "/Int/SrcMac", mac }, { "/Int/DestMac", destination },
                                                        { "/Sys/CtrlPort", std::to_string (identity.controlPort) },
                                                        { "/Sys/Status", std::to_string (heartbeatStatus) }, { "/Sys/Ip", address },
                                                        { "/Dev/Model", identity.deviceModelName.toStdString() },
                                                        { "/Sys/Gateway", "127.0.0.1" }, { "/Sys/Subnet", "255.0.0.0" }, { "/Sys/Dhcp", "0" } }));
}

void SimVarnelUnit::push (const std::string& bytes)
{
    const std::lock_guard<std::mutex> guard (updateLock);

    for (auto* stream : updateStreams)
        stream->write (bytes);
}

void SimVarnelUnit::pushValue (const std::string& target, const std::string& newValue, bool asString)
{
    bool wanted = false;

    {
        const std::lock_guard<std::mutex> guard (lock);
        wanted = std::find (subscribed.begin(), subscribed.end(), target) != subscribed.end();
    }

    if (wanted)
        push (SimVarnelWire::encode (asString ? "UpdateStr" : "Update", { { target, newValue } }));
}

void SimVarnelUnit::onDatagram (const std::string& bytes)
{
    SimVarnelWire::Message message;

    if (! SimVarnelWire::decode (bytes, message))
        return;

    record ("udp", message, bytes);

    if (message.word != "Run")
        return;

    std::string requester;
    bool test = false;

    for (const auto& segment : message.segments)
    {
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
    std::string pending, message;
    std::vector<char> chunk (1 << 20);

    for (;;)
    {
        const int n = stream.read (chunk.data(), (int) chunk.size(), 20);

        if (n < 0)
            return;

        pending.append (chunk.data(), (size_t) n);

        while (SimVarnelWire::takeMessage (pending, message))
        {
            SimVarnelWire::Message request;

            if (! SimVarnelWire::decode (message, request))
                continue;

            record ("control", request, message);
            bool reply = true, closeAfter = false;
            int truncate = -1;
            auto bytes = answer (request, reply, closeAfter, truncate);

            if (closeAfter)
            {
                stream.shutdown();
                return;
            }

            if (truncate >= 0)
                bytes.resize (std::min (bytes.size(), (size_t) truncate));

            if (reply)
                stream.write (bytes);
        }
    }
}

void SimVarnelUnit::serveUpdate (TestStream& stream)
{
    ++updateConnections;

    {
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

            record ("update", request, message);
            const std::lock_guard<std::mutex> guard (lock);

            for (const auto& segment : request.segments)
            {
                if (request.word == "Subscribe")
                    subscribed.push_back (segment.target);
                else if (request.word == "Unsubscribe")
                    subscribed.erase (std::remove (subscribed.begin(), subscribed.end(), segment.target), subscribed.end());
            }
        }
    }

    const std::lock_guard<std::mutex> guard (updateLock);
    updateStreams.erase (std::remove (updateStreams.begin(), updateStreams.end(), &stream), updateStreams.end());
    --updateConnections;
}

std::string SimVarnelUnit::deviceInfo (const std::string& requester)
{
    const auto& id = identity;
    std::vector<Segment> segments {
        { "/Int/SrcMac", SimVarnelWire::macText (deviceID) }, { "/Int/DestMac", requester },
        { "/Sys/Ip", address }, { "/Sys/Gateway", "127.0.0.1" }, { "/Sys/Subnet", "255.0.0.0" }, { "/Sys/Dhcp", id.dhcpEnabled != 0 ? "1" : "0" },
        { "/Sys/CtrlPort", std::to_string (id.controlPort) }, { "/Sys/UpdatePort", std::to_string (id.updatePort) },
        { "/Sys/Mac", SimVarnelWire::macText (deviceID) }, { "/Sys/Version", id.deviceVersion.toStdString() },
        { "/Sys/TimeZone", id.timeZone.toStdString() }, { "/Sys/NTPEnable", id.ntpEnabled ? "1" : "0" },
        { "/Dev/Model", id.deviceModelName.toStdString() }, { "/Dev/Name", id.deviceName.toStdString() },
        { "/Dev/SerialNumber", id.serialNumber.toStdString() }, { "/Dev/SamplingRate", std::to_string (id.samplingRate) },
        { "/Dev/CardID/Dante", std::to_string (id.cardObjectID[0]) },
    };

    for (int slot = 1; slot <= 24; ++slot)
        if (id.cardObjectID[slot] != 0)
        {
            segments.push_back ({ "/Dev/CardID/" + std::to_string (slot), std::to_string (id.cardObjectID[slot]) });
            segments.push_back ({ "/Dev/CardVersion/" + std::to_string (slot), id.cardVersion[slot].toStdString() });
        }

    if (id.thirdPartyControl)
        segments.push_back ({ "/Dev/3rdPartyCtl", "1" });

    const std::lock_guard<std::mutex> guard (lock);

    for (const auto& [target, data] : infoSegments)
    {
        auto found = std::find_if (segments.begin(), segments.end(), [&name = target] (const Segment& s) { return s.target == name; });

        if (found != segments.end())
            found->data = data;
        else
            segments.push_back ({ target, data });
    }

    return SimVarnelWire::encode ("Ok", segments, SimVarnelWire::Coding::text);
}

void SimVarnelUnit::setInfoSegment (const std::string& target, const std::string& data)
{
    const std::lock_guard<std::mutex> guard (lock);
    infoSegments[target] = data;
}

std::string SimVarnelUnit::answer (const SimVarnelWire::Message& request, bool& reply, bool& closeAfter, int& truncate)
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

    auto behaviour = scripts.take (firstTarget);

    if (behaviour.kind == SimBehaviour::normal)
        behaviour = scripts.take (word);

    switch (behaviour.kind)
    {
        case SimBehaviour::busy:       return encode ("Error", { { "/Int/Error", "10" } }, SimVarnelWire::Coding::numeric);
        case SimBehaviour::resultCode: return encode ("Error", { { "/Int/Error", std::to_string (behaviour.value) } }, SimVarnelWire::Coding::numeric);
        case SimBehaviour::close:      closeAfter = true; return {};
        case SimBehaviour::hold:       scripts.holdHere(); break;
        case SimBehaviour::truncate:   truncate = behaviour.value; break;
        default: break;
    }

    if (word == "DevInfo")
    {
        std::string requester;

        for (const auto& segment : request.segments)
            if (segment.target == "/Int/SrcMac")
                requester = segment.data;

        return deviceInfo (requester);
    }

    if (word == "KeepAlive")
        return encode ("KeepAlive", { { "/Sys/UpdatePort", std::to_string (identity.updatePort) }, { "/Sys/Status", std::to_string (status.load()) } });

    std::vector<Segment> answers;
    std::vector<std::pair<std::string, std::string>> pushes;

    {
        const std::lock_guard<std::mutex> guard (lock);

        for (const auto& segment : request.segments)
        {
            const auto& target = segment.target;

            if (word == "Get" || word == "GetStr")
            {
                answers.push_back ({ target, values[target] });
            }
            else if (word == "Set" || word == "SetStr")
            {
                values[target] = segment.data;
                pushes.emplace_back (target, segment.data);
            }
            else if (word == "Upload")
            {
                blobs[target] = segment.data;
            }
            else if (word == "Download")
            {
                if (target == "/Dev/PresetInfo")
                {
                    std::string table;

                    for (const auto& p : presets)
                        table += u16 ((unsigned) p.slot) + u32 (p.size) + std::string (1, '\0') + field (p.name, 32) + field (p.hash, 32)
                               + std::string (9, '\0');

                    answers.push_back ({ target, table });
                }
                else
                {
                    answers.push_back ({ target, blobs[target] });
                }
            }
            else if (word == "GetFileInfo")
            {
                const auto found = files.find (target);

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

                if (! splitRange (target, path, start, end, total))
                    return encode ("Error", { { "/Int/Error", "1" } }, SimVarnelWire::Coding::numeric);

                auto& content = files[path];

                if (word == "UploadFile")
                {
                    // A file written from its start is a new file of the announced size.
                    if (start == 0)
                        content.assign (total, '\0');

                    content.resize (std::max (content.size(), (size_t) end));
                    content.replace (start, segment.data.size(), segment.data);

                    if (start == 0 && ! content.empty() && damagedFiles.count (path) != 0)
                        content[0] = (char) ~content[0];
                }
                else
                {
                    answers.push_back ({ target, start < content.size() ? content.substr (start, end - start) : std::string() });
                }
            }
        }
    }

    for (const auto& [target, newValue] : pushes)
        pushValue (target, newValue, word == "SetStr");

    return encode ("Ok", answers, coding);
}

//==============================================================================
void SimVarnelUnit::sendMalformedDatagrams (int)
{
}

std::string SimVarnelUnit::saveState()
{
    return {};
}

bool SimVarnelUnit::loadState (const std::string&)
{
    return false;
}
