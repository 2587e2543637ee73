#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The open log file: every line is handed to the system at once with one checked write, so a
    crash of the program loses none; the costly sync to the disk runs at most once a
    C_syncIntervalMs (a line after that long, or XsyncIfDue) and when the file is closed. Opening
    and writing a file for every line, with a sync each, made a compile that logs a line per
    module several times slower. Not thread-safe: the logger holds its lock around every call. */
class XLogFile
{
public:
    /** Opens the file for appending, creating it when missing. */
    explicit XLogFile (const juce::File& file);

    /** Syncs and closes. */
    ~XLogFile();

    const juce::File& XgetFile() const noexcept { return file; }

    /** Writes the bytes at the file's end; false when the system did not take them all. After
        a failure the file is opened again at the next line (a disk that was full may have room
        again). */
    bool Xappend (const void* bytes, size_t size);

    /** Syncs when something was written since the last sync and that was at least
        C_syncIntervalMs ago. */
    void XsyncIfDue();

    /** Syncs what was written since the last sync. */
    void Xsync();

    /** Syncs what was written and closes the file (it is opened again at the next line). */
    void Xclose();

    /** Syncs of log files made since the start (a test counts them). */
    static juce::uint64 XgetSyncCount() noexcept { return C_syncs.load(); }

    static constexpr juce::int64 C_syncIntervalMs = 1000;

private:
    bool xopen();

    const juce::File file;
    int descriptor = -1;
    bool unsynced = false;
    juce::int64 lastSyncMs = 0;

    static inline std::atomic<juce::uint64> C_syncs { 0 };

    JUCE_DECLARE_NON_COPYABLE (XLogFile)
};
