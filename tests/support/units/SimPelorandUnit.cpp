/*
 * Answers, over one stream port and one datagram port, the requests a PC sends to a unit, keeping
 * the unit's blobs, presets, files and parameter values in memory. Stream bytes gather in serve,
 * takeFrame cuts them into frames, answer asks the scripts how to behave and builds the reply, and
 * deliver writes it as the set misbehaviour says. Datagrams take a shorter way through onDatagram
 * and sendToPC, past scripts and misbehaviour. Both ways, and the calls that set up or inspect the
 * unit, share its state under one non-recursive lock. saveState and loadState carry that state as
 * a byte string.
 */
#include "support/units/SimPelorandUnit.h"

#include "support/units/SimDesignSummary.h"

#include "services/XUtility.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace SimPelorandWire
{
    // Big-endian, low 16 bits only: 0x12345 goes out as 23 45. The mask before the cast keeps that
    // the same whatever the sign of char.
    Bytes u16 (unsigned value)
    {
        return { (char) ((value >> 8) & 0xFF), (char) (value & 0xFF) };
    }

    // Masks to 32 bits, so a negative int passed through unsigned goes out as its two's
    // complement: -1 becomes FF FF FF FF, and numberOf turns it back.
    Bytes u32 (unsigned long value)
    {
        return { (char) ((value >> 24) & 0xFF), (char) ((value >> 16) & 0xFF), (char) ((value >> 8) & 0xFF), (char) (value & 0xFF) };
    }

    // The width counts bytes: a longer value is cut, a shorter one filled with zeros. A value that
    // fills the field has no terminator, which is why textOf also accepts a field without one.
    Bytes text (const std::string& value, size_t width)
    {
        auto field = value.substr (0, width);
        field.resize (width, '\0');
        return field;
    }

    // Six bytes, highest first; bits of the ID above the 48th are dropped. takeFrame reads the
    // source and destination back with the same order.
    Bytes mac (unsigned long long deviceID)
    {
        Bytes bytes;

        for (int shift = 40; shift >= 0; shift -= 8)
            bytes.push_back ((char) ((deviceID >> shift) & 0xFF));

        return bytes;
    }

    // Builds a whole frame: start byte, length (1 to 2), checksum (3), transport (4), source (5 to
    // 10), destination (11 to 16), payload type (17), result (18), payload from 19, end byte.
    // takeFrame, checksum and the places that patch byte 3 rely on these positions, so a change
    // here must be made in all of them.
    Bytes frame (int transport, unsigned long long source, unsigned long long destination, int payloadType,
                 int result, const Bytes& payload, bool extended)
    {
        Bytes bytes (1, '\x04');
        // The length is also the index of the last payload byte. A payload of 6 bytes gives 24,
        // with the end byte at index 25 and 26 bytes in the frame, so a whole frame is length + 2
        // bytes.
        const auto length = payload.size() + 18;
        // 0xFFFF marks an extended frame, so a plain one must stay below that length: its payload
        // may have at most 65,516 bytes.
        bytes += extended ? u16 (0xFFFF) : u16 ((unsigned) length);
        bytes += '\0';
        bytes += (char) transport;
        bytes += mac (source);
        bytes += mac (destination);
        bytes += (char) payloadType;
        bytes += (char) result;
        bytes += payload;

        // An extended frame carries its length in bytes 21 to 24, over payload bytes 2 to 5, where
        // a cpu header has its item and sequence. The payload must therefore have at least 6
        // bytes, or the replacement would run past it.
        if (extended)
            bytes.replace (21, 4, u32 ((unsigned long) length));

        bytes += '\x05';
        // Last, because the sum covers the length fields, which an extended frame has only just
        // got.
        bytes[3] = (char) checksum (bytes, length);
        return bytes;
    }

    // Adds bytes 1 to lastByte modulo 256 and leaves out byte 3, which holds the sum itself; the
    // start byte is outside the range, and so is the end byte when lastByte is the frame's length.
    // Stopping at the frame's end lets it run on a frame shorter than lastByte.
    unsigned char checksum (const Bytes& frame, size_t lastByte)
    {
        unsigned sum = 0;

        for (size_t i = 1; i <= lastByte && i < frame.size(); ++i)
            if (i != 3)
                sum += (unsigned char) frame[i];

        return (unsigned char) (sum & 0xFF);
    }

    // The six bytes that open a control payload. takeFrame reads them back as command, item and
    // sequence.
    Bytes cpu (unsigned command, unsigned item, unsigned sequence)
    {
        return u16 (command) + u16 (item) + u16 (sequence);
    }

    // Gives 14 bytes: module name at 0 to 7, type at 8, module ID at 9 and 10, then channel, aux
    // and parameter. The top bit of the module ID marks a write, which leaves 15 bits for the ID:
    // 5 goes out as 80 05 in a write and as 00 05 in a read.
    Bytes dspAddress (const std::string& module, int type, unsigned moduleID, int channel, int aux, int parameter, bool write)
    {
        return text (module, 8) + (char) type + u16 ((moduleID & 0x7FFF) | (write ? 0x8000 : 0)) + (char) channel + (char) aux
             + (char) parameter;
    }

    // The record is positional, with no tags or lengths between the fields, so adding, dropping or
    // widening one shifts everything behind it.
    Bytes identity (const XPelorandDeviceID& r)
    {
        const auto address = [] (const unsigned char* a) { return Bytes (reinterpret_cast<const char*> (a), 4); };

        Bytes bytes;
        bytes += (char) r.analogBoardID;
        bytes += (char) r.analogBoardVersion;
        bytes += text (r.deviceModelName.toStdString(), 32);
        bytes += text (r.deviceVersion.toStdString(), 16);
        bytes += text (r.devicePassword.toStdString(), 8);
        bytes += Bytes (56, '\0');
        bytes += Bytes (reinterpret_cast<const char*> (r.deviceMac), 6);
        bytes += address (r.deviceIP) + address (r.deviceGateway) + address (r.deviceSubnetMask);
        bytes += text (r.deviceName.toStdString(), 32);
        bytes += (char) r.dhcpEnabled;
        bytes += (char) r.lastRecalledPreset;
        bytes += (char) r.uninitState;
        bytes += u16 (r.bootID);
        bytes += (char) r.panelBoardID;
        bytes += (char) r.panelBoardVersion;
        bytes += (char) r.infoByte1;
        bytes += (char) r.infoByte2;

        for (int port = 0; port < 2; ++port)
            bytes += address (r.danteIP[port]) + address (r.danteGatewayAddress[port]) + address (r.danteSubnet[port]) + (char) r.danteDhcp[port];

        bytes += (char) r.zidadidApp;
        bytes += (char) (r.firmwareUpgradeMode ? 1 : 0);
        // The fields above take 201 bytes; zeros fill the record to its fixed size.
        bytes.resize (1024, '\0');
        return bytes;
    }

    // Takes the first whole frame off the front of bytes. On false the frame is left untouched,
    // and what may still become a frame stays in bytes, so a caller appends what comes next and
    // tries again.
    bool takeFrame (Bytes& bytes, Frame& frame)
    {
        // Resynchronise on the start byte.
        const auto start = bytes.find ('\x04');

        if (start == Bytes::npos)
        {
            // Without a start byte nothing here can begin a frame, so the bytes need not be kept
            // for the next call.
            bytes.clear();
            return false;
        }

        bytes.erase (0, start);

        if (bytes.size() < 3)
            return false;

        size_t length = ((unsigned char) bytes[1] << 8) | (unsigned char) bytes[2];

        if (length == 0xFFFF)
        {
            // The real length ends at byte 24, so it cannot be read until 25 bytes are there.
            if (bytes.size() < 25)
                return false;

            length = 0;

            for (int i = 21; i < 25; ++i)
                length = (length << 8) | (unsigned char) bytes[(size_t) i];
        }

        // The header alone counts 18, so a smaller length means this 0x04 was no start byte.
        // Dropping that one byte lets the next call search on from the byte behind it.
        if (length < 18)
        {
            bytes.erase (0, 1);
            return false;
        }

        // The frame is still incomplete. Nothing has been taken off but the bytes before the start
        // byte, so the next call parses it again from its start.
        if (bytes.size() < length + 2)
            return false;

        const auto whole = bytes.substr (0, length + 2);
        bytes.erase (0, length + 2);

        const auto number = [&whole] (size_t at, int size)
        {
            unsigned long long value = 0;

            for (int i = 0; i < size; ++i)
                value = (value << 8) | (unsigned char) whole[at + (size_t) i];

            return value;
        };

        frame = {};
        // A wrong sum or end byte clears the flag, but the frame is taken all the same; what to do
        // with it is left to the caller.
        frame.checksumOk = (unsigned char) whole[3] == checksum (whole, length) && (unsigned char) whole[length + 1] == 0x05;
        frame.transport = (unsigned char) whole[4];
        frame.source = number (5, 6);
        frame.destination = number (11, 6);
        frame.payloadType = (unsigned char) whole[17];
        frame.result = (unsigned char) whole[18];
        frame.payload = whole.substr (19, length - 18);

        if (frame.payloadType == 1 || frame.payloadType == 3)
        {
            // A control payload too short for the six header bytes leaves command, item and
            // sequence at their defaults instead of reading into the end byte or past it.
            if (frame.payload.size() >= 6)
            {
                frame.command = (unsigned) number (19, 2);
                frame.item = (unsigned) number (21, 2);
                frame.sequence = (unsigned) number (23, 2);
            }
        }

        return true;
    }
}

