/*
 * Feeds texts and datagrams to the SDP reader, the SAP header parser and the listener that joins
 * them. The small builders below make the input: one produces a stream text, another wraps a text
 * in a SAP header. The first tests call the parsers directly and look at the fields. The listener
 * tests send real datagrams, let the host turn the event loop until the tree of streams shows the
 * expected state, and move the clock by hand to reach the time-out.
 */
#include "dante/dante_browsing_api/db_sap_browse.h"
#include "dante/support/DanteTestHost.h"
#include "dante/support/DanteTestNetwork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    struct Read
    {
        // Kept beside the descriptor so that a test can inspect the fields after a success that
        // filled in hardly anything.
        aud_error_t result;
        sdp_descriptor descriptor;
    };

    Read readSdp (std::string text)
    {
        Read read {};
        // The reader gets pointer and length. The text is gone once this function returns, so the
        // tests depend on the descriptor holding its own copies of names and identifiers.
        read.result = sdp_descriptor_read (&read.descriptor, text.data(), text.size());
        return read;
    }

    const std::string kStream = "v=0\r\n"
                                "o=- 1311738121 1311738122 IN IP4 192.168.1.10\r\n"
                                "s=Stage 1\r\n"
                                "c=IN IP4 239.69.1.2/32\r\n"
                                "t=0 0\r\n"
                                "a=keywds:Dante\r\n"
                                "m=audio 5004 RTP/AVP 97\r\n"
                                "i=Channels 1-2\r\n"
                                "a=rtpmap:97 L24/48000/2\r\n"
                                "a=ptime:1\r\n"
                                "a=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:0\r\n"
                                "a=mediaclk:direct=960\r\n"
                                "a=recvonly\r\n";

    /** A stream text of the given origin and session name. */
    std::string stream (uint64_t id, uint64_t version, const std::string& origin = "192.168.1.10", const std::string& name = "Stage 1")
    {
        // Id and origin address say which stream it is, and the version says which of two
        // descriptions is newer. Here the c= line stands inside the audio section, whereas kStream
        // has it before the first m= line.
        return "v=0\r\no=- " + std::to_string (id) + " " + std::to_string (version) + " IN IP4 " + origin + "\r\ns=" + name
             + "\r\nt=0 0\r\nm=audio 5004 RTP/AVP 97\r\nc=IN IP4 239.69.1.2/32\r\na=rtpmap:97 L24/48000/2\r\n";
    }

    /** A SAP datagram: flags, authentication words, hash bytes, source, payload type, text. */
    std::string sap (uint8_t flags, uint8_t hashLow, uint8_t hashHigh, const std::string& text, uint8_t authWords = 0)
    {
        std::string datagram;
        datagram.push_back ((char) flags);
        datagram.push_back ((char) authWords);
        // The low byte goes first: 0x2B followed by 0x1A is read back as hash 0x1A2B.
        datagram.push_back ((char) hashLow);
        datagram.push_back ((char) hashHigh);
        datagram += std::string ("\xC0\xA8\x01\x0A", 4);
        datagram += std::string (4u * authWords, '\x55');
        // Fifteen characters and the terminating zero make 16 bytes. With the 4 header bytes and
        // the 4 address bytes the text starts at 24, and each authentication word moves it on by
        // 4.
        datagram += std::string ("application/sdp", 15) + std::string (1, '\0');
        return datagram + text;
    }
}

