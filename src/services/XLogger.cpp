#include "services/XLogger.h"

#include "services/XInstanceHome.h"
#include "services/XLiteral.h"
#include "services/XLogFile.h"
#include "services/XMonotonicClock.h"
#include "services/XStagedWrite.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <unistd.h>

namespace XLoggerDetail
{
    /** Line feeds become CR LF; CR LF pairs already in the text stay as they are. */
    juce::String withCrLf (const juce::String& text)
    {
        return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
    }

    const char* const captureHeaders[4] = {
        "->[%8d]Send %15s:%6d [%10d] ",
        "->[%8d]Re-S %15s:%6d [%10d] ",
        "->[%8d]Recv %15s:%6d: [%10d] ",
        "->[%8d]Igno %15s:%6d [%10d] ",
    };

    const char* const heartbeatKinds[3] = { " ONLINE  ", " OFFLINE ", " MISSED  " };

    /** Width of a capture record's first line before its values; later lines are indented
        by as much so that the values line up. */
    constexpr int captureIndent = 77;
    constexpr unsigned int captureBytesPerLine = 40;

    /** The start of the log names of the instances after the first. */
    const char* const instanceLogPrefix = "VarnelSystem-";

    /** The holder of this thread's lines, while one holds. */
    thread_local XLogger::XHeldLines* heldLines = nullptr;

    /** A new empty file at the place, replacing what was there. */
    std::unique_ptr<juce::File> freshFile (const juce::File& file)
    {
        if (file.exists())
            file.deleteFile();

        file.create();
        return std::make_unique<juce::File> (file);
    }

    /** Who hears that the capture or the monitor stopped by itself; guarded by its lock. */
    struct RecordingStopped
    {
        juce::CriticalSection lock;
        std::function<void (const juce::String&)> handler;
    };

    RecordingStopped& recordingStopped()
    {
        static RecordingStopped stopped;
        return stopped;
    }

    /** One kind of repeated event: when its last line was written, and the events held back
        since (the latest one's line and level). */
    struct RepeatedKind
    {
        juce::int64 lineMs = 0;
        int held = 0;
        XLogLevel heldLevel = XLOG_ERROR;
        juce::String heldText;
    };

    /** The kinds followed, by name; guarded by their lock. Built on first use. */
    struct RepeatedKinds
    {
        juce::CriticalSection lock;
        std::map<juce::String, RepeatedKind> kinds;
    };

    RepeatedKinds& repeatedKinds()
    {
        static RepeatedKinds kinds;
        return kinds;
    }

    /** The line for an event that stands for count of its kind seen in elapsedMs. */
    juce::String withCount (const juce::String& text, int count, juce::int64 elapsedMs)
    {
        if (count <= 1)
            return text;

        return text + " [" + juce::String (count) + " like it in " + juce::String (elapsedMs) + " ms]";
    }
}

//==============================================================================
bool XLogger::xappendToFile (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream stream (file, 16384);

    // Text already in CR LF stays as it is.
    if (! stream.openedOk() || ! stream.writeText (XLoggerDetail::withCrLf (text), false, false, nullptr))
        return false;

    stream.flush();
    return stream.getStatus().wasOk();
}

juce::File XLogger::XgetLogFile()
{
    {
        const juce::ScopedLock lock (C_logLock);

        if (C_logFilePtr != nullptr)
            return C_logFilePtr->XgetFile();
    }

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const auto& folder = XSystemSetting::C_Singleton.appDataFolder;

    if (! juce::File::isAbsolutePath (folder))
        return {};

    if (XInstanceHome::XisFirst())
        return juce::File (folder).getChildFile (C_logFileName);

    return juce::File (folder).getChildFile (juce::String (XLoggerDetail::instanceLogPrefix) + juce::String ((int) ::getpid()) + ".log");
}

juce::File XLogger::XgetPreviousLogFile (const juce::File& logFile)
{
    if (logFile.getFileName() == C_logFileName)
        return logFile.getSiblingFile (C_previousLogFileName);

    return logFile.getSiblingFile (logFile.getFileNameWithoutExtension() + ".1.log");
}