namespace SimPelorandUnitDetail
{
    using namespace SimPelorandWire;

    /** Where a transfer's bytes live and how they are cut. */
    struct Transfer
    {
        // The three commands that start a transfer, carry one piece of it and finish it. begin
        // also serves as the key of a running load in loads.
        unsigned begin, segment, end;
        // True when the PC sends the data to the unit, false when it reads them.
        bool load;
        SimPelorandUnit::Blob blob;
        // Used for reads alone, to find where a segment starts; loads append whatever length
        // arrives.
        unsigned segmentSize; // 0: from the unit (firmware reads) or from the request (loads)
        // The data belong to the preset whose number is the request's item, and blob is not used.
        bool preset = false;
        // The data belong to the file whose path comes with the begin request, and blob is not
        // used.
        bool file = false;
    };

    // findTransfer takes the first row that matches, so the order counts where two rows share a
    // command, as the firmware rows do with 37: the load has to stand before the read.
    const Transfer transfers[] = {
        { 20, 22, 24, true, SimPelorandUnit::Blob::netlist, 1024 },
        { 19, 21, 23, false, SimPelorandUnit::Blob::netlist, 1024 },
        { 28, 30, 32, true, SimPelorandUnit::Blob::schematic, 512 },
        { 27, 29, 31, false, SimPelorandUnit::Blob::schematic, 512 },
        { 34, 36, 37, true, SimPelorandUnit::Blob::firmware, 0 },
        { 33, 35, 37, false, SimPelorandUnit::Blob::firmware, 0 },
        { 44, 46, 48, true, SimPelorandUnit::Blob::netlist, 512, true },
        { 43, 45, 47, false, SimPelorandUnit::Blob::netlist, 512, true },
        { 57, 51, 59, true, SimPelorandUnit::Blob::miniPanel, 1024 },
        { 58, 52, 60, false, SimPelorandUnit::Blob::miniPanel, 1024 },
        { 81, 83, 85, true, SimPelorandUnit::Blob::thirdParty, 512 },
        { 82, 84, 86, false, SimPelorandUnit::Blob::thirdParty, 512 },
        { 61, 63, 65, true, SimPelorandUnit::Blob::netlist, 4096, false, true },
    };

    // Returns the row a command belongs to and says through the flags which step of it this is;
    // null means the command is no transfer. At most one flag is true on a match, since a row's
    // three commands differ.
    const Transfer* findTransfer (unsigned command, bool& isBegin, bool& isSegment, bool& isEnd, bool loadInProgressFor34)
    {
        for (const auto& t : transfers)
        {
            // 37 ends a firmware read and, when one runs, a firmware load; 38 ends a load too.
            if (command == 38 && t.begin == 34)
            {
                isEnd = true;
                return &t;
            }

            // Passing over the load's row lets 37 reach the firmware read's row further down.
            if (command == 37 && t.begin == 34 && ! loadInProgressFor34)
                continue;

            isBegin = command == t.begin;
            isSegment = command == t.segment;
            isEnd = command == t.end;

            if (isBegin || isSegment || isEnd)
                return &t;
        }

        return nullptr;
    }

    // A field ends at its first 0x00 or 0xFF, so one still filled with 0xFF reads as empty text.
    // The search set needs its explicit length, as it begins with a zero byte.
    std::string textOf (const std::string& field)
    {
        const auto end = field.find_first_of (std::string ("\0\xff", 2));
        return field.substr (0, end);
    }

    // Big-endian over up to four bytes. Past the end it stops without filling up: two bytes 01 02
    // left give 258, none give 0. A caller that must tell a missing number from 0 checks the size
    // itself.
    unsigned long numberOf (const std::string& bytes, size_t at)
    {
        unsigned long value = 0;

        for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
            value = (value << 8) | (unsigned char) bytes[at + i];

        return value;
    }

    // A number that does not fit in the bytes reads as 0xFFFF, the same mark that ends the
    // netlist's entries, so a netlist cut short simply ends there.
    unsigned number16Of (const std::string& bytes, size_t at)
    {
        return at + 2 <= bytes.size() ? ((unsigned) (unsigned char) bytes[at] << 8) | (unsigned char) bytes[at + 1] : 0xFFFFu;
    }

    /** The netlist's layout: one 4,096-byte core block, then a section per field of the
        parameter entries (entry n is element n of each). */
    constexpr size_t coreBlock = 4096, moduleSection = 0x0000, channelSection = 0x2000, auxSection = 0x4000,
                     parameterSection = 0x6000, defaultValueSection = 0x9000, maxEntries = 4094;

    /** The current values and every preset live in slots of this layout: byte 0 enabled
        (0x00), value n flagged at 512 + n (0x00: present) and held at 4,608 + 4n. */
    constexpr int currentSlot = 70;
    // 4,608 bytes and 4,096 values of 4 bytes make 20,992. The highest entry, 4,093, has its value
    // at 20,980 to 20,983, inside the slot.
    constexpr size_t slotSize = 20992, flagOffset = 512, valueOffset = 4608;

    /** The netlist entry of a parameter, -1 when the netlist has none. */
    int entryOf (const std::string& netlist, unsigned moduleID, int channel, int aux, int parameter)
    {
        const auto base = coreBlock;

        for (size_t n = 0; n < maxEntries; ++n)
        {
            const auto module = number16Of (netlist, base + moduleSection + 2 * n);

            // 0xFFFF closes the list, so nothing behind it is searched.
            if (module == 0xFFFFu)
                return -1;

            // The write bit is masked off, so a write and a read find the same entry. The sections
            // are parallel: for entry 3 the module is at 4,096 + 6 and the channel at 4,096 +
            // 0x2000 + 6. The module's name plays no part.
            if (module == (moduleID & 0x7FFF) && number16Of (netlist, base + channelSection + 2 * n) == (unsigned) channel
                && number16Of (netlist, base + auxSection + 2 * n) == (unsigned) aux
                && number16Of (netlist, base + parameterSection + 2 * n) == (unsigned) parameter)
                return (int) n;
        }

        return -1;
    }

