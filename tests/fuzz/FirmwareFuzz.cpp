// Fuzzes the firmware loaders: the input is a firmware file as a user may choose one (a unit's
// file with its trailer, an .xfw archive, a bundle, a recovery file), read by every loader.
#include "ids/images/XVarnelFirmware.h"

#include <cstddef>
#include <cstdint>
#include <unistd.h>

namespace
{
    /** The loaders read files: each input is written to one temp file of this process, removed
        when the fuzzer exits. */
    struct InputFile
    {
        ~InputFile() { file.deleteFile(); }

        const juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("firmware_fuzz_" + juce::String ((int) ::getpid()) + ".bin");
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const InputFile input;
    const auto& file = input.file;

    if (! file.replaceWithData (data, size) && size > 0)
        return 0;

    juce::String error;

    XQueltoFirmware plain;
    plain.XloadFirmwareFile (QUELTO_FIRMWARE_PELORAND, file, error);
    plain.XvalidateFirmwareData (0x5020, 0, error);
    plain.XreplaceFirmwareBootID (0x40);

    XVarnelFirmware xfw;

    if (xfw.XloadFirmwareFile (QUELTO_FIRMWARE_VARNEL, file, error))
        xfw.XvalidateFirmwareData (0x5021, 0, error);

    for (juce::uint16 boot : { 0x5020, 0x6121, 0x6122, 0x7101, 0x7106 })
    {
        XVarnelFirmware bundle;

        if (bundle.XisFirmwareIncludeCPUAndMain (boot, file, error))
            bundle.XloadFirmwareIncludeCPUAndMain (boot, QUELTO_FIRMWARE_VARNEL, QUELTO_VARNEL_UPGRADE_BUNDLE, file);
    }

    XVarnelRecoveryFirmware::XValidategetFWFileBootID (file);

    for (int type : { 1, (int) QUELTO_VARNEL_RECOVERY_DSP })
    {
        XVarnelRecoveryFirmware recovery (type);

        if (recovery.XloadDataFromFirmwareFile (QUELTO_FIRMWARE_VARNEL, file))
            recovery.XprepareRudezNetworkRecoveryBuffer();
    }

    return 0;
}
