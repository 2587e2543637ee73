/*
 * Plays a Domain Manager on the loopback interface and takes the domain handler of a real DAPI
 * instance through login, link and domain lists. The handler logs in over HTTPS, then opens a TLS
 * link, on which handshake answers its hello so that it goes on to send its token. After that the
 * tests send domain lists, refusals or a bad frame and watch the handler's state, the frames it
 * sends, its events and its log. Nothing moves unless the host runs the instance's loop, so the
 * checks wait with runUntil.
 */
#include "dante/dapi_core/dapi.h"
#include "dante/rodede_core/dapi_auth.h"
#include "dante/support/DanteFakeDdp.h"
#include "dante/support/DanteTestHost.h"
#include "dante/support/DanteTlsTestServer.h"
#include "services/HttpsTestSupport.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace
{
    // Each direction has its own sync word, named from the handler's side: the tests send with the
    // first, and the handler's own frames carry the second.
    constexpr uint32_t kLinkReceiveSync = 0xB91A3725, kLinkSendSync = 0xB91A3726;
    // The HTTPS server is given this token to hand out. Its length of 17 characters and its first
    // word are both looked for in the log below, so a new value needs changes there too.
    const char* const kToken = "secret-token-4711";

    struct LinkFrame
    {
        uint32_t type;
        std::string payload;
    };

    // Each byte goes through uint8_t first, as char may be signed: 0xB9 would otherwise widen to
    // 0xFFFFFFB9 and spoil the upper bits. Four bytes must be there from the given position on.
    uint32_t linkBe32 (const std::string& s, size_t at)
    {
        return ((uint32_t) (uint8_t) s[at] << 24) | ((uint32_t) (uint8_t) s[at + 1] << 16) | ((uint32_t) (uint8_t) s[at + 2] << 8) | (uint8_t) s[at + 3];
    }

    /** The frames the link's server received, in order (all with the client's send sync word). */
    std::vector<LinkFrame> framesOf (const std::string& stream)
    {
        std::vector<LinkFrame> frames;

        // A frame has a 12-byte header with sync word, type and payload length, then the payload.
        // An empty keepalive moves the position on by 12 and a payload of four bytes by 16. A rest
        // shorter than a header is not read.
        for (size_t at = 0; at + 12 <= stream.size();)
        {
            EXPECT_EQ (linkBe32 (stream, at), kLinkReceiveSync + 1);
            const uint32_t length = linkBe32 (stream, at + 8);
            frames.push_back ({ linkBe32 (stream, at + 4), stream.substr (at + 12, length) });
            at += 12 + length;
        }

        return frames;
    }

    // The terminating zero is part of a JSON frame's payload, in both directions. It is added as a
    // character, since a "\0" literal would append nothing.
    std::string jsonFrame (const std::string& text) { return danteFrame (kLinkReceiveSync, 7, text + '\0'); }

    // The defaults describe a mask of 4 bytes with every capability valid and none set, which
    // under access policy 3 gives the rights 0xC0000001. A test changes only the part it is about.
    std::string domainObject (int id16, const std::string& uuidHex, const std::string& name, int policyFlags, int accessPolicy, const std::string& caps = "00000000",
                              const std::string& valid = "ffffffff", int capCount = 4)
    {
        return "{\"id16\": " + std::to_string (id16) + ", \"uuid\": \"" + uuidHex + "\", \"name\": \"" + name
             + "\", \"ptpV1SubdomainName\": \"_DFLT\", \"roleName\": \"Operator\", \"policyFlags\": " + std::to_string (policyFlags)
             + ", \"accessPolicy\": " + std::to_string (accessPolicy) + ", \"capabilityMask\": {\"capCount\": " + std::to_string (capCount)
             + ", \"caps\": \"" + caps + "\", \"validCaps\": \"" + valid + "\"}}";
    }

    /** A DDP domain list (opcode 0x2020) with an id16 range (0..0 for a full list) and items of
        id16, uuid byte and name. */
    std::string ddpDomainList (uint16_t first, uint16_t last, const std::vector<std::tuple<uint16_t, uint8_t, std::string>>& items)
    {
        DanteDdpMessageBuilder builder (0x2020, 0, false, 5);
        uint8_t* payload = builder.payload (8);
        // The 8-byte payload holds the offset of the item array at byte 2 and the range at bytes 4
        // and 6. The offset can be filled in only at the end, once the items and then the array
        // have their places.
        danteWrite16 (payload, 1);
        danteWrite16 (payload + 4, first);
        danteWrite16 (payload + 6, last);
        std::vector<uint16_t> offsets;

        for (const auto& [id16, uuidByte, name] : items)
        {
            // The item starts as zeros, and its first field says which of the others are present.
            // No capability mask is announced, so the rights have to come from the access policy
            // alone.
            std::vector<uint8_t> item (56, 0);
            danteWrite16 (item.data(), 0x040F);  // uuid, name, id16, access policy, policy flags
            std::memset (item.data() + 2, uuidByte, 16);
            danteStoreRaw16 (item.data() + 18, builder.text (name.c_str()));
            danteWrite16 (item.data() + 20, id16);
            danteWrite16 (item.data() + 22, 3);
            danteWrite16 (item.data() + 52, 0x1);
            offsets.push_back (builder.heap (item.data(), 56));
        }

        // The item array: count, a pad, the items' offsets, padded to 4 bytes.
        std::vector<uint8_t> array (4 + 2 * ((items.size() + 1) & ~size_t (1)), 0);
        // The number of offsets is rounded up to an even one: three items take 4 + 2 * 4 = 12
        // bytes, of which the last two stay zero.
        danteWrite16 (array.data(), (uint16_t) items.size());

        for (size_t i = 0; i < offsets.size(); ++i)
            danteStoreRaw16 (array.data() + 4 + 2 * i, offsets[i]);

        danteStoreRaw16 (payload + 2, builder.heap (array.data(), (uint16_t) array.size()));
        return builder.bytes();
    }

    /** The Domain Manager's HTTPS side (tests/dante/support/ddm_test_server.py). */
    struct DdmHttpsServer
    {
        // Starts the script and waits for its first line of output, which is the port it listens
        // on. If the script fails to start or ends early, the loop stops with an empty line and
        // port stays 0, which SetUp checks for.
        DdmHttpsServer (const juce::File& certificate, const juce::File& key, int servicePort)
        {
            const auto script = sourceFolder().getChildFile ("tests/dante/support/ddm_test_server.py");
            started = process.start ({ "/usr/bin/python3", script.getFullPathName(), certificate.getFullPathName(), key.getFullPathName(),
                                       juce::String (servicePort), "installer", "p&ss word", kToken, "120" },
                                     juce::ChildProcess::wantStdOut);
            juce::String line;
            char c = 0;

            while (started && process.readProcessOutput (&c, 1) == 1 && c != '\n')
                line += c;

            port = line.getIntValue();
        }

        ~DdmHttpsServer() { process.kill(); }

        std::string url() const { return "https://127.0.0.1:" + std::to_string (port); }

        juce::ChildProcess process;
        bool started = false;
        int port = 0;
    };

    // The event callback is a plain function without captures, so the events go into a global.
    // SetUp empties it, and the tests clear it before a step whose events they look at alone.
    std::vector<dante_domain_handler_event> g_events;
}

