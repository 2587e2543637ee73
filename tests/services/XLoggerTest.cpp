#include "services/XLogFile.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/ServicesTestSupport.h"
#include "support/TestGui.h"
#include "support/TestLockedFolder.h"

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    const juce::String stamp = "2024-05-06 07:08:09.010";

    juce::StringArray linesOf (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", {});
        return lines;
    }

    /** Descriptors of this process open on the file. */
    int descriptorsOn (const juce::File& file)
    {
        int count = 0;

        if (auto* folder = ::opendir ("/proc/self/fd"))
        {
            while (auto* entry = ::readdir (folder))
            {
                char target[4096] = {};
                const auto link = "/proc/self/fd/" + std::string (entry->d_name);

                if (::readlink (link.c_str(), target, sizeof (target) - 1) > 0 && file.getFullPathName() == target)
                    ++count;
            }

            ::closedir (folder);
        }

        return count;
    }
}

using XLoggerTest = ServicesFixture;

TEST_F (XLoggerTest, LineFormatAndLevelFilter)
{
    enableLog();

    struct Case { XLogLevel current; int written; };
    const Case cases[] = { { XLOG_NONE, 0 }, { XLOG_ERROR, 1 }, { XLOG_WARNING, 2 }, { XLOG_DEBUG, 4 }, { XLOG_TUNING, 0 } };

    int expectedLines = 0;

    for (const auto& c : cases)
    {
        XLogger::C_CurrentLogLevel = c.current;

        for (int level = XLOG_ERROR; level <= XLOG_DEBUG; ++level)
            XLogger::Xlog ((XLogLevel) level, "XLoggerTest->LineFormat: level " + juce::String (level));

        expectedLines += c.written;
        EXPECT_EQ (juce::jmax (0, linesOf (logText()).size() - 1), expectedLines) << "current level " << (int) c.current;
    }

    const auto lines = linesOf (logText());
    EXPECT_TRUE (lines[0].matchesWildcard ("\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?.\?\?\? *ERROR  * XLoggerTest->LineFormat: level 1\r", false)) << lines[0];
    EXPECT_TRUE (lines[2].matchesWildcard ("* *WARNING* XLoggerTest->LineFormat: level 2\r", false)) << lines[2];
    EXPECT_TRUE (lines[6].matchesWildcard ("* *DEBUG  * XLoggerTest->LineFormat: level 4\r", false)) << lines[6];
}

TEST_F (XLoggerTest, NoFileWhileLoggingIsOffAndFreshFilePerRun)
{
    const auto file = folder.child ("VarnelSystem.log");
    file.replaceWithText ("a line of an earlier run\r\n");

    XLogger::Xlog (XLOG_ERROR, "not written");
    EXPECT_EQ (file.loadFileAsString(), "a line of an earlier run\r\n");

    enableLog();
    XLogger::Xlog (XLOG_ERROR, "first\nsecond\r\nthird");
    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.contains ("earlier run"));
    EXPECT_TRUE (text.endsWith ("* first\r\nsecond\r\nthird\r\n")) << text;
    EXPECT_FALSE (text.contains ("\r\r"));

    // Switching it off and on again appends to the same file.
    XSystemSetting::C_Singleton.logToFile = false;
    XLogger::Xlog (XLOG_ERROR, "dropped");
    XSystemSetting::C_Singleton.logToFile = true;
    XLogger::Xlog (XLOG_ERROR, "appended");
    EXPECT_TRUE (file.loadFileAsString().startsWith (text));
    EXPECT_TRUE (file.loadFileAsString().contains ("appended"));
    EXPECT_FALSE (file.loadFileAsString().contains ("dropped"));
}

