/*
 * Checks simulated Pelorand units from three sides: what the program's service reads back, what
 * raw bytes on a socket show, and what the unit object itself returns. The fixture's tests take a
 * unit's record and hand it to the service; where exact bytes matter, they open a connection of
 * their own and use request and exchange. Netlists come from netlistWithDefaults, while
 * parameterOf and valueIn read addresses and values back out of bytes. State stays in the unit
 * object, so later checks in a test depend on the writes before them. The last test works without
 * the fixture, in its own network namespace.
 */
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/PelorandDesignSupport.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "support/TestDefinitions.h"
#include "support/TestGui.h"
#include "support/TestProcess.h"
#include "support/units/SimOwnNetwork.h"

/** The simulated Pelorand unit as the unit program drives it: a fresh unit, values and presets
    that follow what the PC writes, misbehaviour on the control channel, malformed datagrams,
    a saved state, and the identity on a real interface. The PC side is the program's own
    Pelorand service. */
namespace SimPelorandUnitProgramTestDetail
{
    using namespace SimPelorandWire;

    constexpr unsigned long long pcID = 0x001C2A000001ull;

    /** A request frame as the PC sends it over TCP. */
    Bytes request (unsigned long long unitID, unsigned command, unsigned item = 0, unsigned sequence = 0, const Bytes& fields = {})
    {
        // The extra fields follow the command block directly, inside the same frame, so a caller
        // must already have padded them to the width the command expects, as the calls with text
        // (..., 80) do.
        return frame (1, pcID, unitID, 1, 0, cpu (command, item, sequence) + fields);
    }

    /** A raw TCP connection to a unit's control port (-1 on failure). */
    int connectToUnit (const SimPelorandUnit& unit, int port)
    {
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        ::inet_pton (AF_INET, unit.address.c_str(), &address.sin_addr);

        if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0)
        {
            ::close (fd);
            // The socket is closed here already, so a caller that gets -1 has nothing to clean up;
            // any other result is the caller's to close.
            return -1;
        }

        return fd;
    }

    /** What the unit writes back to one request within the time: until at least `expected`
        bytes came, then for settleMs more (so that a second copy is seen too). */
    Bytes exchange (int fd, const Bytes& bytes, size_t expected, int timeoutMs = 2000, int settleMs = 0)
    {
        NetTestPeer::sendAll (fd, bytes);
        // Returns as soon as `expected` bytes are there, so an answer that stays shorter costs the
        // full timeoutMs. Callers therefore pass the real answer size where they know it.
        auto received = NetTestPeer::receiveSome (fd, timeoutMs, expected);

        // A megabyte is more than any answer here, so this second read runs for the whole settle
        // time. With settleMs at 0, surplus bytes may stay in the socket and turn up in the next
        // exchange on the same connection.
        if (settleMs > 0)
            received += NetTestPeer::receiveSome (fd, settleMs, 1 << 20);

        return received;
    }

    /** A netlist of entries with their default values, as the PC builds one. */
    std::string netlistWithDefaults (juce::uint64 unitID, const std::vector<PelorandDesign::NetlistEntry>& entries,
                                     const std::vector<juce::int32>& defaults)
    {
        XDSPPelorandNetlist netlist;
        // The entries go in first, then the defaults are written straight into their section of
        // the buffer. The loop follows `defaults`, so it must not hold more values than there are
        // entries.
        PelorandDesign::fillNetlist (netlist, unitID, entries);
        auto* values = netlist.XgetSection (XDSPPelorandNetlist::C_defaultValueSection);

        // Values are stored high byte first, four bytes to an entry: -20 is 0xFFFFFFEC and is
        // written as FF FF FF EC. The cast to unsigned makes the shift of a negative value plain
        // bit movement.
        for (size_t n = 0; n < defaults.size(); ++n)
            for (int b = 0; b < 4; ++b)
                values[4 * n + (size_t) b] = (unsigned char) ((juce::uint32) defaults[n] >> (24 - 8 * b));

        // The length is given explicitly because the buffer is binary and a zero byte would
        // otherwise end the string. The result is the full capacity, not just the filled part,
        // which is what parameterOf copies back.
        return std::string (reinterpret_cast<const char*> (netlist.XgetBuffer()), netlist.XgetCapacity());
    }

    /** The parameter of netlist entry n as the PC reads it from the netlist. */
    XDSPQueltoParameterID parameterOf (const std::string& netlistBytes, juce::uint32 n)
    {
        XDSPPelorandNetlist netlist;
        netlist.XinitializeNetlistHeader (0, 1);
        // Overwrites the header set up just above along with everything else, so the bytes must
        // fit the buffer of a new netlist; those from netlistWithDefaults have exactly its
        // capacity.
        std::memcpy (netlist.XgetBuffer(), netlistBytes.data(), netlistBytes.size());
        // The copy went into the raw buffer behind the object's back; without this step the lookup
        // by index would work from what the object knew of the empty netlist.
        netlist.XUpdateCacheFromBuffer (netlist.XgetCapacity());
        XDSPQueltoParameterID parameter;
        // A function that returns a value cannot use ASSERT, so a failed lookup marks the test as
        // failed and still returns the parameter as it stands.
        EXPECT_TRUE (netlist.XobtainParamIDFromIndex (n, parameter));
        return parameter;
    }

    // The value of entry n in a slot's bytes, high byte first, the reverse of the loop in
    // netlistWithDefaults. For n = 2 it starts 8 bytes past C_valueOffset; FF FF CF C7 there gives
    // 0xFFFFCFC7, which is -12345. The slot must reach at least 4 * n + 4 bytes past the offset.
    juce::int32 valueIn (const std::string& slot, size_t n)
    {
        juce::uint32 value = 0;

        for (int b = 0; b < 4; ++b)
            value = (value << 8) | (unsigned char) slot[XPelorandDSPDeviceProxy::C_valueOffset + 4 * n + (size_t) b];

        return (juce::int32) value;
    }
}

