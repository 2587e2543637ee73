/*
 * Checks a simulated unit over loopback from two sides: through the program's own HTTP client,
 * service and discovery reader, and through raw TLS and UDP sockets that show the bytes as they
 * were sent. The raw side establishes what the unit really does, and the program's side what the
 * program makes of it. A test sets up a unit, logs on to get a session, and then changes the
 * unit's values, behaviour or saved state before it asks again. Certificates are pinned per unit
 * ID, so the restart test depends on the order in which certificates are first seen.
 */
#include "net/protocols/BrimcastelServiceFixture.h"

#include "net/XCertificatePinStore.h"
#include "net/XURLClientConnection.h"
#include "net/protocols/XBrimcastelMessage.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "services/XSystemSetting.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "services/XUtility.h"
#include "support/TestDefinitions.h"
#include "support/TestPrograms.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <fcntl.h>

namespace SimBrimcastelUnitProgramTestDetail
{
    /** A TLS client of the test's own (no certificate check), to see the unit's bytes as sent. */
    class RawTLSClient
    {
    public:
        // Connecting and the handshake are done while the socket still blocks, so the object is
        // ready or has failed when the constructor returns. A failure leaves connected false,
        // which makes send return false and receive return an empty string.
        RawTLSClient (const std::string& host, int port)
        {
            context = SSL_CTX_new (TLS_client_method());
            fd = ::socket (AF_INET, SOCK_STREAM, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons ((uint16_t) port);
            ::inet_pton (AF_INET, host.c_str(), &address.sin_addr);

            if (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof address) != 0)
                return;

            ssl = SSL_new (context);
            SSL_set_fd (ssl, fd);
            connected = SSL_connect (ssl) == 1;
            // Reads wait in poll only: a record that came in part, or a session ticket alone,
            // must not block.
            ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) | O_NONBLOCK);
        }

        ~RawTLSClient()
        {
            // When the TCP connection failed, no SSL object was made, but the socket and the
            // context still have to be released.
            if (ssl != nullptr)
                SSL_free (ssl);

            ::close (fd);
            SSL_CTX_free (context);
        }

        bool send (const std::string& bytes)
        {
            for (size_t sent = 0; connected && sent < bytes.size();)
            {
                // On a non-blocking socket a write may have to wait for the peer. The position
                // then stays where it was, so the next round repeats the call with the same bytes,
                // as OpenSSL requires, after a pause of 1 ms.
                const int n = SSL_write (ssl, bytes.data() + sent, (int) (bytes.size() - sent));

                if (n > 0)
                    sent += (size_t) n;
                else if (SSL_get_error (ssl, n) != SSL_ERROR_WANT_WRITE && SSL_get_error (ssl, n) != SSL_ERROR_WANT_READ)
                    return false;
                else
                    ::poll (nullptr, 0, 1);
            }

            return connected;
        }

        /** Reads until the count came, the peer closed (closed set) or the time ran out. */
        std::string receive (size_t count, int timeoutMs)
        {
            std::string received;
            std::vector<char> chunk (1 << 16);
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (connected && received.size() < count && juce::Time::getMillisecondCounter() < end)
            {
                // Bytes that OpenSSL has already decrypted are no longer in the socket, so poll
                // would not report them. Without this check the rest of a record larger than the
                // last read could lie there until the time ran out.
                if (SSL_pending (ssl) <= 0)
                {
                    pollfd readable { fd, POLLIN, 0 };

                    // The short wait of 10 ms brings the loop back to its deadline even when
                    // nothing arrives.
                    if (::poll (&readable, 1, 10) <= 0)
                        continue;
                }

                // The read is capped at what is still missing, so bytes past the count stay in the
                // connection for the next call. The oversized case uses this to look for data
                // after the body.
                const int n = SSL_read (ssl, chunk.data(), (int) std::min (chunk.size(), count - received.size()));

                // Part of a record, or a session ticket without data, ends here: nothing can be
                // read yet, but the connection is still open.
                if (n <= 0 && SSL_get_error (ssl, n) == SSL_ERROR_WANT_READ)
                    continue;

                if (n <= 0)
                {
                    // A read that fails in another way counts as closed too, so the flag covers an
                    // orderly shutdown as well as a broken connection. A time-out leaves it false.
                    closed = true;
                    break;
                }

                received.append (chunk.data(), (size_t) n);
            }

            return received;
        }

        /** The SHA-256 of the certificate the unit presented, as the program pins it. */
        juce::String peerFingerprint() const
        {
            // This call hands over a reference of its own, hence the X509_free below, which
            // accepts null. Without a connection or a digest the result is an empty string.
            X509* certificate = connected ? SSL_get1_peer_certificate (ssl) : nullptr;
            unsigned char digest[EVP_MAX_MD_SIZE] = {};
            unsigned int length = 0;
            const bool made = certificate != nullptr && X509_digest (certificate, EVP_sha256(), digest, &length) == 1;
            X509_free (certificate);
            // Group size 0 leaves out the spaces, so the 32 bytes become 64 lower-case digits, the
            // same form that makeCredentials produces.
            return made ? juce::String::toHexString (digest, (int) length, 0) : juce::String();
        }

        bool connected = false, closed = false;

    private:
        SSL_CTX* context = nullptr;
        SSL* ssl = nullptr;
        int fd = -1;
    };

    std::string getRequest (const std::string& path, const std::string& cookie)
    {
        // The empty line at the end closes the header; without it the unit would go on waiting for
        // more fields.
        return "GET " + path + " HTTP/1.1\r\nHost: unit\r\nCookie: " + cookie + "\r\n\r\n";
    }

    std::string text (const juce::MemoryBlock& block)
    {
        // The size is passed along, so zero bytes in a reply do not cut the text short.
        return { static_cast<const char*> (block.getData()), block.getSize() };
    }

    std::string fileBytes (const juce::File& file)
    {
        juce::MemoryBlock data;
        // A file that cannot be read leaves the block empty, so the caller gets an empty string to
        // test for.
        file.loadFileAsData (data);
        return text (data);
    }
}

