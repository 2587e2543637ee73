# The generic control codec of 3rd-party devices over a protocol description read from XML;
# the logger, the utilities' texts and the XML writers are stood in for by
# ProtocolFuzzSupport.cpp and XmlWriterFuzzSupport.cpp.
zudazev_add_fuzz_target(generic_codec_fuzz SOURCES
    GenericCodecFuzz.cpp
    ProtocolFuzzSupport.cpp
    XmlWriterFuzzSupport.cpp
    "${zudazev_src}/services/XXMLUtilityTexts.cpp"
    HashFuzzSupport.cpp
    "${zudazev_src}/thirdparty/XGenericMessage.cpp"
    "${zudazev_src}/definitions/XGenericProtocolDescription.cpp"
    "${zudazev_src}/definitions/XGenericMessageDescription.cpp"
    "${zudazev_src}/definitions/XGenericParameterIDDescription.cpp"
    "${zudazev_src}/definitions/XGenericLookupTables.cpp"
    "${zudazev_src}/ids/XGenericParameterID.cpp"
    "${zudazev_src}/ids/XDSPParameterID.cpp"
    "${zudazev_src}/services/XXMLUtilityParser.cpp"
    "${zudazev_src}/services/XXMLUtilityDecoder.cpp"
    "${zudazev_src}/services/XXMLUtilityReader.cpp"
    "${zudazev_src}/services/XConstantText.cpp"
    "${zudazev_src}/services/XNumberScales.cpp"
    "${zudazev_src}/services/XUtilityConversions.cpp"
    "${zudazev_src}/services/XCLocale.cpp"
    "${zudazev_src}/services/XUtilityHashes.cpp"
    "${zudazev_src}/services/XUtilityPairBuffers.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")