using namespace SimPelorandUnitProgramTestDetail;

// Small round trips through the service, on top of the fixture. The helpers that return data
// report a failure with EXPECT and carry on, so after a failed request the caller sees zeros
// rather than an abort.
class SimPelorandUnitProgramTest : public PelorandServiceFixture
{
protected:
    // Current values are read with the same call as a stored preset, under a slot number of their
    // own. The result therefore has the layout valueIn reads.
    std::string currentValues (XDeviceID* record)
    {
        std::string slot (XPelorandDSPDeviceProxy::C_currentValueSize, '\0');
        EXPECT_TRUE (service->XreadPresetDataFromDevice (record, XPelorandDSPDeviceProxy::C_currentValueSlot,
                                                         reinterpret_cast<unsigned char*> (slot.data()), (juce::uint32) slot.size()));
        return slot;
    }

    // Asks the unit for one value by its address. The answer comes in the form of a write message,
    // so it is parsed as one; the && keeps the parsing from running on an answer that never came,
    // and 0 is returned in that case.
    juce::int32 readValue (XDeviceID* record, XDSPQueltoParameterID& parameter)
    {
        XPelorandDSPReadMessage read;
        XPelorandDSPWriteMessage answer;
        read.XinitializeMessage();
        read.XgetPayload().XloadDSPParameter (parameter);
        answer.XinitializeMessage();
        XDSPQueltoParameterID answered;
        juce::int32 value = 0;
        EXPECT_TRUE (service->xtcpSendCommandAndGetReply (record, read, answer) && answer.XreadDSPParameter (answered, value));
        return value;
    }

    // Sends a bare command and tells only whether the exchange succeeded; what the reply holds is
    // not looked at, so callers check the effect separately.
    bool command (XDeviceID* record, juce::uint16 number, juce::uint16 item)
    {
        XPelorandCPUCommandMessage request, reply;
        request.XinitializeMessage();
        request.XloadCommand (number, item, 0);
        reply.XinitializeMessage();
        return service->xtcpSendCommandAndGetReply (record, request, reply);
    }
};