    // Flag and value change together, since a value whose flag is not 0x00 counts as absent. The
    // slot must already have its full size and entry must be below maxEntries; replacing four
    // bytes by four keeps the layout.
    void putValue (std::string& slot, size_t entry, unsigned long value)
    {
        slot[flagOffset + entry] = '\0';
        slot.replace (valueOffset + 4 * entry, 4, SimPelorandWire::u32 (value));
    }

    /** The current values a netlist starts with: each entry's default value. */
    std::string defaultValues (const std::string& netlist)
    {
        // With 0xFF everywhere, each value starts out flagged as absent; the loop below marks
        // those the netlist has.
        std::string slot (slotSize, '\xFF');
        slot[0] = '\0';
        // Bytes 1 to 32 are the slot's name, left empty. The hash behind them, at 33 to 64, keeps
        // its 0xFF filling.
        std::fill_n (slot.begin() + 1, 32, '\0');
        slot[65] = '\0';

        for (size_t n = 0; n < maxEntries; ++n)
        {
            const auto at = coreBlock + defaultValueSection + 4 * n;

            // Stops at the end mark, or where the default value would lie beyond the netlist's
            // end. An empty netlist thus gives an enabled slot without values.
            if (number16Of (netlist, coreBlock + moduleSection + 2 * n) == 0xFFFFu || at + 4 > netlist.size())
                break;

            putValue (slot, n, numberOf (netlist, at));
        }

        return slot;
    }

    // Size and enabled byte are both needed: a preset of another form is stored as it came, but
    // has no name or values that could be read from fixed places.
    bool isSlot (const std::string& data)
    {
        return data.size() == slotSize && data[0] == '\0';
    }

    /** Bytes that cannot start a frame, instead of an answer. */
    std::string noise()
    {
        static std::mutex lock;
        static std::mt19937 random { std::random_device {}() };
        // The generator is one for the whole process, and several units or connections may draw
        // from it at once.
        const std::lock_guard<std::mutex> guard (lock);
        // 32 to 63 bytes.
        std::string bytes (32 + random() % 32, '\0');

        // Draws a byte again while it is the start byte, so that a reader looking for 0x04 finds
        // no frame in the noise.
        for (auto& b : bytes)
            do
                b = (char) (random() & 0xFF);
            while (b == '\x04');

        return bytes;
    }
}

//==============================================================================
SimPelorandUnit::SimPelorandUnit (SimUnitNetwork& simNetwork, unsigned long long id, const std::string& model, const std::string& at)
    : address (at.empty() ? simNetwork.allocateAddress() : at), deviceID (id), network (simNetwork)
{
    const auto macBytes = SimPelorandWire::mac (id);
    std::memcpy (identity.deviceMac, macBytes.data(), 6);
    identity.deviceID = id;
    identity.deviceModelName = model;
    identity.deviceName = "Unit " + juce::String::toHexString ((juce::int64) id);
    identity.deviceVersion = "3.2.1";
    std::memcpy (identity.deviceSubnetMask, juce::IPAddress (network.mask()).address, 4);
    std::memcpy (identity.deviceGateway, juce::IPAddress (network.gateway()).address, 4);
    unsigned char ip[4] = {};
    juce::IPAddress parsed (address);
    std::memcpy (ip, parsed.address, 4);
    identity.XsetDeviceIP (ip);
    identity.dhcpEnabled = 0;
    identity.bootID = 0x0102;
    identity.analogBoardID = 7;

    // The identity is complete before the ports open, because a request may arrive as soon as they
    // do.
    openStreamPort();
    datagramSocket = network.openDatagram (address, network.pelorand.unitUDPPort,
                                           SimUnitNetwork::replyingThrough (datagramSocket, [this] (const std::string& bytes) { onDatagram (bytes); }));
}

// Both callbacks hold this object, so the datagram socket and the acceptor end here, while the
// members that onDatagram and serve use still exist.
SimPelorandUnit::~SimPelorandUnit()
{
    scripts.closeAll();
    network.closeDatagram (datagramSocket);
    acceptor.reset();
}

void SimPelorandUnit::openStreamPort()
{
    TestStreamAcceptor::Options options;
    options.address = address;
    options.port = network.pelorand.unitTCPPort;
    acceptor = std::make_unique<TestStreamAcceptor> (options, [this] (TestStream& stream) { serve (stream); });
}

// The old acceptor goes first even when the port is to be open, because the new one listens on the
// same address and port.
void SimPelorandUnit::setStreamPortOpen (bool open)
{
    acceptor.reset();

    if (open)
        openStreamPort();
}

// 32 hexadecimal digits, which is the width of the hash fields in the answers.
std::string SimPelorandUnit::md5 (const std::string& data)
{
    return juce::MD5 (data.data(), data.size()).toHexString().toStdString();
}

// A slot in the unit's layout carries its own hash in bytes 33 to 64, and that text is reported as
// it stands, without computing it again. Other data get the MD5 of all their bytes.
std::string SimPelorandUnit::presetHash (const std::string& slot)
{
    constexpr size_t slotSize = 20992, hashOffset = 33, hashSize = 32;

    if (slot.size() == slotSize && slot[0] == '\0')
        return slot.substr (hashOffset, hashSize);

    return md5 (slot);
}

// Masks off the write bit, so that IDs 0x8005 and 5 share one key. The type byte of an address is
// not part of it.
std::string SimPelorandUnit::dspKey (const std::string& module, unsigned moduleID, int channel, int aux, int parameter)
{
    return module + "/" + std::to_string (moduleID & 0x7FFF) + "/" + std::to_string (channel) + "/" + std::to_string (aux) + "/"
         + std::to_string (parameter);
}

// The edit runs with the lock held, so it must not call a method of the unit that takes the lock,
// or it would wait for itself.
void SimPelorandUnit::editIdentity (const std::function<void (XPelorandDeviceID&)>& edit)
{
    const std::lock_guard<std::mutex> guard (lock);
    edit (identity);
}

// The caller owns the copy and can read or change it without the lock. loadState starts from such
// a copy.
std::unique_ptr<XPelorandDeviceID> SimPelorandUnit::identityCopy()
{
    const std::lock_guard<std::mutex> guard (lock);
    auto copy = std::make_unique<XPelorandDeviceID>();
    copy->XcopyFromIDObject (&identity, false);
    return copy;
}

