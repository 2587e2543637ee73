/*
 * Runs HTTP requests, event streams, certificate pinning and the background request queue against
 * servers on loopback: a Python script in a child process, or a small TCP peer inside the test. A
 * test takes the port its server got, sends requests there and compares reply text and status, or
 * the lines that a StreamRecorder gathered from listener callbacks. Those callbacks can come from
 * a connection's own thread, so the recorder locks its data and the tests poll it with waitUntil.
 * The fixture makes a new certificate and key before each test, and the HTTPS servers present
 * them. Recorders are declared before the connections that report to them, so they are destroyed
 * after them.
 */
#include "net/XCertificatePinStore.h"
#include "net/XURLClientConnection.h"
#include "net/XURLCurlClientConnection.h"
#include "net/NetTestSupport.h"

namespace XURLCurlClientConnectionTestDetail
{
    /** The test server script on loopback, as a child process. */
    class TestHTTPServer
    {
    public:
        // Blocks until the script has printed its first line, which holds the port, so url() is
        // usable as soon as construction ends. If the process cannot start, port stays 0, which
        // tests check with ASSERT_GT.
        TestHTTPServer (const juce::String& mode, const juce::File& certificate = {}, const juce::File& key = {})
            : scheme (mode)
        {
            // The -u switch stops Python from buffering its output. Without it the port line could
            // stay in the script's buffer while this constructor waits for it.
            juce::StringArray arguments { "/usr/bin/python3", "-u",
                                          testDataFolder().getChildFile ("net/http_test_server.py").getFullPathName(), mode };

            if (mode == "https")
                arguments.addArray ({ certificate.getFullPathName(), key.getFullPathName() });

            if (! process.start (arguments, juce::ChildProcess::wantStdOut))
                return;

            juce::String line;
            char c = 0;

            // Reads one byte at a time so that it stops exactly at the line end; a larger read
            // could wait for output the script does not send. A closed pipe ends the loop too.
            while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
                line += c;

            // Text that does not begin with a number gives 0, the same value as a server that did
            // not start.
            port = line.getIntValue();
        }

        // The script would go on serving by itself, so leaving the scope of this object is what
        // ends the server.
        ~TestHTTPServer() { process.kill(); }

        juce::String url (const juce::String& path) const
        {
            return scheme + "://127.0.0.1:" + juce::String (port) + path;
        }

        /** The mode the server speaks: "http" or "https". */
        const juce::String scheme;
        int port = 0;

    private:
        juce::ChildProcess process;
    };

    /** A self-signed certificate for 127.0.0.1 made with the openssl tool; its SHA-256
        fingerprint in lower-case hex. */
    juce::String makeCertificate (const juce::File& certificate, const juce::File& key)
    {
        // Both runs write the exit code and nothing here reads it. A failed run shows in the
        // returned text instead, whose length SetUp checks.
        int exitCode = -1;
        // The key is left without a passphrase so the server can load it unattended. The address
        // stands in subjectAltName because clients match an IP address there.
        runProgram ({ "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                      "-keyout", key.getFullPathName(), "-out", certificate.getFullPathName(), "-days", "1",
                      "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" }, exitCode);

        const auto text = runProgram ({ "openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", certificate.getFullPathName() }, exitCode);
        // Turns "...Fingerprint=AB:CD:..." into "abcd...", the form the pin store uses. The 32
        // bytes of a SHA-256 give 64 digits; output without an equals sign gives an empty string.
        return text.fromFirstOccurrenceOf ("=", false, false).trim().removeCharacters (":").toLowerCase();
    }

    // Keeps completed requests as one line each and streamed data as one joined text. The
    // accessors return copies made under the lock, so a test can compare them while callbacks go
    // on adding.
    struct StreamRecorder : XURLConnectionListener
    {
        // Only the last part of the URL is kept, with its slash, so lines do not depend on the
        // port. Client 12 fetching "/status/404" gives "12 GET 404 text /404 page 404".
        void XURLCompleted (int clientNumber, juce::uint64, const juce::String& url, bool isGet, int status, bool& isJSON,
                            const juce::String& body) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            completed.push_back (std::to_string (clientNumber) + " " + (isGet ? "GET " : "SEND ") + std::to_string (status) + " "
                                 + (isJSON ? "json " : "text ") + url.fromLastOccurrenceOf ("/", true, false).toStdString() + " "
                                 + body.toStdString());
        }