TEST_F (SimPelorandUnitProgramTest, AFreshUnitIsABuiltInModelThatHoldsNoDesign)
{
    auto& unit = addUnit (0x001C2A000601ull);
    auto record = recordOf (unit);

    juce::uint32 size = 0;
    // Starts as something other than the expected empty string, so the check below shows that the
    // call really wrote to it.
    juce::String hash = "x";
    ASSERT_TRUE (service->XsendNetlistInfoRequest (record.get(), size, hash));
    EXPECT_EQ (size, 0xFFFFFFFFu);
    EXPECT_EQ (hash, "");
    ASSERT_TRUE (service->XsendSchematicInfoRequest (record.get(), size, hash));
    EXPECT_EQ (size, 0xFFFFFFFFu);

    juce::uint8 enables[70];
    juce::String names[70], hashes[70];
    ASSERT_TRUE (service->XsendPresetInfoRequest (record.get(), enables, names, hashes));
    // 0xFF marks a slot without a preset; a stored one reads 0, as the next test shows for slot 5.
    EXPECT_EQ (std::count (std::begin (enables), std::end (enables), 0xFF), 70);

    // The program makes a DSP unit's proxy for the model the unit announces.
    ASSERT_TRUE (TestDefinitions::useBuiltIn());
    EXPECT_EQ (record->deviceModelName, SimPelorandUnit::C_defaultModel);
    EXPECT_NE (dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (record->deviceModelName)), nullptr);
    auto& manager = XPelorandDeviceProxyManager::XgetInstance();
    manager.XDeviceInfoReceived (unit.deviceID, record.get(), false);
    // The proxy is not expected at once: messages are pumped until the manager has it, and only
    // then is its type checked.
    EXPECT_TRUE (pumpUntil ([&] { return (bool) manager.XfindDeviceProxy (unit.deviceID); }));
    EXPECT_NE (dynamic_cast<XPelorandDSPDeviceProxy*> (manager.XfindDeviceProxy (unit.deviceID).get()), nullptr);
    EXPECT_EQ (logCount ("Unknown device model"), 0);

    // The proxies and their managers go before the definitions. Pumping in between lets messages
    // still queued run while the definitions are loaded.
    XProxyProcessorPool::XdeleteInstance();
    XDSPProxyManager::XdeleteInstance();
    XPelorandDeviceProxyManager::XdeleteInstance();
    pumpMessages();
    TestDefinitions::release();
}

TEST_F (SimPelorandUnitProgramTest, CurrentValuesAndPresetsFollowWhatThePCWrote)
{
    auto& unit = addUnit (0x001C2A000602ull);
    auto record = recordOf (unit);

    // A design loaded over TCP starts from its own default values.
    const auto design = netlistWithDefaults (unit.deviceID, { { 4, 0, 0, 1, 2 }, { 4, 1, 0, 1, 2 }, { 9, 0, 3, 7, 5 } }, { 10, -20, 30 });
    ASSERT_TRUE (service->XloadNetlistToDevice (record.get(), reinterpret_cast<const unsigned char*> (design.data()), (juce::uint32) design.size()));
    auto current = currentValues (record.get());
    EXPECT_EQ (current[0], '\0');
    EXPECT_EQ ((std::vector<juce::int32> { valueIn (current, 0), valueIn (current, 1), valueIn (current, 2) }), (std::vector<juce::int32> { 10, -20, 30 }));

    // Every write is what a read, the current values and the unit's own record say afterwards.
    auto second = parameterOf (design, 1);
    // The middle entry is the one written, so the comparison below also catches a write that
    // spills into the entry before or after it.
    ASSERT_TRUE (writeValue (record.get(), second, -12345));
    EXPECT_EQ (readValue (record.get(), second), -12345);
    current = currentValues (record.get());
    EXPECT_EQ ((std::vector<juce::int32> { valueIn (current, 0), valueIn (current, 1), valueIn (current, 2) }), (std::vector<juce::int32> { 10, -12345, 30 }));
    // Read from the unit object without the wire, addressed by the first four numbers of the entry
    // { 4, 1, 0, 1, 2 }.
    EXPECT_EQ (unit.dspValue ("", 4, 1, 0, 1), -12345);

    // A preset loaded is reported with its name and hash and read back as it was written;
    // recalling it makes its values the current ones and the unit's last recalled preset.
    const auto slot = PelorandDesign::presetSlot (unit.deviceID, 5, { 7, 8, 9 });
    ASSERT_TRUE (service->XloadPresetDataToDevice (record.get(), 5, reinterpret_cast<const unsigned char*> (slot.data()), (juce::uint32) slot.size()));
    juce::uint8 enables[70];
    juce::String names[70], hashes[70];
    ASSERT_TRUE (service->XsendPresetInfoRequest (record.get(), enables, names, hashes));
    EXPECT_EQ (enables[5], 0);
    EXPECT_EQ (names[5], "P5");
    EXPECT_EQ (hashes[5].toStdString(), SimPelorandUnit::presetHash (slot));
    // The neighbouring slot is still empty, so the preset went to slot 5 and not one beside it.
    EXPECT_EQ (enables[4], 0xFF);

    std::string back (slot.size(), '\0');
    ASSERT_TRUE (service->XreadPresetDataFromDevice (record.get(), 5, reinterpret_cast<unsigned char*> (back.data()), (juce::uint32) back.size()));
    EXPECT_TRUE (back == slot);

    // Command 49 recalls the preset named by its item. Until then the current values are still 10,
    // -12345 and 30: loading a preset does not apply it.
    ASSERT_TRUE (command (record.get(), 49, 5));
    current = currentValues (record.get());
    EXPECT_EQ ((std::vector<juce::int32> { valueIn (current, 0), valueIn (current, 1), valueIn (current, 2) }), (std::vector<juce::int32> { 7, 8, 9 }));
    EXPECT_EQ (readValue (record.get(), second), 8);
    EXPECT_EQ (unit.identityCopy()->lastRecalledPreset, 5);

    // A new design starts over from its defaults.
    const auto other = netlistWithDefaults (unit.deviceID, { { 4, 0, 0, 1, 2 } }, { 99 });
    ASSERT_TRUE (service->XloadNetlistToDevice (record.get(), reinterpret_cast<const unsigned char*> (other.data()), (juce::uint32) other.size()));
    current = currentValues (record.get());
    EXPECT_EQ (valueIn (current, 0), 99);
    // The new design has one entry, so the place of a second value must be blank, which reads as
    // 0xFF. A leftover could not pass for it: the recalled 8 is stored as 00 00 00 08 and starts
    // with a zero byte.
    EXPECT_EQ (current[XPelorandDSPDeviceProxy::C_valueOffset + 4], '\xFF');
}

