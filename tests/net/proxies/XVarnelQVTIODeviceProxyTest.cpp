/*
 * Runs the wall-plate proxy, and the Dorve variant for firmware, against a simulated unit and
 * judges it from both ends: by what the unit was asked or now stores, and by what the proxy's
 * record, ready status, events and log say. A test arranges the unit's values, blobs or scripted
 * answers, clears the received requests, issues one command or online check, then reads the
 * request lines back. Log counts accumulate, so many expectations compare with a count taken
 * beforehand. Built-in designs, netlist caches and the proxy's own record are touched under the
 * proxy's design or state lock.
 */
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "ids/images/XVarnelFirmware.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/VarnelProxyFixture.h"
#include "net/proxies/VarnelProxyTestSupport.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "resources/XResourceLibrary.h"
#include "services/XUtility.h"
#include "support/TestDefinitions.h"

namespace XVarnelQVTIODeviceProxyTestDetail
{
using namespace VarnelProxyTestSupport;

// Passes the length explicitly, so zero bytes inside a netlist neither end the string nor drop out
// of a comparison.
std::string bytesOf (const juce::MemoryBlock& block)
{
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

// Starts each test with a QVT-IO-XLR unit; tests that need another model call makeProxy, after
// which proxy refers to the new one. Pointers or references taken from the earlier proxy must not
// be used past that call.
class XVarnelQVTIODeviceProxyTest : public VarnelProxyFixture<XVarnelQVTIODeviceProxy>
{
protected:
    XVarnelQVTIODeviceProxyTest() : VarnelProxyFixture (0x001C2A0C0B01ull, "QVT-IO-XLR") {}

    void SetUp() override
    {
        VarnelProxyFixture::SetUp();

        // One current value for every read of them.
        unsigned char values[64] = {};
        // Serves as the write offset and, after the call, as the length of the blob, so the unused
        // rest of the 64 bytes is not handed to the unit.
        unsigned int position = 0;
        XUtility::XaddNextTargetNumericDataToBuffer (values, sizeof (values), position, "/DSP/GAIN/1/12/0/0/1/0", -6);
        unit->setBlob ("/Dev/CurrentValue", std::string ((const char*) values, position));
    }

    // Gives the caller a snapshot of its own. One that is held does not follow later commands, so
    // tests call this again after each step whose effect they check.
    std::unique_ptr<XVarnelDeviceID> record() const { return proxy->xgetVarnelSnapshot(); }

    // The temporary snapshot lives until the end of the return statement, long enough to copy the
    // flags out of it.
    juce::uint32 localFlags() const { return record()->localStatusFlags; }
};

TEST_F (XVarnelQVTIODeviceProxyTest, TheModelNameChoosesTheBuiltInDesignAndFeatures)
{
    // A null schematic means that no design bytes may be held. That is separate from builtIn,
    // which is the answer expected from XhasBuiltInDesign: an unknown name can have the second
    // without the first.
    struct Case { const char* model; const char* schematic; bool bluetooth, usb, amplifier, builtIn; };
    // The last two rows are the unknown names. Matching is case-sensitive, so "qvt-io-xlr" is not
    // taken for the XLR model, and "KOVA-A9" is not covered by the known KOVA names. Both report a
    // built-in design, hold no bytes and log the name once, whereas "KOVA-A1" reports none and
    // logs nothing.
    const Case cases[] = {
        { "QVT-IO-XLR", "VynXLR_Schematic_xml", false, false, false, true },
        { "QVT-IO-USB", "VynUSB_Schematic_xml", false, true, false, true },
        { "QVT-IO-BT", "VynBT_Schematic_xml", true, false, false, true },
        { "MIREL-AMP", "MirelAmp_Schematic_xml", false, false, true, true },
        { "TARN-P1", "VynXLR_Schematic_xml", false, false, false, true },
        { "TARN-P2", "VynXLR_Schematic_xml", false, false, false, true },
        { "KOVA-A1", nullptr, false, false, false, false },
        { "ZYB-KOVA-A8", nullptr, false, false, false, false },
        { "qvt-io-xlr", nullptr, false, false, false, true },
        { "KOVA-A9", nullptr, false, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        // Taken before makeProxy because the message is expected while the proxy is being set up.
        const int unexpected = logCount (juce::String ("Unexpected model name : ") + c.model);
        makeProxy (c.model);

        EXPECT_EQ (proxy->XhasBluetooth(), c.bluetooth);
        EXPECT_EQ (proxy->XhasUSB(), c.usb);
        EXPECT_EQ (proxy->XhasAmplifier(), c.amplifier);
        EXPECT_EQ (proxy->XhasBuiltInDesign(), c.builtIn);

        // Held to the end of the iteration, since the schematic and netlist are read through
        // references into the proxy.
        const juce::ScopedLock sl (proxy->XgetDesignLock());
        auto& schematic = proxy->XgetBuiltInSchematic();
        // With a size of zero the buffer pointer is not asked for at all; the comparison then
        // works on an empty string.
        const auto held = schematic.XgetBufferSize() == 0 ? std::string()
                                                          : std::string ((const char*) schematic.XgetBuffer(), schematic.XgetBufferSize());

        if (c.schematic != nullptr)
        {
            EXPECT_EQ (held, bytesOf (XResourceLibrary::XgetNamedResource (c.schematic)));
            // The netlist name follows from the schematic name: "VynUSB_Schematic_xml" becomes
            // "VynUSB_Netlist_dat". A new pair of resources has to keep this naming for the test
            // to find it.
            const auto netlist = XResourceLibrary::XgetNamedResource (juce::String (c.schematic).replace ("Schematic_xml", "Netlist_dat"));
            auto& builtIn = proxy->XgetBuiltInNetlist();
            // Has to stop the test on a mismatch, because memcmp below reads this many bytes from
            // both buffers.
            ASSERT_EQ (builtIn.XgetDataSize(), netlist.getSize());
            EXPECT_EQ (std::memcmp (builtIn.XgetBuffer(), netlist.getData(), netlist.getSize()), 0);
            EXPECT_EQ (logCount (juce::String ("Unexpected model name : ") + c.model), unexpected);
        }
        else
        {
            EXPECT_TRUE (held.empty());
            // Of the models without a schematic, "KOVA-A1" adds 0 messages and "qvt-io-xlr" adds
            // 1.
            EXPECT_EQ (logCount (juce::String ("Unexpected model name : ") + c.model), unexpected + (c.builtIn ? 1 : 0));
        }
    }
}

// Ties the shipped resources to the code that writes netlists: if the header layout or the number
// of cores changes, the resources must be regenerated or this fails.
TEST_F (XVarnelQVTIODeviceProxyTest, BuiltInResourcesAreEmptyDesignsOfTheGenericProcessor)
{
    const auto cores = (juce::uint32) definition()->processor->numberOfCores;

    for (const auto& name : XVarnelQVTIODeviceProxy::XgetBuiltInResourceNames())
    {
        SCOPED_TRACE (name);
        const auto bytes = XResourceLibrary::XgetNamedResource (name);
        ASSERT_GT (bytes.getSize(), 0u);

        // The suffix alone decides how a resource is checked; a name without "_dat" is parsed as
        // XML.
        if (name.endsWith ("_dat"))
        {
            // The bytes our netlist writer leaves for a design without modules.
            XDSPVarnelNetlist empty;
            // Only the core area is compared, so the resource holds exactly that many bytes and
            // nothing after it.
            empty.XinitializeNetlistHeader (1, cores);
            empty.XupdateNetlistSize();
            ASSERT_EQ (bytes.getSize(), empty.XgetCoreAreaSize());
            EXPECT_EQ (std::memcmp (bytes.getData(), empty.XgetBuffer(), bytes.getSize()), 0);
        }
        else
        {
            auto xml = juce::XmlDocument::parse (bytes.toString());
            ASSERT_NE (xml, nullptr);
            // SCHEMATIC is looked up as a child, so the document needs a root element around it.
            auto* schematic = xml->getChildByName ("SCHEMATIC");
            ASSERT_NE (schematic, nullptr);
            EXPECT_EQ ((juce::uint32) schematic->getIntAttribute ("NUM_DSP_CORE"), cores);
            EXPECT_TRUE (bytes.toString().contains ("Placeholder"));
        }
    }
}

// Covers both the text-to-value conversion and the request layout. The values are picked so that a
// lax or shifted conversion shows up in the record.
TEST_F (XVarnelQVTIODeviceProxyTest, InformationReadsStoreWhatTheUnitReports)
{
    makeProxy ("MIREL-AMP");
    ProxyEventRecorder events (*proxy);
    // " -3x" must be stored as -3: the leading blank and the trailing letter are ignored. A "2" is
    // false for Pairing but true for Standby, so the two flags do not share one rule. Channel
    // numbers in the targets start at 1 and array indexes at 0: Ch3Mute lands in channelMute[2],
    // Out4Config in outputConfiguration[3].
    const std::pair<const char*, const char*> reported[] = {
        { "/CPU/BT/Enable", "1" }, { "/CPU/BT/Pairing", "2" }, { "/CPU/BT/ConnectionMode", " -3x" }, { "/CPU/BT/SupportedProfile", "5" },
        { "/CPU/BT/BroadcastName", "Lobby" }, { "/CPU/USB/Enable", "1" }, { "/CPU/USB/ID", "12" }, { "/CPU/USB/Name", "Desk" },
        { "/CPU/MIREL-AMP/Standby", "2" }, { "/CPU/MIREL-AMP/MasterMute", "0" }, { "/CPU/MIREL-AMP/Ch3Mute", "1" },
        { "/CPU/MIREL-AMP/Out4Config", "7" }, { "/CPU/MIREL-AMP/Ch2Impedance", "8" }, { "/CPU/MIREL-AMP/Ch1Name", "Left" },
        { "/CPU/MIREL-AMP/MicName", "Podium" }, { "/CPU/MIREL-AMP/TestVol", "-20" },
    };

    for (const auto& [target, value] : reported)
        unit->setValue (target, value);

    // Drops whatever was exchanged while the proxy was made, so that the indexes 0 to 5 below
    // belong to the three reads.
    unit->clearReceived();
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandReadBluetooth, {}));
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandReadUSB, {}));
    EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandReadAmplifier, {}));

    // Two exchanges per read; the amplifier asks 27 numbers and 5 texts.
    const auto requests = controlRequests (*unit);
    // Bluetooth takes requests 0 and 1, USB 2 and 3, the amplifier 4 and 5; in each pair the
    // numbers go before the texts.
    ASSERT_EQ (requests.size(), 6u);
    EXPECT_EQ (requests[0].word, "Get");
    EXPECT_EQ (requests[1].word, "GetStr");
    EXPECT_EQ (requests[4].segments.size(), 27u);
    EXPECT_EQ (requests[5].segments.size(), 5u);
    // First and last target together with the count of 27 pin the span of the amplifier request;
    // adding a number to it means changing these expectations.
    EXPECT_EQ (requests[4].segments.front().target, "/CPU/MIREL-AMP/InStatus");
    EXPECT_EQ (requests[4].segments.back().target, "/CPU/MIREL-AMP/Ch4Mute");

    auto r = record();
    EXPECT_TRUE (r->bluetoothState.enabled);
    EXPECT_FALSE (r->bluetoothState.pairing);
    EXPECT_EQ (r->bluetoothState.connectionMode, -3);
    EXPECT_EQ (r->bluetoothState.supportedProfile, 5);
    EXPECT_EQ (r->bluetoothState.broadcastName, "Lobby");
    // The unit was given no PIN, and a text it does not have is stored as an empty one.
    EXPECT_EQ (r->bluetoothState.pinCode, "");
    EXPECT_TRUE (r->usbState.enabled);
    EXPECT_EQ (r->usbState.id, 12);
    EXPECT_EQ (r->usbState.name, "Desk");
    EXPECT_TRUE (r->amplifierState.standby);
    EXPECT_FALSE (r->amplifierState.masterMute);
    EXPECT_TRUE (r->amplifierState.channelMute[2]);
    EXPECT_FALSE (r->amplifierState.channelMute[0]);
    EXPECT_EQ (r->amplifierState.outputConfiguration[3], 7);
    EXPECT_EQ (r->amplifierState.impedance[1], 8);
    EXPECT_EQ (r->amplifierState.channelName[0], "Left");
    EXPECT_EQ (r->amplifierState.microphoneName, "Podium");
    EXPECT_EQ (r->amplifierState.testVolume, -20);
    // One "e" event per successful read, three in all. They are waited for because they may arrive
    // after the commands have returned.
    EXPECT_TRUE (pumpUntil ([&] { return events.count ("e") == 3; }));

    // A refused "Get" fails the read and keeps what was stored.
    unit->setValue ("/CPU/BT/BroadcastName", "Changed");
    // Only the number request is refused, yet the new name, which belongs to the text request,
    // must not reach the record either: a read is stored as a whole or not at all.
    unit->script ("Get", SimBehaviour::result (1));
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandReadBluetooth, {}));
    EXPECT_EQ (record()->bluetoothState.broadcastName, "Lobby");
    EXPECT_EQ (logCount ("XVarnelQVTIODeviceProxy->XperformRemoteCommand: Error reading device bluetooth info"), 1);
}