/** The simulated Brimcastel unit as the unit program runs it, against the program's own HTTP
    client, service and discovery reader. */
class SimBrimcastelUnitProgramTest : public BrimcastelServiceFixture
{
protected:
    std::string url (const SimBrimcastelUnit& unit, const std::string& path) const
    {
        return "https://" + unit.address + ":" + std::to_string (network->brimcastel.unitPort) + path;
    }

    /** The program's client for the unit (its certificate pinned at first sight), logged on
        with the form given. */
    std::unique_ptr<XURLCurlClientConnection> logOn (const SimBrimcastelUnit& unit, const std::string& form, int& status)
    {
        auto client = std::make_unique<XURLCurlClientConnection>();
        // The ID has to be set before the first request, because the certificate seen in that
        // request is pinned under it.
        client->deviceID = unit.deviceID;
        // The silent case measures these times: it expects the client to hold out for at least
        // 1400 ms.
        client->XsetTimeouts (2000, 1500);
        client->XsendURLRequest (url (unit, "/auth"), "POST", {}, juce::String (form.c_str()), status);
        return client;
    }

    /** A GET of the program's client: the reply's bytes. */
    std::string get (XURLCurlClientConnection& client, const SimBrimcastelUnit& unit, const std::string& path, int& status)
    {
        juce::MemoryBlock reply;
        client.XsendURLRequestData (url (unit, path), "GET", {}, nullptr, 0, status, reply);
        return SimBrimcastelUnitProgramTestDetail::text (reply);
    }

    /** The session cookie of a logon over a raw connection. */
    std::string rawSession (const SimBrimcastelUnit& unit)
    {
        SimBrimcastelUnitProgramTestDetail::RawTLSClient raw (unit.address, network->brimcastel.unitPort);
        raw.send ("POST /auth HTTP/1.1\r\nHost: unit\r\nContent-Length: " + std::to_string (unit.logon.size()) + "\r\n\r\n" + unit.logon);
        // A reply shorter than 4096 bytes on a connection that stays open makes this wait the full
        // second.
        const auto reply = raw.receive (4096, 1000);
        const auto at = reply.find ("session=");
        // The name stays in the result, which can follow "Cookie: " as it is: from "session=abc;
        // Path=/" comes "session=abc". If no semicolon follows, the length becomes so large that
        // substr takes the rest of the reply.
        return at == std::string::npos ? std::string() : reply.substr (at, reply.find (';', at) - at);
    }

