# The control-logic decoders of outside bytes: numbers, decimal text, fields, targets.
zudazev_add_fuzz_target(logic_codec_fuzz SOURCES
    LogicCodecFuzz.cpp
    "${zudazev_src}/model/logic/XCTLByteCodec.cpp"
    "${zudazev_src}/services/XCLocale.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")