// Protects the pairing of requests and answers. An answer that carries none of the requested
// targets must not be read as zeros and empty texts, which would wipe good values from the record.
TEST_F (XVarnelQVTIODeviceProxyTest, AReadWhoseAnswerHoldsNoneOfItsTargetsKeepsTheRecordAndFails)
{
    makeProxy ("MIREL-AMP");
    auto* service = XVarnelService::XgetInstance();
    ASSERT_NE (service, nullptr);
    unit->setValue ("/CPU/BT/Enable", "1");
    unit->setValue ("/CPU/BT/BroadcastName", "Lobby");
    // Sets the baseline of enabled and "Lobby" that each case must leave untouched.
    ASSERT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandReadBluetooth, {}));

    // A bare "Ok" to the "Get", or to the "GetStr"; and the late second "Ok" of a write answered
    // twice, which arrives after the read's "Get" left and is taken for its answer.
    struct Case { const char* name; std::function<void()> arrange; };
    // The lambdas only describe the disturbance; each runs inside the loop, right before the read
    // it is meant to upset, so one case's script cannot hit another's.
    const Case cases[] = {
        { "bare Ok to the Get",    [&] { unit->script ("Get", SimBehaviour::answeredBare()); } },
        { "bare Ok to the GetStr", [&] { unit->script ("GetStr", SimBehaviour::answeredBare()); } },
        { "a write's late second Ok", [&]
          {
              unit->script ("/CPU/Mute", SimBehaviour::answeredTwice (1500));
              // A failed assertion here leaves only the lambda, not the test, because ASSERT
              // returns from the function it stands in. The temporary record stays alive until the
              // write call has returned.
              ASSERT_TRUE (service->XsendDSPWrite (record().get(), "/CPU/Mute", 1));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The unit now differs from the record in both a number and a text, so a value stored by
        // mistake from either request would be seen.
        unit->setValue ("/CPU/BT/Enable", "0");
        unit->setValue ("/CPU/BT/BroadcastName", "Changed");
        c.arrange();

        EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandReadBluetooth, {}));
        const auto r = record();
        // With the "GetStr" answered bare, the "Get" before it did bring Enable as 0. The record
        // still says enabled, so numbers are not stored until the texts have arrived too.
        EXPECT_TRUE (r->bluetoothState.enabled);
        EXPECT_EQ (r->bluetoothState.broadcastName, "Lobby");

        // The read after it goes on a new link and is answered in step; that link's first
        // keep-alive is done before the next case's write.
        unit->setValue ("/CPU/BT/Enable", "1");
        // Brings the unit back to the baseline, which is also what the next case expects to find
        // in the record.
        unit->setValue ("/CPU/BT/BroadcastName", "Lobby");
        EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandReadBluetooth, {}));
        EXPECT_EQ (record()->bluetoothState.broadcastName, "Lobby");
        ASSERT_TRUE (waitUntil ([&] { return unit->lastLinkKeptAlive(); })) << "no keep-alive on the link of the read";
    }

    // One message from each of the three cases; the good reads in between add none.
    EXPECT_EQ (logCount ("targets asked; the values are kept"), 3);
}

