#include "support/BenchSyncs.h"

#include <atomic>

#include <sys/syscall.h>
#include <unistd.h>

namespace BenchSyncsDetail
{
    std::atomic<int> skipping { 0 };
    std::atomic<long> skipped { 0 };
}

BenchSyncs::ScopedSkip::ScopedSkip() : before (BenchSyncsDetail::skipped.load())
{
    ++BenchSyncsDetail::skipping;
}

BenchSyncs::ScopedSkip::~ScopedSkip()
{
    --BenchSyncsDetail::skipping;
}

long BenchSyncs::ScopedSkip::skipped() const
{
    return BenchSyncsDetail::skipped.load() - before;
}

// Defined in the program, this takes the place of the C library's fsync for every caller in it
// (the framework's stream flush and the folder sync after a rename); outside a ScopedSkip it
// makes the system call itself.
extern "C" int fsync (int descriptor)
{
    if (BenchSyncsDetail::skipping.load() > 0)
    {
        ++BenchSyncsDetail::skipped;
        return 0;
    }

    return (int) ::syscall (SYS_fsync, descriptor);
}