// Callers compose costly lines only when the logger says they are written: its answer must
// agree with what Xlog then does, at every level and with the log file off; the count of
// written lines rises by exactly the lines written.
TEST_F (XLoggerTest, SaysWhetherALineIsWrittenAsXlogDoes)
{
    struct Case { XLogLevel current; bool logToFile; };
    const Case cases[] = { { XLOG_NONE, true }, { XLOG_ERROR, true }, { XLOG_WARNING, true }, { XLOG_DEBUG, true },
                           { XLOG_TUNING, true }, { XLOG_DEBUG, false } };
    enableLog();

    for (const auto& c : cases)
    {
        XLogger::C_CurrentLogLevel = c.current;
        XSystemSetting::C_Singleton.logToFile = c.logToFile;

        for (int level = XLOG_ERROR; level <= XLOG_TUNING; ++level)
        {
            const auto line = "XLoggerTest->Written: " + juce::String ((int) c.current) + (c.logToFile ? " on " : " off ") + juce::String (level);
            const bool said = XLogger::XisWritten ((XLogLevel) level);
            const auto linesBefore = XLogger::XlinesWritten();
            XLogger::Xlog ((XLogLevel) level, line);
            EXPECT_EQ (said, logText().contains (line + "\r\n")) << line;
            EXPECT_EQ (XLogger::XlinesWritten() - linesBefore, said ? 1u : 0u) << line;
            EXPECT_EQ (said, c.logToFile && c.current != XLOG_TUNING && level <= c.current) << line;
        }
    }
}

TEST (XLoggerFormat, CaptureRecords)
{
    std::vector<unsigned char> bytes (80);

    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (unsigned char) (i * 7);

    const auto record = [&] (int type, unsigned int length)
    {
        return XLogger::XformatCaptureRecord (stamp, 12, "10.0.0.5", 10002, type, bytes.data(), length);
    };

    EXPECT_EQ (record (XCAPTURE_SEND, 0), stamp + "->[      12]Send        10.0.0.5: 10002 [         0] \n");
    EXPECT_EQ (record (XCAPTURE_RECEIVE, 2), stamp + "->[      12]Recv        10.0.0.5: 10002: [         2] 00 07 \n");
    EXPECT_TRUE (record (XCAPTURE_RESEND, 1).contains ("]Re-S "));
    EXPECT_TRUE (record (XCAPTURE_IGNORE, 1).contains ("]Igno "));

    const auto header = juce::String ("->[      12]Recv        10.0.0.5: 10002: [        40] ");
    EXPECT_EQ (stamp.length() + header.length(), 77);

    juce::StringArray values;

    for (int i = 0; i < 40; ++i)
        values.add (XUtility::XhexOfBytes (&bytes[(size_t) i], 1, ""));

    const auto forty = record (XCAPTURE_RECEIVE, 40);
    EXPECT_EQ (forty, stamp + header + values.joinIntoString (" ") + "\n");

    const auto fortyOne = linesOf (record (XCAPTURE_RECEIVE, 41));
    ASSERT_EQ (fortyOne.size(), 3);
    EXPECT_EQ (fortyOne[1], juce::String::repeatedString (" ", 77) + "18 ");
    EXPECT_EQ (fortyOne[2], "");

    const auto eighty = linesOf (record (XCAPTURE_SEND, 80));
    ASSERT_EQ (eighty.size(), 3);
    EXPECT_TRUE (eighty[1].startsWith (juce::String::repeatedString (" ", 77) + "18 1f"));
    EXPECT_FALSE (eighty[1].endsWith (" "));
    EXPECT_EQ (eighty[1].length(), 77 + 40 * 3 - 1);

    // A kind outside the four has no header.
    EXPECT_EQ (XLogger::XformatCaptureRecord (stamp, 3, "1.2.3.4", 1, 9, bytes.data(), 1), stamp + "00 \n");
}

TEST (XLoggerFormat, HeartbeatRecords)
{
    EXPECT_EQ (XLogger::XformatHeartbeatRecord (stamp, XHEARTBEAT_ONLINE, "Amp 1", "00-1C-B3-09-85-15", "10.0.0.9"),
               stamp + " ONLINE  Amp 1 - 00-1C-B3-09-85-15 10.0.0.9\n");
    EXPECT_EQ (XLogger::XformatHeartbeatRecord (stamp, XHEARTBEAT_OFFLINE, "A", "M", "I"), stamp + " OFFLINE A - M I\n");
    EXPECT_EQ (XLogger::XformatHeartbeatRecord (stamp, XHEARTBEAT_MISSED, "A", "M", "I"), stamp + " MISSED  A - M I\n");
    EXPECT_EQ (XLogger::XformatHeartbeatRecord (stamp, 7, "A", "M", "I"), "A - M I\n");
}