TEST_F (XVarnelQVTIODeviceProxyTest, AnEmptyUnitIsNeverSentAPlaceholderDesign)
{
    // The shipped built-in designs are ours: an empty plate keeps its empty state, is shown as
    // differing from its model's design and as holding no design.
    for (const char* model : { "QVT-IO-XLR", "QVT-IO-USB", "QVT-IO-BT", "MIREL-AMP", "TARN-P1" })
    {
        SCOPED_TRACE (model);
        makeProxy (model);
        unit->clearReceived();
        // Counted anew for each model, since the messages of the earlier models are still in the
        // log.
        const auto logged = logCount ("is a placeholder; it is not loaded into the unit");

        EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));
        const auto lines = requestLines (*unit);

        // positionOf gives the number of lines when it finds nothing, so equality with the size
        // means that the request was never sent.
        for (const auto* absent : { "Run /Dev/NetlistInit", "Upload /Dev/Netlist", "Run /Dev/NetlistRun" })
            EXPECT_EQ (positionOf (lines, absent), (std::ptrdiff_t) lines.size()) << absent;

        EXPECT_TRUE (unit->blob ("/Dev/Netlist").empty());
        EXPECT_NE (localFlags() & QUELTO_LOCAL_STATUS_DESIGN_DIFFERS, 0u);
        // Status 3 is what a readable unit without a design gets; a failed read gives 2 and a
        // completed design download 1.
        EXPECT_EQ (proxy->XgetReadyStatus(), 3);
        EXPECT_EQ (logCount ("is a placeholder; it is not loaded into the unit"), logged + 1);
    }
}

