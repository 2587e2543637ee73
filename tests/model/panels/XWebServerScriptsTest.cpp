// The site master's server scripts under PHP's own web server, with stand-in device programs that
// record their arguments: checked requests, page passwords and sessions, event-stream pipes.

#include "resources/XResourceLibrary.h"
#include "model/devices/XPelorandSMDevice.h"
#include "support/TestBrowser.h"
#include "support/TestFolders.h"
#include "support/TestPrograms.h"

#include <gtest/gtest.h>

namespace
{
    // Stands in for both device programs: each argument goes on a line of its own into calls.log,
    // one folder above the program's, and "--" closes the call. Asked to readpage, it also prints
    // one DSP element with an EXTRA attribute that the page read is expected to drop.
    const char* const recorder = "#!/bin/sh\n"
                                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$(dirname \"$0\")/../calls.log\"; done\n"
                                 "echo '--' >> \"$(dirname \"$0\")/../calls.log\"\n"
                                 "if [ \"$1\" = readpage ]; then echo '<DSP DEV=\"0x1C2A000042\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" PARAM=\"1\" V=\"250\" EXTRA=\"x\"></DSP>'; fi\n";
}

class XWebServerScriptsTest : public ::testing::Test
{
protected:
    /** Writes a file with plain line feeds (a script's first line must end in one). */
    static bool write (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, "\n"); }

    // Builds the unit's folder tree before the server starts: scripts and pages below web,
    // settings in conf, programs in bin, pipes in tmp/pipe. Only web is served, so the rest can be
    // reached through the scripts alone.
    void SetUp() override
    {
        const auto web = root().getChildFile ("web");
        ASSERT_TRUE (web.getChildFile ("cgi").createDirectory());
        ASSERT_TRUE (root().getChildFile ("conf").createDirectory());
        ASSERT_TRUE (root().getChildFile ("bin").createDirectory());
        ASSERT_TRUE (pipes().createDirectory());

        // The scripts are taken from the resource library, so the tests run the text the program
        // itself carries.
        for (auto& script : XPelorandSMDevice::C_cgiFileList)
            ASSERT_TRUE (write (web.getChildFile ("cgi").getChildFile (script), XResourceLibrary::XgetResourceText (script)));

        for (auto* program : { "tcpclient", "php_interface" })
        {
            const auto file = root().getChildFile ("bin").getChildFile (program);
            ASSERT_TRUE (write (file, recorder));
            ASSERT_TRUE (file.setExecutePermission (true));
        }

        write (web.getChildFile ("index.html"), "home");
        write (web.getChildFile ("Open.html"), "open page");
        write (web.getChildFile ("Locked.html"), "locked page");
        // Open.html has an empty password and index 0, Locked.html has index 1. The password is
        // escaped for XML here, so "s&amp;cret" means s&cret, which a form has to send as
        // s%26cret.
        write (root().getChildFile ("conf").getChildFile ("password.conf"),
            "<QUELTO>\n<PAGE>\n  <PAGE_NAME>Open.html</PAGE_NAME>\n  <PASSWORD></PASSWORD>\n  <PAGE_INDEX>0</PAGE_INDEX>\n</PAGE>\n"
            "<PAGE>\n  <PAGE_NAME>Locked.html</PAGE_NAME>\n  <PASSWORD>s&amp;cret</PASSWORD>\n  <PAGE_INDEX>1</PAGE_INDEX>\n</PAGE>\n</QUELTO>");
        // Ties parameters to page indexes: PARAM 1 is on pages 0 and 1, PARAM 2 on page 1 only.
        // DEV has two more leading zeros here than in the requests, so the tests pass only if the
        // scripts match the two spellings as one device.
        write (root().getChildFile ("conf").getChildFile ("webserver.conf"),
            "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<DSP_DATA>\n"
            "<DSP DEV=\"0x001C2A000042\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" PARAM=\"1\" PAGE=\"0, 1\" ></DSP>\n"
            "<DSP DEV=\"0x001C2A000042\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" PARAM=\"2\" PAGE=\"1\" ></DSP>\n"
            "</DSP_DATA>\n</QUELTO>");

        port = freeLoopbackPort();
        // PHP's own server handles one request at a time unless it is given workers. An open event
        // stream keeps its worker busy, and the stream test opens up to 17 at once, so 24 leaves
        // some free.
        ASSERT_TRUE (php.start ({ "php", "-S", "127.0.0.1:" + juce::String (port), "-t", web.getFullPathName() }, folder.child ("php.log"), {},
                                { "PHP_CLI_SERVER_WORKERS=24" }));
        // The process starts before it listens; without this wait the first request could be
        // refused.
        ASSERT_TRUE (waitForPort (port));
    }

