/*
 * Takes and lets go exclusive flock() locks on lock files that stand beside the files they guard.
 * The constructor finds the lock file, polls for the lock and keeps the descriptor that holds it,
 * and the destructor lets it go. The static functions hand out the same lock as a bare descriptor,
 * which the caller gives back to XreleaseLock. A failure is -1 with the reason in errno, so errno
 * is carried past the close() that follows it.
 */
#include "services/XFileLock.h"

#include "services/XLogger.h"
#include "services/XStagedWrite.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace XFileLockDetail
{
    /** A poll of a held lock this often: a save holds it for a few milliseconds. */
    constexpr int pollIntervalMs = 5;

    /** The lock file opened for its lock (read only where the user may not write it: a shared
        project folder), or -1 with errno set. */
    int openLockFile (const juce::File& lockFile)
    {
        const auto path = lockFile.getFullPathName().toStdString();
        int descriptor = -1;

        // A signal can interrupt the call before it is done, hence the repeat on EINTR. O_NOFOLLOW
        // makes the open fail when the lock file's own name is a symbolic link.
        do
            descriptor = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        while (descriptor < 0 && errno == EINTR);

        // flock() needs no write access, so a read-only descriptor locks as well. Without O_CREAT
        // this finds only a lock file that exists.
        if (descriptor < 0 && errno == EACCES)
            descriptor = ::open (path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);

        return descriptor;
    }

    // Tries once: LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, which
    // XwaitForLock tells apart from other errors.
    bool lockNow (int descriptor)
    {
        int result = 0;

        do
            result = ::flock (descriptor, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);

        return result == 0;
    }
}

//==============================================================================
juce::File XFileLock::XlockFileOf (const juce::File& file)
{
    juce::File real;

    // With links followed, savers that reach one file by different paths meet at one lock file:
    // "song.xml" gives ".song.xml.lock" beside the real file.
    if (! XStagedWrite::XresolveTarget (file, real))
        real = file;

    return real.getSiblingFile ("." + real.getFileName() + ".lock");
}

int XFileLock::XtryLock (const juce::File& lockFile)
{
    const auto descriptor = XFileLockDetail::openLockFile (lockFile);

    if (descriptor < 0)
        return -1;

    if (XFileLockDetail::lockNow (descriptor))
        return descriptor;

    const auto error = errno;
    ::close (descriptor);
    errno = error;
    return -1;
}

int XFileLock::XwaitForLock (const juce::File& lockFile, int waitLimitMs)
{
    const auto descriptor = XFileLockDetail::openLockFile (lockFile);

    if (descriptor < 0)
        return -1;

    // The steady clock keeps the wait unaffected by changes of the system time. A negative limit
    // counts as 0, which still allows one try, as the loop tries before it looks at the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, waitLimitMs));

    for (;;)
    {
        if (XFileLockDetail::lockNow (descriptor))
            return descriptor;

        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
            break;

        std::this_thread::sleep_for (std::chrono::milliseconds (XFileLockDetail::pollIntervalMs));
    }

    const auto error = errno;
    ::close (descriptor);
    errno = error;
    return -1;
}

bool XFileLock::XisLockedElsewhere (const juce::File& lockFile)
{
    // Asked first because XtryLock would create the missing file.
    if (! lockFile.existsAsFile())
        return false;

    const auto descriptor = XtryLock (lockFile);

    if (descriptor < 0)
        return true;

    XreleaseLock (descriptor);
    return false;
}

void XFileLock::XreleaseLock (int descriptor)
{
    if (descriptor < 0)
        return;

    // Closing the last descriptor of the open file lets the lock go.
    ::flock (descriptor, LOCK_UN);
    ::close (descriptor);
}

//==============================================================================
XFileLock::XFileLock (const juce::File& file, int waitLimitMs)
{
    // No file named (the settings' folder not set): nothing to lock.
    if (! juce::File::isAbsolutePath (file.getFullPathName()) || file.isRoot())
        return;

    const auto lockFile = XlockFileOf (file);
    const auto started = juce::Time::getMillisecondCounter();
    descriptor = XwaitForLock (lockFile, waitLimitMs);

    if (descriptor >= 0)
        return;

    // Kept before the message is built, since the calls in between may change errno.
    const auto error = errno;

    if (error == EWOULDBLOCK)
        XLogger::Xlog (XLOG_ERROR, "XFileLock->XFileLock: " + lockFile.getFullPathName() + " stayed locked by another program for "
                                       + juce::String ((int) (juce::Time::getMillisecondCounter() - started)) + " ms; "
                                       + file.getFullPathName() + " is written without it");
    else
        XLogger::Xlog (XLOG_ERROR, "XFileLock->XFileLock: No lock file " + lockFile.getFullPathName() + " (" + juce::String (std::strerror (error))
                                       + "); " + file.getFullPathName() + " is written without it");
}

XFileLock::~XFileLock()
{
    XreleaseLock (descriptor);
}