// A plate found empty after it held a design (reset to its factory state) forgets that design,
// names none in its record, and says so at every check that finds it so, as a DSP unit does.
TEST_F (XVarnelQVTIODeviceProxyTest, APlateFoundEmptyForgetsTheDesignItHeldAndSaysSo)
{
    makeProxy ("QVT-IO-XLR");
    XDSPVarnelNetlist netlist;
    // The local netlist and the unit are filled with the same bytes, so the hash computed here is
    // the one the proxy has to arrive at from the unit.
    netlist.XinitializeNetlistHeader (unit->deviceID, (juce::uint32) definition()->processor->numberOfCores);
    std::string bytes (netlist.XgetCoreAreaSize(), '\0');
    // A single non-zero byte sets this design apart from an empty one.
    bytes[1] = 1;
    std::memcpy (netlist.XgetBuffer(), bytes.data(), bytes.size());
    unit->setBlob ("/Dev/Netlist", bytes);
    // Hash and size are values of their own on the unit, beside the blob, and have to agree with
    // it for the online check to accept the design.
    unit->setValue ("/Dev/Netlist/Hash", netlist.XgenerateHash().toStdString());
    unit->setValue ("/Dev/Netlist/Size", std::to_string (bytes.size()));
    // The result is left aside; what counts is the assertion after it, that the record names the
    // design. Without that, an empty hash after the reset would prove nothing.
    proxy->xcheckDSPDeviceOnlineAction (false, false, true);
    ASSERT_EQ (record()->netlistHash, netlist.XgetHashText());

    // Created after the first check, so the count of "i" events starts with the plate already
    // holding its design.
    ProxyEventRecorder events (*proxy);
    unit->factoryReset();

    // The second pass starts with the design already forgotten and must still raise an event: the
    // count goes from 1 to 2. Waiting inside the loop keeps the two events apart.
    for (int check = 1; check <= 2; ++check)
    {
        EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, false, true));
        ASSERT_TRUE (pumpUntil ([&] { return events.count ("i") == check; })) << "check " << check;
    }

    EXPECT_EQ (proxy->XgetReadyStatus(), 3);
    EXPECT_TRUE (record()->netlistHash.isEmpty());
    // The hash in the record and the cached netlist are separate copies, and both have to be
    // cleared.
    const juce::ScopedLock sl (proxy->XgetDesignLock());
    EXPECT_TRUE (proxy->XgetNetlistCache().XgetHashText().isEmpty());
    EXPECT_EQ (proxy->XgetNetlistCache().XgetDataSize(), 0u);
}