TEST (DanteSdp, AStreamDescriptionIsReadIntoItsFields)
{
    const Read read = readSdp (kStream);
    ASSERT_EQ (read.result, AUD_SUCCESS);
    const sdp_descriptor& d = read.descriptor;
    // Flags of the description as a whole; what the audio section's own attributes set is kept
    // separately in the flags of the media entry.
    EXPECT_EQ (d.flags, SDP_FLAG_ORIGIN | SDP_FLAG_CONNECTION | SDP_FLAG_TIMING | SDP_FLAG_AUDIO);
    EXPECT_EQ (d.origin_id, 1311738121u);
    EXPECT_EQ (d.origin_version, 1311738122u);
    EXPECT_EQ (d.origin_family, 2u);
    EXPECT_EQ (d.origin_address[0], 192);
    EXPECT_EQ (d.origin_address[3], 10);
    EXPECT_STREQ (d.origin_user, "-");
    EXPECT_STREQ (d.name, "Stage 1");
    EXPECT_EQ (d.dante_keyword, 1u);
    ASSERT_EQ (d.media_count, 1);
    const sdp_media& m = d.media[0];
    // The c= line of kStream comes before the m= line, so the entry has taken the address over
    // from the description.
    EXPECT_EQ (m.connection_address[0], 239);
    EXPECT_EQ (m.ttl, 32);
    // No count follows the /32, and a missing count means one address.
    EXPECT_EQ (m.address_count, 1);
    EXPECT_EQ (m.port, 5004);
    EXPECT_EQ (m.port_count, 1);
    EXPECT_EQ (m.payload_type, 97);
    EXPECT_EQ (m.bit_depth, 24);
    EXPECT_EQ (m.sample_rate, 48000u);
    EXPECT_EQ (m.channels, 2);
    // Held in microseconds: a ptime of 1 ms becomes 1000.
    EXPECT_EQ (m.packet_time, 1000u);
    EXPECT_EQ (m.direction, SDP_DIRECTION_RECVONLY);
    EXPECT_EQ (m.media_clock_offset, 960u);
    EXPECT_EQ (m.grandmaster[0], 0x00);
    EXPECT_EQ (m.grandmaster[2], 0xC1);
    // The text gives eight bytes, 00-1D-C1-FF-FE-12-34-56, and six are kept. The FF-FE in the
    // middle is dropped, so 0x12 moves from index 5 to index 3.
    EXPECT_EQ (m.grandmaster[3], 0x12);
    EXPECT_EQ (m.grandmaster[5], 0x56);
    EXPECT_STREQ (m.ptp_domain, "0");
    EXPECT_STREQ (m.title, "Channels 1-2");
    EXPECT_EQ (m.flags, SDP_FLAG_RTPMAP | SDP_FLAG_PTIME | SDP_FLAG_REFCLK | SDP_FLAG_MEDIACLK);
}

