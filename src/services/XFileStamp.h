#pragma once

#include <juce_core/juce_core.h>

/** What a file was at one moment: its modification time, its size and a hash of its content.
    A project keeps the stamp of its file as it last opened or saved it, so that a save can tell
    a file another program wrote meanwhile from the one it left. */
struct XFileStamp
{
    bool known = false;
    /** Since the epoch, to the nanosecond where the file system keeps it. */
    juce::int64 modifiedNs = 0;
    juce::int64 size = 0;
    juce::uint64 hash = 0;

    /** The file as it is now; unknown when it is missing or cannot be read. */
    static XFileStamp XofFile (const juce::File& file);

    /** The file as just read: its content in the bytes, its time as it is now. */
    static XFileStamp XofBytes (const juce::File& file, const void* data, size_t size);

    /** Whether both are known and hold the same content: the same size and hash (a file only
        touched, its content as it was, is the same file). */
    bool XsameContentAs (const XFileStamp& other) const noexcept
    {
        return known && other.known && size == other.size && hash == other.hash;
    }

    /** "<size> bytes, modified <time>", for a log line. */
    juce::String XlogText() const;
};
