# Fuzz targets of the parameter IDs and the firmware images.
zudazev_add_fuzz_target(thirdparty_reply_fuzz SOURCES
    ThirdPartyReplyFuzz.cpp
    "${zudazev_src}/ids/XDSP3rdPartyMessageFormat.cpp"
    "${zudazev_src}/services/XNumberScales.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")

# The firmware loaders with the utilities they read files through; the logger and the message
# table are stood in for by FirmwareFuzzSupport.cpp, the hash statics by HashFuzzSupport.cpp.
zudazev_add_fuzz_target(firmware_fuzz SOURCES
    FirmwareFuzz.cpp
    FirmwareFuzzSupport.cpp
    HashFuzzSupport.cpp
    "${zudazev_src}/ids/images/XQueltoFirmware.cpp"
    "${zudazev_src}/ids/images/XVarnelFirmware.cpp"
    "${zudazev_src}/ids/images/XVarnelRecoveryFirmware.cpp"
    "${zudazev_src}/services/XUtilityHashes.cpp"
    "${zudazev_src}/services/XUtilityFiles.cpp"
    "${zudazev_src}/services/XZipArchive.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")

# The logo text of a wall controller's project element.
zudazev_add_fuzz_target(device_logo_fuzz SOURCES
    DeviceLogoFuzz.cpp
    "${zudazev_src}/services/XUtilityBase64.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")

# The archive readers (entries to memory, nested, and a whole archive into a folder) against
# bombs and lying headers.
zudazev_add_fuzz_target(archive_fuzz SOURCES
    ArchiveFuzz.cpp
    FirmwareFuzzSupport.cpp
    HashFuzzSupport.cpp
    "${zudazev_src}/services/XUtilityHashes.cpp"
    "${zudazev_src}/services/XUtilityFiles.cpp"
    "${zudazev_src}/services/XZipArchive.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")

# The readers of number texts from other programs (FIR coefficients), with the text decoders
# they share with the XML reader; the message table is stood in for by FirmwareFuzzSupport.cpp.
zudazev_add_fuzz_target(data_text_fuzz SOURCES
    DataTextFuzz.cpp
    FirmwareFuzzSupport.cpp
    HashFuzzSupport.cpp
    "${zudazev_src}/services/XUtilityDataText.cpp"
    "${zudazev_src}/services/XXMLUtilityDecoder.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")