// Returns a copy, so the caller can go through it while further requests come in.
std::vector<SimPelorandUnit::Request> SimPelorandUnit::received()
{
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

// Leaves out DSP frames, which have no command. The order is that of arrival.
std::vector<unsigned> SimPelorandUnit::receivedCommands()
{
    std::vector<unsigned> commands;

    for (const auto& request : received())
        if (request.frame.payloadType == 1 || request.frame.payloadType == 3)
            commands.push_back (request.frame.command);

    return commands;
}

// The count is the total since the last clearReceived, stream and datagram requests together. It
// is looked at before the clock, so a count already reached gives true even with a timeout of 0.
bool SimPelorandUnit::waitForRequests (size_t count, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (received().size() < count)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return true;
}

void SimPelorandUnit::clearReceived()
{
    const std::lock_guard<std::mutex> guard (lock);
    requests.clear();
}

// The caller must hold the lock. A kind not held so far comes into being as an empty blob, which
// reads as a netlist without entries.
std::string& SimPelorandUnit::blobRef (Blob kind)
{
    return blobs[kind];
}

// For a netlist or schematic the size and hash are brought into line with the data, which a load
// from the PC leaves to commands 18 and 26. The current values stay as they are, whereas the end
// of a netlist load replaces them.
void SimPelorandUnit::setBlob (Blob kind, const std::string& data)
{
    const std::lock_guard<std::mutex> guard (lock);
    blobs[kind] = data;

    if (kind == Blob::netlist)
        netlist = { data.size(), md5 (data) };
    else if (kind == Blob::schematic)
        schematic = { data.size(), md5 (data) };
}

std::string SimPelorandUnit::blob (Blob kind)
{
    const std::lock_guard<std::mutex> guard (lock);
    return blobs[kind];
}

void SimPelorandUnit::setPreset (int number, const std::string& data, const std::string& name)
{
    const std::lock_guard<std::mutex> guard (lock);
    presets[number] = data;
    presetNames[number] = name;
}

std::string SimPelorandUnit::preset (int number)
{
    const std::lock_guard<std::mutex> guard (lock);
    return presets[number];
}

void SimPelorandUnit::removePreset (int number)
{
    const std::lock_guard<std::mutex> guard (lock);
    presets.erase (number);
    presetNames.erase (number);
}

void SimPelorandUnit::setFile (const std::string& path, const std::string& data)
{
    const std::lock_guard<std::mutex> guard (lock);
    files[path] = data;
}

// Makes command 67 report this hash and size for the path in place of those of the stored file,
// until a load of the path ends or factoryReset clears it.
void SimPelorandUnit::reportFileInfo (const std::string& path, const std::string& hash, unsigned long size)
{
    const std::lock_guard<std::mutex> guard (lock);
    reportedFileInfo[path] = { hash, size };
}

std::string SimPelorandUnit::file (const std::string& path)
{
    const std::lock_guard<std::mutex> guard (lock);
    return files[path];
}

std::string SimPelorandUnit::pcData (const std::string& name)
{
    const std::lock_guard<std::mutex> guard (lock);
    return pcFiles[name];
}

void SimPelorandUnit::setInfo (Blob kind, const Info& info)
{
    // Any kind other than netlist sets the schematic's info. The blob itself is not touched, so
    // info and data can be made to differ.
    const std::lock_guard<std::mutex> guard (lock);
    (kind == Blob::netlist ? netlist : schematic) = info;
}

// Clears the design, its presets, files and values. The identity, the clock, the network time and
// loads under way stay.
void SimPelorandUnit::factoryReset()
{
    const std::lock_guard<std::mutex> guard (lock);
    netlist = schematic = { C_none, {} };
    blobs.clear();
    presets.clear();
    presetNames.clear();
    files.clear();
    reportedFileInfo.clear();
    pcFiles.clear();
    dspValues.clear();
}

SimPelorandUnit::Info SimPelorandUnit::netlistInfo()
{
    const std::lock_guard<std::mutex> guard (lock);
    return netlist;
}

SimPelorandUnit::Info SimPelorandUnit::schematicInfo()
{
    const std::lock_guard<std::mutex> guard (lock);
    return schematic;
}

void SimPelorandUnit::setDSPValue (const std::string& module, unsigned moduleID, int channel, int aux, int parameter, int value)
{
    const std::lock_guard<std::mutex> guard (lock);
    storeValue (module, moduleID, channel, aux, parameter, value);
}

int SimPelorandUnit::dspValue (const std::string& module, unsigned moduleID, int channel, int aux, int parameter)
{
    const std::lock_guard<std::mutex> guard (lock);
    return valueOf (module, moduleID, channel, aux, parameter);
}

// The caller holds the lock. The value is kept by its address in any case, and also in slot 70
// when the netlist has an entry for it, so a parameter the netlist does not know can still be read
// back.
void SimPelorandUnit::storeValue (const std::string& module, unsigned moduleID, int channel, int aux, int parameter, int value)
{
    using namespace SimPelorandUnitDetail;
    dspValues[dspKey (module, moduleID, channel, aux, parameter)] = value;

    const auto held = blobs.find (Blob::netlist);
    const int entry = held != blobs.end() ? entryOf (held->second, moduleID, channel, aux, parameter) : -1;

    if (entry < 0)
        return;

    auto& current = presets[currentSlot];

    // Without a slot of the right size putValue would write outside it, so one is first made from
    // the netlist's defaults.
    if (current.size() != slotSize)
        current = defaultValues (held->second);

    putValue (current, (size_t) entry, (unsigned long) (unsigned) value);
}

// The caller holds the lock. The current slot comes first and dspValues second: a recalled preset
// changes the slot alone, so asking dspValues first would give the value from before the recall. A
// parameter found in neither reads as 0.
int SimPelorandUnit::valueOf (const std::string& module, unsigned moduleID, int channel, int aux, int parameter)
{
    using namespace SimPelorandUnitDetail;
    const auto held = blobs.find (Blob::netlist);
    const auto current = presets.find (currentSlot);
    const int entry = held != blobs.end() ? entryOf (held->second, moduleID, channel, aux, parameter) : -1;

    if (entry >= 0 && current != presets.end() && current->second.size() == slotSize && current->second[flagOffset + (size_t) entry] == '\0')
        return (int) numberOf (current->second, valueOffset + 4 * (size_t) entry);

    const auto found = dspValues.find (dspKey (module, moduleID, channel, aux, parameter));
    return found != dspValues.end() ? found->second : 0;
}

// The caller holds the lock. Does nothing for a number from 70 up, a preset that is not there or
// one not in the slot layout; the request is still answered as usual.
void SimPelorandUnit::recallPreset (int number)
{
    using namespace SimPelorandUnitDetail;
    const auto found = presets.find (number);

    if (number >= currentSlot || found == presets.end() || ! isSlot (found->second))
        return;

    // This may add slot 70 to the map. found stays valid, as an insertion into a std::map moves no
    // other element.
    auto& current = presets[currentSlot];

    if (current.size() != slotSize)
    {
        const auto held = blobs.find (Blob::netlist);
        current = defaultValues (held != blobs.end() ? held->second : std::string());
    }

    // Copies just the values the preset has; the others keep what is current. A preset with
    // entries 0 and 2 leaves entry 1 alone.
    for (size_t n = 0; n < maxEntries; ++n)
        if (found->second[flagOffset + n] == '\0')
            putValue (current, n, numberOf (found->second, valueOffset + 4 * n));

    identity.lastRecalledPreset = (juce::uint8) number;
}

std::string SimPelorandUnit::lastClockSet()
{
    const std::lock_guard<std::mutex> guard (lock);
    return clockSet;
}

void SimPelorandUnit::setClock (const std::string& text)
{
    const std::lock_guard<std::mutex> guard (lock);
    clock = text;
}

SimPelorandUnit::NetworkTime SimPelorandUnit::networkTime()
{
    const std::lock_guard<std::mutex> guard (lock);
    return time;
}

//==============================================================================
std::string SimPelorandUnit::reply (const SimPelorandWire::Frame& request, int payloadType, int result, const std::string& payload, int transport) const
{
    return SimPelorandWire::frame (transport, deviceID, request.source, payloadType, result, payload);
}

// Runs for as long as its connection lasts. pending keeps an incomplete frame between reads, and
// several frames that arrive together are answered one by one in their order.
void SimPelorandUnit::serve (TestStream& stream)
{
    std::string pending;
    char chunk[65536];

    for (;;)
    {
        const int n = stream.read (chunk, sizeof chunk, 20);

        // A negative count ends the connection. Zero appends nothing, and the loop reads again.
        if (n < 0)
            return;

        pending.append (chunk, (size_t) n);
        SimPelorandWire::Frame request;

        while (SimPelorandWire::takeFrame (pending, request))
        {
            {
                // The request is recorded before it is answered, so waitForRequests sees it even
                // while a script holds the answer. The lock ends with this block because answer
                // takes it again.
                const std::lock_guard<std::mutex> guard (lock);
                requests.push_back ({ true, request });
            }

            bool sendReply = true, closeAfter = false;
            const auto bytes = answer (request, sendReply, closeAfter);

            // Ends the connection without an answer; requests still in pending are dropped.
            if (closeAfter)
            {
                stream.shutdown();
                return;
            }

            if (sendReply && ! bytes.empty())
                deliver (stream, bytes);
        }
    }
}

// Looks at the misbehaviour anew for each answer, so a change applies from the next answer on,
// also on an open connection. The request has already taken effect by then: a silent unit has
// still stored what it was sent.
void SimPelorandUnit::deliver (TestStream& stream, const std::string& bytes)
{
    switch (misbehaviour.load())
    {
        case SimMisbehaviour::none:
            stream.write (bytes);
            break;

        case SimMisbehaviour::twice:
            stream.write (bytes);
            stream.write (bytes);
            break;

        case SimMisbehaviour::random:
            stream.write (SimPelorandUnitDetail::noise());
            break;

        case SimMisbehaviour::silent:
            break;

        case SimMisbehaviour::oversized:
        {
            // The answer itself, grown: only its length is wrong. One the scripts already cut
            // goes as it is.
            auto copy = bytes;
            SimPelorandWire::Frame frame;

            if (! SimPelorandWire::takeFrame (copy, frame))
            {
                stream.write (bytes);
                break;
            }

            auto payload = frame.payload;
            // A frame is 20 bytes longer than its payload (19 before it, the end byte behind it),
            // so this makes the whole frame C_oversizedFrame bytes long. Building it anew gives it
            // a matching length and checksum.
            payload.resize (C_oversizedFrame - 20, '\0');
            stream.write (SimPelorandWire::frame (frame.transport, frame.source, frame.destination, frame.payloadType, frame.result, payload));
            break;
        }
    }
}

// Chooses the answer's content by payload type, then applies the script to the finished bytes.
// sendReply and closeAfter tell serve what to do with them; the lock must not be held on entry.
std::string SimPelorandUnit::answer (const SimPelorandWire::Frame& request, bool& sendReply, bool& closeAfter)
{
    using namespace SimPelorandWire;

    const bool cpu = request.payloadType == 1 || request.payloadType == 3;
    // Scripts are looked up by command number for payload type 1, by "pc" for type 3 and by "dsp"
    // for the rest.
    const auto key = request.payloadType == 3 ? std::string ("pc") : cpu ? std::to_string (request.command) : std::string ("dsp");
    const auto behaviour = scripts.take (key);

    switch (behaviour.kind)
    {
        // The wait comes before the lock is taken, so the unit can still be inspected and changed
        // meanwhile. Once it is over, the request is handled as normal.
        case SimBehaviour::hold:  scripts.holdHere(); break;
        case SimBehaviour::close: closeAfter = true; return {};
        default: break;
    }

    // A busy or failing unit answers in the shape of its normal answer, without doing anything.
    int result = behaviour.kind == SimBehaviour::busy ? 20 : behaviour.kind == SimBehaviour::resultCode ? behaviour.value : 0;
    // A scripted result code of 0 counts as success, so the request then takes effect.
    const bool apply = result == 0;
    std::string bytes;

    if (! cpu)
    {
        // The size tells a write from a read: 14 address bytes and 4 value bytes make 18. The
        // write bit in the address is not consulted.
        const bool write = request.payload.size() >= 18;
        auto p = request.payload;
        // Fills a short address up with zeros, so that the fixed positions below exist.
        p.resize (std::max (p.size(), (size_t) 14), '\0');
        const auto module = SimPelorandUnitDetail::textOf (p.substr (0, 8));
        // Byte 8 is the type, so the ID starts at 9: 80 05 gives 5.
        const auto moduleID = (((unsigned) (unsigned char) p[9] << 8) | (unsigned char) p[10]) & 0x7FFF;
        const int channel = (unsigned char) p[11], aux = (unsigned char) p[12], parameter = (unsigned char) p[13];

        const std::lock_guard<std::mutex> guard (lock);

        if (write)
        {
            if (apply)
                storeValue (module, moduleID, channel, aux, parameter, (int) SimPelorandUnitDetail::numberOf (p, 14));

            bytes = reply (request, 0, result, {});
        }
        else
        {
            // A read is answered by a write message carrying the value.
            auto address = p.substr (0, 14);
            address.resize (14, '\0');
            // The top bit of the module ID turns the address of the read into that of a write.
            address[9] = (char) ((unsigned char) address[9] | 0x80);
            bytes = reply (request, 0, result, address + u32 ((unsigned long) (unsigned) valueOf (module, moduleID, channel, aux, parameter)));
        }
    }
    else
    {
        // Firmware run is sent without waiting for an answer.
        if (request.command == 41)
        {
            sendReply = false;
            return {};
        }

        // answerCPU gets a result of its own, which it may raise when a step of a load comes
        // without its begin. A scripted code goes out unchanged.
        int cpuResult = result;
        const auto payload = answerCPU (request, cpuResult);
        sendReply = ! payload.empty();
        bytes = reply (request, 1, apply ? cpuResult : result, payload);
    }

    // Adding 1 to the finished sum makes it wrong whatever its value, with the rest of the frame
    // intact.
    if (behaviour.kind == SimBehaviour::badChecksum)
        bytes[3] = (char) (bytes[3] + 1);

    // Keeps the first behaviour.value bytes, or the whole frame if it is shorter. With 0 nothing
    // is left, and serve sends nothing.
    if (behaviour.kind == SimBehaviour::truncate)
        bytes.resize (std::min (bytes.size(), (size_t) behaviour.value));

    return bytes;
}

// Returns the payload of the answer and carries out the command when result is 0 on entry. The
// steps of a load share loads, which belongs to the unit and not to the connection, so a load
// begun on one connection can go on over another.
std::string SimPelorandUnit::answerCPU (const SimPelorandWire::Frame& request, int& result)
{
    using namespace SimPelorandWire;
    using namespace SimPelorandUnitDetail;

    const bool apply = result == 0;
    const auto command = request.command;
    // Below 0x8200 the answer's command is the request's plus 0x8000, so 17 is answered by 0x8011;
    // from there up it is the next number, so 0x8200 is answered by 0x8201.
    const auto replyCommand = command >= 0x8200 ? command + 1 : command + 0x8000;
    const auto header = cpu (replyCommand, request.item, 0);
    // What follows the six header bytes; the offsets in the cases below count from here.
    const auto fields = request.payload.size() > 6 ? request.payload.substr (6) : std::string();

    // Held to the end, so the helpers called from here must be those that do not lock: blobRef,
    // storeValue, recallPreset.
    const std::lock_guard<std::mutex> guard (lock);

    if (request.payloadType == 3)
    {
        const auto size = numberOf (fields, 32);

        // The name takes 32 bytes and the size 4, so the data start at 36. Data shorter than the
        // size says are not stored, and bytes beyond it are ignored.
        if (apply && fields.size() >= 36 + size)
            pcFiles[textOf (fields.substr (0, 32))] = fields.substr (36, size);

        return header;
    }

    bool isBegin = false, isSegment = false, isEnd = false;

    // A running firmware load decides what command 37 ends, so loads is looked up before the row
    // is chosen.
    if (const auto* transfer = findTransfer (command, isBegin, isSegment, isEnd, loads.count (34) > 0))
    {
        const auto segmentData = [&] (const std::string& all) -> std::string
        {
            const auto size = transfer->segmentSize != 0 ? transfer->segmentSize : (unsigned) firmwareSegment.load();
            // The sequence counts segments from 0. Of 2,500 bytes in segments of 1,024, sequence 2
            // gives the last 452 and sequence 3 an empty segment.
            const auto start = (size_t) request.sequence * size;
            return start < all.size() ? all.substr (start, size) : std::string();
        };

        // Presets go by the request's item. Item 70 reaches the current values the same way.
        auto& source = transfer->preset ? presets[(int) request.item] : blobRef (transfer->blob);

        if (! transfer->load)
        {
            auto data = isSegment ? segmentData (source) : std::string();

            // Inverts the first byte of the copy being sent. The stored blob and its reported hash
            // stay, so the reader's data no longer match them.
            if (! transfer->preset && damagedReads.count (transfer->blob) > 0 && request.sequence == 0 && ! data.empty())
                data[0] = (char) ~data[0];

            // Segments echo the request's sequence, so the reader can tell which piece it has;
            // begin and end are answered by the header alone.
            return isSegment ? cpu (replyCommand, request.item, request.sequence) + data : header;
        }

        // A refused step leaves the load as it was, so the PC can send the same step again.
        if (! apply)
            return isSegment ? cpu (replyCommand, request.item, request.sequence) : header;

        if (isBegin)
        {
            // Starts from empty data, so a second begin drops what an earlier one had gathered.
            // Path and item are kept here because the end takes them from the load and not from
            // its own request.
            loads[transfer->begin] = { {}, transfer->file ? textOf (fields.substr (0, 120)) : std::string(), (int) request.item };
        }
        else if (isSegment)
        {
            // Segments are appended in the order they arrive; the sequence is echoed but does not
            // place them. One sent twice is therefore stored twice.
            auto found = loads.find (transfer->begin);

            if (found == loads.end())
                result = 0x86;
            else
                found->second.data += fields;

            return cpu (replyCommand, request.item, request.sequence);
        }
        else if (isEnd)
        {
            auto found = loads.find (transfer->begin);

            if (found == loads.end())
            {
                // An end without a begin stores nothing and reports the same code as a stray
                // segment.
                result = 0x86;
                return header;
            }

            if (transfer->file)
            {
                files[found->second.path] = found->second.data;
                // From now on the path reports the hash and size of the file just loaded.
                reportedFileInfo.erase (found->second.path);
            }
            else if (transfer->preset)
            {
                presets[found->second.item] = found->second.data;

                // The slot carries its name in bytes 1 to 32. Data in another form leave the name
                // the preset had.
                if (isSlot (found->second.data))
                    presetNames[found->second.item] = textOf (found->second.data.substr (1, 32));
            }
            else
            {
                blobRef (transfer->blob) = found->second.data;

                // A new design starts from its own default values.
                if (transfer->begin == 20)
                {
                    // Values set under the old netlist must go from both places: left in
                    // dspValues, they would come back through valueOf for a parameter the new
                    // netlist lacks. The info of the netlist does not change here; command 18 sets
                    // it.
                    presets[currentSlot] = defaultValues (found->second.data);
                    dspValues.clear();
                }
            }

            // Last, since the data are read through found until here. It also makes 37 mean the
            // end of a firmware read again.
            loads.erase (found);
        }

        return header;
    }

    switch (command)
    {
        case 11:
            if (apply)
                identity.deviceName = textOf (fields.substr (0, 32));
            break;

        case 15:
        {
            std::string payload;

            // Ten entries from the asked number on, each with its own command header, an exists
            // byte (0 or 0xFF), a name and a hash: 6 + 1 + 32 + 32 = 71 bytes, 710 together.
            for (unsigned k = 0; k < 10; ++k)
            {
                const int number = (int) request.item + (int) k;
                // Slot 70 holds the current values and is not listed as a preset, nor is a number
                // above it.
                const bool exists = number < 70 && presets.count (number) > 0;
                payload += cpu (0x800F, (unsigned) number, 0) + (char) (exists ? 0 : 0xFF)
                         + text (exists ? presetNames[number] : std::string(), 32) + text (exists ? presetHash (presets[number]) : std::string(), 32);
            }

            return payload;
        }

        case 49:
            if (apply)
                recallPreset ((int) request.item);
            break;

        // Reports the size and hash last set, not ones computed from the blob, so they can differ
        // from it after a load until command 18 arrives.
        case 17: return header + u32 (netlist.size) + text (netlist.hash, 32);
        case 25: return header + u32 (schematic.size) + text (schematic.hash, 32);

        case 18:
        case 26:
            if (apply)
            {
                Info info;
                info.size = numberOf (fields, 0);
                info.hash = textOf (fields.substr (4, 32));

                if (command == 18)
                    netlist = info;
                else
                    schematic = info;
            }
            break;

        case 67:
        {
            const auto path = textOf (fields.substr (0, 120));

            // A reported info wins over the stored file. A path known to neither gets an empty
            // hash and size 0.
            if (const auto reported = reportedFileInfo.find (path); reported != reportedFileInfo.end())
                return header + text (reported->second.first, 32) + u32 (reported->second.second);

            const auto found = files.find (path);
            return found != files.end() ? header + text (md5 (found->second), 32) + u32 ((unsigned long) found->second.size())
                                        : header + text ({}, 32) + u32 (0);
        }

        // Kept apart from the clock that command 70 reports: setting the time here does not change
        // that answer, setClock does.
        case 69:
            if (apply)
                clockSet = textOf (fields.substr (0, 19));
            break;

        case 70: return header + text (clock, 19);

        case 76:
            if (apply)
                time.dns = fields.substr (0, 4);
            break;

        case 77:
            if (apply)
            {
                time.ntp = ! fields.empty() && fields[0] == 1;
                time.zone = textOf (fields.substr (1, 80));
            }
            break;

        case 79:
        {
            // NTP flag, time zone (80), DNS server (4), then text fields the PC does not read.
            auto payload = std::string (1, (char) (time.ntp ? 1 : 0)) + text (time.zone, 80) + time.dns;
            // The answer has a fixed size; zeros stand for the text fields.
            payload.resize (1024, '\0');
            return header + payload;
        }

        // A command not listed gets a bare header and result 0, as if carried out.
        default: break;
    }

    return header;
}

// Replaces the whole set, so an empty one ends the damage. Presets are not affected, whatever the
// set holds.
void SimPelorandUnit::damageReads (const std::set<Blob>& kinds)
{
    const std::lock_guard<std::mutex> guard (lock);
    damagedReads = kinds;
}

// Takes one frame from a datagram; anything behind it is dropped. The request is recorded even
// when it gets no answer.
void SimPelorandUnit::onDatagram (const std::string& bytes)
{
    auto pending = bytes;
    SimPelorandWire::Frame request;

    if (! SimPelorandWire::takeFrame (pending, request))
        return;

    {
        // The block frees the lock before the answer, because sendIdentity takes it again.
        const std::lock_guard<std::mutex> guard (lock);
        requests.push_back ({ false, request });
    }

    // Frames with a result code, or of a payload type other than 1, are not requests to be
    // answered here.
    if (request.result != 0 || request.payloadType != 1)
        return;

    if (request.command == 14)
    {
        if (answersIdentity)
            sendIdentity();
    }
    else if (request.command == 55)
        sendToPC (SimPelorandWire::frame (2, deviceID, 0xFFFFFFFFFFFFull, 1, 0, SimPelorandWire::cpu (0x8037)), 0);
}

// Counts since the last clearReceived and leaves out requests that came over the stream.
int SimPelorandUnit::identityRequestsReceived()
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) std::count_if (requests.begin(), requests.end(), [] (const Request& r) { return ! r.tcp && r.frame.command == 14; });
}