    /** A certificate and key of their own (PEM) made with the openssl tool, and the fingerprint. */
    struct Credentials
    {
        std::string certificate, key;
        juce::String fingerprint;
    };

    Credentials makeCredentials (const juce::String& name)
    {
        const auto certificate = folder.child (name + "-cert.pem"), key = folder.child (name + "-key.pem");
        int exitCode = -1;
        // The key is written without a passphrase (-nodes), so its PEM text can go straight into a
        // unit's state.
        runProgram ({ "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                      key.getFullPathName(), "-out", certificate.getFullPathName(), "-days", "1", "-subj", "/CN=" + name },
                    exitCode);
        // The tool prints a label, "=" and pairs such as "AB:CD"; what follows the "=" becomes
        // "abcd", ready to compare with a pinned fingerprint. If the tool fails there is no "=",
        // and the fingerprint is empty.
        const auto printed = runProgram ({ "openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", certificate.getFullPathName() }, exitCode);
        return { SimBrimcastelUnitProgramTestDetail::fileBytes (certificate), SimBrimcastelUnitProgramTestDetail::fileBytes (key),
                 printed.fromFirstOccurrenceOf ("=", false, false).trim().removeCharacters (":").toLowerCase() };
    }

    /** The state with another certificate and key in it. */
    static std::string withCredentials (const std::string& state, const std::string& certificate, const std::string& key)
    {
        // The object pointer refers to the object that the parsed value holds, so setting the
        // properties changes what is printed at the end. The other properties of the state keep
        // their values.
        auto parsed = juce::JSON::parse (juce::String (state.c_str()));

        if (auto* object = parsed.getDynamicObject())
        {
            object->setProperty ("certificate", juce::String (certificate.c_str()));
            object->setProperty ("key", juce::String (key.c_str()));
        }

        return juce::JSON::toString (parsed, true).toStdString();
    }
};

TEST_F (SimBrimcastelUnitProgramTest, CurrentValuesFollowEverySetAndUnitChangesArriveAsEvents)
{
    auto& unit = addUnit (0x001C2A0E0001ull);
    const auto record = recordOf (unit);
    int status = 0;
    juce::String reply;

    // The program's writes, the second replacing the first, are what the unit reports.
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/awdsp/Mixer/gain/0", "-6", status));
    // Values travel as JSON text, so a string brings its own quotes, while a number such as -6 has
    // none.
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/device/label", "\"Hall\"", status));
    ASSERT_TRUE (service->XsendDSPWrite (record.get(), "/awdsp/Mixer/gain/0", "-9.5", status));
    ASSERT_TRUE (service->XreadDeviceCurrentValue (record.get(), reply, status));
    // The gain appears once, with the second value, and stands before the label although its last
    // write came after the label's.
    EXPECT_EQ (reply, "{\"/system/device.currentvalue\":{\"/awdsp/Mixer/gain/0\":-9.5,\"/device/label\":\"Hall\"}}");
    ASSERT_TRUE (service->XsendDSPRead (record.get(), "/device/label", reply, status));
    EXPECT_EQ (reply, "{\"/device/label\":\"Hall\"}");

    // A change on the unit goes to the open stream as the family's event, and is reported too.
    auto& source = useSource();
    source.set ({ TestServiceSource::service (unit.description(), XMonotonicClock::XnowMs()) });
    service->XrunDiscoveryCycle (XMonotonicClock::XnowMs());
    // The stream must be open before the values change, or the unit would have nowhere to send the
    // events.
    ASSERT_TRUE (unit.waitForStream());
    const auto id = std::to_string (unit.deviceID);

    // The two changes go to different listeners: the mixer value arrives in values and the
    // temperature in devices. Both waits are needed, since neither arrival says anything about the
    // other.
    unit.setValue ("/awdsp/Mixer/mute/1", "true");
    unit.setValue ("/Int/Temp", "\"41\"");
    ASSERT_TRUE (values.events.waitFor ("value "));
    ASSERT_TRUE (devices.events.waitFor ("device "));
    // The whole record is compared, so this also shows that the program's own writes above did not
    // come back as value events. The JSON true arrives as 1, and the quoted "41" without its
    // quotes.
    EXPECT_EQ (values.events.snapshot(), (std::vector<std::string> { "value " + id + " /awdsp/Mixer/mute/1=1" }));
    EXPECT_EQ (devices.events.with ("device "), (std::vector<std::string> { "device " + id + " /Int/Temp=41" }));
    ASSERT_TRUE (service->XreadDeviceCurrentValue (record.get(), reply, status));
    EXPECT_TRUE (reply.contains ("\"/awdsp/Mixer/mute/1\":true")) << reply;
}