TEST_F (XVarnelQVTIODeviceProxyTest, TheOnlineCheckRestoresTheBuiltInDesignOfAnEmptyUnit)
{
    // A real built-in design, as the maker's would be, is sent.
    struct RealDesigns
    {
        // The switch is static and thus shared by all proxies in the process. Tying it to an
        // object's lifetime clears it even when an ASSERT leaves the test early; left on, it would
        // upset the test that expects placeholders to be held back.
        RealDesigns() { XVarnelQVTIODeviceProxy::C_placeholderDesignsAllowed = true; }
        ~RealDesigns() { XVarnelQVTIODeviceProxy::C_placeholderDesignsAllowed = false; }
    } realDesigns;

    makeProxy ("TARN-P2");
    unit->clearReceived();

    ASSERT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, true, true)) << logText();

    const auto lines = requestLines (*unit);
    // The old design is stopped and the project named before the upload, and the values are read
    // only once the new netlist runs.
    const std::vector<std::string> order = {
        "GetStr /Dev/ProjectID", "Run /Dev/NetlistInit", "SetStr /Dev/ProjectID", "Upload /Dev/Netlist", "Run /Dev/NetlistRun", "Download /Dev/CurrentValue"
    };

    // Starts at 1 because each entry is compared with the one before it. Presence is asserted
    // first, since a missing line would give the largest position and pass as being late.
    for (size_t i = 1; i < order.size(); ++i)
    {
        SCOPED_TRACE (order[i]);
        ASSERT_LT (positionOf (lines, order[i]), (std::ptrdiff_t) lines.size());
        EXPECT_LT (positionOf (lines, order[i - 1]), positionOf (lines, order[i]));
    }

    // The configuration is read again after the reload; the unit now holds the XLR design.
    EXPECT_EQ (std::count (lines.begin(), lines.end(), "GetStr /Dev/ProjectID"), 2);
    const auto builtIn = XResourceLibrary::XgetNamedResource ("VynXLR_Netlist_dat");
    EXPECT_TRUE (unit->blob ("/Dev/Netlist") == bytesOf (builtIn));

    // Copied out under the design lock, so the lock is not held during the comparisons and the
    // later online check.
    juce::String builtInHash;
    {
        const juce::ScopedLock sl (proxy->XgetDesignLock());
        builtInHash = proxy->XgetBuiltInNetlist().XgetHashText();
    }

    // Unit, record and built-in netlist must name the same hash; that equality is what keeps the
    // differs flag clear.
    EXPECT_EQ (unit->value ("/Dev/Netlist/Hash"), builtInHash.toStdString());
    EXPECT_EQ (record()->netlistHash, builtInHash);
    EXPECT_EQ (localFlags() & QUELTO_LOCAL_STATUS_DESIGN_DIFFERS, 0u);
    EXPECT_FALSE (proxy->XisMultiStepBusy());

    // The unit then runs another design: it is marked, and its values are still read.
    unit->setValue ("/Dev/Netlist/Hash", "0123456789abcdef0123456789abcdef");
    // The blob is still the built-in design, so only the reported hash sets the unit apart, and
    // that alone must raise the flag.
    unit->setBlob ("/Dev/Netlist", bytesOf (builtIn));
    unit->clearReceived();
    // Unlike an empty unit, one that runs a foreign design passes the check. The design is
    // somebody's work and is not overwritten, even though real built-in designs are allowed here.
    EXPECT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));
    const auto again = requestLines (*unit);
    EXPECT_EQ (positionOf (again, "Run /Dev/NetlistInit"), (std::ptrdiff_t) again.size());
    EXPECT_LT (positionOf (again, "Download /Dev/CurrentValue"), (std::ptrdiff_t) again.size());
    EXPECT_NE (localFlags() & QUELTO_LOCAL_STATUS_DESIGN_DIFFERS, 0u);
}