/** The handler of a DAPI instance against a Domain Manager made of a loopback HTTPS server and a
    TLS link server, both with certificates of a test authority. */
struct DanteDomainManagerLinkTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (certificates.ok);
        ASSERT_TRUE (https.started && https.port > 0);
        const dante_domain_handler_settings settings { 1 };
        const dapi_config config { &settings };
        ASSERT_EQ (dapi_new_config (&config, &instance), AUD_SUCCESS);
        host = std::make_unique<DanteTestHost> (dapi_get_runtime (instance));
        capture = std::make_unique<DanteLogCapture> (dapi_get_env (instance)->log);
        handler = dapi_get_domain_handler (instance);
        g_events.clear();
        dante_domain_handler_set_event_callback (handler, [] (const dante_domain_handler_event* e) { g_events.push_back (*e); });
        // Both servers use certificates of the test authority, so the handler has to be given that
        // authority before a login can succeed.
        ASSERT_EQ (dante_domain_handler_set_ca_certificate (handler, certificates.ca.loadFileAsString().toRawUTF8()), AUD_SUCCESS);
    }

    void TearDown() override
    {
        // The capture is attached to the log of the instance's environment and so has to go first.
        capture.reset();
        dapi_delete (instance);
    }

    bool internalStateReaches (uint32_t state, int timeoutMs = 8000)
    {
        return host->runUntil ([&] { return dante_domain_handler_get_internal_state (handler) == state; }, timeoutMs);
    }

    /** Frames the link server has received so far, once at least `count` are there. */
    std::vector<LinkFrame> linkReceives (size_t count)
    {
        // The whole stream is parsed anew on each try, so indices count from the start of the
        // link: 0 is the hello and 1 the handshake. After the timeout the frames so far are
        // returned, which is why callers check the size before they index.
        std::vector<LinkFrame> frames;
        host->runUntil ([&] { frames = framesOf (link.received()); return frames.size() >= count; }, 5000);
        return frames;
    }

    /** Login over HTTPS, TLS link, hello and handshake: the handler waits for its domain list. */
    void handshake()
    {
        ASSERT_EQ (dante_domain_handler_set_credentials (handler, "installer", "p&ss word"), AUD_SUCCESS);
        // The public state is 5 as soon as the login starts, while the internal state moves on
        // step by step. The handler sends its hello by itself once the link is up, but the
        // handshake with the token waits for the hello response.
        ASSERT_EQ (dante_domain_handler_start_identification (handler, https.url().c_str()), AUD_SUCCESS);
        EXPECT_EQ (dante_domain_handler_get_state (handler), 5u);
        ASSERT_TRUE (internalStateReaches (DDH_HELLO_SENT));
        auto frames = linkReceives (1);
        ASSERT_EQ (frames.size(), 1u);
        EXPECT_EQ (frames[0].type, 7u);
        EXPECT_EQ (frames[0].payload, std::string ("{\"type\": \"hello\", \"protocolVersion\": 2}") + '\0');

        link.send (jsonFrame ("{\"type\": \"hello_response\"}"));
        ASSERT_TRUE (internalStateReaches (DDH_HANDSHAKING));
        frames = linkReceives (2);
        ASSERT_EQ (frames.size(), 2u);
        EXPECT_EQ (frames[1].payload, std::string ("{\"type\": \"handshake\", \"token\": \"") + kToken + "\"}" + '\0');
    }

    // The order of these members matters, as each is built from those before it: the certificates
    // go into the folder, the link server uses them, and the HTTPS server is told the link's port.
    ScopedTestFolder folder;
    HttpsTestSupport::TestCertificates certificates { folder.get() };
    DanteTlsTestServer link { certificates.server.getFullPathName().toStdString(), certificates.serverKey.getFullPathName().toStdString() };
    DdmHttpsServer https { certificates.server, certificates.serverKey, link.port };
    dapi* instance = nullptr;
    std::unique_ptr<DanteTestHost> host;
    std::unique_ptr<DanteLogCapture> capture;
    dante_domain_handler* handler = nullptr;
};