// The index picks one of the PC's server ports and is not checked, so it must be within
// serverPorts. Whatever the bytes are, they go out as one datagram.
void SimPelorandUnit::sendToPC (const std::string& bytes, int serverIndex)
{
    SimUnitNetwork::sendDatagram (datagramSocket, network.pcAddress(), network.pelorand.serverPorts[serverIndex], bytes);
}

// The status travels in the sequence field of the header.
void SimPelorandUnit::sendHeartbeat (unsigned status, int serverIndex)
{
    sendToPC (SimPelorandWire::frame (2, deviceID, 0xFFFFFFFFFFFFull, 1, 0, SimPelorandWire::cpu (0x8000, 0, status)), serverIndex);
}

void SimPelorandUnit::sendPresetRecalled (int serverIndex)
{
    sendToPC (SimPelorandWire::frame (2, deviceID, 0xFFFFFFFFFFFFull, 1, 0, SimPelorandWire::cpu (0x8002)), serverIndex);
}

void SimPelorandUnit::sendNetlistRenewed (int serverIndex)
{
    sendToPC (SimPelorandWire::frame (2, deviceID, 0xFFFFFFFFFFFFull, 1, 0, SimPelorandWire::cpu (0x8035)), serverIndex);
}

void SimPelorandUnit::sendIdentity (int serverIndex)
{
    std::string payload;

    {
        // Header and record are built under one lock, so that an edit running at the same time
        // shows either whole or not at all.
        const std::lock_guard<std::mutex> guard (lock);
        payload = SimPelorandWire::cpu (0x800E) + SimPelorandWire::identity (identity);
    }

    sendToPC (SimPelorandWire::frame (2, deviceID, 0xFFFFFFFFFFFFull, 1, 0, payload), serverIndex);
}