TEST (DanteSdp, EdgesOfTheReader)
{
    // Ends before the t= line, so that a case can put something in front of it or leave it to a
    // later line.
    const std::string head = "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=S\r\n";

    struct Case
    {
        std::string text;
        aud_error_t result;
    };

    // Refused texts include one without an origin, a last line without a line end, a ptime outside
    // an audio section, a line without an equals sign, a first section that carries the second
    // group identifier, a port above 65535 and an m= line without a payload type. An unknown
    // version has its own error code. A bare line feed does end a line, as the accepted "v=0"
    // shows.
    const Case cases[] = {
        { "v=1\r\n", AUD_ERR_NOTSUPPORTED },
        { "v=0\r\ns=S\r\n", AUD_ERR_INVALIDDATA },
        { "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=S", AUD_ERR_INVALIDDATA },
        { "v=0\n", AUD_SUCCESS },
        { head + "a=rtpmap:97 L24/48000/2\r\nt=0 0\r\n", AUD_ERR_INVALIDDATA },
        { head + "t=0 0\r\na=ptime:1\r\n", AUD_ERR_INVALIDDATA },
        { head + "t=0 0\r\nx\r\n", AUD_ERR_INVALIDDATA },
        { head + "t=0 0\r\na=group:DUP a b\r\nm=audio 1 RTP/AVP 97\r\na=mid:b\r\n", AUD_ERR_INVALIDDATA },
        { head + "t=0 0\r\nm=audio 70000 RTP/AVP 97\r\n", AUD_ERR_INVALIDDATA },
        { head + "t=0 0\r\nm=audio 1 RTP/AVP\r\n", AUD_ERR_INVALIDDATA },
    };

    for (const auto& c : cases)
        EXPECT_EQ (readSdp (c.text).result, c.result) << c.text;

    // Success alone does not promise a stream: a version line by itself is accepted with no flag
    // set, so a user of the result has to check the flags.
    EXPECT_EQ (readSdp ("v=0\n").descriptor.flags, 0u);

    // A c= line between o= and s= is the description's connection.
    Read read = readSdp ("v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\nc=IN IP4 239.1.1.1/16/2\r\ns=S\r\nt=0 0\r\n");
    ASSERT_EQ (read.result, AUD_SUCCESS);
    EXPECT_EQ (read.descriptor.flags & SDP_FLAG_CONNECTION, SDP_FLAG_CONNECTION);
    // There is no m= line in this text, yet entry 0 is filled: it holds the description's
    // connection until an audio section arrives. From /16/2 the first number is the time to live
    // and the second the address count.
    EXPECT_EQ (read.descriptor.media[0].ttl, 16);
    EXPECT_EQ (read.descriptor.media[0].address_count, 2);

    // A connection address alone; and one of another address type, which is left out.
    read = readSdp (head + "c=IN IP4 239.1.1.2\r\nc=IN IP6 ff02::1\r\nt=0 0\r\n");
    ASSERT_EQ (read.result, AUD_SUCCESS);
    // The later IP6 line must not overwrite the address already read. Without a suffix the time to
    // live stays 0 and the address count is still 1.
    EXPECT_EQ (read.descriptor.media[0].connection_address[3], 2);
    EXPECT_EQ (read.descriptor.media[0].ttl, 0);
    EXPECT_EQ (read.descriptor.media[0].address_count, 1);

    // An s= line of 70 characters is cut to 63 and the reading goes on.
    read = readSdp ("v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=" + std::string (70, 'n') + "\r\nt=0 0\r\nm=audio 2 RTP/AVP 96\r\n");
    ASSERT_EQ (read.result, AUD_SUCCESS);
    EXPECT_EQ (std::strlen (read.descriptor.name), 63u);
    // The seven characters cut off must be skipped up to the line end, not read as a line of their
    // own; port 2 shows that the m= line was reached intact.
    EXPECT_EQ (read.descriptor.media[0].port, 2);

    // An rtpmap of another form is ignored; packet times with fractions.
    const std::pair<std::string, uint32_t> ptimes[] = { { "1", 1000 }, { "0.125", 125 }, { "0.25", 250 }, { "", 0 } };

    // Fractions of a millisecond become whole microseconds, so 0.125 gives 125. An empty value is
    // no error and gives 0. The opus line leaves the rtpmap flag unset without failing the text.
    for (const auto& p : ptimes)
    {
        read = readSdp (head + "t=0 0\r\nm=audio 2 RTP/AVP 96\r\na=rtpmap:96 opus/48000/2\r\na=ptime:" + p.first + "\r\n");
        ASSERT_EQ (read.result, AUD_SUCCESS) << p.first;
        EXPECT_EQ (read.descriptor.media[0].packet_time, p.second) << p.first;
        EXPECT_EQ (read.descriptor.media[0].flags & SDP_FLAG_RTPMAP, 0u);
    }
}