TEST_F (DanteDomainManagerLinkTest, LoginLinkAndDomainListsThenBackToAdHocWhenTheLinkDrops)
{
    // There is no link yet, so a packet is refused, not kept for later. The same call succeeds
    // once the handler is connected.
    EXPECT_EQ (dante_domain_handler_send_message (handler, (const uint8_t*) "abcd", 4), AUD_ERR_INVALIDSTATE);
    handshake();

    // Two valid domains and one whose capability mask is longer than the mask holds.
    const std::string a = "00112233445566778899aabbccddeeff", b = "ffeeddccbbaa99887766554433221100";
    link.send (jsonFrame ("{\"type\": \"domain_list\", \"domainItems\": [" + domainObject (1, a, "Stage", 0x2, 3) + ", "
                          + domainObject (2, b, "Foyer", 0x9, 3, "ffffffff") + ", " + domainObject (3, a, "Wide", 1, 3, "00", "ff", 5) + "]}"));
    ASSERT_TRUE (internalStateReaches (DDH_CONNECTED));
    EXPECT_EQ (dante_domain_handler_get_state (handler), 6u);
    // The three are the ad-hoc entry at index 0, Stage and Foyer. Wide states a mask of 5 bytes
    // and is dropped without harm to the others.
    ASSERT_EQ (dante_domain_handler_get_available_domain_count (handler), 3u);
    const dante_domain_info_internal* stage = dante_domain_handler_get_available_domain (handler, 1);
    EXPECT_EQ (dante_domain_handler_get_available_domain (handler, 0)->id16, 0xFFFF);
    EXPECT_STREQ (stage->name, "Stage");
    EXPECT_STREQ (stage->role, "Operator");
    // Flag 0x2 becomes policy 0x4, while the 0x9 of Foyer stays as it is. Foyer also has all its
    // capabilities set, so it keeps every right.
    EXPECT_EQ (stage->domain_policy, 0x4u);
    EXPECT_EQ (stage->access_rights, 0xC0000001u);
    EXPECT_EQ (dante_domain_handler_get_available_domain (handler, 2)->domain_policy, 0x9u);
    EXPECT_EQ (dante_domain_handler_get_available_domain (handler, 2)->access_rights, 0xFFFFFFFFu);
    EXPECT_EQ (dante_domain_handler_get_current_domain (handler).id16, 0xFFFF) << "the ad-hoc domain stays current";
    aud_sockaddr address {};
    ASSERT_EQ (dante_domain_handler_get_domain_address (handler, 0, &address), AUD_SUCCESS);
    // The port matches the link server, whose number reached the handler only by way of the HTTPS
    // server.
    EXPECT_EQ ((int) aud_sockaddr_port (&address), link.port);

    // An idle link sends a keepalive after the period (1 s here); DDP packets go as type 2.
    auto frames = linkReceives (3);
    ASSERT_EQ (frames.size(), 3u);
    EXPECT_EQ (frames[2].type, 6u);
    EXPECT_TRUE (frames[2].payload.empty());
    EXPECT_EQ (dante_domain_handler_send_message (handler, (const uint8_t*) "abcd", 4), AUD_SUCCESS);
    frames = linkReceives (4);
    ASSERT_EQ (frames.size(), 4u);
    EXPECT_EQ (frames[3].type, 2u);
    EXPECT_EQ (frames[3].payload, "abcd");

    // The same list again changes nothing.
    g_events.clear();
    // Wide is missing this time, but as it was dropped before, the resulting list is the same. The
    // message without a type and the late hello response must not disturb the list either.
    link.send (jsonFrame ("{\"type\": \"domain_list\", \"domainItems\": [" + domainObject (1, a, "Stage", 0x2, 3) + ", "
                          + domainObject (2, b, "Foyer", 0x9, 3, "ffffffff") + "]}"));
    link.send (jsonFrame ("{\"kind\": \"no type\"}"));
    link.send (jsonFrame ("{\"type\": \"hello_response\"}"));
    // There is nothing to wait for when no change is expected, so the loop simply runs for 300 ms
    // to let the messages arrive.
    host->runUntil ([] { return false; }, 300);
    for (const auto& e : g_events)
        EXPECT_EQ (e.changes & DDH_CHANGE_AVAILABLE_DOMAINS, 0u);

    // Neither the token nor the password ever reached the log.
    EXPECT_FALSE (capture->contains (kToken));
    EXPECT_FALSE (capture->contains ("p&ss"));
    // The log gives the length of the token and not its text, so a login can still be followed
    // there.
    EXPECT_TRUE (capture->contains ("Received authToken from server (17 characters)"));

    // The link drops (a frame with a wrong sync word): error, ad-hoc list and domain again.
    g_events.clear();
    // This is the sync word of the handler's own frames, which it does not accept from the other
    // side.
    link.send (danteFrame (kLinkSendSync, 7, ""));
    ASSERT_TRUE (internalStateReaches (DDH_ERROR));
    EXPECT_EQ (dante_domain_handler_get_available_domain_count (handler), 1u);
    EXPECT_EQ (dante_domain_handler_get_current_domain (handler).id16, 0xFFFF);
    EXPECT_EQ (dante_domain_handler_get_domain_address (handler, 0, &address), AUD_ERR_NOTCONN);
    // The changes may be spread over several events, so they are gathered before the three
    // expected ones are checked. Only the last event is asked for the error.
    uint32_t all = 0;
    for (const auto& e : g_events)
        all |= e.changes;
    EXPECT_EQ (all & (DDH_CHANGE_ERROR | DDH_CHANGE_STATE | DDH_CHANGE_AVAILABLE_DOMAINS), DDH_CHANGE_ERROR | DDH_CHANGE_STATE | DDH_CHANGE_AVAILABLE_DOMAINS);
    EXPECT_EQ (g_events.back().error, AUD_ERR_NOTCONN);
}