TEST_F (XLoggerTest, CaptureAndHeartbeatFiles)
{
    const auto capture = folder.child ("capture.txt");
    const unsigned char data[] = { 1, 2, 3 };

    XLogger::XnetworkCapture ("1.2.3.4", 5, XCAPTURE_SEND, data, 3);
    EXPECT_FALSE (capture.exists());

    capture.replaceWithText ("old capture");
    XLogger::XnetworkCaptureStart (capture);
    EXPECT_EQ (capture.getSize(), 0);

    XLogger::XnetworkCapture ("1.2.3.4", 5, XCAPTURE_SEND, data, 3);
    XLogger::XnetworkCapture ("1.2.3.4", 5, (XNetworkCaptureType) 8, data, 3);
    XLogger::XnetworkCapture ("1.2.3.4", 5, XCAPTURE_RECEIVE, data, 3);
    XLogger::XnetworkCaptureStop();
    XLogger::XnetworkCapture ("1.2.3.4", 5, XCAPTURE_SEND, data, 3);

    const auto lines = linesOf (capture.loadFileAsString());
    ASSERT_EQ (lines.size(), 4) << capture.loadFileAsString();
    EXPECT_TRUE (lines[0].contains ("->[       1]Send ")) << lines[0];
    EXPECT_TRUE (lines[0].endsWith ("01 02 03 \r"));
    EXPECT_TRUE (lines[2].contains ("->[       3]Recv ")) << lines[2];

    const auto heartbeat = folder.child ("heartbeat.txt");
    XLogger::XheartbeatMonitor (XHEARTBEAT_ONLINE, "A", "M", "I");
    EXPECT_FALSE (heartbeat.exists());

    XLogger::XheartbeatMonitorStart (heartbeat);
    XLogger::XheartbeatMonitor (XHEARTBEAT_OFFLINE, "Amp", "00-00-00-00-00-01", "10.0.0.1");
    XLogger::XheartbeatMonitorStop();
    XLogger::XheartbeatMonitor (XHEARTBEAT_ONLINE, "late", "M", "I");

    const auto beat = linesOf (heartbeat.loadFileAsString());
    ASSERT_EQ (beat.size(), 6) << heartbeat.loadFileAsString();
    EXPECT_TRUE (beat[0].endsWith (" Starting heartbeat monitor\r"));
    EXPECT_EQ (beat[1], "\r");
    EXPECT_TRUE (beat[2].endsWith (" OFFLINE Amp - 00-00-00-00-00-01 10.0.0.1\r"));
    EXPECT_TRUE (beat[3].endsWith (" Stopping heartbeat monitor\r"));
    EXPECT_EQ (beat[4], "\r");
}

// Many threads log and capture while another starts and stops the capture and the monitor:
// every line stays whole and record numbers stay in file order. Run under ThreadSanitizer too.
TEST_F (XLoggerTest, ThreadedLoggingWhileCaptureStartsAndStops)
{
    enableLog();
    const auto capture = folder.child ("capture.txt");
    const auto heartbeat = folder.child ("heartbeat.txt");
    std::atomic<bool> running { true };
    std::vector<std::thread> writers;
    constexpr int linesPerWriter = 300;

    for (int w = 0; w < 6; ++w)
    {
        writers.emplace_back ([w]
        {
            const unsigned char payload[45] = {};

            for (int i = 0; i < linesPerWriter; ++i)
            {
                XLogger::Xlog (XLOG_ERROR, "writer " + juce::String (w) + " line " + juce::String (i) + " " + juce::String::repeatedString ("x", 200));
                XLogger::XnetworkCapture ("10.0.0." + juce::String (w), 1000 + w, XCAPTURE_SEND, payload, 45);
                XLogger::XheartbeatMonitor (XHEARTBEAT_MISSED, "unit " + juce::String (w), "M", "I");
            }
        });
    }

    std::thread toggler ([&]
    {
        for (int round = 0; running; ++round)
        {
            XLogger::XnetworkCaptureStart (capture);
            XLogger::XheartbeatMonitorStart (heartbeat);
            std::this_thread::sleep_for (std::chrono::microseconds (300));
            XLogger::XnetworkCaptureStop();
            XLogger::XheartbeatMonitorStop();
        }
    });

    for (auto& t : writers)
        t.join();

    running = false;
    toggler.join();

    const auto lines = linesOf (logText());
    EXPECT_EQ (lines.size() - 1, 6 * linesPerWriter);

    for (int i = 0; i < lines.size() - 1; ++i)
    {
        ASSERT_TRUE (lines[i].matchesWildcard ("\?\?\?\?-\?\?-\?\? \?\?:\?\?:\?\?.\?\?\? *ERROR  * writer ? line * x*x\r", false)) << lines[i];
        ASSERT_TRUE (lines[i].endsWith (" " + juce::String::repeatedString ("x", 200) + "\r")) << lines[i];
    }

    // The last capture file holds whole records numbered from 1 upwards.
    const auto records = linesOf (capture.loadFileAsString());
    int expected = 1;

    for (int i = 0; i + 1 < records.size(); i += 2)
    {
        ASSERT_TRUE (records[i].contains ("->[" + juce::String (expected).paddedLeft (' ', 8) + "]Send ")) << records[i];
        ASSERT_TRUE (records[i + 1].startsWith (juce::String::repeatedString (" ", 77))) << records[i + 1];
        ++expected;
    }
}