        // Pieces are appended without separators, so the result is the same however the transfer
        // splits the events.
        void XHTTPAsyncMessageHandler (int connection, juce::uint64 device, int, const juce::String& data) override
        {
            std::lock_guard<std::mutex> lock (mutex);
            streamed += data.toStdString();
            lastConnection = connection;
            lastDevice = device;
        }

        std::string text()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return streamed;
        }

        std::vector<std::string> results()
        {
            std::lock_guard<std::mutex> lock (mutex);
            return completed;
        }

        std::mutex mutex;
        std::string streamed;
        std::vector<std::string> completed;
        // This and lastDevice have no locking accessor. The test reads them directly, which is
        // sound only after the stream's thread has ended.
        int lastConnection = 0;
        juce::uint64 lastDevice = 0;
    };
}

class XURLCurlClientConnectionTest : public NetFixture
{
protected:
    // The base class goes first. The fatal assertion at the end keeps the test body from running
    // without a certificate.
    void SetUp() override
    {
        NetFixture::SetUp();
        fingerprint = XURLCurlClientConnectionTestDetail::makeCertificate (certificate, key);
        ASSERT_EQ (fingerprint.length(), 64) << "the openssl tool made no certificate";
    }

    // Both paths are formed while the fixture is constructed, from the base class's folder; the
    // files themselves appear only in SetUp.
    juce::File certificate = folder.child ("unit-cert.pem");
    juce::File key = folder.child ("unit-key.pem");
    juce::String fingerprint;
};