// Payload type 0 with a 14-byte address marked as a write and a 4-byte value, the form answer also
// gives to a read.
void SimPelorandUnit::sendDSPWrite (const DSPEntry& e, int serverIndex)
{
    const auto payload = SimPelorandWire::dspAddress (e.module, e.type, e.moduleID, e.channel, e.aux, e.parameter, true)
                       + SimPelorandWire::u32 ((unsigned long) (unsigned) e.value);
    sendToPC (SimPelorandWire::frame (2, deviceID, 0xFFFFFFFFFFFFull, 0, 0, payload), serverIndex);
}

// A count from 0 up is sent as it stands and may contradict the number of entries; a negative one
// means the true number. Each entry takes 18 bytes.
void SimPelorandUnit::sendDSPMultiWrite (const std::vector<DSPEntry>& entries, int count, int serverIndex)
{
    auto payload = SimPelorandWire::u16 ((unsigned) (count >= 0 ? count : (int) entries.size()));

    for (const auto& e : entries)
        payload += SimPelorandWire::dspAddress (e.module, e.type, e.moduleID, e.channel, e.aux, e.parameter, true)
                 + SimPelorandWire::u32 ((unsigned long) (unsigned) e.value);

    sendToPC (SimPelorandWire::frame (2, deviceID, 0xFFFFFFFFFFFFull, 2, 0, payload), serverIndex);
}

