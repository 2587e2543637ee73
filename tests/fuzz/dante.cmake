# Fuzz targets over the Dante stack's decoders of outside input; they build without the framework.

set(zudazev_dante_platform
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_error_posix.cpp"
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_time_posix.cpp"
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_sockaddr_posix.cpp"
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_socket_posix.cpp"
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_log.cpp"
    "${zudazev_src}/dante/libs/lib_dante/dt_log.cpp"
    "${zudazev_src}/dante/libs/lib_dante/sock_util.cpp")

zudazev_add_fuzz_target(dante_dgcp_arc_fuzz NO_JUCE SOURCES
    DanteDgcpArcFuzz.cpp
    ${zudazev_dante_platform}
    "${zudazev_src}/dante/dante_common/dc_name.cpp"
    "${zudazev_src}/dante/dante_common/dc_formats.cpp"
    "${zudazev_src}/dante/libs/lib_dgcp/dgcp.cpp"
    "${zudazev_src}/dante/libs/lib_arcp/arcp_node.cpp"
    "${zudazev_src}/dante/libs/lib_arcp/arcp_tx.cpp"
    "${zudazev_src}/dante/libs/lib_arcp/arcp_rx.cpp"
    "${zudazev_src}/dante/libs/lib_arcp/arcp_media.cpp")

zudazev_add_fuzz_target(dante_ddp_fuzz NO_JUCE SOURCES
    DanteDdpFuzz.cpp
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_error_posix.cpp"
    "${zudazev_src}/dante/dante_common/dante_access_control.cpp"
    "${zudazev_src}/dante/dante_common/dante_domains.cpp"
    "${zudazev_src}/dante/lib_ddp/ddp_packet.cpp"
    "${zudazev_src}/dante/lib_ddp/ddp_domain_lookup.cpp"
    "${zudazev_src}/dante/lib_ddp/ddp_domain_list.cpp"
    "${zudazev_src}/dante/lib_ddp/ddp_domain_payloads.cpp"
    "${zudazev_src}/dante/rodede_ddp/rodede_ddp_routing.cpp")

zudazev_add_fuzz_target(dante_conmon_fuzz NO_JUCE SOURCES
    DanteConmonFuzz.cpp
    ${zudazev_dante_platform}
    "${zudazev_src}/dante/dante_common/dc_name.cpp"
    "${zudazev_src}/dante/dante_common/dc_utils.cpp"
    "${zudazev_src}/dante/conmon/conmon_ipc.cpp"
    "${zudazev_src}/dante/conmon/conmon_message.cpp"
    "${zudazev_src}/dante/conmon/conmon_subscriptions.cpp"
    "${zudazev_src}/dante/conmon/vivavazo_messages/conmon_vivavazo.cpp")

zudazev_add_fuzz_target(dante_dgcp2_fuzz NO_JUCE SOURCES
    DanteDgcp2Fuzz.cpp
    ${zudazev_dante_platform}
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_strings.cpp"
    "${zudazev_src}/dante/libs/lib_dgcp2/dgcp2_message.cpp"
    "${zudazev_src}/dante/cmm/cmm_protocol.cpp")

zudazev_add_fuzz_target(dante_tls_frame_fuzz NO_JUCE SOURCES
    DanteTlsFrameFuzz.cpp
    "${zudazev_src}/dante/libs/lib_tls_client/tls_frame.cpp")

zudazev_add_fuzz_target(dante_adverts_fuzz NO_JUCE SOURCES
    DanteAdvertsFuzz.cpp
    ${zudazev_dante_platform}
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_strings.cpp"
    "${zudazev_src}/dante/dante_common/dc_utils.cpp"
    "${zudazev_src}/dante/libs/lib_dante/text_util.cpp"
    "${zudazev_src}/dante/libs/lib_dnssd/dt_txt.cpp"
    "${zudazev_src}/dante/libs/lib_dante_adverts/dante_adverts.cpp"
    "${zudazev_src}/dante/dante_browsing_api/db_via_advert.cpp")

zudazev_add_fuzz_target(dante_sap_sdp_fuzz NO_JUCE SOURCES
    DanteSapSdpFuzz.cpp
    ${zudazev_dante_platform}
    "${zudazev_src}/dante/libs/lib_dante/text_util.cpp"
    "${zudazev_src}/dante/libs/lib_sap/sdp.cpp")

find_package(PkgConfig REQUIRED)
pkg_check_modules(JANSSON REQUIRED IMPORTED_TARGET jansson)
zudazev_add_fuzz_target(dante_domain_list_fuzz NO_JUCE SOURCES
    DanteDomainListFuzz.cpp
    "${zudazev_src}/dante/platform_all/linux_gcc/platform_shared/aud_error_posix.cpp"
    "${zudazev_src}/dante/dante_common/dante_access_control.cpp"
    "${zudazev_src}/dante/dante_common/dante_domains.cpp"
    "${zudazev_src}/dante/libs/lib_dante/text_util.cpp"
    "${zudazev_src}/dante/lib_ddp/ddp_packet.cpp"
    "${zudazev_src}/dante/lib_ddp/ddp_domain_list.cpp"
    "${zudazev_src}/dante/dapi_core/ddh_domain_lists.cpp")
target_link_libraries(dante_domain_list_fuzz PRIVATE PkgConfig::JANSSON)