// The steps share one connection and one cookie session, so their order matters: "/whoami" has to
// answer "none" before "/login" is called.
TEST_F (XURLCurlClientConnectionTest, UnitRequestsPassTheServerStatusKeepTheSessionAndSendBodiesWhole)
{
    using namespace XURLCurlClientConnectionTestDetail;
    TestHTTPServer server ("https", certificate, key);
    ASSERT_GT (server.port, 0);

    XURLCurlClientConnection connection;
    // The unit number is what lets the self-signed certificate pass, as the first one seen for
    // that unit. It also appears in the log line checked at the end.
    connection.deviceID = 4242;
    int status = 0;

    struct Case { const char* path; int status; const char* body; };
    const Case cases[] = { { "/status/200", 200, "page 200" }, { "/status/404", 404, "page 404" }, { "/status/500", 500, "page 500" } };

    // Error replies still deliver their body and their own status; 400 with an empty body is kept
    // for transfers that fail.
    for (const auto& c : cases)
    {
        EXPECT_EQ (connection.XsendURLRequest (server.url (c.path), "GET", {}, {}, status), c.body);
        EXPECT_EQ (status, c.status) << c.path;
    }

    // Every UTF-8 byte of the body goes out with its length (no content type: form-encoded);
    // the echo comes back one character per byte.
    const juce::String body = juce::String::fromUTF8 ("gr\xc3\xbc\xc3\x9f" "e");
    // The five characters take 2 + 2 + 2 + 1 = 7 bytes, hence the 7. The literal above is split
    // before its "e", which would otherwise be read as another hex digit of \x9f.
    juce::String echoed ("PUT application/x-www-form-urlencoded 7 gr");
    for (const int c : { 0xc3, 0xbc, 0xc3, 0x9f, 0x65 })
        echoed += juce::String::charToString ((juce::juce_wchar) c);
    EXPECT_EQ (connection.XsendURLRequest (server.url ("/echo"), "PUT", {}, body, status), echoed);
    // A content type given in the headers replaces the form-encoded default seen in the request
    // before.
    EXPECT_EQ (connection.XsendURLRequest (server.url ("/echo"), "POST", "Content-Type: application/json", "{}", status),
               "POST application/json 2 {}");

    // Bytes come out one character each, up to the first zero byte.
    EXPECT_EQ (connection.XsendURLRequest (server.url ("/bytes"), "GET", {}, {}, status), juce::String::fromUTF8 ("A\xc3\xa9\xc3\xbf" "B"));

    // The session cookie of the logon travels with every later request of this connection only.
    EXPECT_EQ (connection.XsendURLRequest (server.url ("/whoami"), "GET", {}, {}, status), "none");
    // Called for its cookie alone; the reply is not looked at.
    connection.XsendURLRequest (server.url ("/login"), "POST", {}, "user=a", status);
    EXPECT_EQ (connection.XsendURLRequest (server.url ("/whoami"), "GET", {}, {}, status), "session=abc123");

    // The unit number is the same on purpose: the session belongs to the connection object, not to
    // the unit.
    XURLCurlClientConnection other;
    other.deviceID = 4242;
    EXPECT_EQ (other.XsendURLRequest (server.url ("/whoami"), "GET", {}, {}, status), "none");

    // A transfer that fails is status 400 with an empty body; local files are never read.
    EXPECT_EQ (connection.XsendURLRequest ("https://127.0.0.1:" + juce::String (NetTestPeer::closedPort()) + "/", "GET", {}, {}, status), "");
    EXPECT_EQ (status, 400);
    // The key file does exist, so the empty result shows that the scheme is refused, not that a
    // file is missing.
    EXPECT_EQ (connection.XsendURLRequest ("file://" + key.getFullPathName(), "GET", {}, {}, status), "");
    EXPECT_EQ (status, 400);

    // A reply announced beyond what is kept fails at its header, not once the link has carried
    // that much; one within it is waited for.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // Widened before the addition, so that one more than the limit cannot overflow a narrower
    // type.
    const auto huge = juce::String ((juce::int64) XURLCurlClientConnection::C_maximumReplyBytes + 1);
    EXPECT_EQ (connection.XsendURLRequest (server.url ("/huge/" + huge), "GET", {}, nullptr, 0, status, { 8000, 0 }), "");
    EXPECT_EQ (status, 400);
    // Far below the 8000 passed with the request, so a failure that came only from waiting would
    // not pass here.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
    connection.XsendURLRequest (server.url ("/huge/100"), "GET", {}, nullptr, 0, status, { 1500, 0 });
    EXPECT_EQ (status, 400);
    // Both replies ended with status 400. That this message appears once shows that only the
    // oversized one was refused for its size.
    EXPECT_EQ (logCount ("XURLCurlClientConnection->XsendURLRequest: Request to unit 4242 failed: Maximum file size exceeded"), 1);
}

