#pragma once

// The TXT record of a via service ("_netaudio-via._tcp"), read by DNS-SD browsing and by the
// browsing over the Domain Manager.

#include "dante/libs/lib_dante_adverts/dante_adverts.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_env.h"

/** Reads "id" (16 hexadecimal digits), "process", "vers_min" and "vers_curr"; INVALIDDATA
    (logged) when one of them is missing or bad. */
aud_error_t parse_via_txt_record (aud_env* env, const char* device_name, const uint8_t* txt, uint16_t txt_length, dante_instance_id* instance_id,
                                  dante_version* min_version, dante_version* current_version);