TEST (DanteSdp, MediaSectionsAndDuplicateStreams)
{
    const std::string head = "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=S\r\nc=IN IP4 239.2.2.2/8\r\nt=0 0\r\n";

    // A video section is skipped line by line; the audio section after it takes entry 0.
    Read read = readSdp (head + "m=video 6000 RTP/AVP 98\r\na=rtpmap:98 raw/90000\r\nm=audio 5004 RTP/AVP 97\r\na=rtpmap:97 L16/44100/8\r\n");
    ASSERT_EQ (read.result, AUD_SUCCESS);
    // The video section neither counts as an entry nor leaves its port or rtpmap behind in entry
    // 0.
    EXPECT_EQ (read.descriptor.media_count, 1);
    EXPECT_EQ (read.descriptor.media[0].port, 5004);
    EXPECT_EQ (read.descriptor.media[0].bit_depth, 16);

    // Without a group the second audio section is skipped.
    read = readSdp (head + "m=audio 5004 RTP/AVP 97\r\nm=audio 5006 RTP/AVP 97\r\na=rtpmap:97 L32/96000/1\r\n");
    ASSERT_EQ (read.result, AUD_SUCCESS);
    EXPECT_EQ (read.descriptor.media_count, 1);
    // The rtpmap belongs to the skipped second section. A rate of 96000 here would mean that its
    // attributes had leaked into the first entry.
    EXPECT_EQ (read.descriptor.media[0].sample_rate, 0u);

    // With a group of two: both entries, entry 1 starting from the description's values.
    read = readSdp (head + "a=group:DUP pri sec\r\nm=audio 5004 RTP/AVP 97\r\nc=IN IP4 239.3.3.3/8\r\na=mid:pri\r\nm=audio 5006 RTP/AVP 97\r\na=mid:sec\r\n");
    ASSERT_EQ (read.result, AUD_SUCCESS);
    EXPECT_EQ (read.descriptor.group_size, 2);
    EXPECT_STREQ (read.descriptor.group_ids[1], "sec");
    EXPECT_EQ (read.descriptor.media_count, 2);
    // Entry 0 has its own c= line and ends in 3. Entry 1 has none and ends in 2, so it inherits
    // from the description and not from the section before it.
    EXPECT_EQ (read.descriptor.media[0].connection_address[3], 3);
    EXPECT_EQ (read.descriptor.media[1].connection_address[3], 2);
    EXPECT_EQ (read.descriptor.media[1].port, 5006);
    EXPECT_EQ (read.descriptor.media[1].flags & SDP_FLAG_MID, SDP_FLAG_MID);

    // A mid naming the other identifier rejects the text.
    EXPECT_EQ (readSdp (head + "a=group:DUP pri sec\r\nm=audio 5004 RTP/AVP 97\r\na=mid:sec\r\n").result, AUD_ERR_INVALIDDATA);

    // Parsed buffers compare by their texts.
    sdp_parsed_buffer *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ (sdp_parsed_buffer__new (kStream.data(), (uint32_t) kStream.size(), &a), AUD_SUCCESS);
    ASSERT_EQ (sdp_parsed_buffer__new (kStream.data(), (uint32_t) kStream.size(), &b), AUD_SUCCESS);
    // The same stream with one more line, which is enough to make the buffers compare as
    // different.
    const std::string other = kStream + "a=sendonly\r\n";
    ASSERT_EQ (sdp_parsed_buffer__new (other.data(), (uint32_t) other.size(), &c), AUD_SUCCESS);
    EXPECT_EQ (sdp_parsed_buffer__compare (a, b), 0);
    EXPECT_NE (sdp_parsed_buffer__compare (a, c), 0);
    // c still points to a live buffer here, and the delete below releases that one, so the refused
    // call has to leave the pointer as it is.
    EXPECT_EQ (sdp_parsed_buffer__new (kStream.data(), 0, &c), AUD_ERR_INVALIDPARAMETER);
    sdp_parsed_buffer__delete (a);
    sdp_parsed_buffer__delete (b);
    sdp_parsed_buffer__delete (c);
}

