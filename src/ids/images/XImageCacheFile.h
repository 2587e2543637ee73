#pragma once

#include <juce_core/juce_core.h>

/** The per-device cache files of the device data images: the application data folder, "/",
    the device ID in decimal and a suffix per image kind ("_Netlist.dat", "_Preset.dat",
    "_Schematic.xml", "_3rdParty.dat", "_Panel.xml", "_MiniPanel.dat"). Each holds the image's
    bytes unchanged. Device ID 0 names no device and is refused. */
namespace XImageCacheFile
{
    /** The cache file of a device; a non-existent file when the application data folder is
        not set yet. */
    juce::File XgetCacheFile (juce::uint64 deviceID, const juce::String& suffix);

    /** Replaces the device's cache file with the bytes (0 bytes give an empty file) through a
        staging file and one rename, so a failed write leaves the old file whole. Logs, as
        caller + "->XwriteToCacheFile: ...", device ID 0 ("Cannot read, device ID 0") and a failed
        write ("error removing old " + kind + " File:" and the file name); false in both cases. */
    bool XwriteToCache (const juce::String& caller, const juce::String& kind, juce::uint64 deviceID,
                        const juce::String& suffix, const void* data, size_t size);

    /** Opens the device's cache file for a load; null with a log line (caller +
        "->XloadFromCacheFile: ...") for device ID 0 ("Cannot load, device ID 0"), a file that is
        missing or a folder ("File Not Found" and the file name) and one that cannot be opened
        ("Cannot open File:" and the file name). */
    std::unique_ptr<juce::FileInputStream> XopenCacheFileToLoad (const juce::String& caller, juce::uint64 deviceID,
                                                                 const juce::String& suffix);

    /** The whole cache file into data (found and opened as above); false when any step fails
        or fewer bytes arrive than the file holds. */
    bool XloadFromCache (const juce::String& caller, juce::uint64 deviceID, const juce::String& suffix, juce::MemoryBlock& data);
}
