#pragma once

#include "services/XStagedWrite.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class XLogFile;

/** Levels of the application log. A line is written when its level is at most the current
    level and the current level is not XLOG_TUNING. */
enum XLogLevel : int
{
    XLOG_NONE = 0,
    XLOG_ERROR = 1,
    XLOG_WARNING = 2,
    XLOG_INFO = 3,
    XLOG_DEBUG = 4,
    XLOG_TUNING = 5
};

/** Kind of a network capture record. */
enum XNetworkCaptureType : int
{
    XCAPTURE_SEND = 0,
    XCAPTURE_RESEND = 1,
    XCAPTURE_RECEIVE = 2,
    XCAPTURE_IGNORE = 3
};

/** Kind of a heartbeat monitor record. */
enum XHeartBeatMonitorType : int
{
    XHEARTBEAT_ONLINE = 0,
    XHEARTBEAT_OFFLINE = 1,
    XHEARTBEAT_MISSED = 2
};

/** The program's one logger: the application log ("VarnelSystem.log" in the application data
    folder, written while the setting LOG_TO_FILE is on), the network capture and the
    heartbeat monitor. Static members only; safe to call from any thread.

    Every write, and every start and stop of the capture and the monitor, runs under the
    lock of its file, so lines never interleave and a writer never uses a file object that a
    stop has released. */
class XLogger
{
public:
    XLogger() = delete;

    static void Xlog (XLogLevel level, const char* text);
    static void Xlog (XLogLevel level, const juce::String& text);

    /** Whether a line of the level would be written now: a caller whose line costs something
        to compose (numbers, names) composes it only then. */
    static bool XisWritten (XLogLevel level);

    /** A line for an event that outside peers can repeat at will (a connection accepted,
        refused, closed): of the lines of one kind, at most one a second is written. Those held
        back meanwhile are counted; the kind's next line, or XflushRepeatedLines once its second
        is over, carries the count ("[n like it in t ms]"), the held-back one standing for them
        when no new one comes. The kind names the event (and, where several sources report it,
        the source); the text is the line as Xlog writes it. */
    static void XlogRepeated (XLogLevel level, const juce::String& kind, const juce::String& text);

    /** Writes the held-back line of every kind whose second is over (the network tick calls it),
        and syncs the log file when its sync is due (see XLogFile). */
    static void XflushRepeatedLines();

    /** Syncs what the log file took since its last sync (done at the program's end too). */
    static void XsyncLogFile();

    /** Text from outside (a script, a unit, a file) as a log line may carry it: every control
        character but the tab (line breaks included) and every Unicode line separator written
        as an escape such as \n or \x1b, so that outside text never starts a line of its own. */
    static juce::String XoutsideText (const juce::String& text);

    /** Appends one capture record while the capture is on. */
    static void XnetworkCapture (const juce::String& address, int port, XNetworkCaptureType type,
                                 const unsigned char* data, unsigned int length);

    /** Starts a capture into the given file: a new empty file is made there first (a link
        followed), which then replaces what was there, and the record number starts again from
        0. A file that cannot be made leaves the capture off and what was there as it was; the
        outcome says why. */
    static XWriteOutcome XnetworkCaptureStart (const juce::File& file);

    /** Ends the capture; the file stays as written. */
    static void XnetworkCaptureStop();

    /** Appends one heartbeat record while the monitor is on. */
    static void XheartbeatMonitor (XHeartBeatMonitorType type, const juce::String& name,
                                   const juce::String& mac, const juce::String& ip);

    /** Starts the heartbeat monitor into the given file (replaced by a new one that begins
        with the "Starting heartbeat monitor" line, made first as the capture's is); the
        outcome says why when it cannot be made, and the monitor stays off. */
    static XWriteOutcome XheartbeatMonitorStart (const juce::File& file);

    /** Who is told, on the message thread (posted, once per stop), that the capture or the
        monitor stopped by itself because a write to its file failed; the text names the file. */
    static void XsetRecordingStoppedHandler (std::function<void (const juce::String& text)> handler);

    /** Writes the closing line and ends the heartbeat monitor. */
    static void XheartbeatMonitorStop();

    /** While one holds on a thread, that thread's lines wait in it, with the times they were
        logged at, instead of being written: work that the program may yet drop as a whole
        (a load whose file turns out unreadable) logs what it met only once it stands. Lines
        still held when it ends are dropped. Lives on one thread. */
    class XHeldLines
    {
    public:
        XHeldLines();
        ~XHeldLines();

        /** From now on the thread's lines are written again; what was held stays held. */
        void XstopHolding();

        /** Writes what was held, in order (to the holder around this one, if any), and stops holding. */
        void XwriteHeld();