// Follows one unit through first contact, a changed certificate and a dropped pin. Each step
// depends on the pin left by the one before.
TEST_F (XURLCurlClientConnectionTest, AUnitCertificateIsPinnedAndAChangedOneRefused)
{
    using namespace XURLCurlClientConnectionTestDetail;
    XURLCurlClientConnection connection;
    connection.deviceID = 77;
    int status = 0;

    {
        // The inner scope ends this server before the one with the other certificate is started.
        TestHTTPServer server ("https", certificate, key);
        EXPECT_EQ (connection.XsendURLRequest (server.url ("/status/200"), "GET", {}, {}, status), "page 200");
        EXPECT_EQ (status, 200);
    }

    // The expected value comes from the openssl tool, so the client's own fingerprint calculation
    // is checked against an independent one.
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (77), fingerprint);
    const auto store = XCertificatePinStore::XgetStoreFile();
    ASSERT_TRUE (xmllintAccepts (store));
    // Looks at the file itself, so the pin is known to be on disk and not just held in memory.
    EXPECT_EQ (xmllintXPath (store, "string(/QUELTO/DEVICE_CERTIFICATES/CERTIFICATE[@ID='77']/@SHA256)"), fingerprint);

    // The same unit now shows another certificate: refused, and said so.
    const auto otherCertificate = folder.child ("other-cert.pem");
    const auto otherKey = folder.child ("other-key.pem");
    const auto otherFingerprint = makeCertificate (otherCertificate, otherKey);
    TestHTTPServer impostor ("https", otherCertificate, otherKey);

    EXPECT_EQ (connection.XsendURLRequest (impostor.url ("/status/200"), "GET", {}, {}, status), "");
    EXPECT_EQ (status, 400);
    EXPECT_EQ (logCount ("XURLCurlClientConnection->XverifyUnitCertificate: The certificate of unit 77 has changed since it was first seen (pinned SHA-256 "
                         + fingerprint + ", presented " + otherFingerprint + "). Connection refused"), 1);

    // Another unit pins its own; after the pin is dropped the unit is trusted anew.
    XURLCurlClientConnection second;
    // The URL is the one just refused to unit 77. That it works for 78 shows pins are kept by unit
    // number, not by address.
    second.deviceID = 78;
    EXPECT_EQ (second.XsendURLRequest (impostor.url ("/status/200"), "GET", {}, {}, status), "page 200");
    XCertificatePinStore::XforgetCertificate (77);
    // The same connection object succeeds now, so it goes by the store's present content and not
    // by a pin remembered from its earlier requests.
    EXPECT_EQ (connection.XsendURLRequest (impostor.url ("/status/200"), "GET", {}, {}, status), "page 200");
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (77), otherFingerprint);

    // A host that is not a unit is checked against the system's authorities.
    XURLCurlClientConnection plain;
    // This connection was given no unit number, so nothing is pinned and the self-signed
    // certificate fails the ordinary check.
    EXPECT_EQ (plain.XsendURLRequest (impostor.url ("/status/200"), "GET", {}, {}, status), "");
    EXPECT_EQ (status, 400);
}

TEST_F (XURLCurlClientConnectionTest, StreamsDeliverEventsAndTimeOutsDoNotBlockOtherConnections)
{
    using namespace XURLCurlClientConnectionTestDetail;
    TestHTTPServer server ("https", certificate, key);
    StreamRecorder recorder;

    XURLCurlClientConnection stream;
    stream.deviceID = 9;
    // This number and the unit number come back with each piece of streamed data, where the
    // recorder notes them.
    stream.connectionID = 31;
    stream.XaddListener (&recorder);
    stream.XsendAsyncURLRequest (server.url ("/sse"), "GET", "Accept: text/event-stream", {});

    int status = 0;
    // Depends on "/sse" still sending at this moment. The request is turned away with the same
    // result as a failed transfer.
    EXPECT_EQ (stream.XsendURLRequest (server.url ("/status/200"), "GET", {}, {}, status), "");
    EXPECT_EQ (status, 400) << "no request while a stream runs on the connection";

    // Once the thread has ended, the text is complete and the recorder's two plain fields can be
    // read without the lock.
    ASSERT_TRUE (waitUntil ([&] { return ! stream.isThreadRunning(); }, 5000));
    EXPECT_EQ (recorder.text(), "data: event 0\n\ndata: event 1\n\ndata: event 2\n\n");
    EXPECT_EQ (recorder.lastConnection, 31);
    EXPECT_EQ (recorder.lastDevice, 9u);
    EXPECT_EQ (stream.XsendURLRequest (server.url ("/status/201"), "GET", {}, {}, status), "page 201") << "usable again after the stream";

    // A stream the owner ends.
    stream.XsendAsyncURLRequest (server.url ("/endless"), "GET", {}, {});
    // The recorder still holds the text of the first stream, so this searches for a word instead
    // of comparing the whole.
    ASSERT_TRUE (waitUntil ([&] { return juce::String (recorder.text()).contains ("tick"); }, 5000));
    stream.XstopAsyncRequest();
    EXPECT_TRUE (waitUntil ([&] { return ! stream.isThreadRunning(); }, 2000));

    // One unit that hangs: its request times out, and another connection meanwhile is served.
    XURLCurlClientConnection hanging, other;
    hanging.deviceID = other.deviceID = 9;
    // Both limits are shorter than the 3 s that "/slow/3" takes, so the request has to fail before
    // its answer comes.
    hanging.XsetTimeouts (2000, 700);
    std::atomic<int> hangingStatus { 0 };
    std::atomic<juce::uint32> hangingTook { 0 };

    // The lambda uses locals by reference, and a std::thread destroyed before its join ends the
    // program. Between here and the join only EXPECT checks are used, since a failed ASSERT would
    // return early.
    std::thread waiter ([&]
    {
        int s = 0;
        const auto start = juce::Time::getMillisecondCounter();
        hanging.XsendURLRequest (server.url ("/slow/3"), "GET", {}, {}, s);
        // Unsigned subtraction stays right when the counter wraps: from 4294967290 to 10 gives 16.
        hangingTook = juce::Time::getMillisecondCounter() - start;
        hangingStatus = s;
    });

    // Gives the waiter time to have its request under way, so that the two really overlap.
    juce::Thread::sleep (100);
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_EQ (other.XsendURLRequest (server.url ("/status/200"), "GET", {}, {}, status), "page 200");
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1500u) << "the other request waited for the slow one (3 s)";
    waiter.join();
    EXPECT_EQ (hangingStatus, 400);
    EXPECT_LT (hangingTook, 2500u);
}