TEST_F (SimBrimcastelUnitProgramTest, EachMisbehaviourIsSeenOnTheWireAndByTheProgramsClient)
{
    using namespace SimBrimcastelUnitProgramTestDetail;
    auto& unit = addUnit (0x001C2A0E0002ull);
    const auto cookie = rawSession (unit);
    // An empty cookie would make the requests below fail for lack of a session and say nothing
    // about the misbehaviour.
    ASSERT_FALSE (cookie.empty());
    const auto request = getRequest ("/system/device.info", cookie);

    RawTLSClient plain (unit.address, network->brimcastel.unitPort);
    ASSERT_TRUE (plain.send (request));
    // The size of a normal reply is not known yet, so this reads until its time is up. The result
    // is the yardstick for the cases below.
    const auto normal = plain.receive (65536, 500);
    ASSERT_EQ (normal.rfind ("HTTP/1.1 200 OK\r\n", 0), 0u) << normal;

    // What the program's own client makes of one GET in the mode (logged on beforehand).
    const auto programGet = [&] (SimMisbehaviour mode, int& status)
    {
        // The logon has to happen in normal mode, since its own reply would otherwise be spoilt
        // and the GET would have no session.
        unit.misbehave (SimMisbehaviour::none);
        int logonStatus = 0;
        auto client = logOn (unit, unit.logon, logonStatus);
        EXPECT_EQ (logonStatus, 200);
        unit.misbehave (mode);
        return get (*client, unit, "/system/device.info", status);
    };

    // A raw GET in the mode, counting the requests the unit recorded.
    const auto rawGet = [&] (SimMisbehaviour mode, RawTLSClient& raw, size_t expected, int timeoutMs)
    {
        unit.misbehave (mode);
        // The count is taken before sending. Waiting for one more request proves that the unit
        // received this one, even when it answers with nothing.
        const auto before = unit.received().size();
        EXPECT_TRUE (raw.send (request));
        const auto bytes = raw.receive (expected, timeoutMs);
        EXPECT_TRUE (unit.waitForRequests (before + 1));
        EXPECT_EQ (unit.received().back().path, "/system/device.info");
        return bytes;
    };

    // The GETs of the program's client below share this status, so each check of it belongs to the
    // call just before it.
    int status = 0;

    {
        SCOPED_TRACE ("twice");
        RawTLSClient raw (unit.address, network->brimcastel.unitPort);
        // One byte more than two replies is asked for, so a surplus byte would show up as a
        // difference.
        EXPECT_EQ (rawGet (SimMisbehaviour::twice, raw, 2 * normal.size() + 1, 500), normal + normal);
        // The client must return one body and ignore the second reply. The body starts 4
        // characters after the start of the empty line's "\r\n\r\n".
        EXPECT_EQ (programGet (SimMisbehaviour::twice, status), normal.substr (normal.find ("\r\n\r\n") + 4));
        EXPECT_EQ (status, 200);
    }

    {
        SCOPED_TRACE ("random");
        RawTLSClient raw (unit.address, network->brimcastel.unitPort);
        const auto noise = rawGet (SimMisbehaviour::random, raw, normal.size() + 1, 500);
        EXPECT_EQ (noise.size(), normal.size());
        // With the same length as a normal reply, the noise can be told by its first byte, which
        // is not the H of "HTTP".
        EXPECT_NE (noise.rfind ("H", 0), 0u);
        EXPECT_NE (noise, rawGet (SimMisbehaviour::random, raw, normal.size() + 1, 500)) << "the bytes are drawn anew";
        EXPECT_EQ (programGet (SimMisbehaviour::random, status), "");
        EXPECT_NE (status, 200);
    }

    {
        SCOPED_TRACE ("silent");
        RawTLSClient raw (unit.address, network->brimcastel.unitPort);
        EXPECT_EQ (rawGet (SimMisbehaviour::silent, raw, 1, 400), "");
        EXPECT_FALSE (raw.closed) << "the connection is held open";
        EXPECT_EQ (rawGet (SimMisbehaviour::silent, raw, 1, 200), "") << "a second request on it is not answered either";
        const auto start = juce::Time::getMillisecondCounter();
        EXPECT_EQ (programGet (SimMisbehaviour::silent, status), "");
        EXPECT_EQ (status, 400);
        // The bound lies 100 ms below the 1500 ms given to the client. The measured time includes
        // the logon, so it can be longer but should not be shorter.
        EXPECT_GE (juce::Time::getMillisecondCounter() - start, 1400u) << "the client gave up at its time-out";
    }

    {
        SCOPED_TRACE ("oversized");
        RawTLSClient raw (unit.address, network->brimcastel.unitPort);
        // One byte above the client's limit is the smallest body that it has to refuse.
        const auto length = XURLCurlClientConnection::C_maximumReplyBytes + 1;
        const auto head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string (length) + "\r\n\r\n";
        // The count is exactly header plus body, so the call returns as soon as both are in; the
        // 20 s are just an upper limit for a large transfer.
        const auto bytes = rawGet (SimMisbehaviour::oversized, raw, head.size() + length, 20000);
        // The substr calls below would throw on a reply shorter than the header, so the test stops
        // here instead.
        ASSERT_GT (bytes.size(), head.size());
        EXPECT_EQ (bytes.substr (0, head.size()), head);
        const auto body = bytes.substr (head.size());
        EXPECT_EQ (body.size(), length);
        EXPECT_EQ (raw.receive (1, 200), "") << "nothing beyond the declared body";
        EXPECT_EQ (body.rfind ("{\"padding\":\"xxx", 0), 0u);
        EXPECT_EQ (body.substr (body.size() - 3), "x\"}");
        EXPECT_EQ (programGet (SimMisbehaviour::oversized, status), "");
        EXPECT_NE (status, 200);
    }

    // Back to normal, the same connection answers as before.
    unit.misbehave (SimMisbehaviour::none);
    // This connection was opened before the cases and stayed open through them, so the modes have
    // left nothing behind on it.
    EXPECT_TRUE (plain.send (request));
    EXPECT_EQ (plain.receive (normal.size(), 1000), normal);
}