    juce::File root() const { return folder.child ("unit"); }
    juce::File pipes() const { return root().getChildFile ("tmp").getChildFile ("pipe"); }

    /** One request; the cookie jar keeps the browser's session between requests. */
    juce::var request (const juce::String& method, const juce::String& path, const juce::String& form = {})
    {
        juce::StringArray arguments { "/usr/bin/python3", client().getFullPathName(), "request", base(), folder.child ("cookies").getFullPathName(),
                                      method, path };
        // The form is passed on only when there is one, so a request without it gives the client
        // one argument less.
        if (form.isNotEmpty())
            arguments.add (form);

        int exitCode = -1;
        auto output = runProgram (arguments, exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        // Text that is not JSON parses to a void value, whose "status" reads as 0, so a failed
        // client also fails the caller's status check.
        return juce::JSON::parse (output);
    }

    // The log grows through the whole test, so a check sees the earlier calls as well as the
    // latest one.
    juce::StringArray calls() const { return juce::StringArray::fromLines (root().getChildFile ("calls.log").loadFileAsString().trimEnd()); }

    juce::String base() const { return "http://127.0.0.1:" + juce::String (port); }
    static juce::File client() { return sourceFolder().getChildFile ("tests/model/panels/support/php_client.py"); }

    // Declared before php, so it is destroyed after it: the server object goes while its folder
    // still exists.
    ScopedTestFolder folder;
    TestBackgroundProcess php;
    int port = 0;
};

TEST_F (XWebServerScriptsTest, ScriptsAreValidPHP)
{
    for (auto& script : XPelorandSMDevice::C_cgiFileList)
    {
        int exitCode = -1;
        // With -l PHP only checks the syntax and runs nothing, so this catches a script that
        // cannot be parsed, not one that behaves wrongly.
        const auto output = runProgram ({ "php", "-l", root().getChildFile ("web/cgi").getChildFile (script).getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << script << output;
    }
}

TEST_F (XWebServerScriptsTest, WritesReachTheDeviceProgramOnlyWhenChecked)
{
    const juce::String good ("/cgi/XDSPWrite.php?DEV=0x1C2A000042&NAME=TESTMOD0&MT=0&MOD=1&CH=0&AUX=0&PARAM=1&V=-250&TIME=1");
    auto answer = request ("GET", good);
    EXPECT_EQ ((int) answer["status"], 200);
    EXPECT_EQ (answer["body"].toString(), "Success\n");
    // The device goes to the program without its 0x, and the call ends with MOD, CH, AUX, PARAM
    // and V. The whole log is compared, so a second call would fail here too.
    EXPECT_EQ (calls().joinIntoString ("|"), "1C2A000042|0|TESTMOD0|0|W|1|0|0|1|-250|--");

    // Anything that is not the expected form is refused before anything runs.
    const char* const refused[] = {
        "DEV=0x1C2A000042&NAME=a%3Btouch%20x&MT=0&MOD=1&CH=0&AUX=0&PARAM=1&V=1",
        "DEV=0xZZ&NAME=TESTMOD0&MT=0&MOD=1&CH=0&AUX=0&PARAM=1&V=1",
        "DEV=0x1C2A000042&NAME=TESTMOD0&MT=256&MOD=1&CH=0&AUX=0&PARAM=1&V=1",
        "DEV=0x1C2A000042&NAME=TESTMOD0&MT=0&MOD=1&CH=0&AUX=0&PARAM=1&V=1%3Bls",
        "DEV=0x1C2A000042&NAME=TESTMOD0&MT=0&MOD=1&CH=0&AUX=0&PARAM=1",
    };

    // Each query spoils one field of a good write: a name with shell text, a device that is not
    // hexadecimal, MT one above 255, a value with trailing text, and no V at all.
    for (auto* query : refused)
        EXPECT_EQ ((int) request ("GET", "/cgi/XDSPWrite.php?" + juce::String (query))["status"], 400) << query;

    // The one accepted write left ten arguments and its "--", which makes 11 lines; a refused
    // query that still ran a program would add more.
    EXPECT_EQ (calls().size(), 11);
    // The first refused name decodes to "a;touch x", so a file called x anywhere below the root
    // would show that a shell had run it.
    EXPECT_EQ (root().findChildFiles (juce::File::findFilesAndDirectories, true, "x").size(), 0);

    // A parameter shown only on a locked page needs a session that unlocked it.
    const juce::String locked ("/cgi/XDSPWrite.php?DEV=0x1C2A000042&NAME=TESTMOD0&MT=0&MOD=1&CH=0&AUX=0&PARAM=2&V=1");
    // PARAM 2 is bound to page 1 alone and this session has not unlocked it. The write of PARAM 1
    // needed no login because that parameter is also on the open page.
    EXPECT_EQ ((int) request ("GET", locked)["status"], 403);
    EXPECT_EQ ((int) request ("GET", "/cgi/XDSPReadPage.php?PAGE=1")["status"], 403);
    // The login must come between the two tries of the same write: the cookie jar keeps its
    // session, which turns the 403 above into the 200 below.
    EXPECT_EQ ((int) request ("POST", "/cgi/XLogin.php?PAGE=Locked.html", "password=s%26cret")["status"], 302);
    EXPECT_EQ ((int) request ("GET", locked)["status"], 200);

    // A page read copies the first DSP element of each line, with only its own attributes.
    auto page = request ("GET", "/cgi/XDSPReadPage.php?PAGE=1");
    EXPECT_EQ ((int) page["status"], 200);
    EXPECT_EQ (page["body"].toString(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DSP_DATA>\n"
                                        "<DSP DEV=\"0x1C2A000042\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" PARAM=\"1\" V=\"250\"></DSP>\n"
                                        "</DSP_DATA>\n");
    // Only the end of the log is compared, as the writes above are still in it. The page reaches
    // the program as its index, 1.
    EXPECT_TRUE (calls().joinIntoString ("|").endsWith ("readpage|1|--"));
}

TEST_F (XWebServerScriptsTest, TheLoginOpensPagesByTheirPasswords)
{
    // An empty password means no prompt: the login redirects at once, to a path relative to the
    // cgi folder.
    auto open = request ("GET", "/cgi/XLogin.php?PAGE=Open.html");
    EXPECT_EQ ((int) open["status"], 302);
    EXPECT_EQ (open["location"].toString(), "../Open.html");

    auto prompt = request ("GET", "/cgi/XLogin.php?PAGE=Locked.html");
    EXPECT_EQ ((int) prompt["status"], 200);
    EXPECT_TRUE (prompt["body"].toString().contains ("Please enter password for control page"));
    EXPECT_TRUE (prompt["body"].toString().contains ("<title>Control Page Login</title>"));

    // A wrong password is answered with a page of its own instead of a redirect, so the test looks
    // at the text.
    auto wrong = request ("POST", "/cgi/XLogin.php?PAGE=Locked.html", "password=nope");
    EXPECT_TRUE (wrong["body"].toString().contains ("Incorrect Password"));
    EXPECT_TRUE (wrong["body"].toString().contains ("<title>Login Error</title>"));

    EXPECT_EQ ((int) request ("POST", "/cgi/XLogin.php?PAGE=Locked.html", "password=s%26cret")["status"], 302);
    // No password is sent this time; the redirect comes from the session that the POST before it
    // unlocked.
    auto again = request ("GET", "/cgi/XLogin.php?PAGE=Locked.html");
    EXPECT_EQ ((int) again["status"], 302);
    EXPECT_EQ (again["location"].toString(), "../Locked.html");

    // Nothing but a page of the unit is reached, and the passwords never.
    for (auto* page : { "password.conf", "../conf/password.conf", "..%2Fconf%2Fpassword.conf", "Missing.html", "%3Cb%3E.html",
                        "https%3A%2F%2Felsewhere.example%2Fx.html" })
    {
        // The session has already unlocked Locked.html by now, so these names must give 404 even
        // to a browser that is logged in.
        auto answer = request ("GET", "/cgi/XLogin.php?PAGE=" + juce::String (page));
        EXPECT_EQ ((int) answer["status"], 404) << page;
        EXPECT_FALSE (answer["body"].toString().contains ("s&cret")) << page;
    }

    // Asks the server itself for the file, without a script; conf lies beside the served folder,
    // not in it.
    EXPECT_EQ ((int) request ("GET", "/../conf/password.conf")["status"], 404);
}

TEST_F (XWebServerScriptsTest, EventStreamsGiveTheirPipesBack)
{
    // Streams asked for at the same moment each get a pipe of their own and their events, and none
    // is left. With most names taken, the streams contend for the few names that remain.
    struct Case { const char* rounds; const char* perRound; const char* taken; };

    // The first case opens 6 x 17 = 102 streams with no name taken beforehand, the second 10 x 16
    // = 160 with 84 taken. The numbers are texts because they go to the client as arguments.
    for (auto c : { Case { "6", "17", "0" }, Case { "10", "16", "84" } })
    {
        int exitCode = -1;
        auto output = runProgram ({ "/usr/bin/python3", client().getFullPathName(), "streams", base(), pipes().getFullPathName(), c.rounds,
                                    c.perRound, c.taken },
                                  exitCode);
        // Ends the test on a failed client, since its output would then be an error text and not
        // the JSON read below.
        ASSERT_EQ (exitCode, 0) << output;
        auto result = juce::JSON::parse (output);
        // One event is expected for each stream, so a stream that got no pipe, or shared one,
        // shows as a wrong total.
        const int expected = juce::String (c.rounds).getIntValue() * juce::String (c.perRound).getIntValue();
        EXPECT_EQ ((int) result["events"], expected) << c.taken << " taken: " << output;
        EXPECT_EQ ((int) result["left"], 0) << c.taken << " taken: " << output;
    }
}

TEST_F (XWebServerScriptsTest, AValueStreamCarriesOnlyTheValuesOfThePagesItsBrowserMayOpen)
{
    // One unit line with a value of each page kind: PARAM 1 is on the open page (and the locked
    // one), PARAM 2 on the locked page only; a heartbeat and an unbound parameter too.
    const juce::String dsp ("<DSP DEV=\"0x1C2A000042\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" ");
    const auto open = dsp + "PARAM=\"1\" V=\"5\"></DSP>";
    const auto locked = dsp + "PARAM=\"2\" V=\"7\"></DSP>";
    // PARAM 9 is not in webserver.conf, so it belongs to no page and is missing from the expected
    // events both before and after the login.
    const auto unbound = dsp + "PARAM=\"9\" V=\"9\"></DSP>";
    const auto heartbeat = juce::String ("<HEARTBEAT DEV=\"0x1C2A000042\"></HEARTBEAT>");
    const auto line = "<DSP_DATA>" + open + locked + unbound + heartbeat + "</DSP_DATA>";
    const auto lockedOnly = "<DSP_DATA>" + locked + "</DSP_DATA>";

    // Feeds one line to a new stream and returns the events that arrived. It uses the same cookie
    // file as request(), so a login made between two calls changes what the next stream may carry.
    const auto events = [&] (const juce::String& fed)
    {
        int exitCode = -1;
        auto output = runProgram ({ "/usr/bin/python3", client().getFullPathName(), "stream", base(), folder.child ("cookies").getFullPathName(),
                                    pipes().getFullPathName(), fed },
                                  exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        juce::StringArray found;
        const auto sent = juce::JSON::parse (output)["events"];

        // Without an event array the result is just empty, which would look like a withheld line;
        // the exit code check above tells the two apart.
        if (auto* list = sent.getArray())
            for (auto& e : *list)
                found.add (e.toString());

        return found;
    };

    // A browser that opened no locked page: the locked page's value never reaches it, and a line
    // of nothing else is not sent at all.
    EXPECT_EQ (events (line), juce::StringArray ({ "<DSP_DATA>" + open + heartbeat + "</DSP_DATA>" }));
    EXPECT_TRUE (events (lockedOnly).isEmpty());

    // Once the browser unlocked the page, its next stream carries it.
    EXPECT_EQ ((int) request ("POST", "/cgi/XLogin.php?PAGE=Locked.html", "password=s%26cret")["status"], 302);
    // The same line as before the login: PARAM 2 is now in it, in its original place, while the
    // unbound value is still left out.
    EXPECT_EQ (events (line), juce::StringArray ({ "<DSP_DATA>" + open + locked + heartbeat + "</DSP_DATA>" }));
    EXPECT_EQ (events (lockedOnly), juce::StringArray ({ lockedOnly }));
}
