// Fuzzes the archive readers: the input is an archive as a download or a firmware file brings
// it, read entry by entry into memory (and the first entry again as an archive, as a bundle's
// CPU entry is) and unpacked whole into a folder of this process. The folder is on the memory
// file system where there is one: an unpack ends with a sync of its file system, which on a disk
// that a build is writing to can take longer than the fuzzer allows one input.
#include "services/XUtility.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto folder = [] {
        const juce::File memory ("/dev/shm");
        const auto parent = memory.isDirectory() && memory.hasWriteAccess()
                                ? memory
                                : juce::File::getSpecialLocation (juce::File::tempDirectory);
        return parent.getChildFile ("archive_fuzz_" + juce::String ((int) ::getpid()));
    }();

    XUtility::XisZipData (data, size);

    juce::MemoryBlock first, nested, named;

    if (XUtility::XunzipMemoryToMemory (data, size, first, XArchiveKind::firmware))
        XUtility::XunzipMemoryToMemory (first.getData(), first.getSize(), nested, XArchiveKind::firmware);

    XUtility::XunzipIndividualFileMemoryToMemory (data, size, "a", named, XArchiveKind::driver);

    XUtility::XunzipBinaryData (data, size, folder, XArchiveKind::driver);
    folder.deleteRecursively();
    return 0;
}