TEST_F (SimBrimcastelUnitProgramTest, ARestartWithTheSavedStateKeepsTheCertificateAndTheAnswers)
{
    const auto own = makeCredentials ("unit-a");
    ASSERT_EQ (own.fingerprint.length(), 64) << "the openssl tool made no certificate";
    const unsigned long long id = 0x001C2A0E0003ull;
    int status = 0;

    // A unit with a certificate of its own, as a unit program's first run has it.
    auto first = std::make_unique<SimBrimcastelUnit> (*network, id);
    // The certificate goes in by way of a load, and a load also brings back the saved logon. The
    // logon and the values are therefore set afterwards.
    ASSERT_TRUE (first->loadState (withCredentials (first->saveState(), own.certificate, own.key)));
    first->logon = "username=op&password=stage";
    first->setInfo ({ { "/system/model.name", "\"GENERIC_BRIMCASTEL_DSP\"" }, { "/system/device.name", "\"Left \\u00e9\"" } });
    // The byte FF is not valid UTF-8, so this answer survives the restart only if the state keeps
    // raw bytes exactly.
    first->setRawReply ("/system/custom", "{\"raw\":\"\xff\"}");

    auto client = logOn (*first, first->logon, status);
    ASSERT_EQ (status, 200);
    // The length is given because the second byte is zero, where a string made from the literal
    // alone would end.
    const std::string binary ("a\0b\xfe\xff", 5);
    client->XsendURLRequest (url (*first, "/files/web/a.bin"), "POST", {}, binary.data(), binary.size(), status);
    ASSERT_EQ (status, 200);
    client->XsendURLRequest (url (*first, "/api"), "POST", {}, XBrimcastelMessage::XbuildSetAction ("/awdsp/Mixer/gain/0", "-3"), status);
    ASSERT_EQ (status, 200);
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (id), own.fingerprint);

    const std::vector<std::string> paths { "/system/device.info", "/system/device.currentvalue", "/system/custom" };
    std::vector<std::string> answers;

    // The answers are fetched after the upload and the set action, so they describe the same state
    // that is saved next.
    for (const auto& path : paths)
        answers.push_back (get (*client, *first, path, status));

    const auto saved = first->saveState();
    client.reset();
    first.reset();

    // Restarted without its state the unit shows another certificate: the program refuses it.
    auto second = std::make_unique<SimBrimcastelUnit> (*network, id);
    client = logOn (*second, "username=op&password=stage", status);
    // The refused certificate shows as status 400, whereas a logon that the unit itself turns down
    // gives 401 further below.
    EXPECT_EQ (status, 400);
    EXPECT_EQ (logCount ("The certificate of unit " + juce::String (id) + " has changed since it was first seen"), 1);

    // Given the saved state, it is the unit the program pinned, answering as before.
    ASSERT_TRUE (second->loadState (saved));
    // The raw client checks no certificate, so it shows what the unit presents without touching
    // the program's pin.
    SimBrimcastelUnitProgramTestDetail::RawTLSClient raw (second->address, network->brimcastel.unitPort);
    EXPECT_EQ (raw.peerFingerprint(), own.fingerprint);

    // The returned client is dropped, as the status is what counts. A 401 means that the request
    // got past the certificate check and was refused by the unit.
    logOn (*second, "username=admin&password=hubnorek", status);
    EXPECT_EQ (status, 401) << "the saved logon, not the default one";
    client = logOn (*second, "username=op&password=stage", status);
    ASSERT_EQ (status, 200);

    for (size_t n = 0; n < paths.size(); ++n)
    {
        EXPECT_EQ (get (*client, *second, paths[n], status), answers[n]) << paths[n];
        EXPECT_EQ (status, 200);
    }

    EXPECT_EQ (second->file ("/web/a.bin"), binary);
    // Neither the logons nor the reads may alter the state, so it has to equal the saved one byte
    // for byte.
    EXPECT_EQ (second->saveState(), saved);
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (id), own.fingerprint);
    // The count is still the 1 from the refusal above: the logons after the load raised no new
    // complaint.
    EXPECT_EQ (logCount ("has changed since it was first seen"), 1);
}