void XLogger::xremoveEndedRunLogs (const juce::File& folder)
{
    using namespace XLoggerDetail;

    // Each ended run's log and its older part, by the process that wrote them.
    juce::Array<int> live { (int) ::getpid() };

    for (const auto& other : XInstanceHome::XgetOthers())
        live.add (other.processID);

    std::map<int, juce::Array<juce::File>> runs;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String (instanceLogPrefix) + "*.log", juce::File::findFiles))
    {
        const auto digits = entry.getFile().getFileName().fromFirstOccurrenceOf (instanceLogPrefix, false, false).upToFirstOccurrenceOf (".", false, false);

        if (digits.isNotEmpty() && digits.length() <= 9 && digits.containsOnly ("0123456789") && ! live.contains (digits.getIntValue()))
            runs[digits.getIntValue()].add (entry.getFile());
    }

    std::vector<std::pair<juce::Time, int>> byTime;

    for (const auto& [process, files] : runs)
    {
        juce::Time latest;

        for (const auto& file : files)
            latest = juce::jmax (latest, file.getLastModificationTime());

        byTime.emplace_back (latest, process);
    }

    std::sort (byTime.begin(), byTime.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });

    for (size_t i = (size_t) C_endedRunLogsKept; i < byTime.size(); ++i)
        for (const auto& file : runs[byTime[i].second])
            file.deleteFile();
}

void XLogger::xcheckLogFile()
{
    if (C_logFilePtr != nullptr)
        return;

    auto& settings = XSystemSetting::C_Singleton;

    if (! settings.logToFile || ! juce::File::isAbsolutePath (settings.appDataFolder))
        return;

    // This instance's own names only: another live instance writes a log of its own.
    const auto file = XgetLogFile();
    C_logFilePtr = std::make_unique<XLogFile> (*XLoggerDetail::freshFile (file));
    C_logBytes = 0;

    // The log holds this run only: the earlier run's older part goes too.
    XgetPreviousLogFile (file).deleteFile();
    xremoveEndedRunLogs (file.getParentDirectory());
}

void XLogger::xappendToLog (const juce::String& line)
{
    auto text = XLoggerDetail::withCrLf (line);
    auto bytes = (juce::int64) text.getNumBytesAsUTF8();
    const auto limit = juce::jmax ((juce::int64) 1024, C_logFileLimit.load());

    // A line larger than the whole file keeps its start.
    if (bytes > limit)
    {
        text = XUtility::XtextFittingBytes (text, (int) limit - 2) + "\r\n";
        bytes = (juce::int64) text.getNumBytesAsUTF8();
    }

    if (C_logBytes > 0 && C_logBytes + bytes > limit)
    {
        // The older part moves aside in one rename and the file starts again, opened anew.
        // Where it cannot move, it goes, so that the file still keeps to its bound.
        const auto file = C_logFilePtr->XgetFile();
        C_logFilePtr->Xclose();

        if (! file.moveFileTo (XgetPreviousLogFile (file)))
            XLoggerDetail::freshFile (file);

        C_logFilePtr = std::make_unique<XLogFile> (file);

        // A file that can be neither moved nor emptied takes no more lines.
        if (file.getSize() > 0)
            return;

        C_logBytes = 0;
    }

    if (C_logFilePtr->Xappend (text.toRawUTF8(), (size_t) bytes))
        C_logBytes += bytes;
}

void XLogger::XsyncLogFile()
{
    const juce::ScopedLock lock (C_logLock);

    if (C_logFilePtr != nullptr)
        C_logFilePtr->Xsync();
}

void XLogger::xsyncLogFileIfDue()
{
    const juce::ScopedLock lock (C_logLock);

    if (C_logFilePtr == nullptr)
        return;

    // Logging switched off: the file is let go until a line comes again.
    if (XSystemSetting::C_Singleton.logToFile)
        C_logFilePtr->XsyncIfDue();
    else
        C_logFilePtr->Xclose();
}

