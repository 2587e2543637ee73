#include "dante/libs/lib_sap/sdp.h"
#include "dante/libs/lib_dante/text_util.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_sockaddr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const sdp_type_handler_map k_sdp_type_handler_map[21] = {
    { 'v', "version", nullptr, SDP_ROW_REQUIRED },
    { 'o', "origin", sdp_type_origin_session_parser, SDP_ROW_REQUIRED },
    { 'c', "connection", sdp_type_connection_info_parser, 0 },
    { 's', "session name", sdp_type_session_name_parser, SDP_ROW_REQUIRED },
    { 'i', "session info", sdp_type_session_infor_parser, 0 },
    { 'u', "uri", nullptr, 0 },
    { 'e', "e-mail", nullptr, 0 },
    { 'p', "phone", nullptr, 0 },
    { 'c', "connection", sdp_type_connection_info_parser, SDP_ROW_REPEATS },
    { 'b', "bandwidth", nullptr, SDP_ROW_REPEATS },
    { 't', "time", sdp_type_session_timing_parser, SDP_ROW_REQUIRED | SDP_ROW_REPEATS | SDP_ROW_OPENS_SECTION },
    { 'r', "repeat", nullptr, SDP_ROW_REPEATS | SDP_ROW_IN_SECTION },
    { 'z', "time zone", nullptr, 0 },
    { 'k', "encryption key", nullptr, 0 },
    { 'a', "attribute", sdp_type_attribute_parser, SDP_ROW_REPEATS },
    { 'm', "media", sdp_type_media_infor_parser, SDP_ROW_REPEATS | SDP_ROW_OPENS_SECTION },
    { 'i', "title", sdp_type_media_title_parser, SDP_ROW_IN_SECTION },
    { 'c', "connection", sdp_type_connection_info_parser, SDP_ROW_REPEATS | SDP_ROW_IN_SECTION },
    { 'b', "bandwidth", nullptr, SDP_ROW_REPEATS | SDP_ROW_IN_SECTION },
    { 'k', "encryption key", nullptr, SDP_ROW_IN_SECTION },
    { 'a', "attribute", sdp_type_attribute_parser, SDP_ROW_REPEATS | SDP_ROW_IN_SECTION },
};

const sdp_type_handler_map k_sdp_type_handler_null = { 0, nullptr, nullptr, 0 };

namespace sdp_impl
{
    constexpr unsigned kRows = 21;