TEST_F (SimBrimcastelUnitProgramTest, BytesThatAreNoSavedStateAreRefusedAndChangeNothing)
{
    auto& unit = addUnit (0x001C2A0E0004ull);
    // A value that differs from a fresh unit's makes it visible if a refused load resets the unit.
    unit.setValue ("/awdsp/Mixer/gain/0", "-3");
    const auto state = unit.saveState();
    const auto other = makeCredentials ("unit-b");
    // The state is parsed separately for each variant, because a copied juce::var shares its
    // object and would carry the other's change as well.
    auto cutCertificate = juce::JSON::parse (juce::String (state.c_str()));
    // The first 100 characters keep the JSON valid and break just the certificate inside it, so
    // the refusal has to come from reading the certificate.
    cutCertificate.getDynamicObject()->setProperty ("certificate", cutCertificate["certificate"].toString().substring (0, 100));
    auto badValues = juce::JSON::parse (juce::String (state.c_str()));
    badValues.getDynamicObject()->setProperty ("values", "not pairs");
    // The unit's own key is paired with the other certificate below. Each is valid by itself, and
    // the refusal rests on the two not belonging together.
    const auto ownKey = badValues["key"].toString().toStdString();

    struct Case { const char* name; std::string bytes; };
    // The cases run from bytes that are not JSON to well-formed states with one bad part. The
    // binary case states its length because it begins with a zero byte.
    const Case cases[] = {
        { "empty", "" },
        { "not JSON", "values=1" },
        { "another object", "{\"format\":\"something else\"}" },
        { "cut short", state.substr (0, state.size() / 2) },
        { "without a format", juce::JSON::toString (juce::JSON::parse ("{\"values\":[]}")).toStdString() },
        { "values not pairs", juce::JSON::toString (badValues).toStdString() },
        { "certificate cut", juce::JSON::toString (cutCertificate).toStdString() },
        { "key of another certificate", withCredentials (state, other.certificate, ownKey) },
        { "binary", std::string ("\x00\xff{\x01", 4) },
    };

    // Without this check a failed openssl run would put an empty certificate into the mismatch
    // case, which would then be refused for another reason.
    ASSERT_FALSE (other.certificate.empty());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_FALSE (unit.loadState (c.bytes));
        // Comparing after each case also catches a load that takes over some parts before it fails
        // on a later one.
        EXPECT_EQ (unit.saveState(), state);
    }

    // Still answering with its certificate.
    int status = 0;
    auto client = logOn (unit, unit.logon, status);
    EXPECT_EQ (status, 200);
    EXPECT_EQ (get (*client, unit, "/system/device.currentvalue", status), "{\"/system/device.currentvalue\":{\"/awdsp/Mixer/gain/0\":-3}}");
}