TEST_F (XVarnelQVTIODeviceProxyTest, UnitsWithoutBuiltInDesignAndUnreadableUnitsAreLeftAlone)
{
    // An amplifier model without built-in design is neither reloaded nor taken for empty.
    makeProxy ("KOVA-A3");
    unit->clearReceived();
    // The unit holds no netlist, just like the empty wall plates that fail this check, but with no
    // built-in design to miss it passes.
    EXPECT_TRUE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));
    auto lines = requestLines (*unit);
    EXPECT_EQ (positionOf (lines, "Run /Dev/NetlistInit"), (std::ptrdiff_t) lines.size());
    EXPECT_LT (positionOf (lines, "Download /Dev/CurrentValue"), (std::ptrdiff_t) lines.size());
    EXPECT_EQ (localFlags() & QUELTO_LOCAL_STATUS_DESIGN_DIFFERS, 0u);

    // A netlist size of 0xFFFFFFFF is a failed read: ready status 2, nothing else asked.
    makeProxy ("QVT-IO-XLR");
    unit->setValue ("/Dev/Netlist/Size", "4294967295");
    unit->clearReceived();
    EXPECT_FALSE (proxy->xcheckDSPDeviceOnlineAction (false, true, true));
    // The size is already among the answers to this one "GetStr", so the check can stop before it
    // asks for anything else.
    EXPECT_EQ (requestLines (*unit), (std::vector<std::string> { "GetStr /Dev/ProjectID" }));
    EXPECT_EQ (proxy->XgetReadyStatus(), 2);
}

TEST_F (XVarnelQVTIODeviceProxyTest, ADesignDownloadSendsNetlistConfigAndNameButNoPresets)
{
    makeProxy ("QVT-IO-USB");
    {
        const juce::ScopedLock sl (proxy->XgetStateLock());
        // Changed on the proxy's own record under the state lock; a change to a snapshot would not
        // reach the download. The inner scope frees the lock before the download starts.
        dynamic_cast<XVarnelDeviceID*> (proxy->XgetDeviceIDObject())->thirdPartyControl = true;
    }

    juce::ReferenceCountedObjectPtr<XDSPVarnelNetlist> netlist (new XDSPVarnelNetlist());
    netlist->XinitializeNetlistHeader (unit->deviceID, (juce::uint32) definition()->processor->numberOfCores);
    // Marks the design with a byte that is not zero. The buffer is written directly, so the call
    // after it is needed to bring the object's cached state in line.
    netlist->XgetBuffer()[1] = 9;
    netlist->XUpdateCacheFromBuffer (netlist->XgetCoreAreaSize());
    juce::ReferenceCountedObjectPtr<XDSPQueltoSchematic> schematic (new XDSPQueltoSchematic());
    // "PRJ-7" is the project ID that the unit must hold after the download.
    schematic->XsetDeviceID (unit->deviceID, "PRJ-7", 0);
    const std::string text = "<SCHEMATIC>plate</SCHEMATIC>";
    // The buffer has exactly the length of the text, without a terminating zero.
    std::memcpy (schematic->XcreateSchematicBuffer ((juce::uint32) text.size()), text.data(), text.size());
    schematic->XgenerateHash();
    juce::ReferenceCountedObjectPtr<XDSPVarnelPreset> presets (new XDSPVarnelPreset());
    presets->XinitializePresetHeader (unit->deviceID);
    // A preset is enabled on purpose: with an empty set, the absence of preset requests below
    // would prove nothing.
    presets->XenablePreset (2, "Morning", false);
    juce::ReferenceCountedObjectPtr<XDSPVarnel3rdPartyControlConfig> config (new XDSPVarnel3rdPartyControlConfig());
    const auto expectedHash = netlist->XgenerateHash();

    // Both downloads pass the same objects and differ only in force, so a difference in the
    // requests comes from that argument and from what the unit already holds.
    const auto download = [&] (bool force)
    {
        return proxy->xloadDeviceNetlistPresetSchematic (netlist.get(), presets.get(), schematic.get(), config.get(), false, "Plate 3", {}, force);
    };

    unit->clearReceived();
    ASSERT_TRUE (download (true)) << logText();
    const auto lines = requestLines (*unit);
    const std::vector<std::string> order = {
        "Run /Dev/NetlistInit", "SetStr /Dev/ProjectID", "Upload /Dev/Netlist", "SetStr /Dev/ProjectID", "Upload /Dev/3rdPartyConfig",
        "Download /Dev/Netlist", "Download /Dev/3rdPartyConfig", "SetStr /Dev/Name", "Run /Dev/NetlistRun", "Download /Dev/CurrentValue"
    };

    // The project ID is sent twice, so looking up first positions would not do. The search resumes
    // behind the last hit, which makes the second "SetStr /Dev/ProjectID" a separate line after
    // the upload. Other requests may lie in between.
    auto at = lines.begin();

    for (const auto& line : order)
    {
        SCOPED_TRACE (line);
        at = std::find (at, lines.end(), line);
        ASSERT_NE (at, lines.end());
        ++at;
    }

    for (const auto& line : lines)
        EXPECT_EQ (line.find ("/Dev/Preset"), std::string::npos) << line;

    // An untouched configuration goes out as two zero bytes; the length is given because a literal
    // would end at the first zero.
    EXPECT_TRUE (unit->blob ("/Dev/3rdPartyConfig") == std::string (2, '\0'));
    EXPECT_EQ (unit->value ("/Dev/ProjectID"), "PRJ-7");
    EXPECT_EQ (unit->value ("/Dev/Name"), "Plate 3");
    EXPECT_EQ (record()->netlistHash, expectedHash);
    EXPECT_EQ (proxy->XgetReadyStatus(), 1);
    EXPECT_FALSE (proxy->XisMultiStepBusy());

    // Again, not forced: the unit holds the netlist, so neither the netlist nor its runs go.
    unit->clearReceived();
    ASSERT_TRUE (download (false)) << logText();
    const auto again = requestLines (*unit);

    for (const auto* absent : { "Run /Dev/NetlistInit", "Upload /Dev/Netlist", "Run /Dev/NetlistRun" })
        EXPECT_EQ (positionOf (again, absent), (std::ptrdiff_t) again.size()) << absent;

    // The configuration and the name are still sent when the netlist is skipped, and in the same
    // order.
    EXPECT_LT (positionOf (again, "Upload /Dev/3rdPartyConfig"), positionOf (again, "SetStr /Dev/Name"));
}