    bool is_letter (char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    /** A decimal number that fills the whole text, below the limit. */
    bool decimal_below (const char* text, uint64_t limit, uint64_t* out)
    {
        if (text == nullptr || text[0] < '0' || text[0] > '9')
            return false;

        errno = 0;
        char* end = nullptr;
        const unsigned long long value = std::strtoull (text, &end, 10);

        if (errno != 0 || *end != 0 || value >= limit)
            return false;

        *out = value;
        return true;
    }

    bool full_u64 (const char* text, uint64_t* out)
    {
        if (text == nullptr || text[0] < '0' || text[0] > '9')
            return false;

        errno = 0;
        char* end = nullptr;
        const unsigned long long value = std::strtoull (text, &end, 10);

        if (errno != 0 || *end != 0)
            return false;

        *out = value;
        return true;
    }

    bool dotted_ipv4 (const char* text, uint8_t* address)
    {
        uint32_t value = 0;

        if (aud_inet_aton (text, &value) != AUD_SUCCESS)
            return false;

        std::memcpy (address, &value, 4);
        return true;
    }

    /** Copies at most size - 1 characters; true when the text was cut. */
    bool copy_cut (char* field, size_t size, const char* text, size_t length)
    {
        const size_t take = length < size - 1 ? length : size - 1;
        std::memcpy (field, text, take);
        field[take] = 0;
        return length > take;
    }

    const char* attribute_text (const sdp_line* line) { return line->value; }
}

void sdp_parse_init (sdp_parse* reader, char* text, uint64_t length)
{
    reader->text = text;
    reader->length = length;
    reader->position = 0;
    reader->lines = 0;
}

aud_error_t sdp_parse_next_line (sdp_parse* reader, sdp_line* line)
{
    if (reader->position >= reader->length)
        return AUD_ERR_DONE;

    reader->lines++;
    const uint64_t at = reader->position;

    if (at + 2 >= reader->length || ! sdp_impl::is_letter (reader->text[at]) || reader->text[at + 1] != '=')
        return AUD_ERR_INVALIDDATA;

    uint64_t end = at + 2;

    while (end < reader->length && reader->text[end] != '\r' && reader->text[end] != '\n')
        ++end;

    if (end >= reader->length)
        return AUD_ERR_INVALIDDATA;

    reader->text[end] = 0;
    line->start = reader->text + at;
    line->value = reader->text + at + 2;
    line->type = reader->text[at];
    line->value_length = (uint32_t) (end - at - 2);
    ++end;

    while (end < reader->length && (reader->text[end] == '\r' || reader->text[end] == '\n'))
        ++end;

    reader->position = (uint32_t) end;
    return AUD_SUCCESS;
}

aud_error_t tokenise_line (sdp_tokens* tokens, const sdp_line* line, const char* prefix, uint64_t expected)
{
    const size_t prefix_length = std::strlen (prefix);

    if (std::strncmp (line->start, prefix, prefix_length) != 0)
        return AUD_ERR_INVALIDDATA;

    const char* rest = line->start + prefix_length;

    if (std::strlen (rest) > sizeof (tokens->copy) - 1)
        return AUD_ERR_TRUNCATED;

    std::strcpy (tokens->copy, rest);
    tokens->count = 0;
    char* cursor = tokens->copy;

    while (char* word = dt_get_next_word (cursor, &cursor))
    {
        if (tokens->count == 10)
            return AUD_ERR_TRUNCATED;

        tokens->words[tokens->count++] = word;
    }

    if (expected != 0 && tokens->count != expected)
        return AUD_ERR_INVALIDDATA;

    return AUD_SUCCESS;
}

aud_error_t tokenise_term (sdp_tokens* tokens, const char* text, char separator)
{
    if (std::strlen (text) > sizeof (tokens->copy) - 1)
        return AUD_ERR_TRUNCATED;

    std::strcpy (tokens->copy, text);
    tokens->count = 1;
    tokens->words[0] = tokens->copy;

    for (char* c = tokens->copy; *c != 0; ++c)
    {
        if (*c != separator)
            continue;

        if (tokens->count == 10)
            return AUD_ERR_TRUNCATED;

        *c = 0;
        tokens->words[tokens->count++] = c + 1;
    }

    return AUD_SUCCESS;
}

aud_error_t sdp_type_origin_session_parser (sdp_read_context* context, const sdp_line* line)
{
    sdp_tokens tokens;
    aud_error_t result = tokenise_line (&tokens, line, "o=", 6);

    if (result != AUD_SUCCESS)
        return result;

    if (std::strcmp (tokens.words[3], "IN") != 0 || std::strcmp (tokens.words[4], "IP4") != 0)
        return AUD_ERR_NOTSUPPORTED;

    sdp_descriptor* d = context->descriptor;
    d->origin_family = AUD_FAMILY_INET;
    uint64_t id = 0, version = 0;

    if (! sdp_impl::dotted_ipv4 (tokens.words[5], d->origin_address) || ! sdp_impl::full_u64 (tokens.words[1], &id) || ! sdp_impl::full_u64 (tokens.words[2], &version))
        return AUD_ERR_INVALIDDATA;

    d->origin_id = id;
    d->origin_version = version;
    sdp_impl::copy_cut (d->origin_user, sizeof (d->origin_user), tokens.words[0], std::strlen (tokens.words[0]));
    d->flags |= SDP_FLAG_ORIGIN;
    return AUD_SUCCESS;
}

aud_error_t sdp_type_connection_info_parser (sdp_read_context* context, const sdp_line* line)
{
    if (context->target == nullptr)
        return AUD_ERR_DONE;

    sdp_tokens tokens;
    aud_error_t result = tokenise_line (&tokens, line, "c=", 0);

    if (result != AUD_SUCCESS)
        return result;

    if (tokens.count < 1)
        return AUD_ERR_INVALIDDATA;

    if (std::strcmp (tokens.words[0], "IN") != 0)
        return AUD_ERR_NOTSUPPORTED;

    if (tokens.count != 3)
        return AUD_ERR_INVALIDDATA;

    if (std::strcmp (tokens.words[1], "IP4") != 0)
        return AUD_ERR_NOTSUPPORTED;

    sdp_tokens terms;
    result = tokenise_term (&terms, tokens.words[2], '/');

    if (result != AUD_SUCCESS)
        return result;

    if (terms.count > 3)
        return AUD_ERR_INVALIDDATA;

    uint8_t address[4] = {};
    uint64_t ttl = 0, count = 1;

    if (! sdp_impl::dotted_ipv4 (terms.words[0], address) || (terms.count > 1 && ! sdp_impl::decimal_below (terms.words[1], 256, &ttl))
        || (terms.count > 2 && ! sdp_impl::decimal_below (terms.words[2], 256, &count)))
        return AUD_ERR_INVALIDDATA;

    sdp_media* media = context->target;
    std::memcpy (media->connection_address, address, 4);
    media->ttl = (uint8_t) ttl;
    media->address_count = (uint8_t) count;

    if (context->media_level)
        media->flags |= SDP_FLAG_CONNECTION;
    else
        context->descriptor->flags |= SDP_FLAG_CONNECTION;

    return AUD_SUCCESS;
}

aud_error_t sdp_type_session_name_parser (sdp_read_context* context, const sdp_line* line)
{
    if (line->value_length == 0)
        return AUD_ERR_INVALIDDATA;

    const bool cut = sdp_impl::copy_cut (context->descriptor->name, sizeof (context->descriptor->name), line->value, line->value_length);
    return cut ? AUD_ERR_TRUNCATED : AUD_SUCCESS;
}

aud_error_t sdp_type_session_infor_parser (sdp_read_context* context, const sdp_line* line)
{
    if (line->value_length == 0)
        return AUD_ERR_INVALIDDATA;

    const bool cut = sdp_impl::copy_cut (context->descriptor->information, sizeof (context->descriptor->information), line->value, line->value_length);
    return cut ? AUD_ERR_TRUNCATED : AUD_SUCCESS;
}

aud_error_t sdp_type_session_timing_parser (sdp_read_context* context, const sdp_line* line)
{
    sdp_descriptor* d = context->descriptor;

    if ((d->flags & SDP_FLAG_TIMING) != 0)
        return AUD_ERR_ALREADY;

    if (line->value_length != 0)
    {
        unsigned long long start = 0, stop = 0;

        if (std::sscanf (line->value, "%llu %llu", &start, &stop) < 1)
            return AUD_ERR_INVALIDDATA;
    }

    d->flags |= SDP_FLAG_TIMING;
    return AUD_SUCCESS;
}

aud_error_t sdp_type_media_title_parser (sdp_read_context* context, const sdp_line* line)
{
    if (line->value_length == 0)
        return AUD_ERR_INVALIDDATA;

    if (context->target == nullptr)
        return AUD_ERR_DONE;

    const bool cut = sdp_impl::copy_cut (context->target->title, sizeof (context->target->title), line->value, line->value_length);
    return cut ? AUD_ERR_TRUNCATED : AUD_SUCCESS;
}

aud_error_t sdp_type_media_infor_parser (sdp_read_context* context, const sdp_line* line)
{
    sdp_tokens tokens;
    aud_error_t result = tokenise_line (&tokens, line, "m=", 0);

    if (result != AUD_SUCCESS)
        return result;

    if (tokens.count < 4)
        return AUD_ERR_INVALIDDATA;

    if (std::strcmp (tokens.words[0], "audio") != 0 || std::strcmp (tokens.words[2], "RTP/AVP") != 0)
        return AUD_ERR_NOTSUPPORTED;

    sdp_descriptor* d = context->descriptor;

    if (d->media_count != 0 && d->media_count >= d->group_size)
    {
        context->target = nullptr;
        return AUD_ERR_NOMEMORY;
    }

    if (d->media_count == 0 && d->group_size != 0)
        d->media[1] = d->media[0];

    sdp_media* media = &d->media[d->media_count++];
    context->target = media;
    context->media_level = 1;

    sdp_tokens terms;
    result = tokenise_term (&terms, tokens.words[1], '/');

    if (result != AUD_SUCCESS)
        return result;

    uint64_t port = 0, port_count = 1, payload = 0;

    if (terms.count > 2 || ! sdp_impl::decimal_below (terms.words[0], 65536, &port) || (terms.count > 1 && ! sdp_impl::decimal_below (terms.words[1], 65536, &port_count)))
        return AUD_ERR_INVALIDDATA;

    media->port = (uint16_t) port;
    media->port_count = (uint16_t) port_count;

    if (! sdp_impl::decimal_below (tokens.words[3], 256, &payload))
        return AUD_ERR_INVALIDDATA;

    media->payload_type = (uint8_t) payload;
    d->flags |= SDP_FLAG_AUDIO;
    return AUD_SUCCESS;
}

namespace sdp_impl
{
    aud_error_t parse_refclk (sdp_read_context* context, const char* rest)
    {
        sdp_tokens terms;
        const aud_error_t result = tokenise_term (&terms, rest, ':');

        if (result != AUD_SUCCESS)
            return result;

        if (std::strcmp (terms.words[0], "IEEE1588-2008") != 0)
            return AUD_ERR_NOTSUPPORTED;

        uint8_t identity[8] = {};

        if (terms.count < 2 || dt_hex_to_bytes_with_separator (terms.words[1], identity, 8, '-') != 8)
            return AUD_ERR_INVALIDDATA;

        sdp_media* media = context->target;

        if (! dt_eui48_from_eui64 (media->grandmaster, identity))
            return AUD_ERR_NOTSUPPORTED;

        media->ptp_domain[0] = 0;

        if (terms.count > 2)
        {
            const char* domain = terms.words[2];

            if (const char* after = dt_str_match_prefix (domain, "domain-nmbr="))
                domain = after;
            else if (const char* named = dt_str_match_prefix (domain, "domain-name="))
                domain = named;

            copy_cut (media->ptp_domain, sizeof (media->ptp_domain), domain, std::strlen (domain));
        }

        if (context->media_level)
            media->flags |= SDP_FLAG_REFCLK;
        else
            context->descriptor->flags |= SDP_FLAG_REFCLK;

        return AUD_SUCCESS;
    }

