#include "dante/libs/lib_dante_adverts/dante_adverts.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <cstdio>
#include <cstring>

void dt_dnssd_txt_iterator_init (dt_dnssd_txt_iterator* iterator, const void* txt, uint16_t length)
{
    iterator->start = static_cast<const uint8_t*> (txt);
    iterator->position = iterator->start;
    iterator->total = length;
    iterator->remaining = length;
}

int dt_dnssd_txt_nvpair_unpack_next (dt_dnssd_txt_iterator* iterator, dt_dnssd_txt_nvpair* pair)
{
    if (iterator->remaining == 0 || iterator->position == nullptr || iterator->position[0] == 0)
        return 0;

    const uint8_t length = iterator->position[0];

    if (length >= iterator->remaining)
        return -3;

    std::memcpy (pair->buffer, iterator->position + 1, length);
    pair->buffer[length] = 0;
    iterator->position += 1 + length;
    iterator->remaining = (uint16_t) (iterator->remaining - 1 - length);
    pair->value_offset = 0;
    pair->value_length = 0;

    if (char* equals = static_cast<char*> (std::memchr (pair->buffer, '=', length)))
    {
        *equals = 0;
        pair->value_offset = (uint32_t) (equals - pair->buffer) + 1;
        pair->value_length = length - pair->value_offset;
    }

    return length;
}

const char* dt_dnssd_txt_nvpair_value (const dt_dnssd_txt_nvpair* pair, uint32_t* length)
{
    if (length != nullptr)
        *length = pair->value_length;

    return pair->value_offset != 0 ? pair->buffer + pair->value_offset : nullptr;
}

int dante_advert_txt_parse_version (dante_version* version, const char* value)
{
    if (value == nullptr || value[0] == 0)
    {
        *version = {};
        return 1;
    }

    unsigned major = 0, minor = 0, bugfix = 0;

    if (std::sscanf (value, "%u.%u.%u", &major, &minor, &bugfix) < 1)
        return 0;

    *version = { (uint8_t) major, (uint8_t) minor, (uint16_t) bugfix };
    return 1;
}

int dante_advert_txt_parse_string (char* text, const char* value)
{
    aud_strlcpy (text, value != nullptr ? value : "", DANTE_ADVERT_TEXT_SIZE);
    return 1;
}

int dante_advert_txt_parse_id64 (dante_id64* id, const char* value)
{
    if (value == nullptr || value[0] == 0)
    {
        *id = {};
        return 1;
    }

    return dante_id64_from_dnssd_text (id, value);
}

int dante_advert_txt_parse_id64_hex (dante_id64* id, const char* value)
{
    if (value == nullptr || value[0] == 0)
    {
        *id = {};
        return 1;
    }

    return dante_id64_from_hex_string (id, value) == AUD_SUCCESS ? 1 : 0;
}

int dante_advert_txt_parse_ipv4_addr (uint8_t* address, const char* value)
{
    if (value == nullptr)
        return 0;

    uint8_t parts[4] = {};
    const char* c = value;

    for (int i = 0; i < 4; ++i)
    {
        if (i > 0 && *c++ != '.')
            return 0;

        if (*c < '0' || *c > '9')
            return 0;

        unsigned number = 0;

        for (int digits = 0; *c >= '0' && *c <= '9'; ++c, ++digits)
        {
            number = number * 10 + (unsigned) (*c - '0');

            if (number > 255 || digits >= 3)
                return 0;
        }

        parts[i] = (uint8_t) number;
    }

    if (*c != 0)
        return 0;

    std::memcpy (address, parts, 4);
    return 1;
}

namespace adverts_impl
{
    template <typename Record, typename Handler>
    aud_error_t read_pairs (Record* advert, const void* txt, uint16_t length, Handler&& handle)
    {
        if (advert == nullptr || txt == nullptr)
            return AUD_ERR_INVALIDPARAMETER;

        std::memset (advert, 0, sizeof (*advert));
        dt_dnssd_txt_iterator iterator {};
        dt_dnssd_txt_iterator_init (&iterator, txt, length);
        dt_dnssd_txt_nvpair pair {};

        while (dt_dnssd_txt_nvpair_unpack_next (&iterator, &pair) > 0)
            handle (dt_dnssd_txt_nvpair_name (&pair), dt_dnssd_txt_nvpair_value (&pair, nullptr));

        return AUD_SUCCESS;
    }

