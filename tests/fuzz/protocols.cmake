# The decoders of the device families' protocols: Pelorand frames with the identity and
# parameter records they fill, Varnel messages, and Brimcastel event streams and announcements.
zudazev_add_fuzz_target(pelorand_frame_fuzz SOURCES
    PelorandFrameFuzz.cpp
    PelorandFrameFuzzSupport.cpp
    XmlWriterFuzzSupport.cpp
    "${zudazev_src}/services/XXMLUtilityTexts.cpp"
    ProtocolFuzzSupport.cpp
    "${zudazev_src}/net/protocols/XPelorandMessage.cpp"
    "${zudazev_src}/net/protocols/XPelorandMessageRecords.cpp"
    "${zudazev_src}/ids/XDeviceID.cpp"
    "${zudazev_src}/ids/XPelorandDeviceID.cpp"
    "${zudazev_src}/ids/XDSPParameterID.cpp"
    "${zudazev_src}/ids/XDSPQueltoParameterID.cpp"
    "${zudazev_src}/ids/XDSPModuleDescription.cpp"
    "${zudazev_src}/services/XUtilityConversions.cpp"
    "${zudazev_src}/services/XCLocale.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")

zudazev_add_fuzz_target(varnel_message_fuzz SOURCES
    VarnelMessageFuzz.cpp
    ProtocolFuzzSupport.cpp
    "${zudazev_src}/net/protocols/XVarnelMessage.cpp"
    "${zudazev_src}/net/protocols/XVarnelTargetTable.cpp")


find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_JANSSON REQUIRED IMPORTED_TARGET jansson)
zudazev_add_fuzz_target(brimcastel_event_fuzz SOURCES
    BrimcastelEventFuzz.cpp
    ProtocolFuzzSupport.cpp
    "${zudazev_src}/net/protocols/XBrimcastelEventStream.cpp"
    "${zudazev_src}/net/protocols/XBrimcastelMessage.cpp"
    "${zudazev_src}/services/XUtilityConversions.cpp"
    "${zudazev_src}/services/XCLocale.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")
target_link_libraries(brimcastel_event_fuzz PRIVATE PkgConfig::FUZZ_JANSSON)

zudazev_add_fuzz_target(brimcastel_announcement_fuzz SOURCES
    BrimcastelAnnouncementFuzz.cpp
    ProtocolFuzzSupport.cpp
    "${zudazev_src}/net/protocols/XBrimcastelAnnouncement.cpp"
    "${zudazev_src}/net/protocols/XBrimcastelMessage.cpp"
    "${zudazev_src}/services/XXMLUtilityTexts.cpp"
    "${zudazev_src}/services/XXMLUtilityParser.cpp"
    "${zudazev_src}/services/XXMLUtilityDecoder.cpp"
    "${zudazev_src}/services/XXMLUtilityReader.cpp"
    "${zudazev_src}/services/XConstantText.cpp"
    "${zudazev_src}/services/XUtilityConversions.cpp"
    "${zudazev_src}/services/XCLocale.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")
target_link_libraries(brimcastel_announcement_fuzz PRIVATE PkgConfig::FUZZ_JANSSON)
