#include "ids/images/XVarnelFirmware.h"

#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

bool XVarnelRecoveryFirmware::XprepareVarnelNetworkRecoveryBuffer()
{
    static const juce::String caller ("XVarnelRecoveryFirmware::XprepareVarnelNetworkRecoveryBuffer: ");

    if (part3.getSize() == 0 || part4.getSize() == 0)
    {
        XLogger::Xlog (XLOG_ERROR, caller + "Invalid data buffer");
        return false;
    }

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    const auto& folder = XSystemSetting::C_Singleton.appDataFolder;

    if (! juce::File::isAbsolutePath (folder))
        return false;

    auto bigEndian = [] (juce::MemoryOutputStream& out, juce::uint32 value)
    {
        out.writeIntBigEndian ((int) value);
    };

    juce::MemoryOutputStream image;
    const auto l3 = (juce::uint32) part3.getSize();
    const auto l4 = (juce::uint32) part4.getSize();
    bigEndian (image, 0);
    bigEndian (image, l3 + l4 + 8);
    bigEndian (image, l3);
    image << part3;
    bigEndian (image, l4);
    image << part4;

    auto* bytes = static_cast<unsigned char*> (const_cast<void*> (image.getData()));
    const auto crc = xcrc32 (bytes + 4, image.getDataSize() - 4);

    for (int i = 0; i < 4; ++i)
        bytes[i] = (unsigned char) (crc >> (24 - 8 * i));

    const auto xfw = juce::File (folder).getChildFile ("recovery.xfw");
    const auto zip = juce::File (folder).getChildFile ("recovery.zip");

    if (! XUtility::XreplaceFileWithData (xfw, image.getData(), image.getDataSize()))
    {
        XLogger::Xlog (XLOG_ERROR, caller + "Cannot write " + xfw.getFullPathName());
        return false;
    }

    juce::ZipFile::Builder builder;
    builder.addFile (xfw, 9, "recovery.xfw");
    juce::MemoryOutputStream archive;

    if (! builder.writeToStream (archive, nullptr) || ! XUtility::XreplaceFileWithData (zip, archive.getData(), archive.getDataSize()))
    {
        XLogger::Xlog (XLOG_ERROR, caller + "Cannot write " + zip.getFullPathName());
        return false;
    }

    juce::MemoryBlock written;

    if (! xreadWholeFile (zip, written) || written.getSize() == 0)
        return false;

    data.swapWith (written);
    return true;
}