    bool decimal16 (uint16_t* out, const char* value)
    {
        uint16_t number = 0;

        if (value == nullptr || aud_strto_uint16_with_range (value, &number, nullptr, 10, 65535, 0) != AUD_SUCCESS)
            return false;

        *out = number;
        return true;
    }

    bool hex32 (uint32_t* out, const char* value)
    {
        uint32_t number = 0;

        if (value == nullptr || aud_strto_uint32_with_range (value, &number, nullptr, 16, 0xFFFFFFFFu, 0) != AUD_SUCCESS)
            return false;

        *out = number;
        return true;
    }
}

aud_error_t dante_advert_txt_arcp_read (dante_advert_arcp* advert, const void* txt, uint16_t length)
{
    return adverts_impl::read_pairs (advert, txt, length, [advert] (const char* name, const char* value)
    {
        int read = 0;
        uint32_t flag = 0;

        if (std::strcmp (name, "arcp_vers") == 0)
            flag = DANTE_ADVERT_ARCP_VERS, read = dante_advert_txt_parse_version (&advert->arcp_vers, value);
        else if (std::strcmp (name, "arcp_min") == 0)
            flag = DANTE_ADVERT_ARCP_MIN, read = dante_advert_txt_parse_version (&advert->arcp_min, value);
        else if (std::strcmp (name, "router_vers") == 0)
            flag = DANTE_ADVERT_ARCP_ROUTER_VERS, read = dante_advert_txt_parse_version (&advert->router_vers, value);
        else if (std::strcmp (name, "router_info") == 0)
            flag = DANTE_ADVERT_ARCP_ROUTER_INFO, read = dante_advert_txt_parse_string (advert->router_info, value);
        else if (std::strcmp (name, "mf") == 0)
            flag = DANTE_ADVERT_ARCP_MF, read = dante_advert_txt_parse_id64 (&advert->manufacturer, value);
        else if (std::strcmp (name, "model") == 0)
            flag = DANTE_ADVERT_ARCP_MODEL, read = dante_advert_txt_parse_id64 (&advert->model, value);
        else if (std::strcmp (name, "router_debug") == 0)
            flag = DANTE_ADVERT_ARCP_ROUTER_DEBUG, read = dante_advert_txt_parse_string (advert->router_debug, value);

        if (read)
            advert->flags |= flag;
    });
}

aud_error_t dante_advert_txt_cmcp_read (dante_advert_cmcp* advert, const void* txt, uint16_t length)
{
    return adverts_impl::read_pairs (advert, txt, length, [advert] (const char* name, const char* value)
    {
        int read = 0;
        uint32_t flag = 0;

        if (std::strcmp (name, "cmcp_vers") == 0)
            flag = DANTE_ADVERT_CMCP_VERS, read = dante_advert_txt_parse_version (&advert->cmcp_vers, value);
        else if (std::strcmp (name, "cmcp_min") == 0)
            flag = DANTE_ADVERT_CMCP_MIN, read = dante_advert_txt_parse_version (&advert->cmcp_min, value);
        else if (std::strcmp (name, "id") == 0)
            flag = DANTE_ADVERT_CMCP_ID, read = dante_advert_txt_parse_id64_hex (&advert->instance_id.device_id, value);
        else if (std::strcmp (name, "process") == 0)
            flag = DANTE_ADVERT_CMCP_PROCESS, read = adverts_impl::decimal16 (&advert->instance_id.process_id, value);
        else if (std::strcmp (name, "vid") == 0)
            flag = DANTE_ADVERT_CMCP_VID, read = dante_advert_txt_parse_id64 (&advert->vendor_id, value);
        else if (std::strcmp (name, "vba") == 0)
            flag = DANTE_ADVERT_CMCP_VBA, read = dante_advert_txt_parse_ipv4_addr (advert->vba, value);
        else if (std::strcmp (name, "mf") == 0)
            flag = DANTE_ADVERT_CMCP_MF, read = dante_advert_txt_parse_id64 (&advert->manufacturer, value);
        else if (std::strcmp (name, "model") == 0)
            flag = DANTE_ADVERT_CMCP_MODEL, read = dante_advert_txt_parse_id64 (&advert->model, value);
        else if (std::strcmp (name, "server_vers") == 0)
            flag = DANTE_ADVERT_CMCP_SERVER_VERS, read = dante_advert_txt_parse_version (&advert->server_vers, value);
        else if (std::strcmp (name, "channels") == 0)
            flag = DANTE_ADVERT_CMCP_CHANNELS, read = adverts_impl::hex32 (&advert->channels, value);

        if (read)
            advert->flags |= flag;
    });
}
