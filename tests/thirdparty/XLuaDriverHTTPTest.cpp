#include "thirdparty/LuaDriverTestSupport.h"

#include "net/XCertificatePinStore.h"
#include "services/HttpsTestSupport.h"
#include "services/XSystemSetting.h"

namespace XLuaDriverHTTPTestHelpers
{
    /** A driver that reports every reply: URL replies with the client's "name" as the JSON
        getter reads it during the callback, HTTP pieces between brackets. */
    const juce::String C_httpScript =
        "PID = -1\n"
        "function HEX (s) return (s:gsub ('.', function (c) return string.format ('%02x', c:byte ()) end)) end\n"
        "function LuaDriverInitialization (id) PID = id end\n"
        "function LuaUIUpdatedCallback (name) assert (load (name)) () end\n"
        "function LuaURLReplyCallback (c, r, s, j)\n"
        "  local ok, v = XURLJsonGetString (PID, c, 'name')\n"
        "  XZidadidLog (PID, string.format ('url %d %d %s %s %s:%s\\n', c, s, tostring (j), HEX (r), tostring (ok), v))\n"
        "end\n"
        "function LuaHTTPReplyCallback (c, d) XZidadidLog (PID, string.format ('http %d [%s]\\n', c, d)) end\n";

    /** The body of the chunked reply: the JSON getter example, with a non-ASCII name. */
    const char* const C_chunkedBody = "{\"level\": [-12.5], \"name\": [\"Zone \xc3\xa9 1\"], \"count\": [3], \"big\": [3000000000], \"seven\": [7.0]}";

    /** JSON as a server that writes a byte-order mark sends it. */
    const char* const C_markedJSON = "\xef\xbb\xbf{\"name\": [\"marked\"]}";

    /** Bytes no text decoding keeps: a zero, a lone 0xFF and a two-byte character. */
    const unsigned char C_rawBytes[] = { 'A', 0, 'B', 0xFF, 0xC3, 0xA9 };

    juce::String hexOf (const void* data, size_t size)
    {
        return juce::String::toHexString (data, (int) size, 0);
    }

    juce::String hexOf (const char* text) { return hexOf (text, std::strlen (text)); }
}

using namespace XLuaDriverHTTPTestHelpers;

class XLuaDriverHTTPTest : public LuaDriverFixture
{
protected:
    void SetUp() override
    {
        LuaDriverFixture::SetUp();

        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        // Device certificates are pinned in the application data folder: the test's own.
        previousDataFolder = XSystemSetting::C_Singleton.appDataFolder;
        XSystemSetting::C_Singleton.appDataFolder = folder.child ("data").getFullPathName();
        folder.child ("data").createDirectory();

        const auto root = HttpsTestSupport::makeFolder (folder.child ("www"));
        root.getChildFile ("bytes.bin").replaceWithData (C_rawBytes, sizeof (C_rawBytes));
        root.getChildFile ("chunked.body").replaceWithText (juce::String (juce::CharPointer_UTF8 (C_chunkedBody)), false, false, nullptr);
        root.getChildFile ("blocking.json").replaceWithText ("{\"name\": [\"blocking\"]}", false, false, nullptr);
        root.getChildFile ("marked.json").replaceWithData (C_markedJSON, std::strlen (C_markedJSON));

        server = std::make_unique<HttpsTestSupport::TestServer> (root, juce::File(), juce::File());
        ASSERT_TRUE (server->started && server->port > 0);

        processor = start (C_httpScript);
        ASSERT_NE (processor, nullptr);
    }

    void TearDown() override
    {
        LuaDriverFixture::TearDown();
        server.reset();
        XSystemSetting::C_Singleton.appDataFolder = previousDataFolder;
    }

    /** Runs Lua code in the driver (as a control write would) and returns what it logged. */
    juce::String run (const juce::String& code)
    {
        processor->XclearZidadidLog();
        processor->XcallUIUpdatedCallback (code, "");
        return processor->XgetZidadidLog();
    }

    juce::String url (const juce::String& path) const { return server->url (path); }