TEST_F (XLoggerTest, OutsideTextNeverStartsALineOfItsOwn)
{
    struct Case { juce::String outside, logged; };
    const Case cases[] = {
        { "plain text, tabs\tstay", "plain text, tabs\tstay" },
        { "a\n2024-01-01 00:00:00.000 *ERROR  * forged", "a\\n2024-01-01 00:00:00.000 *ERROR  * forged" },
        { "cr\rlf\r\n", "cr\\rlf\\r\\n" },
        { juce::String ("nul") + juce::String::charToString (0x01) + "\x1b[31m\x7f", "nul\\x01\\x1b[31m\\x7f" },
        { juce::String::fromUTF8 ("caf\xc3\xa9 \xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9"), juce::String::fromUTF8 ("caf\xc3\xa9 \\x85 \\u2028 \\u2029") },
    };

    enableLog();

    for (const auto& c : cases)
        EXPECT_EQ (XLogger::XoutsideText (c.outside), c.logged) << c.outside;

    // A line with outside text in it stays one line.
    XLogger::Xlog (XLOG_ERROR, "XLoggerTest: device " + XLogger::XoutsideText (cases[1].outside));
    const auto lines = juce::StringArray::fromLines (folder.child ("VarnelSystem.log").loadFileAsString().trimEnd());
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].endsWith ("*ERROR  * XLoggerTest: device a\\n2024-01-01 00:00:00.000 *ERROR  * forged"));
}

// Held lines wait with the times they were logged at, are written in order where the holder
// says so (into a holder around it), and are dropped otherwise; other threads write at once.
TEST_F (XLoggerTest, HeldLinesAreWrittenInOrderOrDropped)
{
    enableLog();
    const auto texts = [this]
    {
        juce::StringArray out;

        for (const auto& line : linesOf (logText().removeCharacters ("\r")))
            if (line.isNotEmpty())
                out.add (line.fromFirstOccurrenceOf ("* ", false, false));

        return out.joinIntoString ("|");
    };

    XLogger::Xlog (XLOG_ERROR, "before");
    juce::String firstHeldStamp;

    {
        XLogger::XHeldLines held;
        XLogger::Xlog (XLOG_ERROR, "held 1");
        firstHeldStamp = XUtility::XgetCurrentTimeStamp();
        juce::Thread::sleep (20);

        std::thread other ([] { XLogger::Xlog (XLOG_ERROR, "other thread"); });
        other.join();
        EXPECT_EQ (texts(), "before|other thread");

        XLogger::Xlog (XLOG_ERROR, "held 2");
        held.XstopHolding();
        XLogger::Xlog (XLOG_ERROR, "after stop");
        EXPECT_EQ (texts(), "before|other thread|after stop");

        held.XwriteHeld();
        EXPECT_EQ (texts(), "before|other thread|after stop|held 1|held 2");
    }

    // A held line keeps the time it was logged at.
    const auto lines = linesOf (logText().removeCharacters ("\r"));
    EXPECT_LE (lines[3].upToFirstOccurrenceOf (" *", false, false), firstHeldStamp) << lines[3];

    {
        XLogger::XHeldLines dropped;
        XLogger::Xlog (XLOG_ERROR, "dropped");
    }

    {
        XLogger::XHeldLines outer;
        XLogger::Xlog (XLOG_ERROR, "outer");

        {
            XLogger::XHeldLines inner;
            XLogger::Xlog (XLOG_ERROR, "inner");
            inner.XwriteHeld();
        }

        EXPECT_EQ (texts(), "before|other thread|after stop|held 1|held 2");
        outer.XwriteHeld();
    }

    XLogger::Xlog (XLOG_ERROR, "end");
    EXPECT_EQ (texts(), "before|other thread|after stop|held 1|held 2|outer|inner|end");
}