    aud_error_t parse_ptime (sdp_media* media, const char* value)
    {
        if (value[0] == 0)
        {
            media->packet_time = 0;
            media->flags |= SDP_FLAG_PTIME;
            return AUD_SUCCESS;
        }

        if (value[0] < '0' || value[0] > '9')
            return AUD_ERR_INVALIDDATA;

        uint64_t whole = 0;
        const char* c = value;

        for (; *c >= '0' && *c <= '9'; ++c)
            whole = whole * 10 + (uint64_t) (*c - '0');

        uint32_t fraction = 0;

        if (*c == '.')
        {
            uint32_t scale = 100;

            for (++c; *c >= '0' && *c <= '9'; ++c)
            {
                fraction += (uint32_t) (*c - '0') * scale;
                scale /= 10;
            }
        }

        media->packet_time = (uint32_t) (whole * 1000 + fraction);
        media->flags |= SDP_FLAG_PTIME;
        return AUD_SUCCESS;
    }
}

aud_error_t sdp_type_attribute_parser (sdp_read_context* context, const sdp_line* line)
{
    if (context->target == nullptr)
        return AUD_ERR_DONE;

    sdp_descriptor* d = context->descriptor;
    sdp_media* media = context->target;
    const char* text = sdp_impl::attribute_text (line);

    if (dt_str_match_prefix (text, "keywds") != nullptr)
    {
        const char* colon = std::strchr (text, ':');

        if (colon == nullptr)
            return AUD_ERR_INVALIDDATA;

        char copy[256];
        sdp_impl::copy_cut (copy, sizeof (copy), colon + 1, std::strlen (colon + 1));
        char* cursor = copy;

        while (char* word = dt_get_next_word (cursor, &cursor))
            if (std::strncmp (word, "Dante", std::strlen (word)) == 0)
                d->dante_keyword = 1;

        return AUD_SUCCESS;
    }

    if (dt_str_match_prefix (text, "rtpmap") != nullptr)
    {
        if (! context->media_level)
            return AUD_ERR_INVALIDDATA;

        if ((media->flags & SDP_FLAG_RTPMAP) != 0)
            return AUD_ERR_ALREADY;

        unsigned payload = 0, depth = 0, rate = 0, channels = 0;

        if (std::sscanf (line->start, "a=rtpmap:%u L%u/%u/%u", &payload, &depth, &rate, &channels) != 4)
            return AUD_SUCCESS;

        if (payload != media->payload_type || (depth != 16 && depth != 24 && depth != 32))
            return AUD_ERR_NOTSUPPORTED;

        media->bit_depth = (uint16_t) depth;
        media->sample_rate = rate;
        media->channels = (uint16_t) channels;
        media->flags |= SDP_FLAG_RTPMAP;
        return AUD_SUCCESS;
    }

    if (std::strcmp (text, "sendonly") == 0 || std::strcmp (text, "recvonly") == 0 || std::strcmp (text, "sendrecv") == 0)
    {
        media->direction = text[0] == 's' ? (text[4] == 'o' ? SDP_DIRECTION_SENDONLY : SDP_DIRECTION_SENDRECV) : SDP_DIRECTION_RECVONLY;
        return AUD_SUCCESS;
    }

    if (dt_str_match_prefix (text, "ptime") != nullptr)
    {
        if (! context->media_level)
            return AUD_ERR_INVALIDDATA;

        if ((media->flags & SDP_FLAG_PTIME) != 0)
            return AUD_ERR_ALREADY;

        const char* value = dt_str_match_prefix (line->start, "a=ptime:");
        return sdp_impl::parse_ptime (media, value != nullptr ? value : "");
    }

    if (const char* rest = dt_str_match_prefix (text, "ts-refclk:ptp="))
        return sdp_impl::parse_refclk (context, rest);

    if (dt_str_match_prefix (text, "mediaclk") != nullptr)
    {
        unsigned offset = 0;

        if (std::sscanf (line->start, "a=mediaclk:direct=%u", &offset) != 1)
            return AUD_ERR_INVALIDDATA;

        media->media_clock_offset = offset;

        if (context->media_level)
            media->flags |= SDP_FLAG_MEDIACLK;
        else
            d->flags |= SDP_FLAG_MEDIACLK;

        return AUD_SUCCESS;
    }

    if (dt_str_match_prefix (text, "group") != nullptr)
    {
        if (context->media_level)
            return AUD_ERR_INVALIDDATA;

        const char* colon = std::strchr (text, ':');

        if (colon == nullptr)
            return AUD_ERR_INVALIDDATA;

        sdp_tokens terms;
        const aud_error_t result = tokenise_term (&terms, colon, ' ');

        if (result != AUD_SUCCESS)
            return result;

        if (terms.count < 2)
            return AUD_ERR_INVALIDDATA;

        if (std::strcmp (terms.words[0], ":DUP") != 0)
            return AUD_ERR_NOTSUPPORTED;

        d->group_size = terms.count > 2 ? 2 : 1;

        for (uint8_t i = 0; i < d->group_size; ++i)
            sdp_impl::copy_cut (d->group_ids[i], sizeof (d->group_ids[i]), terms.words[1 + i], std::strlen (terms.words[1 + i]));

        d->flags |= SDP_FLAG_DUP_GROUP;
        return AUD_SUCCESS;
    }

    if (dt_str_match_prefix (text, "mid") != nullptr)
    {
        if (! context->media_level)
            return AUD_ERR_INVALIDDATA;

        if (d->group_size == 0)
            return AUD_ERR_NOTSUPPORTED;

        const char* colon = std::strchr (text, ':');

        if (colon == nullptr)
            return AUD_ERR_INVALIDDATA;

        if (d->media_count == 0 || d->media_count > 2 || std::strcmp (colon + 1, d->group_ids[d->media_count - 1]) != 0)
            return AUD_ERR_INVALIDDATA;

        media->flags |= SDP_FLAG_MID;
        return AUD_SUCCESS;
    }

    return AUD_ERR_NOTSUPPORTED;
}

aud_error_t sdp_descriptor_read (sdp_descriptor* descriptor, char* text, uint64_t length)
{
    std::memset (descriptor, 0, sizeof (*descriptor));
    sdp_parse reader;
    sdp_parse_init (&reader, text, length);
    sdp_read_context context { descriptor, &descriptor->media[0], 0 };
    sdp_line line {};

    if (sdp_parse_next_line (&reader, &line) != AUD_SUCCESS || line.type != 'v')
        return AUD_ERR_INVALIDDATA;

    uint64_t version = 0;

    if (! sdp_impl::decimal_below (line.value, 1, &version))
        return AUD_ERR_NOTSUPPORTED;

    unsigned current = 1;
    unsigned section = 0;  // the row that opened the open section, 0 for none
    bool matched = false;
    uint32_t group = 0, last_group = 0;
    bool section_enabled = true;

    for (;;)
    {
        const aud_error_t next = sdp_parse_next_line (&reader, &line);

        if (next == AUD_ERR_DONE)
            return AUD_SUCCESS;

        if (next != AUD_SUCCESS)
            return next;

        unsigned r = current;
        const sdp_type_handler_map* row = nullptr;

        while (row == nullptr)
        {
            if (r >= sdp_impl::kRows)
                return AUD_SUCCESS;

            const sdp_type_handler_map& candidate = k_sdp_type_handler_map[r];

            if (line.type == candidate.type)
            {
                if (section == 0 && (candidate.flags & SDP_ROW_IN_SECTION) != 0)
                {
                    matched = false;
                    ++r;
                    continue;
                }

                if ((candidate.flags & SDP_ROW_OPENS_SECTION) != 0)
                {
                    section = r;
                    current = r + 1;
                    ++group;
                }
                else
                {
                    current = (candidate.flags & SDP_ROW_REPEATS) != 0 ? r : r + 1;
                }

                matched = true;
                row = &candidate;
                break;
            }

            if ((candidate.flags & SDP_ROW_REQUIRED) != 0 && ! matched)
                return AUD_ERR_INVALIDDATA;

            matched = false;

            if (section != 0 && (r + 1 >= sdp_impl::kRows || (k_sdp_type_handler_map[r + 1].flags & SDP_ROW_IN_SECTION) == 0))
            {
                r = section;
                section = 0;
                ++group;
                matched = true;
                continue;
            }

            ++r;
        }

        if (group != last_group)
        {
            section_enabled = true;
            last_group = group;
        }
        else if (section != 0 && ! section_enabled)
        {
            continue;
        }

        if (row->parser == nullptr)
            continue;

        const aud_error_t result = row->parser (&context, &line);

        if (result == AUD_SUCCESS)
            continue;

        if (result == AUD_ERR_NOMEMORY || result == AUD_ERR_TRUNCATED || result == AUD_ERR_NOTSUPPORTED || result == AUD_ERR_ALREADY)
        {
            if ((row->flags & SDP_ROW_OPENS_SECTION) != 0)
                section_enabled = false;

            continue;
        }

        return result;
    }
}

aud_error_t sdp_parsed_buffer__new (const char* text, uint32_t length, sdp_parsed_buffer** out)
{
    if (text == nullptr || length == 0 || out == nullptr)
        return AUD_ERR_INVALIDPARAMETER;

    auto* buffer = static_cast<sdp_parsed_buffer*> (std::calloc (1, sizeof (sdp_parsed_buffer)));

    if (buffer == nullptr)
        return AUD_ERR_NOMEMORY;

    buffer->length = length;
    buffer->text = static_cast<char*> (std::malloc (length));

    if (buffer->text == nullptr)
    {
        std::free (buffer);
        return AUD_ERR_NOMEMORY;
    }

    std::memcpy (buffer->text, text, length);
    const aud_error_t result = sdp_descriptor_read (&buffer->descriptor, buffer->text, length);

    if (result != AUD_SUCCESS)
    {
        sdp_parsed_buffer__delete (buffer);
        return result;
    }

    *out = buffer;
    return AUD_SUCCESS;
}

void sdp_parsed_buffer__delete (sdp_parsed_buffer* buffer)
{
    if (buffer == nullptr)
        return;

    std::free (buffer->text);
    std::free (buffer);
}

const sdp_descriptor* sdp_parsed_buffer__get (const sdp_parsed_buffer* buffer)
{
    return buffer != nullptr ? &buffer->descriptor : nullptr;
}

int sdp_parsed_buffer__compare (const sdp_parsed_buffer* a, const sdp_parsed_buffer* b)
{
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : 1;

    if (a->length != b->length)
        return 1;

    // The copies had their line ends replaced alike, so equal texts still compare equal.
    return std::memcmp (a->text, b->text, a->length) != 0 ? 1 : 0;
}

aud_error_t parse_sap_header (const uint8_t* datagram, size_t length, sap_header* header, const uint8_t** sdp, size_t* sdp_length)
{
    static const char kPayloadType[16] = "application/sdp";
    const size_t authentication = datagram != nullptr && length >= 2 ? 4u * datagram[1] : 0;
    const bool ok = datagram != nullptr && length >= 8 && length > 24 + authentication && (datagram[0] & 0xE3) == 0x20
                 && (datagram[2] != 0 || datagram[3] != 0) && (datagram[4] | datagram[5] | datagram[6] | datagram[7]) != 0
                 && std::memcmp (datagram + 8 + authentication, kPayloadType, 16) == 0;

    if (! ok)
    {
        std::printf ("%s : sanity check error\n", "parse_sap_header");
        return AUD_ERR_INVALIDDATA;
    }

    header->message_type = (datagram[0] & 0x04) != 0 ? SAP_MESSAGE_DELETION : SAP_MESSAGE_ANNOUNCEMENT;
    header->hash = (uint16_t) (datagram[2] | (datagram[3] << 8));
    std::memcpy (header->origin, datagram + 4, 4);
    *sdp = datagram + 24 + authentication;
    *sdp_length = length - 24 - authentication;
    return AUD_SUCCESS;
}