TEST_F (XURLCurlClientConnectionTest, ReceivedBytesBecomeOneCharacterEachUpToTheFirstZero)
{
    // 0xE9, 0x80 and 0xFF in this order are not valid UTF-8, so a decoder for it could not return
    // them one to one.
    const unsigned char bytes[] = { 'A', 0xE9, 0x80, 0xFF, 0, 'B' };
    // Six bytes go in; the zero at index 4 ends the text, giving length 4 and dropping the "B".
    const auto text = XURLCurlClientConnection::XbytesToText (bytes, sizeof (bytes));
    ASSERT_EQ (text.length(), 4);
    EXPECT_EQ (text[0], (juce::juce_wchar) 'A');
    EXPECT_EQ (text[1], (juce::juce_wchar) 0xE9);
    EXPECT_EQ (text[2], (juce::juce_wchar) 0x80);
    EXPECT_EQ (text[3], (juce::juce_wchar) 0xFF);
    EXPECT_EQ (XURLCurlClientConnection::XbytesToText (bytes, 1), "A");
    // A null pointer gives an empty text even when the size is not zero.
    EXPECT_EQ (XURLCurlClientConnection::XbytesToText (nullptr, 3), "");

    // Megabytes in well under a second (it once took minutes, holding its thread past every stop).
    const std::string large (8u << 20, 'x');
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_EQ (XURLCurlClientConnection::XbytesToText (large.data(), large.size()).length(), (int) large.size());
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);
}

TEST_F (XURLCurlClientConnectionTest, BackgroundQueueReportsEachRequestOnce)
{
    using namespace XURLCurlClientConnectionTestDetail;
    TestHTTPServer server ("http");
    ASSERT_GT (server.port, 0);

    StreamRecorder recorder;
    XURLClientConnection client;
    client.clientID = 12;
    client.XaddListener (&recorder);

    // True asks for a GET and needs no method name; the request with false names its own, and the
    // recorder shows it as "SEND".
    EXPECT_TRUE (client.XqueueRequest (server.url ("/json"), true, {}, {}, {}));
    EXPECT_FALSE (client.XqueueRequest (server.url ("/json"), true, {}, {}, {})) << "the same URL is pending already";
    EXPECT_TRUE (client.XqueueRequest (server.url ("/echo"), false, "PATCH", "Content-Type: text/plain", "abc"));
    EXPECT_TRUE (client.XqueueRequest (server.url ("/nolength"), true, {}, {}, {}));
    EXPECT_TRUE (client.XqueueRequest (server.url ("/status/404"), true, {}, {}, {}));

    // Performed in the order queued; a body without a declared length is read to its end.
    ASSERT_TRUE (waitUntil ([&] { return recorder.results().size() == 4; }, 10000));
    // Five calls leave four lines, as the refused duplicate reports nothing. The 404 counts as
    // completed and keeps its status and body.
    EXPECT_EQ (recorder.results(), (std::vector<std::string> {
        "12 GET 200 json /json {\"value\": 7, \"name\": \"unit\"}",
        "12 SEND 200 text /echo PATCH text/plain 3 abc",
        "12 GET 200 json /nolength {\"value\": 8}",
        "12 GET 404 text /404 page 404",
    }));

    // The thread ends by itself once the queue is empty. Waiting for that makes sure the next
    // request has to start it again.
    ASSERT_TRUE (waitUntil ([&] { return ! client.isThreadRunning(); }));
    EXPECT_TRUE (client.XqueueRequest (server.url ("/json"), true, {}, {}, {})) << "a new request starts the thread again";
    ASSERT_TRUE (waitUntil ([&] { return recorder.results().size() == 5; }, 5000));
    // The "/nolength" reply had set 8 since the first "/json", so 7 can only come from the newest
    // reply.
    EXPECT_EQ ((int) client.XgetLastBackgroundReplyJSON()["value"], 7);
}