TEST_F (SimBrimcastelUnitProgramTest, TheIdentityCarriesTheNetworksMaskGatewayAndABuiltInModel)
{
    auto& source = useSource();
    SimUnitNetwork real (SimUnitNetwork::Interface { "127.0.0.77", "127.0.0.1", "127.0.0.255", "255.255.255.0", "127.0.0.254" });
    EXPECT_EQ (real.brimcastel.unitPort, 443);
    real.brimcastel.unitPort = network->brimcastel.unitPort;   // the service's port (443 stays free)

    struct Case { SimUnitNetwork* net; unsigned long long id; const char* address; const char* broadcast; const char* gateway; };
    const Case cases[] = {
        { &real, 0x001C2A0E0005ull, "127.0.0.77", "127.0.0.255", "127.0.0.254" },
        { network.get(), 0x001C2A0E0006ull, nullptr, "127.255.255.255", "127.0.0.1" },
    };

    for (const auto& c : cases)
    {
        SimBrimcastelUnit unit (*c.net, c.id);
        SCOPED_TRACE (unit.address);

        if (c.address != nullptr)
            EXPECT_EQ (unit.address, c.address);

        // The lock is held just for reading the size, so records can be added between the polls of
        // the wait below.
        const auto recordCount = [this] { const std::lock_guard<std::mutex> lock (devices.recordLock); return devices.records.size(); };
        // The count is taken before the unit is announced, so the wait ends on this unit's record
        // and not on one from the previous round.
        const auto before = recordCount();
        source.set ({ TestServiceSource::service (unit.description(), XMonotonicClock::XnowMs()) });
        service->XrunDiscoveryCycle (XMonotonicClock::XnowMs());
        ASSERT_TRUE (waitUntil ([&] { return recordCount() > before; }));
        const auto record = devices.lastRecord();
        EXPECT_EQ (record->deviceID, unit.deviceID);
        EXPECT_EQ (record->deviceIPString, juce::String (unit.address));
        EXPECT_EQ (record->deviceBroadcastString, c.broadcast);
        EXPECT_EQ (XUtility::XconvertIpAddressToString (record->deviceGateway), c.gateway);
        EXPECT_EQ (record->deviceModelName, SimBrimcastelUnit::C_defaultModel);
        // The unit is destroyed at the end of the round, so its announcement is taken away before
        // another cycle could try to reach it.
        source.set ({});
    }

    // The default model is one the program makes a proxy of.
    ASSERT_TRUE (TestDefinitions::useBuiltIn());
    // The cast gives null for an unknown model as well as for a definition of another class, so
    // one check covers both.
    EXPECT_NE (dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (SimBrimcastelUnit::C_defaultModel)), nullptr);
    TestDefinitions::release();
}

