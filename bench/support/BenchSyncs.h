#pragma once

/** The program's file syncs, for cases that time a staged save apart from them: the syncs of a
    staged write (the file, then its folder) are a fixed cost of a safe save, measured on their
    own by the "Staged write" cases. fsync() of this benchmark program goes through here. */
namespace BenchSyncs
{
    /** While one lives, every fsync() returns at once with success and is counted. */
    class ScopedSkip
    {
    public:
        ScopedSkip();
        ~ScopedSkip();

        /** The syncs left out since this scope began. */
        long skipped() const;

    private:
        long before;
    };
}