    ScopedTestFolder folder;
    juce::String previousDataFolder;
    std::unique_ptr<HttpsTestSupport::TestServer> server;
    XLuaDeviceDriverProcessor* processor = nullptr;
};

TEST_F (XLuaDriverHTTPTest, RepliesReachTheScriptAsTheExactBytesWithTheServersStatus)
{
    ASSERT_EQ (run ("XZidadidLog (PID, XURLClientSetup (PID) .. ' ' .. XHTTPClientSetup (PID))"), "1.0 1.0");
    const auto unreachable = "http://127.0.0.1:" + juce::String (freeTCPPort()) + "/";
    const char* const echoBody = "x=caf\xc3\xa9&y=<1>";

    struct Row { const char* what; juce::String call; juce::String reply; int status; const char* json; };
    const Row rows[] = {
        { "URL, bytes with a zero", "XURLSendGetRequest (PID, 1, '" + url ("bytes.bin") + "')", hexOf (C_rawBytes, sizeof (C_rawBytes)), 200, "false" },
        { "URL, chunked UTF-8 JSON", "XURLSendGetRequest (PID, 1, '" + url ("_/chunked") + "')", hexOf (C_chunkedBody), 200, "true" },
        // The mark reaches the script as it came; the JSON behind it is read.
        { "URL, JSON after a byte-order mark", "XURLSendGetRequest (PID, 1, '" + url ("marked.json") + "')", hexOf (C_markedJSON), 200, "true" },
        { "URL, 404 with a body", "XURLSendGetRequest (PID, 1, '" + url ("_/not-found") + "')", hexOf ("no such page"), 404, "false" },
        { "URL, nobody listening", "XURLSendGetRequest (PID, 1, '" + unreachable + "')", {}, 0, "false" },
        { "URL, PUT with a body", "XURLSendRequest (PID, 1, '" + url ("_/echo") + "', 'PUT', 'X-Test: 1', '" + echoBody + "')",
          hexOf ((juce::String ("PUT ") + echoBody).toRawUTF8()), 200, "false" },
        { "HTTP, bytes with a zero", "XHTTPSendRequest (PID, 1, '" + url ("bytes.bin") + "', 'GET', '', '')", hexOf (C_rawBytes, sizeof (C_rawBytes)), 200, nullptr },
        { "HTTP, chunked UTF-8", "XHTTPSendRequest (PID, 1, '" + url ("_/chunked") + "', 'GET', '', '')", hexOf (C_chunkedBody), 200, nullptr },
        { "HTTP, 404 with a body", "XHTTPSendRequest (PID, 1, '" + url ("_/not-found") + "', 'GET', '', '')", hexOf ("no such page"), 404, nullptr },
        { "HTTP, nobody listening", "XHTTPSendRequest (PID, 1, '" + unreachable + "', 'GET', '', '')", {}, 400, nullptr },
        { "HTTP, POST with a body", "XHTTPSendRequest (PID, 1, '" + url ("_/echo") + "', 'POST', 'Content-Type: text/plain', '" + echoBody + "')",
          hexOf ((juce::String ("POST ") + echoBody).toRawUTF8()), 200, nullptr },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto expected = row.reply + " " + juce::String (row.status) + (row.json != nullptr ? juce::String (" ") + row.json : juce::String());
        EXPECT_EQ (run ("local r, s, j = " + row.call + " XZidadidLog (PID, string.format ('%s %d', HEX (r), s) .. (j == nil and '' or ' ' .. tostring (j)))"),
                   expected);
    }
}