void XLogger::XforgetLogFile()
{
    {
        const juce::ScopedLock lock (C_logLock);
        C_logFilePtr.reset();
        C_logBytes = 0;
    }

    auto& repeated = XLoggerDetail::repeatedKinds();
    const juce::ScopedLock lock (repeated.lock);
    repeated.kinds.clear();
}

void XLogger::XlogRepeated (XLogLevel level, const juce::String& kind, const juce::String& text)
{
    if (! XisWritten (level))
        return;

    auto& repeated = XLoggerDetail::repeatedKinds();
    juce::String line;
    XLogLevel lineLevel = level;

    {
        const juce::ScopedLock lock (repeated.lock);
        const auto now = XMonotonicClock::XsteadyMs();
        auto found = repeated.kinds.find (kind);

        if (found == repeated.kinds.end())
        {
            // A full table first forgets the kinds that are quiet; while none is, lines of new
            // kinds pass as they come.
            if ((int) repeated.kinds.size() >= C_repeatKindsKept)
                for (auto k = repeated.kinds.begin(); k != repeated.kinds.end();)
                    k = k->second.held == 0 && now - k->second.lineMs >= C_repeatIntervalMs ? repeated.kinds.erase (k) : std::next (k);

            if ((int) repeated.kinds.size() < C_repeatKindsKept)
                repeated.kinds[kind].lineMs = now;

            line = text;
        }
        else
        {
            auto& entry = found->second;
            const auto elapsed = now - entry.lineMs;

            if (elapsed < C_repeatIntervalMs)
            {
                ++entry.held;
                entry.heldLevel = level;
                entry.heldText = text;
                return;
            }

            line = XLoggerDetail::withCount (text, entry.held + 1, elapsed);
            entry.lineMs = now;
            entry.held = 0;
            entry.heldText = {};
        }
    }

    Xlog (lineLevel, line);
}

void XLogger::XflushRepeatedLines()
{
    const juce::ScopeGuard syncAfter { [] { xsyncLogFileIfDue(); } };
    auto& repeated = XLoggerDetail::repeatedKinds();
    std::vector<std::pair<XLogLevel, juce::String>> lines;

    {
        const juce::ScopedLock lock (repeated.lock);
        const auto now = XMonotonicClock::XsteadyMs();

        for (auto& [kind, entry] : repeated.kinds)
        {
            const auto elapsed = now - entry.lineMs;

            if (entry.held == 0 || elapsed < C_repeatIntervalMs)
                continue;

            lines.emplace_back (entry.heldLevel, XLoggerDetail::withCount (entry.heldText, entry.held, elapsed));
            entry.lineMs = now;
            entry.held = 0;
            entry.heldText = {};
        }
    }

    for (const auto& [level, line] : lines)
        Xlog (level, line);
}

void XLogger::Xlog (XLogLevel level, const char* text)
{
    const XLogLevel current = C_CurrentLogLevel;

    if (level > current || current == XLOG_TUNING)
        return;

    Xlog (level, text != nullptr ? XUtility::XdecodeUTF8 (text, std::strlen (text)) : juce::String());
}

bool XLogger::XisWritten (XLogLevel level)
{
    const XLogLevel current = C_CurrentLogLevel;

    if (level > current || current == XLOG_TUNING)
        return false;

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    return XSystemSetting::C_Singleton.logToFile;
}

void XLogger::Xlog (XLogLevel level, const juce::String& text)
{
    if (! XisWritten (level))
        return;

    C_linesWritten.fetch_add (1, std::memory_order_relaxed);
    const auto index = juce::jlimit (0, 5, (int) level);
    const auto line = XUtility::XgetCurrentTimeStamp() + " *" + C_logName[index] + "* " + text + "\n";

    if (auto* held = XLoggerDetail::heldLines)
    {
        held->lines.add (line);
        return;
    }

    xwriteLines (juce::StringArray (line));
}