TEST_F (SimPelorandUnitProgramTest, EachMisbehaviourIsSeenOnTheWireWhileRequestsAreStillRecorded)
{
    auto& unit = addUnit (0x001C2A000603ull);
    const int fd = connectToUnit (unit, network->pelorand.unitTCPPort);
    ASSERT_GE (fd, 0);
    const auto ask = request (unit.deviceID, 17);
    // Taken before any misbehaviour is set, as the reference the cases below compare with. It must
    // be complete, hence the size check after it.
    const auto normal = exchange (fd, ask, 62);
    ASSERT_EQ (normal.size(), 62u);

    struct Case { SimMisbehaviour mode; const char* name; std::function<void (const Bytes&)> check; };
    // The order matters at the end: the loop leaves the unit in the mode of the last case, and the
    // service's request after it relies on that being `oversized`.
    const Case cases[] = {
        { SimMisbehaviour::none, "none", [&] (const Bytes& got) { EXPECT_TRUE (got == normal); } },
        { SimMisbehaviour::twice, "twice", [&] (const Bytes& got) { EXPECT_TRUE (got == normal + normal); } },
        { SimMisbehaviour::random, "random", [&] (const Bytes& got)
          {
              // An answer of 32 to 61 bytes stays below the 62 that exchange waits for, so this
              // case can take the full two seconds before the settle time starts.
              EXPECT_GE (got.size(), 32u);
              EXPECT_LT (got.size(), 64u);
              EXPECT_EQ (got.find ('\x04'), Bytes::npos);
          } },
        { SimMisbehaviour::silent, "silent", [&] (const Bytes& got) { EXPECT_TRUE (got.empty()); } },
        { SimMisbehaviour::oversized, "oversized", [&] (const Bytes& got)
          {
              ASSERT_EQ (got.size(), SimPelorandUnit::C_oversizedFrame);
              // takeFrame works on a copy, so `got` is still whole for the comparison at the end
              // of this case.
              auto copy = got;
              Frame answer;
              ASSERT_TRUE (takeFrame (copy, answer));
              EXPECT_TRUE (answer.checksumOk);
              // The request's number 17 is 0x11; the answer carries it with 0x8000 added.
              EXPECT_EQ (answer.command, 0x8011u);
              // 42 bytes from offset 19 on, so up to offset 60, match the normal answer. The bytes
              // before and after may differ because the frame is longer.
              EXPECT_TRUE (got.compare (19, 42, normal, 19, 42) == 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        unit.misbehave (c.mode);
        // Clears the record so that the check after the exchange sees this case's request alone:
        // exactly one 17, even when the unit stays silent or answers twice.
        unit.clearReceived();
        // The settle time of 150 ms catches a second copy in `twice` and proves there is none in
        // `none`. For `silent` the wait is only 500 ms, since nothing is expected.
        c.check (exchange (fd, ask, c.mode == SimMisbehaviour::oversized ? SimPelorandUnit::C_oversizedFrame : 62,
                           c.mode == SimMisbehaviour::silent ? 500 : 2000, 150));
        EXPECT_EQ (unit.receivedCommands(), std::vector<unsigned> { 17 });
    }

    ::close (fd);

    // The program refuses the oversized answer at once; datagram answers are not affected.
    auto record = recordOf (unit);
    juce::uint32 size = 0;
    juce::String hash;
    EXPECT_FALSE (service->XsendNetlistInfoRequest (record.get(), size, hash));
    // 4121 is the length of the oversized frame and 62 that of the normal answer. One log entry
    // means that the request was not tried again with the same result.
    EXPECT_EQ (logCount ("Error in message length:4121 Larger than available buffer:62"), 1);

    unit.misbehave (SimMisbehaviour::silent);
    service->XsendDeviceInfoRequest();
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
    unit.sendHeartbeat (3);
    EXPECT_TRUE (devices.events.waitFor ("heartbeat " + std::to_string (unit.deviceID) + " 3"));
}

TEST_F (SimPelorandUnitProgramTest, MalformedDatagramsAreNotTakenByThePC)
{
    // On the wire: a receiver of its own stands in for the PC's server.
    SimUnitNetwork quiet;
    const int receiver = ::socket (AF_INET, SOCK_DGRAM, 0);
    // `quiet` is a network object apart from the fixture's, so its server port can point at this
    // socket without disturbing the service. The port is set before the sender sends.
    quiet.pelorand.serverPorts[0] = NetTestPeer::bindLoopback (receiver);
    SimPelorandUnit sender (quiet, 0x001C2A000604ull);
    sender.sendMalformedDatagrams (3);

    std::vector<Bytes> datagrams;

    for (int i = 0; i < 3; ++i)
    {
        pollfd entry { receiver, POLLIN, 0 };
        // Waiting here first keeps the blocking receive below from hanging the test when a
        // datagram is missing. Each receive takes one datagram, so their bounds are kept.
        ASSERT_EQ (::poll (&entry, 1, 2000), 1);
        char buffer[2048];
        const auto n = ::recv (receiver, buffer, sizeof buffer, 0);
        datagrams.emplace_back (buffer, (size_t) n);
    }

    ::close (receiver);
    auto copy = datagrams[0];
    Frame taken;
    ASSERT_TRUE (takeFrame (copy, taken));
    EXPECT_FALSE (taken.checksumOk);
    EXPECT_EQ (taken.command, 0x8000u);
    EXPECT_EQ (datagrams[1].size(), 13u);
    // The length is in bytes 1 and 2, high byte first. It says 22, which puts the end at index 23,
    // but the datagram's last byte is at index 25; the check below makes sure that no 0x05 happens
    // to stand at 23.
    const auto announced = ((size_t) (unsigned char) datagrams[2][1] << 8) | (unsigned char) datagrams[2][2];
    EXPECT_EQ (datagrams[2].size(), 26u);
    EXPECT_EQ (announced, 22u);
    EXPECT_NE (datagrams[2][announced + 1], '\x05');

    // The PC's server drops the cut and the misnumbered frame: a good heartbeat after them is
    // the only one the service reports. (Its datagram path does not check the checksum, so the
    // first kind would be taken as a heartbeat.)
    quiet.pelorand.serverPorts[0] = network->pelorand.serverPorts[0];
    // Replays the captured bytes unchanged, now to the service's own port. The good heartbeat goes
    // last, so once it is reported the two before it have had their turn.
    sender.sendRaw (datagrams[1]);
    sender.sendRaw (datagrams[2]);
    sender.sendHeartbeat (7);
    const auto heartbeats = "heartbeat " + std::to_string (sender.deviceID);
    ASSERT_TRUE (devices.events.waitFor (heartbeats + " 7"));
    // Leaves time for a late report, so that the list below, which must hold nothing but heartbeat
    // 7, is not read too early.
    juce::Thread::sleep (200);
    EXPECT_EQ (devices.events.snapshot(), std::vector<std::string> { heartbeats + " 7" });
}

TEST_F (SimPelorandUnitProgramTest, ASavedStateMakesAFreshUnitAnswerAsBefore)
{
    auto& unit = addUnit (0x001C2A000606ull);
    auto record = recordOf (unit);

    // State reached over the wire, as the PC leaves it, and by the unit program's own hands.
    const auto design = netlistWithDefaults (unit.deviceID, { { 4, 0, 0, 1, 2 }, { 9, 0, 3, 7, 5 } }, { 1, 2 });
    ASSERT_TRUE (service->XloadNetlistToDevice (record.get(), reinterpret_cast<const unsigned char*> (design.data()), (juce::uint32) design.size()));
    ASSERT_TRUE (service->XloadNetlistInfoToDevice (record.get(), 4096, SimPelorandUnit::md5 (design)));
    const std::string schematic = "<SCHEMATIC NAME=\"hall\"/>";
    ASSERT_TRUE (service->XloadSchematicToDevice (record.get(), reinterpret_cast<const unsigned char*> (schematic.data()), (juce::uint32) schematic.size()));
    ASSERT_TRUE (service->XloadSchematicInfoToDevice (record.get(), (juce::uint32) schematic.size(), SimPelorandUnit::md5 (schematic)));
    const auto slot = PelorandDesign::presetSlot (unit.deviceID, 3, { 5, 6 });
    ASSERT_TRUE (service->XloadPresetDataToDevice (record.get(), 3, reinterpret_cast<const unsigned char*> (slot.data()), (juce::uint32) slot.size()));
    auto parameter = parameterOf (design, 1);
    ASSERT_TRUE (writeValue (record.get(), parameter, 444));
    ASSERT_TRUE (service->XsendDeviceNameChangeRequest (record.get(), "Foyer"));
    const std::string panel (3000, '\x7F');
    ASSERT_TRUE (service->XloadPCPanelConfigToDevice (record.get(), "panel.cfg", panel.data(), (juce::uint32) panel.size()));
    // The 12 is needed: the literal has a zero byte after "binary", and without a length the
    // string would stop there. 6 + 1 + 4 + 1 bytes make 12.
    const std::string fileBytes ("binary\0file\xFF", 12);
    ASSERT_TRUE (service->XloadFileToDevice (record.get(), "/media/a.bin", SimPelorandUnit::md5 (fileBytes),
                                             reinterpret_cast<const unsigned char*> (fileBytes.data()), (juce::uint32) fileBytes.size()));
    // Ten bytes that do not have the size of a real slot; a saved state must keep such content as
    // it is. The request for preset 8 below expects 26 + 10 bytes for it.
    unit.setPreset (8, "not a slot", "odd");
    unit.setBlob (SimPelorandUnit::Blob::thirdParty, std::string (700, '\x01'));
    unit.reportFileInfo ("/media/b.bin", "feedface", 77);
    unit.setClock ("2025-06-07 08:09:10");
    unit.setDSPValue ("GAIN____", 12, 1, 0, 3, -9);
    unit.editIdentity ([] (XPelorandDeviceID& id) { id.bootID = 0x0A0B; id.danteIP[1][3] = 42; id.uninitState = 1; });

    const int fd = connectToUnit (unit, network->pelorand.unitTCPPort);
    ASSERT_GE (fd, 0);
    // Waiting for the answer to each of these three requests makes sure that the unit has handled
    // it before its state is recorded.
    ASSERT_FALSE (exchange (fd, request (unit.deviceID, 69, 0, 0, text ("2024-05-06 07:08:09", 19)), 26).empty());
    ASSERT_FALSE (exchange (fd, request (unit.deviceID, 76, 0, 0, Bytes ("\x0A\x00\x00\x01", 4)), 26).empty());
    ASSERT_FALSE (exchange (fd, request (unit.deviceID, 77, 0, 0, Bytes (1, '\x01') + text ("Europe/Zurich", 80)), 26).empty());
    ::close (fd);

    // The requests whose answers show the state, each with the size of its answer.
    Bytes presetPages;

    // Ten command blocks are joined into one frame, and the unit answers them together, in 730
    // bytes.
    for (unsigned k = 0; k < 10; ++k)
        presetPages += cpu (15, k);

    // Most of these answers are 26 bytes of framing plus data. The 700-byte blob is read in pages
    // of 512, so its page 1 holds the remaining 700 - 512 = 188. The sizes also tell exchange when
    // to stop waiting.
    const std::vector<std::pair<Bytes, size_t>> asks = {
        { request (unit.deviceID, 17), 62 },
        { request (unit.deviceID, 25), 62 },
        { frame (1, pcID, unit.deviceID, 1, 0, presetPages), 730 },
        { request (unit.deviceID, 45, 3, 7), 538 },
        { request (unit.deviceID, 45, 8, 0), 26 + 10 },
        { request (unit.deviceID, 45, 70, 9), 538 },
        { request (unit.deviceID, 21, 0, 1), 1050 },
        { request (unit.deviceID, 29, 0, 0), 26 + schematic.size() },
        { request (unit.deviceID, 84, 0, 1), 26 + 188 },
        { request (unit.deviceID, 67, 0, 0, text ("/media/a.bin", 120)), 62 },
        { request (unit.deviceID, 67, 0, 0, text ("/media/b.bin", 120)), 62 },
        { request (unit.deviceID, 70), 45 },
        { request (unit.deviceID, 79), 1050 },
        { frame (1, pcID, unit.deviceID, 0, 0, dspAddress ("GAIN____", 4, 12, 1, 0, 3, false)), 38 },
        { frame (1, pcID, unit.deviceID, 0, 0, dspAddress ("", 4, 9, 0, 3, 7, false)), 38 },
    };

    // Asks one unit everything in `asks`, in order, over a connection opened for it, so that the
    // two lists can be compared by index.
    const auto answers = [&] (SimPelorandUnit& u)
    {
        std::vector<Bytes> got;
        const int peer = connectToUnit (u, network->pelorand.unitTCPPort);
        EXPECT_GE (peer, 0);

        for (const auto& [bytes, size] : asks)
            got.push_back (exchange (peer, bytes, size));

        ::close (peer);
        return got;
    };

    const auto before = answers (unit);
    const auto state = unit.saveState();

    // Built with the same device ID, because a state belongs to one unit: the next test shows
    // another unit's state refused. The first unit still runs, so this one has an address of its
    // own.
    SimPelorandUnit restarted (*network, unit.deviceID);
    ASSERT_TRUE (restarted.loadState (state));
    const auto after = answers (restarted);

    for (size_t i = 0; i < asks.size(); ++i)
    {
        SCOPED_TRACE (i);
        // Without this check, two units that both failed to answer would compare as equal.
        EXPECT_EQ (before[i].size(), asks[i].second);
        EXPECT_TRUE (after[i] == before[i]);
    }

    EXPECT_EQ (restarted.pcData ("panel.cfg"), panel);
    EXPECT_EQ (restarted.lastClockSet(), "2024-05-06 07:08:09");
    // Also shows that answering the requests changed nothing that is saved, and that the same
    // state gives the same bytes.
    EXPECT_EQ (restarted.saveState(), state);

    // The identity is the same but for the address, which is the restarted unit's own.
    auto was = identity (*unit.identityCopy()), now = identity (*restarted.identityCopy());
    EXPECT_EQ (now.substr (120, 4), Bytes (reinterpret_cast<const char*> (juce::IPAddress (restarted.address).address), 4));
    // With the one expected difference overwritten, the rest of the identity can be compared in
    // one go.
    now.replace (120, 4, was.substr (120, 4));
    EXPECT_TRUE (now == was);
    EXPECT_EQ (restarted.identityCopy()->deviceName, "Foyer");
}

TEST_F (SimPelorandUnitProgramTest, BytesThatAreNotASavedStateOfTheUnitAreRefused)
{
    auto& unit = addUnit (0x001C2A000607ull);
    unit.setPreset (2, "two", "Two");
    unit.setFile ("/a", "b");
    const auto state = unit.saveState();
    SimPelorandUnit other (*network, 0x001C2A000608ull);
    const auto foreign = other.saveState();

    // The second unit's state is well formed and differs in whose it is, while the others are
    // damaged or padded. In all cases loadState must return false.
    std::vector<std::pair<std::string, std::string>> refused = {
        { "empty", {} },
        { "text", "hello, unit" },
        { "another unit's", foreign },
        { "one byte more", state + "x" },
        { "garbage after the magic", state.substr (0, 23) + std::string (4000, '\xFF') },
    };

    // Covers the prefixes from 0 bytes to one byte short of the whole; the full length is left out
    // because that state is valid.
    for (size_t cut = 0; cut < state.size(); ++cut)
        refused.push_back ({ "cut at " + std::to_string (cut), state.substr (0, cut) });

    // A flipped byte anywhere gives another valid state or a refusal, never a crash.
    auto random = juce::Random (7);
    // A unit of its own for the bent bytes: some of them may be accepted and change it, which
    // would spoil the baseline taken from `target` below.
    SimPelorandUnit bentTarget (*network, unit.deviceID);

    for (int i = 0; i < 300; ++i)
    {
        auto bent = state;
        // The fixed seed gives the same 300 changes on each run. The drawn byte can equal the old
        // one, in which case the state is loaded unbent.
        bent[(size_t) random.nextInt ((int) bent.size())] = (char) random.nextInt (256);
        bentTarget.loadState (bent);
        bentTarget.saveState();
    }

    SimPelorandUnit target (*network, unit.deviceID);
    const auto fresh = target.saveState();

    for (const auto& [name, bytes] : refused)
    {
        SCOPED_TRACE (name);
        EXPECT_FALSE (target.loadState (bytes));
        // A refusal must leave no trace. As one target goes through the whole list, a state that
        // was half loaded before being refused would show here.
        EXPECT_EQ (target.saveState(), fresh);
    }

    // The same unit then takes the whole state, so the refusals were due to the bytes and not to
    // the target.
    EXPECT_TRUE (target.loadState (state));
    EXPECT_EQ (target.preset (2), "two");
}

//==============================================================================
/** A unit on a real interface, in a network namespace of the test's own (the families' real
    ports are then free whatever else runs on the machine). */
ZUDAZEV_TEST_OWN_PROCESS (SimPelorandUnitRealInterface);

TEST (SimPelorandUnitRealInterface, TheIdentityCarriesTheInterfacesMaskAndGateway)
{
    std::string why;
    if (! simEnterOwnNetwork (why))
        GTEST_SKIP() << why;

    SimUnitNetwork network (SimUnitNetwork::Interface { "127.0.0.2", "127.0.0.1", "127.255.255.255", "255.255.240.0", "127.0.0.9" });
    // The socket below binds this port by number, so the test stops here if the network uses
    // another one.
    ASSERT_EQ (network.pelorand.serverPorts[0], 10002);
    const int pc = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (10002);
    ::inet_pton (AF_INET, "127.0.0.1", &address.sin_addr);
    // Bound before the unit sends, because a datagram to a port nobody has bound is lost.
    ASSERT_EQ (::bind (pc, reinterpret_cast<sockaddr*> (&address), sizeof address), 0);

    SimPelorandUnit unit (network, 0x001C2A000609ull);
    const auto record = unit.identityCopy();
    EXPECT_EQ (juce::IPAddress (record->deviceSubnetMask).toString(), "255.255.240.0");
    EXPECT_EQ (juce::IPAddress (record->deviceGateway).toString(), "127.0.0.9");
    EXPECT_EQ (record->deviceIPString, "127.0.0.2");

    // As the PC receives it on its own port.
    unit.sendIdentity();
    pollfd entry { pc, POLLIN, 0 };
    ASSERT_EQ (::poll (&entry, 1, 2000), 1);
    char buffer[2048];
    const auto n = ::recv (pc, buffer, sizeof buffer, 0);
    ASSERT_EQ (n, 1050);
    const std::string datagram (buffer, (size_t) n);
    EXPECT_EQ (datagram.substr (25 + 120, 12), std::string ("\x7F\x00\x00\x02\x7F\x00\x00\x09\xFF\xFF\xF0\x00", 12));
    ::close (pc);
}
