/*
 * Checks how a JSON domain list becomes domain entries, above all how policy flags and a
 * capability mask turn into a policy and a word of access rights. object writes the text of one
 * domain, readJson parses a whole message and returns the list read from it, and the test runs a
 * table of combinations through both. The ad-hoc entry leads the list, so one valid object gives
 * two entries.
 */
#include "dante/dapi_core/ddh_domain_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace domain_lists_test
{
    std::vector<dante_domain_info_internal> readJson (const std::string& text)
    {
        json_error_t error {};
        json_t* message = json_loads (text.c_str(), 0, &error);
        EXPECT_NE (message, nullptr) << error.text;
        std::vector<dante_domain_info_internal> list;
        ddh_read_json_domain_list (message, list);
        json_decref (message);
        return list;
    }

    std::string object (int policyFlags, int accessPolicy, const std::string& caps, const std::string& valid)
    {
        return "{\"id16\": 4, \"uuid\": \"00112233445566778899aabbccddeeff\", \"name\": \"Hall\", \"ptpV1SubdomainName\": \"_DFLT\", \"policyFlags\": "
             + std::to_string (policyFlags) + ", \"accessPolicy\": " + std::to_string (accessPolicy) + ", \"capabilityMask\": {\"capCount\": 4, \"caps\": \""
             + caps + "\", \"validCaps\": \"" + valid + "\"}}";
    }
}

using namespace domain_lists_test;

TEST (DanteDomainLists, PoliciesAndRightsComeFromTheMessageAlone)
{
    struct Case { int flags; int access; const char* caps; const char* valid; uint32_t policy; uint32_t rights; };
    // Flags 0x2 and 0x4 trade places in the policy, while 0x1 and 0x8 keep theirs. Capability n
    // decides bit n + 1 of the rights, and bit 0 is set in every row: capabilities 24 and 25 give
    // 0x06000000, plus 0x1. In the first row policy 3 starts from all ones and loses bits 1 to 29,
    // which leaves 0xC0000001.
    const Case cases[] = {
        { 0x2, 3, "00000000", "ffffffff", 0x4, 0xC0000001u },  // every capability valid, none set
        { 0x4, 3, "ffffffff", "ffffffff", 0x2, 0xFFFFFFFFu },  // every capability valid and set
        { 0x9, 3, "00000000", "00000000", 0x9, 0xFFFFFFFFu },  // nothing valid: policy 3 grants all
        { 0x1, 1, "00000000", "00000000", 0x1, 0x00000001u },  // other policies start from nothing
        { 0x1, 1, "03000000", "03000000", 0x1, 0x00000007u },  // capabilities 0 and 1 (first byte) set
        { 0x1, 1, "00000003", "00000003", 0x1, 0x06000001u },  // capabilities 24 and 25 (last byte) set
    };

    for (const auto& c : cases)
    {
        const auto list = readJson ("{\"type\": \"domain_list\", \"domainItems\": [" + object (c.flags, c.access, c.caps, c.valid) + "]}");
        ASSERT_EQ (list.size(), 2u);
        EXPECT_EQ (list[0].id16, 0xFFFF) << "the ad-hoc entry comes first";
        EXPECT_EQ (list[1].domain_policy, c.policy) << c.flags;
        EXPECT_EQ (list[1].access_rights, c.rights) << c.access << " " << c.caps << "/" << c.valid;
    }

    // Invalid objects are skipped, the rest still read.
    const auto list = readJson ("{\"domainItems\": [{\"id16\": \"x\"}, {\"id16\": 1, \"uuid\": \"zz\"}, " + object (1, 3, "00", "ff") + "]}");
    EXPECT_EQ (list.size(), 2u);
}