// Two different URLs whose 64-bit string hashes are equal are two requests, both fetched in
// the order queued. The pair: a Thue-Morse word of 2,048 letters and its complement behind the
// same prefix (their hashes differ by a multiple of a product of eleven even factors, hence by
// 0 modulo 2^64).
TEST_F (XURLCurlClientConnectionTest, BackgroundQueueKeysRequestsByTheirWholeURL)
{
    using namespace XURLCurlClientConnectionTestDetail;
    TestHTTPServer server ("http");
    ASSERT_GT (server.port, 0);

    std::string word, complement;

    for (int i = 0; i < 2048; ++i)
    {
        // The number of set bits in i picks the letter: 0, 1, 2 and 3 have 0, 1, 1 and 2 bits, so
        // the word begins "abba" and the complement "baab".
        const bool odd = (juce::countNumberOfBits ((juce::uint32) i) % 2) != 0;
        word += odd ? 'b' : 'a';
        complement += odd ? 'a' : 'b';
    }

    const auto wordURL = server.url ("/status/200/" + juce::String (word));
    const auto complementURL = server.url ("/status/200/" + juce::String (complement));
    ASSERT_NE (wordURL, complementURL);
    // Guards the premise: without equal hashes the rest would pass and prove nothing about the
    // key.
    ASSERT_EQ (wordURL.hashCode64(), complementURL.hashCode64());

    StreamRecorder recorder;
    XURLClientConnection client;
    client.clientID = 4;
    client.XaddListener (&recorder);

    // The complement begins with "b" and is queued first, so a queue sorted by URL would fetch the
    // two the other way round and fail below.
    EXPECT_TRUE (client.XqueueRequest (complementURL, true, {}, {}, {}));
    EXPECT_TRUE (client.XqueueRequest (wordURL, true, {}, {}, {})) << "a different URL with the same hash";
    EXPECT_FALSE (client.XqueueRequest (wordURL, true, {}, {}, {})) << "the same URL is pending already";
    EXPECT_TRUE (client.XqueueRequest (server.url ("/status/201"), true, {}, {}, {}));

    ASSERT_TRUE (waitUntil ([&] { return recorder.results().size() == 3; }, 10000));
    EXPECT_EQ (recorder.results(), (std::vector<std::string> { "4 GET 200 text /" + complement + " page 200",
                                                               "4 GET 200 text /" + word + " page 200",
                                                               "4 GET 201 text /201 page 201" }));
}

