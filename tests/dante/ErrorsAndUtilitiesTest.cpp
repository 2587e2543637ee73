#include "dante/libs/lib_dante/cvector_char.h"
#include "dante/libs/lib_dante/dt_log.h"
#include "dante/libs/lib_dante/text_util.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_linked_list.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_string.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <regex>

TEST (DanteErrors, MessagesNamesAndSystemMapping)
{
    aud_errbuf_t text;
    EXPECT_STREQ (aud_error_message (AUD_ERR_NOTFOUND, text), "object or item not found: (0x000b=NOTFOUND)");
    EXPECT_STREQ (aud_error_message (AUD_SUCCESS, text), "success");
    errno = EAGAIN;
    EXPECT_EQ (std::string (aud_error_message (AUD_ERR_SYSTEM, text)),
               "System error: " + std::string (std::strerror (EAGAIN)) + ": (0x" + (EAGAIN < 16 ? "000" : "00") + [] { char h[8]; std::snprintf (h, sizeof (h), "%x", EAGAIN); return std::string (h); }() + ")");
    EXPECT_STREQ (aud_error_get_name (AUD_ERR_BANDWIDTH_EXCEEDED), "BANDWIDTH_EXCEEDED");
    EXPECT_EQ (aud_error_get_name (52), nullptr);
    EXPECT_EQ (aud_error_get_description (999), nullptr);

    struct Case { int system; aud_error_t code; };
    const Case cases[] = { { 0, AUD_SUCCESS }, { EEXIST, AUD_ERR_ALREADY }, { EAGAIN, AUD_ERR_TIMEDOUT }, { EPERM, AUD_ERR_ACCES },
                           { ECONNREFUSED, AUD_ERR_CONNREFUSED }, { EOVERFLOW, AUD_ERR_SYSTEM } };

    for (const auto& c : cases)
        EXPECT_EQ (aud_error_from_system_error (c.system), c.code) << c.system;
}

TEST (DanteLogs, EnvironmentLogAndDebugLogLevels)
{
    EXPECT_STREQ (aud_loglevel_to_string (9), "Undef");
    EXPECT_STREQ (aud_loglevel_to_string (3), "Warning");

    aud_log_t* log = aud_log_new();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    aud_log (log, AUD_LOGLEVEL_ERROR, "%s: dropped", "test");
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    log->max_level = 7;
    log->stderr_max = 3;
    log->timestamp_flags = 0;
    testing::internal::CaptureStderr();
    aud_log (log, AUD_LOGLEVEL_WARNING, "%s: shown", "test");
    aud_log (log, AUD_LOGLEVEL_INFO, "%s: above the sink", "test");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "Warning test: shown\n");
    aud_log_delete (log);

    testing::internal::CaptureStderr();
    dt_log (DT_LOG_WARNING, "%s", "check the cable");
    dt_log (DT_LOG_NOTICE, "%s", "not shown");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE (std::regex_match (written, std::regex ("[A-Z][a-z]{2} [ 0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} Warning: check the cable\n"))) << written;
}

namespace
{
    struct Item { int value; aud_list_node node; };
}

TEST (DanteLists, NodesMoveBetweenLists)
{
    aud_list first {}, second {};
    Item a { 1, {} }, b { 2, {} }, c { 3, {} };

    for (Item* item : { &a, &b, &c })
    {
        item->node.data = item;
        aud_list_insert_tail (&first, &item->node);
    }

    aud_list_insert_head (&second, &b.node);
    EXPECT_EQ (first.count, 2u);
    EXPECT_EQ (second.count, 1u);
    aud_list_insert_after (&c.node, &b.node);
    EXPECT_EQ (first.tail, &b.node);
    EXPECT_EQ (second.count, 0u);
    EXPECT_EQ (aud_list_remove (&a.node), &first);
    EXPECT_EQ (aud_list_remove (&a.node), nullptr);
    EXPECT_EQ (first.head, &c.node);
}