TEST_F (XLuaDriverHTTPTest, JsonGettersReadTheBlockingReplyExceptDuringABackgroundReplyCallback)
{
    ASSERT_EQ (run ("XZidadidLog (PID, XURLClientSetup (PID))"), "1.0");
    ASSERT_EQ (run ("local r, s, j = XURLSendGetRequest (PID, 1, '" + url ("_/chunked") + "') XZidadidLog (PID, tostring (j))"), "true");

    const auto get = [this] (const char* getter, const char* key)
    {
        return run (juce::String ("local n = select ('#', ") + getter + " (PID, 1, '" + key + "')) local ok, v = " + getter + " (PID, 1, '" + key + "')"
                    " XZidadidLog (PID, n .. ' ' .. tostring (ok) .. ' ' .. tostring (v))");
    };

    struct Row { const char* getter; const char* key; juce::String console; };
    const Row rows[] = {
        { "XURLJsonGetDouble", "level", "2 true -12.5" },
        { "XURLJsonGetString", "name", juce::String (juce::CharPointer_UTF8 ("2 true Zone \xc3\xa9 1")) },
        { "XURLJsonGetInteger", "count", "2 true 3.0" },
        { "XURLJsonGetDouble", "count", "2 false 0.0" },
        { "XURLJsonGetInteger", "level", "2 false 0.0" },
        { "XURLJsonGetString", "count", "2 false " },
        { "XURLJsonGetInteger", "big", "2 false 0.0" },
        { "XURLJsonGetDouble", "seven", "2 true 7.0" },
        { "XURLJsonGetInteger", "seven", "2 false 0.0" },
        { "XURLJsonGetString", "absent", "2 false " },
    };

    for (const auto& row : rows)
        EXPECT_EQ (get (row.getter, row.key), row.console) << row.getter << " " << row.key;

    EXPECT_EQ (run ("local ok, v = XURLJsonGetString (PID, 9, 'name') XZidadidLog (PID, ' ' .. tostring (ok) .. ' [' .. v .. ']')"),
               "XURLJsonGetString: Error cannot find client ID : 9 false []");
    EXPECT_EQ (run ("XZidadidLog (PID, select ('#', XURLJsonGetString (PID + 1, 1, 'name')) .. ' ' .. tostring (XURLJsonGetString (PID + 1, 1, 'name')))"),
               "1 false");

    // A blocking reply that is no JSON leaves the stored value; a background reply is read
    // during its own callback only.
    ASSERT_EQ (run ("local r, s, j = XURLSendGetRequest (PID, 1, '" + url ("_/not-found") + "') XZidadidLog (PID, tostring (j))"), "false");
    ASSERT_EQ (run ("local r, s, j = XURLSendGetRequest (PID, 1, '" + url ("blocking.json") + "') XZidadidLog (PID, tostring (j))"), "true");
    ASSERT_EQ (run ("XZidadidLog (PID, tostring (XURLSendBackgroundGetRequest (PID, 1, '" + url ("_/chunked") + "')))"), "true");
    ASSERT_TRUE (waitForConsole (processor, "url 1 200 true " + hexOf (C_chunkedBody) + " true:" + juce::String (juce::CharPointer_UTF8 ("Zone \xc3\xa9 1\n"))));
    EXPECT_EQ (get ("XURLJsonGetString", "name"), "2 true blocking");

    // A reply that begins with a byte-order mark is JSON for the getters too: they no longer
    // answer with the reply before it.
    ASSERT_EQ (run ("local r, s, j = XURLSendGetRequest (PID, 1, '" + url ("marked.json") + "') XZidadidLog (PID, tostring (j))"), "true");
    EXPECT_EQ (get ("XURLJsonGetString", "name"), "2 true marked");
}

TEST_F (XLuaDriverHTTPTest, CredentialsGoWithEveryLaterRequestOfTheClientBackgroundIncluded)
{
    const auto expected = "Basic " + juce::Base64::toBase64 ("user:pa:ss");
    ASSERT_EQ (run ("XZidadidLog (PID, XHTTPClientSetup (PID) .. ' ' .. XHTTPClientSetup (PID))"), "1.0 2.0");
    EXPECT_EQ (run ("XZidadidLog (PID, tostring (XHTTPSetPassword (PID, 1, 'user:pa:ss')))"), "true");

    const auto ask = [this] (int client)
    {
        return run ("local r, s = XHTTPSendRequest (PID, " + juce::String (client) + ", '" + url ("_/authorization") + "', 'GET', '', '') XZidadidLog (PID, r)");
    };

    EXPECT_EQ (ask (1), expected);
    EXPECT_EQ (ask (1), expected);
    EXPECT_EQ (ask (2), "none");

    ASSERT_EQ (run ("XZidadidLog (PID, tostring (XHTTPSendBackgroundRequest (PID, 1, '" + url ("_/authorization") + "', 'GET', '', '')))"), "true");
    EXPECT_TRUE (waitForConsole (processor, "http 1 [" + expected + "]\n"));
}