void SimPelorandUnit::sendRaw (const std::string& bytes, int serverIndex)
{
    sendToPC (bytes, serverIndex);
}

//==============================================================================
void SimPelorandUnit::sendMalformedDatagrams (int count)
{
    using namespace SimPelorandWire;

    // A heartbeat with status 0, so that no payload byte is the end byte a short length points at.
    const auto heartbeat = frame (2, deviceID, 0xFFFFFFFFFFFFull, 1, 0, cpu (0x8000));

    // Goes round three kinds, so a count of 3 or more covers them all: a wrong checksum, a frame
    // cut in half, and a length that is too short.
    for (int i = 0; i < count; ++i)
    {
        auto bytes = heartbeat;

        switch (i % 3)
        {
            case 0:
                bytes[3] = (char) (bytes[3] + 1);
                break;

            case 1:
                bytes.resize (bytes.size() / 2);
                break;

            default:
            {
                // The heartbeat has 26 bytes and length 24; this writes 22. The end byte is then
                // expected at index 23, where a zero of the sequence lies. The checksum is made to
                // fit the false length, so the end byte alone gives the frame away.
                const auto length = heartbeat.size() - 4;
                bytes.replace (1, 2, u16 ((unsigned) length));
                bytes[3] = (char) checksum (bytes, length);
                break;
            }
        }

        sendToPC (bytes, 0);
    }
}

//==============================================================================
namespace SimPelorandUnitState
{
    // The explicit length counts all 23 characters, the final \x01 included.
    const std::string magic { "SimPelorandUnit state\n\x01", 23 };

    /** Numbers as 8 bytes big-endian, texts and byte strings as a 4-byte length and the bytes. */
    struct Writer
    {
        std::string bytes;

        void number (unsigned long long value)
        {
            for (int shift = 56; shift >= 0; shift -= 8)
                bytes += (char) ((value >> shift) & 0xFF);
        }

        void text (const std::string& value)
        {
            bytes += SimPelorandWire::u32 ((unsigned long) value.size());
            bytes += value;
        }

        void text (const juce::String& value) { text (value.toStdString()); }
        // Stored with its length, so that Reader::raw can tell when the field has another size.
        void raw (const void* data, size_t size) { text (std::string (static_cast<const char*> (data), size)); }
    };

    /** Reads what Writer wrote; any read past the end marks the whole read failed. */
    struct Reader
    {
        // A reference: the state string must outlive the reader.
        const std::string& bytes;
        size_t at = 0;
        bool ok = true;

        bool has (size_t size)
        {
            // at stays within the bytes, since it moves on only after this check, so the
            // subtraction cannot wrap. Once ok is false it stays false: later reads give 0 or
            // empty text, and loadState can ask once at the end.
            ok = ok && bytes.size() - at >= size;
            return ok;
        }

        unsigned long long number()
        {
            if (! has (8))
                return 0;

            unsigned long long value = 0;

            for (int i = 0; i < 8; ++i)
                value = (value << 8) | (unsigned char) bytes[at++];

            return value;
        }

        std::string text()
        {
            if (! has (4))
                return {};

            const auto size = (size_t) SimPelorandUnitDetail::numberOf (bytes, at);
            at += 4;

            if (! has (size))
                return {};

            auto value = bytes.substr (at, size);
            at += size;
            return value;
        }

        juce::String juceText()
        {
            const auto value = text();
            return XUtility::XdecodeUTF8 (value.data(), value.size());
        }

        void raw (void* into, size_t size)
        {
            const auto value = text();
            // Another size fails the read and leaves the target as it was, instead of filling it
            // in part.
            ok = ok && value.size() == size;

            if (ok)
                std::memcpy (into, value.data(), size);
        }

        /** A count of entries, each at least minimum bytes long: no more than the bytes left can hold. */
        size_t count (size_t minimum)
        {
            const auto n = number();
            // Dividing what is left avoids an overflow that multiplying n could cause. With 100
            // bytes left and entries of at least 12, more than 8 are refused, so a damaged count
            // cannot start a huge loop.
            ok = ok && n <= (bytes.size() - at) / minimum;
            return ok ? (size_t) n : 0;
        }
    };
}

// One text of the stored design, for comparing or printing. The number of open transfers is in it,
// so a load without its end shows.
std::string SimPelorandUnit::designSummary()
{
    const std::lock_guard<std::mutex> guard (lock);
    SimDesignSummary summary;
    summary.note ("netlist info", std::to_string (netlist.size) + " " + netlist.hash);
    summary.note ("schematic info", std::to_string (schematic.size) + " " + schematic.hash);

    for (const auto& [kind, data] : blobs)
        summary.add ("blob " + std::to_string ((int) kind), data);

    for (const auto& [slot, data] : presets)
        if (slot != 70)
            summary.add ("preset " + std::to_string (slot), data);

    for (const auto& [path, data] : files)
        summary.add (path, data);

    summary.note ("open transfers", std::to_string (loads.size()));
    return summary.text();
}