// Events outside peers repeat at will: of one kind, at most a line a second, the lines held
// back counted in the kind's next line (or written by the flush once the second is over).
TEST_F (XLoggerTest, RepeatedEventsAreALineASecondWithTheirCount)
{
    enableLog();
    XLogger::C_CurrentLogLevel = XLOG_WARNING;
    const auto texts = [this]
    {
        juce::StringArray out;

        for (const auto& line : linesOf (logText().removeCharacters ("\r")))
            if (line.isNotEmpty())
                out.add (line.fromFirstOccurrenceOf ("* ", false, false));

        return out;
    };

    const auto start = juce::Time::getMillisecondCounter();

    for (int i = 1; i <= 500; ++i)
    {
        XLogger::XlogRepeated (XLOG_WARNING, "refused :1", "refused " + juce::String (i));

        // Another kind is followed on its own; a level not written is not counted.
        if (i % 100 == 0)
            XLogger::XlogRepeated (XLOG_WARNING, "evicted :1", "evicted " + juce::String (i));

        XLogger::XlogRepeated (XLOG_DEBUG, "refused :1", "debug " + juce::String (i));
    }

    // Within the second: the first of each kind only, and the flush holds on.
    XLogger::XflushRepeatedLines();

    if (juce::Time::getMillisecondCounter() - start < (juce::uint32) XLogger::C_repeatIntervalMs)
        EXPECT_EQ (texts(), juce::StringArray ({ "refused 1", "evicted 100" }));

    // Once the second is over, the latest held back of each kind stands for them, with their count.
    ASSERT_TRUE (waitUntil ([&] { XLogger::XflushRepeatedLines(); return texts().size() == 4; }, 3000)) << texts().joinIntoString ("|");
    const auto flushed = texts()[2] + "|" + texts()[3];
    EXPECT_TRUE (flushed.contains ("refused 500 [499 like it in ")) << flushed;
    EXPECT_TRUE (flushed.contains ("evicted 500 [4 like it in ")) << flushed;

    // The next one within the second after that line is held; one alone later is written as it is.
    XLogger::XlogRepeated (XLOG_WARNING, "refused :1", "refused 501");
    EXPECT_EQ (texts().size(), 4);
    ASSERT_TRUE (waitUntil ([&] { XLogger::XflushRepeatedLines(); return texts().size() == 5; }, 3000));
    EXPECT_EQ (texts()[4], "refused 501");
    XLogger::XflushRepeatedLines();
    EXPECT_EQ (texts().size(), 5);

    // A table of kinds that is full passes new kinds as they come.
    for (int k = 0; k < XLogger::C_repeatKindsKept + 10; ++k)
        XLogger::XlogRepeated (XLOG_WARNING, "kind " + juce::String (k), "kind " + juce::String (k));

    EXPECT_EQ (texts().size(), 5 + XLogger::C_repeatKindsKept + 10);
}