void XLogger::xwriteLines (const juce::StringArray& lines)
{
    // One append at a time: lines of different threads never interleave, and the first
    // lines of a run create the file once.
    const juce::ScopedLock lock (C_logLock);
    xcheckLogFile();

    if (C_logFilePtr != nullptr)
        for (const auto& line : lines)
            xappendToLog (line);
}

XLogger::XHeldLines::XHeldLines()
    : previous (XLoggerDetail::heldLines)
{
    XLoggerDetail::heldLines = this;
}

XLogger::XHeldLines::~XHeldLines()
{
    XstopHolding();
}

void XLogger::XHeldLines::XstopHolding()
{
    if (! holding)
        return;

    // Holders end in the reverse order of their start.
    jassert (XLoggerDetail::heldLines == this);
    XLoggerDetail::heldLines = previous;
    holding = false;
}

void XLogger::XHeldLines::XwriteHeld()
{
    XstopHolding();

    if (auto* outer = XLoggerDetail::heldLines)
        outer->lines.addArray (lines);
    else if (! lines.isEmpty())
        xwriteLines (lines);

    lines.clear();
}

juce::String XLogger::XoutsideText (const juce::String& text)
{
    const auto needsEscape = [] (juce::juce_wchar c) { return (c < 0x20 && c != '\t') || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029; };
    auto p = text.getCharPointer();

    while (! p.isEmpty() && ! needsEscape (*p))
        ++p;

    if (p.isEmpty())
        return text;

    juce::String escaped;
    escaped.preallocateBytes (text.getNumBytesAsUTF8() + 16);

    for (auto q = text.getCharPointer(); ! q.isEmpty(); ++q)
    {
        const auto c = *q;

        if (! needsEscape (c))
            escaped += juce::String::charToString (c);
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c < 0x100)
            escaped += "\\x" + juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else
            escaped += "\\u" + juce::String::toHexString ((int) c);
    }

    return escaped;
}

//==============================================================================
juce::String XLogger::XformatCaptureRecord (const juce::String& timeStamp, juce::uint32 index,
                                            const juce::String& address, int port, int type,
                                            const unsigned char* data, unsigned int length)
{
    using namespace XLoggerDetail;

    juce::String record (timeStamp);

    if (type >= 0 && type <= 3)
    {
        const auto size = std::snprintf (nullptr, 0, captureHeaders[type], (int) index, address.toRawUTF8(), port, (int) length);
        std::string header ((size_t) juce::jmax (0, size) + 1, '\0');
        std::snprintf (header.data(), header.size(), captureHeaders[type], (int) index, address.toRawUTF8(), port, (int) length);
        record << XUtility::XdecodeUTF8 (header.data(), (size_t) juce::jmax (0, size));
    }

    if (data == nullptr)
        length = 0;

    const auto indent = juce::String::repeatedString (" ", captureIndent);
    unsigned int offset = 0;

    // Whole lines of bytes joined by blanks; the rest, each byte followed by a blank, on a last
    // line (also the only line of an empty record).
    for (; offset + captureBytesPerLine <= length; offset += captureBytesPerLine)
        record << (offset > 0 ? indent : juce::String()) << XUtility::XhexOfBytes (data + offset, captureBytesPerLine, " ") << "\n";

    if (offset < length || length == 0)
    {
        const auto rest = XUtility::XhexOfBytes (data + offset, length - offset, " ");
        record << (offset > 0 ? indent : juce::String()) << rest << (rest.isEmpty() ? "" : " ") << "\n";
    }

    return record;
}

void XLogger::XnetworkCapture (const juce::String& address, int port, XNetworkCaptureType type,
                               const unsigned char* data, unsigned int length)
{
    if (! C_networkCapture)
        return;

    const juce::ScopedLock lock (C_captureLock);

    if (! C_networkCapture || C_captureFilePtr == nullptr)
        return;

    ++C_captureIndex;

    if (! xappendToFile (*C_captureFilePtr,
                         XformatCaptureRecord (XUtility::XgetCurrentTimeStamp(), C_captureIndex, address, port, (int) type, data, length)))
        xrecordingFailed (C_networkCapture, C_captureFilePtr, XMessageRow::captureStoppedUnwritable);
}

