# The decoders of the Dante integration: the status messages of Dante devices into their records.
zudazev_add_fuzz_target(dante_status_fuzz SOURCES
    DanteStatusFuzz.cpp
    DanteStatusFuzzSupport.cpp
    "${zudazev_src}/net/dante/XDanteConmonStatus.cpp"
    "${zudazev_src}/net/dante/XDanteProcessDevice.cpp"
    "${zudazev_src}/dante/conmon/vivavazo_messages/conmon_vivavazo.cpp"
    "${zudazev_src}/services/XUtilityUTF8.cpp")