TEST (DanteSap, HeaderChecks)
{
    struct Case
    {
        std::string datagram;
        aud_error_t result;
        uint32_t type;
    };

    // The top three bits of the first byte are the SAP version, so 0x20 is version 1 and 0x40 is
    // version 2, which is refused. Bit 0x04 turns an announcement into a deletion, while 0x01 for
    // compressed and 0x02 for encrypted payloads are refused. A hash of zero, an empty text and a
    // datagram cut to 10 bytes are refused as well.
    const Case cases[] = {
        { sap (0x20, 1, 0, "v=0\n"), AUD_SUCCESS, SAP_MESSAGE_ANNOUNCEMENT },
        { sap (0x24, 1, 0, "v=0\n"), AUD_SUCCESS, SAP_MESSAGE_DELETION },
        { sap (0x30, 1, 0, "v=0\n"), AUD_SUCCESS, SAP_MESSAGE_ANNOUNCEMENT },
        { sap (0x21, 1, 0, "v=0\n"), AUD_ERR_INVALIDDATA, 0 },
        { sap (0x22, 1, 0, "v=0\n"), AUD_ERR_INVALIDDATA, 0 },
        { sap (0x40, 1, 0, "v=0\n"), AUD_ERR_INVALIDDATA, 0 },
        { sap (0x20, 0, 0, "v=0\n"), AUD_ERR_INVALIDDATA, 0 },
        { sap (0x20, 1, 0, ""), AUD_ERR_INVALIDDATA, 0 },
        { sap (0x20, 1, 0, "v=0\n").substr (0, 10), AUD_ERR_INVALIDDATA, 0 },
        { std::string (4, '\0'), AUD_ERR_INVALIDDATA, 0 },
    };

    for (const auto& c : cases)
    {
        sap_header header {};
        const uint8_t* text = nullptr;
        size_t length = 0;
        const auto* bytes = reinterpret_cast<const uint8_t*> (c.datagram.data());
        EXPECT_EQ (parse_sap_header (bytes, c.datagram.size(), &header, &text, &length), c.result);

        // The outputs are looked at after a success only; nothing is expected of them when the
        // header is refused.
        if (c.result == AUD_SUCCESS)
        {
            EXPECT_EQ (header.message_type, c.type);
            EXPECT_EQ (text - bytes, 24);
        }
    }

    // Authentication data is skipped: 2 words put the payload type at 16 and the text at 32.
    const std::string signed_ = sap (0x20, 0x2B, 0x1A, "v=0\n", 2);
    sap_header header {};
    const uint8_t* text = nullptr;
    size_t length = 0;
    const auto* bytes = reinterpret_cast<const uint8_t*> (signed_.data());
    ASSERT_EQ (parse_sap_header (bytes, signed_.size(), &header, &text, &length), AUD_SUCCESS);
    // 4 header bytes, 4 address bytes, 2 x 4 authentication bytes and 16 for the payload type make
    // 32.
    EXPECT_EQ (text - bytes, 32);
    EXPECT_EQ (length, 4u);
    EXPECT_EQ (header.hash, 0x1A2B);
    EXPECT_EQ (header.origin[0], 0xC0);
}

/** The SAP listener in a network namespace of the test's own (port 9875 is the same for every
    listener on the machine), fed by unicast datagrams, with the stack's clock in the test's hand. */
struct DanteSapListenerTest : ::testing::Test
{
    void SetUp() override
    {
        // May mark the test as skipped where no private network can be had. The check after it
        // leaves SetUp before a socket or an environment exists, and TearDown then runs with these
        // members still null.
        DANTE_REQUIRE_PRIVATE_NETWORK();

        if (IsSkipped())
            return;

        // A Linux socket belongs to the network namespace it was created in, so the sender cannot
        // be made before the namespace is entered.
        sender = std::make_unique<DanteTestUdpPeer>();
        ASSERT_EQ (aud_env_new (AUD_ENV_FLAG_OWNS_EVENT_LOOP | AUD_ENV_FLAG_OWNS_LOG, &env), AUD_SUCCESS);
        // Needs the environment's log, and comes before the runtime so that messages from the
        // runtime's creation are captured as well.
        capture = std::make_unique<DanteLogCapture> (env->log);
        ASSERT_EQ (dante_runtime_new (env, &runtime), AUD_SUCCESS);
        host = std::make_unique<DanteTestHost> (runtime);
        db_browse_config_init_defaults (&config);
        tree = db_browse_network_new (&config, DB_BROWSE_TYPES_ALL);
        db_browse_network_set_context (tree, this);
        // The callback cannot capture, so the fixture arrives as the context set above. The node's
        // name is copied into a string at once, which lets a test compare it after the node has
        // been removed.
        db_browse_network_set_node_changed_callback (tree, [] (void* context, const db_node_t* node, db_node_change_t change)
        {
            static_cast<DanteSapListenerTest*> (context)->changes.push_back ({ node->_.sdp->name, change });
        });
        db_browse_network_set_network_changed_callback (tree, [] (void* context) { static_cast<DanteSapListenerTest*> (context)->networkChanges++; });
        ASSERT_EQ (db_sap_browse_new (env, tree, &listener), AUD_SUCCESS);
    }