// The log keeps to its bound: the older part moves to VarnelSystem.1.log and the file starts
// again, a line larger than the file keeps its start, and a new run starts without the old part.
TEST_F (XLoggerTest, TheLogKeepsItsLatestLinesWithinItsBound)
{
    const auto file = enableLog();
    const auto previous = folder.child (XLogger::C_previousLogFileName);
    const auto limit = XLogger::C_logFileLimit.load();
    XLogger::C_logFileLimit = 16 * 1024;

    for (int i = 0; i < 2000; ++i)
        XLogger::Xlog (XLOG_ERROR, "XLoggerTest->Bound: line " + juce::String (i).paddedLeft ('0', 4) + juce::String::repeatedString ("x", 60));

    EXPECT_LE (file.getSize(), 16 * 1024);
    EXPECT_LE (previous.getSize(), 16 * 1024);
    EXPECT_GT (previous.getSize(), 15 * 1024);

    // The latest line is in the file, the ones just before it in the older part.
    const auto current = linesOf (file.loadFileAsString().removeCharacters ("\r"));
    const auto older = linesOf (previous.loadFileAsString().removeCharacters ("\r"));
    EXPECT_TRUE (current[current.size() - 2].contains ("line 1999")) << current[current.size() - 2];
    const auto firstCurrent = current[0].fromFirstOccurrenceOf ("line ", false, false).substring (0, 4).getIntValue();
    EXPECT_TRUE (older[older.size() - 2].contains ("line " + juce::String (firstCurrent - 1).paddedLeft ('0', 4))) << older[older.size() - 2];

    // A line larger than the whole file.
    XLogger::Xlog (XLOG_ERROR, juce::String::repeatedString ("y", 40 * 1024));
    EXPECT_LE (file.getSize(), 16 * 1024);
    EXPECT_TRUE (file.loadFileAsString().endsWith ("yyyy\r\n"));

    // A new run: the log begins again, without the older part.
    XLogger::XforgetLogFile();
    XLogger::Xlog (XLOG_ERROR, "a new run");
    EXPECT_FALSE (previous.exists());
    EXPECT_EQ (linesOf (file.loadFileAsString()).size(), 2);

    XLogger::C_logFileLimit = limit;
}

// Where the older part cannot move aside (its place taken by a folder), the file starts again
// all the same and keeps to its bound, with the latest lines.
TEST_F (XLoggerTest, TheLogKeepsItsBoundWhenTheOlderPartCannotMove)
{
    const auto file = enableLog();
    const auto previous = folder.child (XLogger::C_previousLogFileName);
    ASSERT_TRUE (previous.createDirectory());
    ASSERT_TRUE (previous.getChildFile ("kept").replaceWithText ("x"));
    const auto limit = XLogger::C_logFileLimit.load();
    XLogger::C_logFileLimit = 16 * 1024;

    for (int i = 0; i < 2000; ++i)
        XLogger::Xlog (XLOG_ERROR, "XLoggerTest->Unmoved: line " + juce::String (i).paddedLeft ('0', 4) + juce::String::repeatedString ("x", 60));

    XLogger::C_logFileLimit = limit;
    EXPECT_TRUE (previous.isDirectory());
    EXPECT_LE (file.getSize(), 16 * 1024);
    EXPECT_GT (file.getSize(), 0);
    const auto current = linesOf (file.loadFileAsString().removeCharacters ("\r"));
    EXPECT_TRUE (current[current.size() - 2].contains ("line 1999")) << current[current.size() - 2];
}

TEST_F (XLoggerTest, ACaptureOrMonitorWhoseFileCannotBeMadeStaysOffAndKeepsWhatWasThere)
{
    const auto shut = folder.child ("read-only");
    const auto capture = shut.getChildFile ("capture.txt");
    const auto heartbeat = shut.getChildFile ("heartbeat.txt");
    ASSERT_TRUE (shut.createDirectory());
    ASSERT_TRUE (capture.replaceWithText ("an earlier capture"));
    ASSERT_TRUE (heartbeat.replaceWithText ("an earlier monitor"));
    TestLockedFolder::Locked locked (shut);
    ASSERT_TRUE (locked.locked());

    const auto captured = XLogger::XnetworkCaptureStart (capture);
    EXPECT_FALSE (captured);
    EXPECT_EQ (captured.file, capture);
    EXPECT_FALSE (XLogger::C_networkCapture) << "shown as recording with nothing recorded";

    const auto monitored = XLogger::XheartbeatMonitorStart (heartbeat);
    EXPECT_FALSE (monitored);
    EXPECT_FALSE (XLogger::C_heartbeatMonitor);

    locked.unlock();
    EXPECT_EQ (capture.loadFileAsString(), "an earlier capture");
    EXPECT_EQ (heartbeat.loadFileAsString(), "an earlier monitor");
}

