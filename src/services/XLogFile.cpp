/*
 * Appends bytes through one descriptor opened on demand: Xappend opens it when it is -1, writes,
 * then lets XsyncIfDue decide on a sync. Xclose syncs and sets it back to -1, so a later append
 * reopens the file.
 */
#include "services/XLogFile.h"

#include "services/XMonotonicClock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

XLogFile::XLogFile (const juce::File& logFile)
    : file (logFile)
{
    xopen();
    lastSyncMs = XMonotonicClock::XsteadyMs();
}

XLogFile::~XLogFile()
{
    Xclose();
}

bool XLogFile::xopen()
{
    // Without O_TRUNC, reopening keeps the lines already written.
    if (descriptor < 0)
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);

    return descriptor >= 0;
}

bool XLogFile::Xappend (const void* bytes, size_t size)
{
    if (! xopen())
        return false;

    const auto* at = static_cast<const char*> (bytes);
    size_t written = 0;

    // One write may take only part: if 60 of 100 bytes go, the next turn offers the 40 from offset
    // 60.
    while (written < size)
    {
        const auto n = ::write (descriptor, at + written, size - written);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            // What the system took stays; the next line opens the file again.
            Xclose();
            return false;
        }

        written += (size_t) n;
    }

    unsynced = true;
    XsyncIfDue();
    return true;
}

void XLogFile::XsyncIfDue()
{
    if (unsynced && XMonotonicClock::XsteadyMs() - lastSyncMs >= C_syncIntervalMs)
        Xsync();
}

void XLogFile::Xsync()
{
    if (descriptor >= 0 && unsynced)
    {
        ::fsync (descriptor);
        ++C_syncs;
    }

    unsynced = false;
    lastSyncMs = XMonotonicClock::XsteadyMs();
}

void XLogFile::Xclose()
{
    // Must come before the close: Xsync needs the open descriptor.
    Xsync();

    if (descriptor >= 0)
        ::close (descriptor);

    descriptor = -1;
}