// The order of the writes is the format: loadState must read the same fields in the same order, so
// a change to one needs the other. The address, the MAC, the recorded requests and loads under way
// are not written. The maps go out in key order, so equal states give equal bytes.
std::string SimPelorandUnit::saveState()
{
    SimPelorandUnitState::Writer out;
    out.bytes = SimPelorandUnitState::magic;

    const std::lock_guard<std::mutex> guard (lock);
    out.number (deviceID);

    const auto& r = identity;
    out.text (r.deviceModelName);
    out.text (r.deviceName);
    out.text (r.deviceVersion);
    out.text (r.devicePassword);
    out.raw (r.deviceGateway, 4);
    out.raw (r.deviceSubnetMask, 4);
    out.raw (r.danteIP, sizeof r.danteIP);
    out.raw (r.danteGatewayAddress, sizeof r.danteGatewayAddress);
    out.raw (r.danteSubnet, sizeof r.danteSubnet);
    out.raw (r.danteDhcp, sizeof r.danteDhcp);

    // Widened through long long, so that a negative number survives: -1 is written as eight FF
    // bytes and read back as -1.
    for (const auto value : { (long long) r.dhcpEnabled, (long long) r.lastRecalledPreset, (long long) r.uninitState, (long long) r.bootID,
                              (long long) r.analogBoardID, (long long) r.analogBoardVersion, (long long) r.panelBoardID,
                              (long long) r.panelBoardVersion, (long long) r.infoByte1, (long long) r.infoByte2, (long long) r.zidadidApp,
                              (long long) r.firmwareUpgradeMode })
        out.number ((unsigned long long) value);

    out.number (blobs.size());

    for (const auto& [kind, data] : blobs)
    {
        out.number ((unsigned long long) kind);
        out.text (data);
    }

    out.number (presets.size());

    for (const auto& [number, data] : presets)
    {
        // A flag tells a preset without a name from one whose name is empty.
        const auto name = presetNames.find (number);
        out.number ((unsigned long long) number);
        out.text (data);
        out.number (name != presetNames.end() ? 1 : 0);
        out.text (name != presetNames.end() ? name->second : std::string());
    }

    for (const auto* texts : { &files, &pcFiles })
    {
        out.number (texts->size());

        for (const auto& [name, data] : *texts)
        {
            out.text (name);
            out.text (data);
        }
    }

    out.number (reportedFileInfo.size());

    for (const auto& [path, info] : reportedFileInfo)
    {
        out.text (path);
        out.text (info.first);
        out.number (info.second);
    }

    out.number (dspValues.size());

    for (const auto& [key, value] : dspValues)
    {
        out.text (key);
        out.number ((unsigned long long) (long long) value);
    }

    for (const auto* info : { &netlist, &schematic })
    {
        out.number (info->size);
        out.text (info->hash);
    }

    out.text (clock);
    out.text (clockSet);
    out.text (time.dns);
    out.number (time.ntp ? 1 : 0);
    out.text (time.zone);
    out.number ((unsigned long long) firmwareSegment.load());
    return out.bytes;
}

// Takes over a state written by saveState for the same device ID and returns false for anything
// else. The lock must not be held on entry, as identityCopy takes it.
bool SimPelorandUnit::loadState (const std::string& state)
{
    // A state shorter than the mark compares unequal too, so the reader below starts within the
    // bytes.
    if (state.compare (0, SimPelorandUnitState::magic.size(), SimPelorandUnitState::magic) != 0)
        return false;

    SimPelorandUnitState::Reader in { state, SimPelorandUnitState::magic.size() };

    if (in.number() != deviceID)
        return false;

    // Everything is read into a record and maps of its own first: a state that does not read
    // whole changes nothing.
    const auto copy = identityCopy();
    auto& r = *copy;
    r.deviceModelName = in.juceText();
    r.deviceName = in.juceText();
    r.deviceVersion = in.juceText();
    r.devicePassword = in.juceText();
    in.raw (r.deviceGateway, 4);
    in.raw (r.deviceSubnetMask, 4);
    in.raw (r.danteIP, sizeof r.danteIP);
    in.raw (r.danteGatewayAddress, sizeof r.danteGatewayAddress);
    in.raw (r.danteSubnet, sizeof r.danteSubnet);
    in.raw (r.danteDhcp, sizeof r.danteDhcp);
    r.dhcpEnabled = (juce::uint8) in.number();
    r.lastRecalledPreset = (juce::uint8) in.number();
    r.uninitState = (juce::uint8) in.number();
    r.bootID = (juce::uint16) in.number();
    r.analogBoardID = (juce::uint8) in.number();
    r.analogBoardVersion = (juce::uint8) in.number();
    r.panelBoardID = (juce::uint8) in.number();
    r.panelBoardVersion = (juce::uint8) in.number();
    r.infoByte1 = (juce::uint8) in.number();
    r.infoByte2 = (juce::uint8) in.number();
    r.zidadidApp = (juce::int32) (long long) in.number();
    r.firmwareUpgradeMode = in.number() != 0;

    std::map<Blob, std::string> newBlobs;

    // The minimum of a blob is 8 bytes of kind and 4 of length. The counts below are worked out
    // the same way, 24 for a preset: 8 + 4 + 8 + 4.
    for (auto n = in.count (12); n > 0; --n)
    {
        const auto kind = in.number();
        auto data = in.text();
        // The number is checked before it is turned into a Blob, and a bad one fails the whole
        // read.
        in.ok = in.ok && kind <= (unsigned long long) Blob::miniPanel;

        if (in.ok)
            newBlobs[(Blob) kind] = std::move (data);
    }

    std::map<int, std::string> newPresets, newNames;

    for (auto n = in.count (24); n > 0; --n)
    {
        const auto number = in.number();
        auto data = in.text();
        const bool named = in.number() != 0;
        auto name = in.text();
        // Preset numbers come from the 16-bit item of a request, so a larger one cannot be
        // genuine.
        in.ok = in.ok && number <= 0xFFFF;

        if (! in.ok)
            break;

        newPresets[(int) number] = std::move (data);

        if (named)
            newNames[(int) number] = std::move (name);
    }

    std::map<std::string, std::string> newFiles, newPCFiles;

    // Files first, then PC files, as saveState writes them; the two lists have the same form.
    for (auto* texts : { &newFiles, &newPCFiles })
        for (auto n = in.count (8); n > 0 && in.ok; --n)
        {
            auto name = in.text();
            (*texts)[name] = in.text();
        }

    std::map<std::string, std::pair<std::string, unsigned long>> newReported;

    for (auto n = in.count (16); n > 0 && in.ok; --n)
    {
        auto path = in.text();
        auto hash = in.text();
        newReported[path] = { hash, (unsigned long) in.number() };
    }

    std::map<std::string, int> newValues;

    for (auto n = in.count (12); n > 0 && in.ok; --n)
    {
        auto key = in.text();
        newValues[key] = (int) (long long) in.number();
    }

    Info infos[2];

    for (auto& info : infos)
    {
        info.size = (unsigned long) in.number();
        info.hash = in.text();
    }

    const auto newClock = in.text(), newClockSet = in.text();
    NetworkTime newTime;
    newTime.dns = in.text();
    newTime.ntp = in.number() != 0;
    newTime.zone = in.text();
    const auto segment = in.number();

    // Bytes left over mean another format, so they are refused like missing ones. The DNS address
    // must have 4 bytes because command 79 places it by position, and a firmware segment of 0
    // would make each firmware read come back empty.
    if (! in.ok || in.at != state.size() || newTime.dns.size() != 4 || segment == 0 || segment > 0xFFFF)
        return false;

    // Taken once all reads have succeeded and held over the assignments, so a request sees either
    // the old state or the new one.
    const std::lock_guard<std::mutex> guard (lock);
    identity.XcopyFromIDObject (&r, false);
    blobs = std::move (newBlobs);
    presets = std::move (newPresets);
    presetNames = std::move (newNames);
    files = std::move (newFiles);
    pcFiles = std::move (newPCFiles);
    reportedFileInfo = std::move (newReported);
    dspValues = std::move (newValues);
    netlist = infos[0];
    schematic = infos[1];
    clock = newClock;
    clockSet = newClockSet;
    time = newTime;
    firmwareSegment = (int) segment;
    // Loads begun before belong to the replaced state; their next segment or end gets 0x86.
    loads.clear();
    return true;
}