TEST_F (DanteDomainManagerLinkTest, PartialDdpDomainListsReplaceOnlyTheirRange)
{
    handshake();
    // Packets from the server travel as type 3, while the handler sends its own as type 2. A list
    // that ends at 5 leaves the handler waiting for the rest, and the one that reaches 0xFFFE
    // completes it.
    link.send (danteFrame (kLinkReceiveSync, 3, ddpDomainList (1, 5, { { 1, 0x11, "One" }, { 3, 0x33, "Three" } })));
    ASSERT_TRUE (internalStateReaches (DDH_RECEIVING_DOMAINS));
    link.send (danteFrame (kLinkReceiveSync, 3, ddpDomainList (6, 0xFFFE, { { 7, 0x77, "Seven" } })));
    ASSERT_TRUE (internalStateReaches (DDH_CONNECTED));
    // These are the ad-hoc entry, One, Three and Seven. The ad-hoc entry has the number 0xFFFF,
    // one past the end of the second range.
    ASSERT_EQ (dante_domain_handler_get_available_domain_count (handler), 4u) << "the ad-hoc entry lies outside both ranges";

    // 1..5 again: 3 is dropped, 1 renamed, 4 appended; 7 outside the range keeps its place.
    link.send (danteFrame (kLinkReceiveSync, 3, ddpDomainList (1, 5, { { 4, 0x44, "Four" }, { 1, 0x11, "Uno" } })));
    // The handler is connected already, so its state cannot show that the new list has arrived.
    // The new name can.
    ASSERT_TRUE (host->runUntil ([&] { return std::string (dante_domain_handler_get_available_domain (handler, 1)->name) == "Uno"; }));
    std::vector<std::string> names;
    for (unsigned i = 0; i < dante_domain_handler_get_available_domain_count (handler); ++i)
        names.push_back (dante_domain_handler_get_available_domain (handler, i)->name);
    EXPECT_EQ (names, (std::vector<std::string> { "", "Uno", "Seven", "Four" }));
    EXPECT_EQ (dante_domain_handler_get_available_domain (handler, 1)->access_rights, 0xC0000001u) << "an item without a mask: every right valid and none set";

    // A name of 128 characters drops its item; the rest of the list still counts.
    link.send (danteFrame (kLinkReceiveSync, 3, ddpDomainList (0, 0, { { 9, 0x99, std::string (128, 'n') }, { 8, 0x88, "Eight" } })));
    // The range 0 to 0 stands for a full list, so One's successor, Seven and Four all go, and only
    // the ad-hoc entry and Eight are left.
    ASSERT_TRUE (host->runUntil ([&] { return dante_domain_handler_get_available_domain_count (handler) == 2; }));
    EXPECT_STREQ (dante_domain_handler_get_available_domain (handler, 1)->name, "Eight");
}