TEST_F (SimBrimcastelUnitProgramTest, MalformedAnnouncementsComeFromTheUnitAndTheProgramRefusesThemAll)
{
    SimUnitNetwork real (SimUnitNetwork::Interface { "127.0.0.78", "127.0.0.1", "127.0.0.255", "255.255.255.0", "127.0.0.254" });
    SimBrimcastelUnit unit (real, 0x001C2A0E0007ull);

    // On the wire: from the unit's address, to the port it was told.
    const int receiver = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in bound {};
    bound.sin_family = AF_INET;
    ::inet_pton (AF_INET, "127.0.0.1", &bound.sin_addr);
    // The port was left at 0, so the system picks a free one, and getsockname then tells which.
    ASSERT_EQ (::bind (receiver, reinterpret_cast<sockaddr*> (&bound), sizeof bound), 0);
    socklen_t length = sizeof bound;
    ::getsockname (receiver, reinterpret_cast<sockaddr*> (&bound), &length);
    unit.setDiscoveryPort (ntohs (bound.sin_port));
    unit.sendMalformedDatagrams (4);
    std::vector<std::string> sent;

    for (int n = 0; n < 4; ++n)
    {
        pollfd readable { receiver, POLLIN, 0 };
        // The wait of 2 s per datagram makes a missing one fail the test, where recvfrom alone
        // would block for good.
        ASSERT_EQ (::poll (&readable, 1, 2000), 1);
        // 65536 bytes hold even the largest UDP datagram, so none is cut and the size check below
        // sees the real length.
        std::vector<char> buffer (65536);
        sockaddr_in from {};
        socklen_t fromLength = sizeof from;
        const auto size = ::recvfrom (receiver, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*> (&from), &fromLength);
        ASSERT_GT (size, 0);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop (AF_INET, &from.sin_addr, text, sizeof text);
        EXPECT_EQ (std::string (text), unit.address);
        sent.emplace_back (buffer.data(), (size_t) size);
    }

    ::close (receiver);
    // The fourth datagram is the one above the reader's limit, so this check depends on the order
    // in which the unit sends them.
    EXPECT_GT (sent.back().size(), (size_t) XBrimcastelServiceList::C_maximumDatagram);

    // The program's discovery reader on its port: every one refused and logged (a repeated
    // event: the first line, and once its second is over one that counts the others), none
    // recorded; a proper announcement beside them is.
    XBrimcastelServiceList list (XSystemSetting::C_defaultBrimcastelDiscoveryService, 0);
    ASSERT_TRUE (list.XisListening());
    unit.setDiscoveryPort (list.XgetPort());
    // Twice as many as above are sent: the first refusal is logged in full and the other 7 in one
    // counting line, which makes 8.
    unit.sendMalformedDatagrams (8);
    EXPECT_TRUE (waitUntil ([&]
    {
        // Flushing in each poll brings out the counting line once its second is over. The message
        // is then found twice, in the first line and in the counting one.
        XLogger::XflushRepeatedLines();
        return logCount ("XBrimcastelServiceList->XhandleDatagram: Announcement of ") == 2 && logCount (" [7 like it in ") == 1;
    }, 5000)) << logText();
    EXPECT_TRUE (list.XgetServices().empty());

    // The announcement is written by hand in the form the reader expects, with the unit's real
    // description, so it differs from the refused ones in being well formed.
    const auto proper = "<" + XSystemSetting::C_defaultBrimcastelDiscoveryService.toStdString() + " id=\"x\" name=\"" + unit.description()
                        + "\" address=\"" + unit.address + "\" port=\"443\"/>";
    const int sender = ::socket (AF_INET, SOCK_DGRAM, 0);
    SimUnitNetwork::sendDatagram (sender, "127.0.0.1", list.XgetPort(), proper);
    ::close (sender);
    // Exactly one service means that the reader went on working after the refusals and kept none
    // of the malformed announcements.
    ASSERT_TRUE (waitUntil ([&] { return list.XgetServices().size() == 1; }));
    EXPECT_EQ (list.XgetServices()[0].description, juce::String (unit.description()));
}
