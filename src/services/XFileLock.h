#pragma once

#include <juce_core/juce_core.h>

/** An advisory lock between the programs of this computer (and the threads of this one) on a
    lock file of its own: a lock on a file that is saved would be lost at each staged rename,
    which puts a new file in its place. Every saver of a file takes the lock beside it around
    its re-read of the file and the rename of its new content.

    The lock file stays when the lock is let go: a file removed while another waited on it
    would let a third take a lock on a new file of that name at the same time. The lock dies
    with the process that held it, so one left by a program that ended is free at once. */
class XFileLock
{
public:
    /** The longest a saver waits for another's lock: a save holds it for the few milliseconds
        of a re-read and a rename, so only a program that hangs holds it longer. */
    static constexpr int C_waitLimitMs = 5000;

    /** Takes the lock beside the file (its links followed to the real file), waiting at most
        waitLimitMs; past it, or when no lock file can be made there, the lock is not held
        (logged) and the caller goes on without it. */
    explicit XFileLock (const juce::File& file, int waitLimitMs = C_waitLimitMs);
    ~XFileLock();

    bool XisHeld() const noexcept { return descriptor >= 0; }

    /** The lock file of a file: "." + its name + ".lock" beside the real file. */
    static juce::File XlockFileOf (const juce::File& file);

    //==============================================================================
    /** The lock on the lock file itself, taken once without waiting: the descriptor that holds
        it (closed on exec, so that no child process keeps it), or -1 when another holds it or
        the file cannot be made. Released with XreleaseLock. */
    static int XtryLock (const juce::File& lockFile);

    /** The lock on the lock file, waiting at most waitLimitMs; -1 when not taken. */
    static int XwaitForLock (const juce::File& lockFile, int waitLimitMs);

    /** Whether another descriptor (of this or another process) holds the lock on the file now. */
    static bool XisLockedElsewhere (const juce::File& lockFile);

    static void XreleaseLock (int descriptor);

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (XFileLock)
};