TEST_F (XURLCurlClientConnectionTest, BackgroundQueueRefusesAURLWhileItIsBeingFetched)
{
    using namespace XURLCurlClientConnectionTestDetail;

    // A peer that holds its answer until the test lets it go, so the request is known to be
    // off the queue and in flight.
    std::atomic<int> requests { 0 };
    // The mutex, condition and flag are declared before the peer, so they outlive the handler that
    // uses them.
    std::mutex mutex;
    std::condition_variable answer;
    bool answering = false;

    TestTCPPeer peer ([&] (int fd)
    {
        if (NetTestPeer::receiveSome (fd, 5000).empty())
            return;

        // Counted after request bytes have arrived and before the wait, so a count of 1 means the
        // request is in flight and unanswered.
        ++requests;

        {
            std::unique_lock<std::mutex> lock (mutex);
            // The limit lets the handler finish even if the test stops early. For the second
            // request the flag is already set, so it passes straight through.
            answer.wait_for (lock, std::chrono::seconds (10), [&] { return answering; });
        }

        // The body {"value":1} is exactly the 11 bytes declared. Closing the connection makes the
        // second fetch open a new one, which runs this handler again.
        NetTestPeer::sendAll (fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                                  "Connection: close\r\n\r\n{\"value\":1}");
    });

    StreamRecorder recorder;
    XURLClientConnection client;
    client.clientID = 3;
    client.XaddListener (&recorder);
    const auto url = "http://127.0.0.1:" + juce::String (peer.port) + "/held";

    ASSERT_TRUE (client.XqueueRequest (url, true, {}, {}, {}));
    ASSERT_TRUE (waitUntil ([&] { return requests == 1; }, 10000));
    EXPECT_FALSE (client.XqueueRequest (url, true, {}, {}, {})) << "the same URL is being fetched";

    {
        // The flag changes under the lock so that the change cannot fall between the handler's
        // check and its sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock (mutex);
        answering = true;
    }

    answer.notify_all();
    ASSERT_TRUE (waitUntil ([&] { return recorder.results().size() == 1; }, 10000));
    EXPECT_EQ (recorder.results()[0], "3 GET 200 json /held {\"value\":1}");

    // Fetched, it may be asked for again.
    EXPECT_TRUE (client.XqueueRequest (url, true, {}, {}, {}));
    ASSERT_TRUE (waitUntil ([&] { return recorder.results().size() == 2; }, 10000));
    // Counted at the peer, so the second result is a real fetch and not a repeat of the first
    // reply.
    EXPECT_EQ (requests, 2);
}

// A request queued while the thread is still starting leaves the thread alone: it neither waits
// for it nor stops it (stopped, the thread cut the transfer it had just begun and reported that
// request as completed with an empty reply). The thread's start is held here until both are queued.
TEST_F (XURLCurlClientConnectionTest, BackgroundQueueLeavesAStartingThreadAlone)
{
    using namespace XURLCurlClientConnectionTestDetail;

    // Holds the thread at the entry of run() until go is signalled, which stretches the moment of
    // starting long enough to queue a second request in it.
    struct HeldStartConnection : XURLClientConnection
    {
        // The thread has to be released and stopped here: it uses go and this class's run(), and
        // both are gone by the time the base destructor runs.
        ~HeldStartConnection() override
        {
            go.signal();
            XNetworkUtility::XstopThread (*this, 10000);
        }

        void run() override
        {
            go.wait (10000);
            XURLClientConnection::run();
        }

        // A signal given before the thread reaches its wait is kept, so it does not matter which
        // comes first.
        juce::WaitableEvent go;
    };

    TestHTTPServer server ("http");
    ASSERT_GT (server.port, 0);

    StreamRecorder recorder;
    HeldStartConnection client;
    client.clientID = 5;
    client.XaddListener (&recorder);

    ASSERT_TRUE (client.XqueueRequest (server.url ("/status/200"), true, {}, {}, {}));
    const auto before = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (client.XqueueRequest (server.url ("/json"), true, {}, {}, {}));
    // The thread stays held for up to 10 s, so a call that waited for it would go well past this
    // limit.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - before, 5000.0) << "the second request waited for the thread";

    client.go.signal();
    ASSERT_TRUE (waitUntil ([&] { return recorder.results().size() == 2; }, 10000));
    // Both lines carry full bodies. A transfer cut by a stopped thread would show here as a line
    // with an empty reply.
    EXPECT_EQ (recorder.results(), (std::vector<std::string> { "5 GET 200 text /200 page 200",
                                                               "5 GET 200 json /json {\"value\": 7, \"name\": \"unit\"}" }));
}