    private:
        friend class XLogger;
        XHeldLines* previous;
        bool holding = true;
        juce::StringArray lines;

        JUCE_DECLARE_NON_COPYABLE (XHeldLines)
    };

    /** How many lines the log has been given to write since the start, by every thread: work
        that may run in another order than it is asked for tells from it whether a step wrote
        a line, and keeps the order where it did. */
    static juce::uint64 XlinesWritten() noexcept { return C_linesWritten.load (std::memory_order_relaxed); }

    /** Forgets the log file, so that the next line written starts a new one (tests use it
        to begin each case with a fresh log), and the lines held back by XlogRepeated. */
    static void XforgetLogFile();

    /** The log file this instance writes, or will write at its next line: "VarnelSystem.log"
        in the application data folder for the instance that holds the first place there
        (XInstanceHome), else "VarnelSystem-<its process ID>.log", so that two instances never
        write, empty or rotate each other's log. Empty without an application data folder. */
    static juce::File XgetLogFile();

    /** The older part of a log file ("VarnelSystem.1.log", "VarnelSystem-<ID>.1.log"). */
    static juce::File XgetPreviousLogFile (const juce::File& logFile);

    /** The logs of other instances' runs that ended which the first line of a run keeps: the
        latest ones; older ones go. */
    static constexpr int C_endedRunLogsKept = 4;

    /** The most bytes the log file takes. A line that would take it beyond moves the file to
        its older part ("VarnelSystem.1.log" in the same folder, replacing the one there) and
        starts the file again, so the log of a run keeps its latest lines in at most twice this. */
    static std::atomic<juce::int64> C_logFileLimit;
    static constexpr juce::int64 C_defaultLogFileLimit = 8 * 1024 * 1024;
    static constexpr const char* C_logFileName = "VarnelSystem.log";
    static constexpr const char* C_previousLogFileName = "VarnelSystem.1.log";

    /** At most one line of a kind of repeated event in this time (see XlogRepeated). */
    static constexpr int C_repeatIntervalMs = 1000;
    /** Kinds of repeated events followed at once; beyond, lines of new kinds are written as
        they come until a kind is forgotten (one whose second is over with nothing held back). */
    static constexpr int C_repeatKindsKept = 256;

    /** The most detailed level written; set by the preferences. */
    static std::atomic<XLogLevel> C_CurrentLogLevel;

    /** Level names, each seven characters. */
    static juce::String C_logName[6];

    static std::atomic<bool> C_networkCapture;
    static std::atomic<bool> C_heartbeatMonitor;
    static juce::CriticalSection C_captureLock;
    static juce::CriticalSection C_heartbeatLock;

    /** Number of the last capture record; guarded by C_captureLock. */
    static juce::uint32 C_captureIndex;

    /** Composes a capture record as it is written (before the CR LF conversion). */
    static juce::String XformatCaptureRecord (const juce::String& timeStamp, juce::uint32 index,
                                              const juce::String& address, int port, int type,
                                              const unsigned char* data, unsigned int length);

    /** Composes a heartbeat record as it is written (before the CR LF conversion). */
    static juce::String XformatHeartbeatRecord (const juce::String& timeStamp, int type,
                                                const juce::String& name, const juce::String& mac,
                                                const juce::String& ip);

private:
    static void xcheckLogFile();

    /** Removes the logs of ended instances' runs beyond the latest C_endedRunLogsKept. */
    static void xremoveEndedRunLogs (const juce::File& folder);
    /** Appends text to a file, line feeds as CR LF; says whether all of it was written. */
    static bool xappendToFile (const juce::File& file, const juce::String& text);
    static void xwriteLines (const juce::StringArray& lines);

    /** A write of the capture's or the monitor's file failed (its lock held): it stops, and
        the handler hears of it with the message of the row. */
    static void xrecordingFailed (std::atomic<bool>& switchedOn, std::unique_ptr<juce::File>& file, int messageRow);

    /** Appends one line to the log file, starting it again first when the line would take it
        beyond C_logFileLimit (with C_logLock held). */
    static void xappendToLog (const juce::String& line);

    /** The log file's sync when due; with logging switched off, the file is closed. */
    static void xsyncLogFileIfDue();

    /** Guards the log file object and serialises appends to the log. */
    static juce::CriticalSection C_logLock;
    /** Open while lines are logged (closed and opened again as it moves aside at its bound). */
    static std::unique_ptr<XLogFile> C_logFilePtr;
    static std::unique_ptr<juce::File> C_captureFilePtr;
    static std::unique_ptr<juce::File> C_heartbeatFilePtr;
    static std::atomic<juce::uint64> C_linesWritten;
    /** Bytes in the log file since it was started (guarded by C_logLock). */
    static juce::int64 C_logBytes;
};