    void TearDown() override
    {
        // Users go before what they use: the listener before the tree it reports to, the host
        // before the runtime, the capture before the environment whose log it reads.
        db_sap_browse_delete (listener);
        db_browse_network_delete (tree);
        host.reset();

        if (runtime != nullptr)
            dante_runtime_delete (runtime);

        capture.reset();

        if (env != nullptr)
            aud_env_delete (env);
    }

    void send (const std::string& datagram)
    {
        sender->sendTo (DB_SAP_PORT, datagram);
    }

    // Finds a stream by its name in the tree, which is the hash in hexadecimal and not the session
    // name. Returns null if there is none. The result belongs to the tree, so look it up again
    // after the host has run, since a newer version may have replaced it.
    const sdp_descriptor* descriptor (const char* name)
    {
        for (uint32_t i = 0; i < tree->num_sdps; ++i)
            if (std::strcmp (tree->sdps[i]->name, name) == 0)
                return sdp_parsed_buffer__get (tree->sdps[i]->buffer);

        return nullptr;
    }

    ScopedDanteClock clock;
    std::unique_ptr<DanteTestUdpPeer> sender;  // made inside the namespace
    aud_env* env = nullptr;
    std::unique_ptr<DanteLogCapture> capture;
    dante_runtime* runtime = nullptr;
    std::unique_ptr<DanteTestHost> host;
    db_browse_config config {};
    db_browse_network* tree = nullptr;
    db_sap_browse* listener = nullptr;
    std::vector<std::pair<std::string, db_node_change_t>> changes;
    int networkChanges = 0;
};

TEST_F (DanteSapListenerTest, OpeningNeedsAKnownInterface)
{
    EXPECT_EQ (db_sap_browse_open (listener, 0, "239.255.255.255"), AUD_ERR_INVALIDPARAMETER);
    // Index 0 is refused before a socket is made, so there is none to report.
    EXPECT_EQ (db_sap_browse_get_socket (listener), AUD_SOCKET_INVALID);
    EXPECT_EQ (db_sap_browse_open (listener, 1, "not-an-address"), AUD_ERR_INVALIDPARAMETER);
    // A well-formed request for an interface that does not exist, hence a different error from the
    // two malformed ones, and a log entry naming the index.
    EXPECT_EQ (db_sap_browse_open (listener, 4711, "239.255.255.255"), AUD_ERR_NODEV);
    EXPECT_TRUE (capture->contains ("failed to get active interface index : 4711", AUD_LOGLEVEL_ERROR));

    // A failed opening keeps its bound socket until the listener is stopped.
    EXPECT_EQ (db_sap_browse_stop (listener), AUD_SUCCESS);
    EXPECT_EQ (db_sap_browse_open (listener, 1, "239.255.255.255"), AUD_SUCCESS);
    EXPECT_TRUE (aud_socket_is_valid (db_sap_browse_get_socket (listener)));
}

