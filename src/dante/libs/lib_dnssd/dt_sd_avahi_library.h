#pragma once

// The mDNS daemon's client library, loaded at the first DNS-SD use instead of at program start:
// it brings in the system bus library and its dependencies, which nothing before the first
// browse needs. Each entry has the type of the header's declaration.

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/strlst.h>

#define DT_SD_AVAHI_FUNCTIONS(X)                                                                                                         \
    X (avahi_client_new)                                                                                                                 \
    X (avahi_client_free)                                                                                                                \
    X (avahi_client_errno)                                                                                                               \
    X (avahi_service_browser_new)                                                                                                        \
    X (avahi_service_browser_free)                                                                                                       \
    X (avahi_service_browser_get_client)                                                                                                 \
    X (avahi_service_resolver_new)                                                                                                       \
    X (avahi_service_resolver_free)                                                                                                      \
    X (avahi_service_resolver_get_client)                                                                                                \
    X (avahi_record_browser_new)                                                                                                         \
    X (avahi_record_browser_free)                                                                                                        \
    X (avahi_record_browser_get_client)                                                                                                  \
    X (avahi_string_list_serialize)

struct dt_sd_avahi_library
{
#define DT_SD_AVAHI_ENTRY(name) decltype (&::name) name;
    DT_SD_AVAHI_FUNCTIONS (DT_SD_AVAHI_ENTRY)
#undef DT_SD_AVAHI_ENTRY
};

/** The library's functions, loaded by the first call from any thread and kept for the process's
    life; null when the library or one of its functions cannot be had (logged once, as an error). */
const dt_sd_avahi_library* dt_sd_avahi_library_get();

/** For tests: the file loaded instead of the system's client library (the text is kept, not
    copied). Only a call before the first dt_sd_avahi_library_get has an effect. */
void dt_sd_avahi_library_set_file (const char* file);
