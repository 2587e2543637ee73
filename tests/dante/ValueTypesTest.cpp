/*
 * Checks plain value types: names, ids, audio formats, capability masks and domain ids. The tests
 * share no state, but within a test the calls build on each other, since many expectations concern
 * what a call leaves in its target after success, truncation or refusal. Tables of cases cover the
 * text rules.
 */
#include "dante/dante_common/dante_types.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST (DanteNames, ValidityCopyAndUpdate)
{
    struct Case { std::string text; bool device; bool channel; };
    // A device name takes no space and no hyphen at either end, where a channel name takes both.
    // Neither accepts a dot, an equals sign or an at sign, and both need 1 to 31 characters.
    const Case cases[] = {
        { "Amp-1", true, true },
        { "-Amp", false, true },
        { "Amp-", false, true },
        { "Amp 1", false, true },
        { "Mic 1 (L)", false, true },
        { "Ch.1", false, false },
        { "A=B", false, false },
        { "a@b", false, false },
        { std::string (31, 'a'), true, true },
        { std::string (32, 'a'), false, false },
        { "", false, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (dante_name_is_valid_device_name (c.text.c_str()), c.device) << c.text;
        EXPECT_EQ (dante_name_is_valid_channel_or_label_name (c.text.c_str()), c.channel) << c.text;
    }

    EXPECT_TRUE (dante_name_equals ("Stage", "STAGE"));
    EXPECT_FALSE (dante_name_equals ("Stage", nullptr));
    char field[DANTE_NAME_LENGTH] = "Stage";
    // The result tells whether the field changed. A difference in case alone is no change, so the
    // old spelling stays.
    EXPECT_EQ (dante_name_update (field, "STAGE"), 0);
    EXPECT_STREQ (field, "Stage");
    EXPECT_EQ (dante_name_update (field, "Booth"), 1);
    EXPECT_EQ (dante_name_update (field, ""), 1);
    EXPECT_EQ (dante_name_update (field, nullptr), 0);

    // Two failures with different outcomes: a name that is too long is cut to the 31 characters
    // that fit before the terminator, while a forbidden character empties the field.
    EXPECT_EQ (dante_name_copy (field, std::string (40, 'x').c_str()), AUD_ERR_TRUNCATED);
    EXPECT_EQ (std::strlen (field), 31u);
    EXPECT_EQ (dante_name_copy (field, "a.b"), AUD_ERR_INVALIDDATA);
    EXPECT_STREQ (field, "");
    EXPECT_EQ (dante_name_copy (nullptr, "a"), AUD_ERR_INVALIDPARAMETER);
    char advertised[DANTE_ADVERTISED_NAME_LENGTH];
    EXPECT_EQ (dante_advertised_name_copy (advertised, std::string (40, 'y').c_str()), AUD_ERR_TRUNCATED);
    EXPECT_EQ (std::strlen (advertised), 39u);
}

TEST (DanteIdentifiers, TextFormsRoundTrip)
{
    struct Case { dante_id64 id; const char* text; };
    // Ids of plain characters are written as text, others as an underscore and hex digits.
    // Trailing zero bytes are dropped, but an id of zeros keeps one, hence _00. A leading
    // underscore would read as the hex marker, so that id is written in hex: '_' is 5f and 'b' is
    // 62.
    const Case cases[] = {
        { { { 0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56 } }, "_001dc1fffe123456" },
        { { { 'a', 'b', 'c', 0, 0, 0, 0, 0 } }, "abc" },
        { { { 0, 0, 0, 0, 0, 0, 0, 0 } }, "_00" },
        { { { 'A', '_', '9', '-', 0, 0, 0, 0 } }, "A_9-" },
        { { { '_', 'b', 0, 0, 0, 0, 0, 0 } }, "_5f62" },
    };

    for (const auto& c : cases)
    {
        char text[18];
        EXPECT_STREQ (dante_id64_to_dnssd_text (&c.id, text), c.text);
        dante_id64 back {};
        ASSERT_EQ (dante_id64_from_dnssd_text (&back, text), 1) << text;
        EXPECT_EQ (std::memcmp (back.data, c.id.data, 8), 0) << text;
    }

    dante_id64 id {};
    ASSERT_EQ (dante_id64_from_dnssd_text (&id, "_001d"), 1);
    EXPECT_EQ (std::memcmp (id.data, "\x00\x1d\x00\x00\x00\x00\x00\x00", 8), 0);

    // In order: an odd digit count, no digits, a non-hex digit, nine bytes in hex, nine characters
    // of text, and nothing.
    for (const char* bad : { "_0", "_", "_0g", "_001122334455667788", "123456789", "" })
        EXPECT_EQ (dante_id64_from_dnssd_text (&id, bad), 0) << bad;

    ASSERT_EQ (dante_id64_from_hex_string (&id, " 0x001DC1FFFE123456"), AUD_SUCCESS);
    EXPECT_EQ (std::memcmp (id.data, "\x00\x1d\xc1\xff\xfe\x12\x34\x56", 8), 0);
    EXPECT_EQ (dante_id64_from_hex_string (&id, "001DC1"), AUD_ERR_INVALIDDATA);

    // The refused short string above left id as it was, and the text expected below depends on
    // that.
    const dante_instance_id instance { id, 3 };
    char text[23];
    EXPECT_STREQ (dante_instance_id_to_string (&instance, text), "001dc1fffe123456:3");
}

TEST (DanteFormats, EncodingsAndLegacyList)
{
    dante_formats formats {};
    dante_formats_add_encoding (&formats, 24);
    dante_formats_add_encoding (&formats, 16);
    dante_formats_add_encoding (&formats, 32);
    // The first encoding added becomes the native one, and later ones do not replace it. The three
    // together make pcm_map 0x02 + 0x04 + 0x08 = 0x0E, and none enters the list.
    EXPECT_EQ (formats.native_encoding, 24);
    EXPECT_EQ (formats.pcm_native_encoding, 24);
    EXPECT_EQ (formats.pcm_map, 0x0E);
    EXPECT_EQ (formats.num_encodings, 0);
    dante_legacy_encodings legacy {};
    EXPECT_EQ (dante_formats_get_legacy_encodings (&formats, &legacy), 1);
    EXPECT_EQ (legacy.encodings[0], 24);

    dante_formats listed {};

    for (uint16_t e : { 900, 100, 800, 200, 700, 300, 600, 400 })
        EXPECT_EQ (dante_formats_add_encoding (&listed, e), AUD_SUCCESS);

    EXPECT_EQ (dante_formats_add_encoding (&listed, 500), AUD_ERR_TRUNCATED);
    // A value already present succeeds although all 8 places are taken, so the search for
    // duplicates has to come before the check for room.
    EXPECT_EQ (dante_formats_add_encoding (&listed, 100), AUD_SUCCESS);
    EXPECT_EQ (listed.num_encodings, 8);
    EXPECT_EQ (listed.encodings[0], 100);
    EXPECT_EQ (listed.encodings[7], 900);
    EXPECT_TRUE (dante_formats_equals (&listed, &listed));
    EXPECT_FALSE (dante_formats_equals (&listed, &formats));
    EXPECT_FALSE (dante_formats_equals (&listed, nullptr));
}

TEST (DanteCapabilitiesAndDomains, CopyAndParse)
{
    dante_capability_mask mask {};
    dante_capability_mask_init (&mask);
    EXPECT_TRUE (dante_capability_mask_isvalid (&mask, 28));
    EXPECT_FALSE (dante_capability_mask_isvalid (&mask, 29));
    dante_capability_mask source {};
    source.length = 2;
    source.valid[0] = 0x0F; source.valid[1] = 0x01;
    source.set[0] = 0x03;
    // The error does not mean that nothing was copied: the source's two bytes arrive, the target
    // keeps its length of 4, and the bytes the source lacks are cleared.
    EXPECT_EQ (dante_capability_mask_copy (&mask, &source), AUD_ERR_TRUNCATED);
    EXPECT_EQ (mask.length, 4);
    EXPECT_EQ (mask.valid[0], 0x0F);
    EXPECT_EQ (mask.valid[2], 0);
    EXPECT_EQ (mask.valid[3], 0);
    EXPECT_TRUE (dante_capability_mask_isset (&mask, 1));
    EXPECT_FALSE (dante_capability_mask_isset (&mask, 2));

    dante_domain_uuid uuid {};
    ASSERT_EQ (dante_domain_uuid_from_hex ("00112233445566778899AABBCCDDEEFF", &uuid), AUD_SUCCESS);
    EXPECT_EQ (uuid.data[15], 0xFF);
    EXPECT_EQ (dante_domain_uuid_cmp (&uuid, &DANTE_DOMAIN_UUID_ADHOC), -1);
    EXPECT_EQ (dante_domain_uuid_cmp (&DANTE_DOMAIN_UUID_ADHOC, &uuid), 1);

    for (const char* bad : { "0011223344556677889900AABBCCDDE", "00112233445566778899AABBCCDDEEFF ", "00112233445566778899AABBCCDDEEFG" })
    {
        EXPECT_EQ (dante_domain_uuid_from_hex (bad, &uuid), AUD_ERR_INVALIDDATA) << bad;
        // After a failed parse the target holds the NONE value, not the id parsed above. One digit
        // too few, a trailing space and a non-hex digit are refused alike.
        EXPECT_TRUE (dante_domain_uuid_equals (&uuid, &DANTE_DOMAIN_UUID_NONE));
    }
}