TEST_F (DanteSapListenerTest, AnnouncementsRepeatsNewerVersionsDeletionsAndTimeOuts)
{
    ASSERT_EQ (db_sap_browse_open (listener, 1, "239.255.255.255"), AUD_SUCCESS);

    // An announcement adds the stream under its hash in lower-case hexadecimal.
    send (sap (0x20, 0x2B, 0x1A, stream (7, 1)));
    // Datagrams arrive while the loop turns, so the test waits for the effect instead of checking
    // right after sending.
    ASSERT_TRUE (host->runUntil ([&] { return descriptor ("1a2b") != nullptr; }));
    EXPECT_EQ (changes.back(), std::make_pair (std::string ("1a2b"), (db_node_change_t) DB_NODE_CHANGE_ADDED));
    EXPECT_EQ (networkChanges, 1);

    // Repeated: kept alive, nothing read again; half an hour later the same.
    clock.advanceMs (1800 * 1000);
    // Four datagrams go out before the loop runs: a repeat, an older version 0 of stream 7 under
    // another hash, one with the compressed flag, and a new stream 8.
    send (sap (0x20, 0x2B, 0x1A, stream (7, 1)));
    send (sap (0x20, 0x01, 0x00, stream (7, 0, "192.168.1.10", "Older")));
    send (sap (0x21, 0x02, 0x00, stream (8, 1)));
    send (sap (0x20, 0x03, 0x00, stream (8, 1)));
    // The new stream was sent last, so once it appears the three before it have been handled and
    // the checks below are meaningful. Its hash 0x0003 becomes "3", without leading zeros.
    ASSERT_TRUE (host->runUntil ([&] { return descriptor ("3") != nullptr; }));
    EXPECT_TRUE (capture->contains ("failed to parse SAP + SDP packet", AUD_LOGLEVEL_ERROR));
    EXPECT_EQ (tree->num_sdps, 2u) << "the older version of stream 7 was dropped";
    EXPECT_STREQ (descriptor ("1a2b")->name, "Stage 1");

    // A newer version under a new hash takes the old stream's place and name.
    send (sap (0x20, 0x04, 0x00, stream (7, 2, "192.168.1.10", "Stage 1b")));
    // The entry keeps the name "1a2b" although the hash is now 0x0004, so waiting for the name
    // alone would succeed too early; the session name tells the versions apart.
    ASSERT_TRUE (host->runUntil ([&] { return descriptor ("1a2b") != nullptr && std::strcmp (descriptor ("1a2b")->name, "Stage 1b") == 0; }));
    EXPECT_EQ (changes.back(), std::make_pair (std::string ("1a2b"), (db_node_change_t) DB_NODE_CHANGE_MODIFIED));
    EXPECT_EQ (tree->num_sdps, 2u);

    // A deletion with an unknown hash removes the stream of the same origin when not newer.
    send (sap (0x24, 0x09, 0x00, stream (8, 1)));
    // Hash 0x0009 is unknown, so the match goes by origin and id. The deletion carries version 1,
    // equal to the stored one, which counts as not newer.
    ASSERT_TRUE (host->runUntil ([&] { return descriptor ("3") == nullptr; }));
    EXPECT_EQ (changes.back(), std::make_pair (std::string ("3"), (db_node_change_t) DB_NODE_CHANGE_REMOVED));

    // The replacement was last heard when it arrived: half an hour later it is still there, an
    // hour later the timer takes it out.
    clock.advanceMs (1800 * 1000);

    // Absence of a removal cannot be waited for, so a few turns give the timer its chance to fire
    // before the stream is expected to be still there.
    for (int i = 0; i < 5; ++i)
        host->turn (1);

    EXPECT_EQ (tree->num_sdps, 1u);
    // The second half hour brings the silence since version 2 arrived to 3600 seconds, and this
    // time the entry goes without a deletion being sent.
    clock.advanceMs (1800 * 1000);
    ASSERT_TRUE (host->runUntil ([&] { return tree->num_sdps == 0; }));
    EXPECT_EQ (changes.back(), std::make_pair (std::string ("1a2b"), (db_node_change_t) DB_NODE_CHANGE_REMOVED));
}