XWriteOutcome XLogger::XnetworkCaptureStart (const juce::File& file)
{
    const juce::ScopedLock lock (C_captureLock);

    // The new file stands before the old one goes; one that cannot be made leaves the capture off.
    const auto made = XStagedWrite::XwriteData (file, nullptr, 0);

    if (! made)
    {
        C_networkCapture = false;
        C_captureFilePtr.reset();
        return made;
    }

    C_captureFilePtr = std::make_unique<juce::File> (made.file);
    C_captureIndex = 0;
    C_networkCapture = true;
    return made;
}

void XLogger::XsetRecordingStoppedHandler (std::function<void (const juce::String&)> handler)
{
    const juce::ScopedLock lock (XLoggerDetail::recordingStopped().lock);
    XLoggerDetail::recordingStopped().handler = std::move (handler);
}

void XLogger::xrecordingFailed (std::atomic<bool>& switchedOn, std::unique_ptr<juce::File>& file, int messageRow)
{
    // Once: the recording is off from here, and the message thread hears of it by a post.
    const auto lost = file != nullptr ? *file : juce::File();
    switchedOn = false;
    file.reset();

    const juce::ScopedLock lock (XLoggerDetail::recordingStopped().lock);

    if (const auto handler = XLoggerDetail::recordingStopped().handler)
        juce::MessageManager::callAsync ([handler, lost, messageRow]
        {
            handler (XLiteral::XformatLiteral (messageRow, { lost.getFullPathName() }));
        });
}

void XLogger::XnetworkCaptureStop()
{
    const juce::ScopedLock lock (C_captureLock);
    C_networkCapture = false;
    C_captureFilePtr.reset();
    C_captureIndex = 0;
}

//==============================================================================
juce::String XLogger::XformatHeartbeatRecord (const juce::String& timeStamp, int type,
                                              const juce::String& name, const juce::String& mac,
                                              const juce::String& ip)
{
    juce::String record;

    if (type >= 0 && type <= 2)
        record << timeStamp << XLoggerDetail::heartbeatKinds[type];

    record << name << " - " << mac << " " << ip << "\n";
    return record;
}

void XLogger::XheartbeatMonitor (XHeartBeatMonitorType type, const juce::String& name,
                                 const juce::String& mac, const juce::String& ip)
{
    if (! C_heartbeatMonitor)
        return;

    const juce::ScopedLock lock (C_heartbeatLock);

    if (! C_heartbeatMonitor || C_heartbeatFilePtr == nullptr)
        return;

    if (! xappendToFile (*C_heartbeatFilePtr, XformatHeartbeatRecord (XUtility::XgetCurrentTimeStamp(), (int) type, name, mac, ip)))
        xrecordingFailed (C_heartbeatMonitor, C_heartbeatFilePtr, XMessageRow::heartbeatStoppedUnwritable);
}

XWriteOutcome XLogger::XheartbeatMonitorStart (const juce::File& file)
{
    const juce::ScopedLock lock (C_heartbeatLock);

    // The new file, with its first line, stands before the old one goes.
    const auto first = XLoggerDetail::withCrLf (XUtility::XgetCurrentTimeStamp() + " Starting heartbeat monitor\n\n");
    const auto made = XStagedWrite::XwriteData (file, first.toRawUTF8(), first.getNumBytesAsUTF8());

    if (! made)
    {
        C_heartbeatMonitor = false;
        C_heartbeatFilePtr.reset();
        return made;
    }

    C_heartbeatFilePtr = std::make_unique<juce::File> (made.file);
    C_heartbeatMonitor = true;
    return made;
}

void XLogger::XheartbeatMonitorStop()
{
    const juce::ScopedLock lock (C_heartbeatLock);
    C_heartbeatMonitor = false;

    if (C_heartbeatFilePtr != nullptr)
    {
        xappendToFile (*C_heartbeatFilePtr, XUtility::XgetCurrentTimeStamp() + " Stopping heartbeat monitor\n\n");
        C_heartbeatFilePtr.reset();
    }
}