TEST_F (XVarnelQVTIODeviceProxyTest, WallPlateFirmwareCopiesWhatDiffersAndNamesTheUpgradeKind)
{
    // Each image has its own fill byte and length, so a file that ends up under the wrong path is
    // noticed.
    const std::string cpu (1500, '\x11'), mainBoard (600, '\x22'), frontPanel (300, '\x33');
    const std::string cpuPath = "/root/tmp/Firmware.zip", mainPath = "/root/tmp/board/mainboard.xfw", panelPath = "/root/tmp/board/frontpanel.bin";

    // The result is checked on three sides: the files copied and their order, the kind given to
    // the run request, and the message logged. A null kind means that no run request may be sent.
    struct Case
    {
        const char* name;
        bool dorve;
        const char* unitVersions;  // main board "-" front panel, as the unit reports them
        const char* mainVersion;   // the package's
        const char* panelVersion;
        bool panelImage;
        // Path of the file that the unit is to store wrongly, or null.
        const char* damaged;
        bool result;
        std::vector<std::string> copied;
        const char* kind;
        const char* logged;
    };

    // The CPU image goes first in every successful case. The kind is "1" for it alone, "2" with
    // the main board, "4" with the front panel and "6" for both, 2 + 4. An empty package version
    // means no upgrade to the plain proxy. The Dorve proxy compares it as text, so "" differs from
    // "3.0" and the missing image becomes an error; it ignores the front panel, even at "9.9".
    const Case cases[] = {
        { "CPU only", false, "3.0-1.0", "3.0", "1.0", true, nullptr, true, { cpuPath }, "1", nullptr },
        { "new main board and front panel", false, "3.0-1.0", "3.1", "1.1", true, nullptr, true, { cpuPath, mainPath, panelPath }, "6", nullptr },
        { "new front panel", false, "3.0-1.0", "3.0", "1.1", true, nullptr, true, { cpuPath, panelPath }, "4", nullptr },
        { "new front panel without its image", false, "3.0-1.0", "3.0", "1.1", false, nullptr, true, { cpuPath }, "1",
          "XVarnelQVTIODeviceProxy::xloadDeviceFirmware: Detected new version of FW but no FW file found! Skipping FP upgrade" },
        { "package without main-board version", false, "3.0-1.0", "", "1.0", true, nullptr, true, { cpuPath }, "1", nullptr },
        { "new main board", false, "3.0-1.0", "3.1", "", true, nullptr, true, { cpuPath, mainPath }, "2", nullptr },
        { "Dorve, same main board", true, "3.0-1.0", "3.0", "9.9", true, nullptr, true, { cpuPath }, "1", nullptr },
        { "Dorve, main board differs from an empty text", true, "3.0-1.0", "", "", true, nullptr, false, {}, nullptr,
          "XQVTDorveDeviceProxy::xloadDeviceFirmware: Invalid main board firmware buffer size!" },
        { "Dorve, new main board", true, "3.0-1.0", "3.2", "", true, nullptr, true, { cpuPath, mainPath }, "2", nullptr },
        // Last: the unit keeps storing this file wrongly.
        { "CPU read back wrong", false, "3.0-1.0", "3.1", "1.0", true, "/root/tmp/Firmware.zip", false, { cpuPath, mainPath }, nullptr,
          "XVarnelQVTIODeviceProxy::xloadDeviceFirmware: CPU FW Validation error at positoin :0 value:17 device value:238" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the proxy is made, because its record is built from what the unit reports.
        unit->identity.cardVersion[0] = c.unitVersions;
        std::unique_ptr<XVarnelDeviceProxy> upgrading;

        if (c.dorve)
        {
            // release gives up the test's hold on the record and passes it to the proxy. This path
            // does by hand what makeProxy does for the plain one, and the definition has to be in
            // place before the command runs.
            auto dorve = std::make_unique<XQVTDorveDeviceProxy> (recordOf (*unit).release());
            dorve->XobjectInitialize();
            dorve->XsetDeviceDefinitionCache (definition());
            upgrading = std::move (dorve);
        }
        else
        {
            makeProxy ("QVT-IO-XLR");
        }

        // One reference for both kinds, so the checks below are written once; for the Dorve proxy
        // it is valid only until the reset at the end.
        auto& target = c.dorve ? *upgrading : static_cast<XVarnelDeviceProxy&> (*proxy);
        // Reference-counted because it travels to the command inside a juce::var, which holds such
        // objects by reference.
        juce::ReferenceCountedObjectPtr<TestVarnelFirmware> firmware (new TestVarnelFirmware());
        firmware->setBytes (cpu);
        firmware->mainBoardVersion = c.mainVersion;
        firmware->frontPanelVersion = c.panelVersion;

        // Leaves the main-board image empty for this case alone, which is what leads to the
        // buffer-size error.
        if (std::string (c.name) != "Dorve, main board differs from an empty text")
            firmware->mainBoardImage.replaceAll (mainBoard.data(), mainBoard.size());

        if (c.panelImage)
            firmware->frontPanelImage.replaceAll (frontPanel.data(), frontPanel.size());

        if (c.damaged != nullptr)
            unit->damageStoredFile (c.damaged);

        // Clears the kind left by the case before, which could otherwise satisfy the wait below
        // without a new run request.
        unit->setValue ("/Dev/FirmwareRun", "");
        unit->clearReceived();
        const auto logged = juce::String (c.logged != nullptr ? c.logged : "");
        const int loggedBefore = logCount (logged);

        EXPECT_EQ (target.XperformRemoteCommand (C_proxyCommandFirmware, { juce::var (firmware.get()) }), c.result);
        // Compares the whole list, so an extra, missing or reordered upload fails. In the damaged
        // case the main board is still copied, which shows that the CPU file is found wrong only
        // after the copying.
        EXPECT_EQ (uploadedPaths (*unit), c.copied);

        // Skipped for a damaged file, whose stored bytes differ by design. There the log names 17,
        // which is 0x11, against 238, which is 0xEE, the same byte with its bits inverted.
        if (c.damaged == nullptr)
            for (const auto& path : c.copied)
            {
                const auto& expected = path == cpuPath ? cpu : path == mainPath ? mainBoard : frontPanel;
                EXPECT_TRUE (unit->file (path) == expected) << path;
            }

        if (c.logged != nullptr)
        {
            EXPECT_EQ (logCount (logged), loggedBefore + 1);
        }

        // The run request may reach the unit after the command has returned, so its value is
        // waited for.
        if (c.kind != nullptr)
            EXPECT_TRUE (pumpUntil ([&] { return unit->value ("/Dev/FirmwareRun") == c.kind; })) << unit->value ("/Dev/FirmwareRun");
        else
            EXPECT_EQ (positionOf (requestLines (*unit), "SetStr /Dev/FirmwareRun"), (std::ptrdiff_t) requestLines (*unit).size());

        // A failed upgrade must also end the multi-step state, or the proxy would go on reporting
        // itself busy.
        if (! c.result)
        {
            EXPECT_FALSE (target.XisMultiStepBusy());
        }
        // Locals are destroyed in reverse order, which would drop this firmware reference before
        // the Dorve proxy. The reset lets the proxy go first.
        upgrading.reset();
    }
}

} // namespace XVarnelQVTIODeviceProxyTestDetail