TEST_F (DanteDomainManagerLinkTest, RefusedHandshakeAndRefusedLoginsEndInError)
{
    handshake();
    link.send (jsonFrame ("{\"type\": \"handshake_response\", \"result\": \"error\", \"error\": {}}"));
    ASSERT_TRUE (internalStateReaches (DDH_ERROR));
    EXPECT_EQ (g_events.back().error, AUD_ERR_FAULT) << "an error without a code";

    // Wrong password: the login is refused.
    ASSERT_EQ (dante_domain_handler_set_credentials (handler, "installer", "wrong"), AUD_SUCCESS);
    ASSERT_EQ (dante_domain_handler_start_identification (handler, https.url().c_str()), AUD_SUCCESS);
    // The refused handshake left the error state and its event behind, so the state alone would
    // not prove that this login has ended. The policy error belongs to the login.
    ASSERT_TRUE (host->runUntil ([&] { return dante_domain_handler_get_internal_state (handler) == DDH_ERROR && ! g_events.empty()
                                              && g_events.back().error == AUD_ERR_POLICY; }, 8000));

    // A server whose certificate no trusted authority signed, and an address the certificate
    // does not name: refused at identification.
    DdmHttpsServer untrusted (certificates.untrusted, certificates.untrustedKey, link.port);
    const std::string byName = "https://localhost:" + std::to_string (https.port);

    for (const std::string& url : { untrusted.url(), byName })
    {
        g_events.clear();
        ASSERT_EQ (dante_domain_handler_start_identification (handler, url.c_str()), AUD_SUCCESS);
        // The state leaves the error at once when a login starts. Without that, the wait below
        // would be satisfied by the error of the round before.
        EXPECT_EQ (dante_domain_handler_get_internal_state (handler), DDH_IDENTIFYING);
        ASSERT_TRUE (host->runUntil ([&] { return dante_domain_handler_get_internal_state (handler) == DDH_ERROR; }, 8000)) << url;
        ASSERT_FALSE (g_events.empty());
        // The certificate check failed (CONNREFUSED), or no certificate of the peer was taken
        // before it did (FAULT): either way the login goes no further.
        const aud_error_t error = g_events.back().error;
        EXPECT_TRUE (error == AUD_ERR_CONNREFUSED || error == AUD_ERR_FAULT) << url << ": " << error;
    }

    EXPECT_TRUE (capture->contains ("cURL error:", AUD_LOGLEVEL_ERROR));

    // An answer longer than 64 KiB is not read into memory: malformed.
    g_events.clear();
    ASSERT_EQ (dante_domain_handler_start_identification (handler, (https.url() + "/huge").c_str()), AUD_SUCCESS);
    ASSERT_TRUE (host->runUntil ([&] { return dante_domain_handler_get_internal_state (handler) == DDH_ERROR; }, 8000));
    ASSERT_FALSE (g_events.empty());
    // The events were cleared before this login, so the last one belongs to it and not to a
    // refused certificate.
    EXPECT_EQ (g_events.back().error, AUD_ERR_INVALIDDATA);
}

TEST_F (DanteDomainManagerLinkTest, AMalformedLoginAnswerIsLoggedByItsSizeAndKindOnly)
{
    // The answer holds the token bare, where the JSON reader's own error text would quote it.
    ASSERT_EQ (dante_domain_handler_set_credentials (handler, "installer", "p&ss word"), AUD_SUCCESS);
    ASSERT_EQ (dante_domain_handler_start_identification (handler, (https.url() + "/broken").c_str()), AUD_SUCCESS);
    ASSERT_TRUE (internalStateReaches (DDH_ERROR));
    ASSERT_FALSE (g_events.empty());
    EXPECT_EQ (g_events.back().error, AUD_ERR_INVALIDDATA);

    EXPECT_TRUE (capture->contains (" bytes that are not JSON (invalid syntax)", AUD_LOGLEVEL_ERROR));
    // Only the first word of the token is searched for, so that a quote cut short would be found
    // as well. The word near is how the JSON library introduces the text it quotes in an error.
    EXPECT_FALSE (capture->contains ("secret"));
    EXPECT_FALSE (capture->contains ("near"));
}