TEST_F (XLoggerTest, AWriteThatFailsLaterStopsTheRecordingOnceAndTellsTheMessageThread)
{
    // The file's folder goes (a share unmounted) after the start.
    const auto share = folder.child ("share");
    ASSERT_TRUE (share.createDirectory());
    juce::StringArray told;
    XLogger::XsetRecordingStoppedHandler ([&told] (const juce::String& text) { told.add (text); });
    const unsigned char data[] = { 1, 2, 3 };

    ASSERT_TRUE (XLogger::XnetworkCaptureStart (share.getChildFile ("capture.txt")));
    ASSERT_TRUE (XLogger::XheartbeatMonitorStart (share.getChildFile ("heartbeat.txt")));
    XLogger::XnetworkCapture ("10.0.0.9", 10002, XCAPTURE_SEND, data, 3);
    ASSERT_TRUE (share.deleteRecursively());

    // Writers on other threads, many records each: one stop, one message per recording.
    std::vector<std::thread> writers;

    for (int w = 0; w < 4; ++w)
        writers.emplace_back ([&data]
        {
            for (int i = 0; i < 50; ++i)
            {
                XLogger::XnetworkCapture ("10.0.0.9", 10002, XCAPTURE_SEND, data, 3);
                XLogger::XheartbeatMonitor (XHEARTBEAT_MISSED, "unit", "M", "I");
            }
        });

    for (auto& writer : writers)
        writer.join();

    EXPECT_FALSE (XLogger::C_networkCapture);
    EXPECT_FALSE (XLogger::C_heartbeatMonitor);
    EXPECT_TRUE (pumpUntil ([&told] { return told.size() >= 2; }));
    drainMessageQueue();
    XLogger::XsetRecordingStoppedHandler ({});

    juce::StringArray expected;
    expected.add ("The network capture has stopped: " + share.getChildFile ("capture.txt").getFullPathName() + " could not be written.");
    expected.add ("The heartbeat monitor has stopped: " + share.getChildFile ("heartbeat.txt").getFullPathName() + " could not be written.");
    told.sort (false);
    expected.sort (false);
    EXPECT_EQ (told, expected) << told.joinIntoString ("\n");
    EXPECT_FALSE (share.exists()) << "nothing made again where the folder went";
}

// Every line is in the file the moment it is logged (a crash of the program loses none), from a
// file kept open while logging is on; the sync to the disk (once per line before, which made a
// compile logging a line per module several times slower) runs at most once a second.
TEST_F (XLoggerTest, LinesReachTheFileAtOnceAndTheDiskAtMostOnceASecond)
{
    const auto file = enableLog();
    const auto syncsBefore = XLogFile::XgetSyncCount();
    const auto start = juce::Time::getMillisecondCounter();

    for (int i = 0; i < 1000; ++i)
    {
        XLogger::Xlog (XLOG_ERROR, "XLoggerTest->Syncs: line " + juce::String (i));

        if (i % 250 == 0)
            EXPECT_TRUE (file.loadFileAsString().endsWith ("line " + juce::String (i) + "\r\n")) << i;
    }

    const auto seconds = (juce::Time::getMillisecondCounter() - start) / 1000;
    EXPECT_LE (XLogFile::XgetSyncCount() - syncsBefore, (juce::uint64) seconds + 1) << "in " << seconds << " s";
    EXPECT_EQ (linesOf (file.loadFileAsString()).size(), 1001);
    EXPECT_EQ (descriptorsOn (file), 1);

    // What is left unsynced is synced by the tick's flush once its second is over, once.
    const auto afterLines = XLogFile::XgetSyncCount();
    EXPECT_TRUE (waitUntil ([&] { XLogger::XflushRepeatedLines(); return XLogFile::XgetSyncCount() > afterLines; }, 3000));
    juce::Thread::sleep ((int) XLogFile::C_syncIntervalMs + 50);
    XLogger::XflushRepeatedLines();
    EXPECT_LE (XLogFile::XgetSyncCount(), afterLines + 1);

    // Logging switched off: the file is let go at the tick; on again, the run's log goes on.
    settings().logToFile = false;
    XLogger::XflushRepeatedLines();
    EXPECT_EQ (descriptorsOn (file), 0);
    settings().logToFile = true;
    XLogger::Xlog (XLOG_ERROR, "XLoggerTest->Syncs: again");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("line 0\r\n") && text.endsWith ("again\r\n"));
}