TEST_F (XLuaDriverHTTPTest, ServerSentEventsArriveInPiecesAndTheClientTakesNoSecondTransferMeanwhile)
{
    ASSERT_EQ (run ("XZidadidLog (PID, XHTTPClientSetup (PID))"), "1.0");

    // While the stream runs, the client neither sends a blocking request nor starts another one.
    // The stream's first piece may already follow the script's line on a slow machine.
    const auto answer = run ("local started = XHTTPSendBackgroundRequest (PID, 1, '" + url ("_/events") + "', 'GET', '', '')\n"
                             "local r, s = XHTTPSendRequest (PID, 1, '" + url ("bytes.bin") + "', 'GET', '', '')\n"
                             "local again = XHTTPSendBackgroundRequest (PID, 1, '" + url ("bytes.bin") + "', 'GET', '', '')\n"
                             "XZidadidLog (PID, string.format ('%s %d %d %s', tostring (started), #r, s, tostring (again)))");
    EXPECT_TRUE (answer == "true 0 400 false" || answer.startsWith ("true 0 400 falsehttp 1 [")) << answer;

    ASSERT_TRUE (waitForConsole (processor, "piece 3", 15000));

    juce::StringArray pieces;
    juce::String joined;
    const auto console = processor->XgetZidadidLog();

    for (int at = console.indexOf ("http 1 ["); at >= 0; at = console.indexOf (at + 1, "http 1 ["))
    {
        const auto end = console.indexOf (at, "]\n");
        ASSERT_GT (end, at);
        pieces.add (console.substring (at + 8, end));
        joined << pieces.strings.getLast();
    }

    EXPECT_EQ (joined, "data: piece 1\n\ndata: piece 2\n\ndata: piece 3\n\n");
    EXPECT_GE (pieces.size(), 2) << "the events came as one piece: " << joined;
}

TEST_F (XLuaDriverHTTPTest, TheDevicesCertificateIsPinnedAtFirstSightAndAChangedOneRefused)
{
    const HttpsTestSupport::TestCertificates certificates (HttpsTestSupport::makeFolder (folder.child ("certificates")));
    ASSERT_TRUE (certificates.ok);
    const auto root = folder.child ("www");
    ASSERT_EQ (run ("XZidadidLog (PID, XHTTPClientSetup (PID))"), "1.0");

    const auto fetch = [this] (const juce::String& address)
    {
        return run ("local r, s = XHTTPSendRequest (PID, 1, '" + address + "', 'GET', '', '') XZidadidLog (PID, string.format ('%s %d', HEX (r), s))");
    };

    const auto bytes = hexOf (C_rawBytes, sizeof (C_rawBytes));
    const auto deviceKey = XDSPGenericParameterID::C_genericDeviceMarker | 0x7F000001ull;
    juce::String pinned;

    {
        HttpsTestSupport::TestServer first (root, certificates.server, certificates.serverKey);
        ASSERT_TRUE (first.started && first.port > 0);
        EXPECT_EQ (fetch (first.url ("bytes.bin")), bytes + " 200");
        pinned = XCertificatePinStore::XgetPinnedFingerprint (deviceKey);
        EXPECT_EQ (pinned.length(), 64);
        EXPECT_EQ (fetch (first.url ("bytes.bin")), bytes + " 200");

        // Another host than the device's is checked against the system's authorities, which do
        // not know the test authority.
        EXPECT_EQ (fetch (first.url ("bytes.bin").replace ("127.0.0.1", "localhost")), " 400");
    }

    HttpsTestSupport::TestServer second (root, certificates.untrusted, certificates.untrustedKey);
    ASSERT_TRUE (second.started && second.port > 0);
    EXPECT_EQ (fetch (second.url ("bytes.bin")), " 400");
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (deviceKey), pinned);
}