TEST (DanteByteVector, GrowsExactlyAndAssigns)
{
    vector_char vector;
    vector_char__init (&vector);
    ASSERT_EQ (vector.funcs->assign (&vector, "abcde", 5), 1);
    EXPECT_EQ (vector.capacity, 5u);
    ASSERT_EQ (vector.funcs->insert_bulk (&vector, 10, "xyz", 3), 1);
    EXPECT_EQ (vector.capacity, 8u);
    EXPECT_EQ (std::string (vector.data, vector.size), "abcdexyz");
    vector.funcs->erase_bulk (&vector, 1, 2);
    EXPECT_EQ (std::string (vector.data, vector.size), "adexyz");
    vector.funcs->insert (&vector, 0, '>');
    EXPECT_EQ (*vector.funcs->at (&vector, 0), '>');
    vector.funcs->clear (&vector);
    EXPECT_EQ (vector.data, nullptr);
    EXPECT_TRUE (vector.funcs->is_empty (&vector));
}

TEST (DanteStrings, BoundedTextAndNumbers)
{
    char buffer[8] = "ab";
    EXPECT_EQ (aud_strl_concat (buffer, sizeof (buffer), "cdef", "ghij", (const char*) nullptr), 10u);
    EXPECT_STREQ (buffer, "abcdefg");
    EXPECT_EQ (aud_strl_concat (nullptr, 0, "abc", "de", (const char*) nullptr), 5u);

    uint16_t value = 0;
    EXPECT_EQ (aud_strto_uint16_with_range ("70000", &value, nullptr, 10, 65535, 0), AUD_ERR_RANGE);
    EXPECT_EQ (value, 4464);
    EXPECT_EQ (aud_strto_uint16_with_range ("0", &value, nullptr, 10, 65535, 0), AUD_SUCCESS);
    EXPECT_EQ (aud_strto_uint16_with_range ("xyz", &value, nullptr, 10, 65535, 0), AUD_ERR_NODATA);
    EXPECT_EQ (aud_strto_uint16_with_range ("5", &value, nullptr, 10, 65535, 6), AUD_ERR_RANGE);

    const uint32_t ascii[] = { 0x48, 0x49, 0 };
    const uint32_t wide[] = { 0x48, 0x3A9, 0 };
    char text[32];
    aud_wchar_print_to_ascii_or_hex (ascii, text, sizeof (text));
    EXPECT_STREQ (text, "HI");
    aud_wchar_print_to_ascii_or_hex (wide, text, sizeof (text));
    EXPECT_STREQ (text, "0048 03a9");
    aud_wchar_print_to_ascii_or_hex (wide, text, 7);
    EXPECT_STREQ (text, "0048 0");
}

TEST (DanteText, WordsPrefixesHexAndEui)
{
    char line[] = "  first second";
    char* rest = nullptr;
    EXPECT_STREQ (dt_get_next_word (line, &rest), "first");
    EXPECT_STREQ (rest, "second");
    EXPECT_STREQ (dt_get_next_word (rest, &rest), "second");
    EXPECT_EQ (dt_get_next_word (rest, &rest), nullptr);
    EXPECT_STREQ (dt_str_match_prefix ("arcp_vers=2.8", "arcp_vers="), "2.8");
    EXPECT_EQ (dt_str_match_prefix ("abc", ""), nullptr);
    EXPECT_EQ (dt_str_prefix_len_non_whitespace ("abc def"), 3u);

    uint8_t bytes[6] = { 9, 9, 9, 9, 9, 9 };
    EXPECT_EQ (dt_hex_to_bytes ("0a1", bytes, 4), 4u);
    EXPECT_EQ (std::memcmp (bytes, "\x0a\x10\x00\x00", 4), 0);
    EXPECT_EQ (dt_hex_to_bytes ("0g", bytes, 4), 0u);
    EXPECT_EQ (dt_hex_to_bytes_with_separator ("00:1d:c1", bytes, 6, ':'), 3u);
    EXPECT_EQ (dt_hex_to_bytes_with_separator ("00-1d", bytes, 6, ':'), 1u);

    const uint8_t eui64[] = { 0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x12, 0x34, 0x56 };
    uint8_t eui48[6];
    EXPECT_TRUE (dt_eui48_from_eui64 (eui48, eui64));
    EXPECT_EQ (std::memcmp (eui48, "\x00\x1d\xc1\x12\x34\x56", 6), 0);
}
