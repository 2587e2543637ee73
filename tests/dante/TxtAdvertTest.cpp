/*
 * Builds TXT records by hand and checks how the advert readers and the lower-level record
 * functions take them apart. Two helpers parse a record and insist that the call itself succeeds,
 * so a bad value is recognised by its missing flag, not by an error code. Later tests damage the
 * structure of a record and look up single keys.
 */
#include "dante/libs/lib_dante_adverts/dante_adverts.h"
#include "dante/libs/lib_dnssd/dt_sd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    /** A TXT record as received: each string behind its length byte. */
    std::string txt (const std::vector<std::string>& strings)
    {
        std::string bytes;

        for (const auto& text : strings)
        {
            // The length is a single byte, so a string may have at most 255 characters.
            bytes.push_back ((char) text.size());
            bytes += text;
        }

        return bytes;
    }

    // Expects success even for a record with a malformed value: the reader passes over it and
    // leaves its flag clear.
    dante_advert_cmcp readConmon (const std::string& record)
    {
        dante_advert_cmcp advert {};
        EXPECT_EQ (dante_advert_txt_cmcp_read (&advert, record.data(), (uint16_t) record.size()), AUD_SUCCESS);
        return advert;
    }

    dante_advert_arcp readRouting (const std::string& record)
    {
        dante_advert_arcp advert {};
        EXPECT_EQ (dante_advert_txt_arcp_read (&advert, record.data(), (uint16_t) record.size()), AUD_SUCCESS);
        return advert;
    }
}

TEST (DanteTxtAdvert, ValuesAreReadByTheirKeysFormats)
{
    struct Case
    {
        std::string entry;
        uint32_t flag;
        bool read;
    };

    // A version may be shortened, empty or without its equals sign and still counts as read, while
    // x1.2 does not. Keys are matched with their case, so ARCP_VERS is not recognised.
    const Case versions[] = {
        { "arcp_vers=4", DANTE_ADVERT_ARCP_VERS, true },
        { "arcp_vers=", DANTE_ADVERT_ARCP_VERS, true },
        { "arcp_vers", DANTE_ADVERT_ARCP_VERS, true },
        { "arcp_vers=x1.2", DANTE_ADVERT_ARCP_VERS, false },
        { "ARCP_VERS=1.2.3", DANTE_ADVERT_ARCP_VERS, false },
        { "router_info=Stage box", DANTE_ADVERT_ARCP_ROUTER_INFO, true },
    };

    for (const auto& c : versions)
    {
        const dante_advert_arcp advert = readRouting (txt ({ c.entry }));
        EXPECT_EQ ((advert.flags & c.flag) != 0, c.read) << c.entry;
    }

    const dante_advert_arcp four = readRouting (txt ({ "arcp_vers=4", "router_vers=4.1.300", "mf=_0102", "model=Zyb" }));
    EXPECT_EQ (four.arcp_vers.major, 4);
    // Missing parts of a version become 0, and a part may exceed one byte, as 300 shows below.
    EXPECT_EQ (four.arcp_vers.minor, 0);
    EXPECT_EQ (four.router_vers.bugfix, 300);
    // An underscore introduces hex digits, _0102 giving the bytes 1 and 2. Without it the
    // characters themselves are stored, as for Zyb.
    EXPECT_EQ (four.manufacturer.data[0], 1);
    EXPECT_EQ (four.manufacturer.data[1], 2);
    EXPECT_EQ (four.model.data[0], 'Z');
    EXPECT_EQ (four.flags, DANTE_ADVERT_ARCP_VERS | DANTE_ADVERT_ARCP_ROUTER_VERS | DANTE_ADVERT_ARCP_MF | DANTE_ADVERT_ARCP_MODEL);

    // An address needs four octets and refuses 256, a process number may be 65535 but not 70000,
    // and an id of 8 hex digits instead of 16 is refused.
    const Case conmon[] = {
        { "vba=239.1.2.3", DANTE_ADVERT_CMCP_VBA, true },
        { "vba=239.1.2.256", DANTE_ADVERT_CMCP_VBA, false },
        { "vba=239.1.2", DANTE_ADVERT_CMCP_VBA, false },
        { "process=65535", DANTE_ADVERT_CMCP_PROCESS, true },
        { "process=70000", DANTE_ADVERT_CMCP_PROCESS, false },
        { "channels=1f", DANTE_ADVERT_CMCP_CHANNELS, true },
        { "id=0011223344556677", DANTE_ADVERT_CMCP_ID, true },
        { "id=00112233", DANTE_ADVERT_CMCP_ID, false },
    };

    for (const auto& c : conmon)
    {
        const dante_advert_cmcp advert = readConmon (txt ({ c.entry }));
        EXPECT_EQ ((advert.flags & c.flag) != 0, c.read) << c.entry;
    }

    const dante_advert_cmcp box = readConmon (txt ({ "channels=1f", "vba=239.1.2.3", "id=0011223344556677", "process=9" }));
    // Channels are hexadecimal: 1f is 16 + 15 = 31. The id and process keys fill two parts of the
    // same instance id.
    EXPECT_EQ (box.channels, 31u);
    EXPECT_EQ (box.vba[0], 239);
    EXPECT_EQ (box.vba[3], 3);
    EXPECT_EQ (box.instance_id.device_id.data[1], 0x11);
    EXPECT_EQ (box.instance_id.process_id, 9);
}

TEST (DanteTxtAdvert, ReadingStopsAtAnEmptyStringOrOneRunningPastTheEnd)
{
    // A zero-length string in the middle ends the record.
    std::string record = txt ({ "arcp_vers=2.8.9" }) + std::string (1, '\0') + txt ({ "arcp_min=2.6.0" });
    dante_advert_arcp advert = readRouting (record);
    EXPECT_EQ (advert.flags, DANTE_ADVERT_ARCP_VERS);

    // A length byte pointing past the record: what came before stands.
    record = txt ({ "arcp_vers=2.8.9" }) + std::string (1, (char) 40) + "arcp_min=2.6.0";
    advert = readRouting (record);
    EXPECT_EQ (advert.flags, DANTE_ADVERT_ARCP_VERS);

    dt_dnssd_txt_iterator iterator {};
    dt_dnssd_txt_iterator_init (&iterator, record.data(), (uint16_t) record.size());
    dt_dnssd_txt_nvpair pair {};
    // 15 is the length of the first string without its length byte. The next call meets the byte
    // that claims 40 characters where 14 remain, and returns -3.
    EXPECT_EQ (dt_dnssd_txt_nvpair_unpack_next (&iterator, &pair), 15);
    EXPECT_STREQ (dt_dnssd_txt_nvpair_name (&pair), "arcp_vers");
    uint32_t length = 0;
    EXPECT_STREQ (dt_dnssd_txt_nvpair_value (&pair, &length), "2.8.9");
    EXPECT_EQ (length, 5u);
    EXPECT_EQ (dt_dnssd_txt_nvpair_unpack_next (&iterator, &pair), -3);

    // A key given twice: the last successful reading stands.
    advert = readRouting (txt ({ "arcp_vers=1.0.0", "arcp_vers=bad", "arcp_vers=3.1.0" }));
    EXPECT_EQ (advert.arcp_vers.major, 3);

    EXPECT_EQ (dante_advert_txt_arcp_read (nullptr, record.data(), 1), AUD_ERR_INVALIDPARAMETER);
    dante_advert_cmcp conmon {};
    EXPECT_EQ (dante_advert_txt_cmcp_read (&conmon, nullptr, 1), AUD_ERR_INVALIDPARAMETER);
}

TEST (DanteTxtAdvert, ValueLookupTellsAbsentKeysFromEmptyValues)
{
    // The first key has no equals sign, the second an empty value, and rate is a prefix of ratex,
    // so a match has to cover the whole key.
    const std::string record = txt ({ "default", "id=", "rate=48000", "ratex=1" });
    uint8_t length = 0;
    // Null means that there is no value, not that the key is absent; an empty value gives a
    // pointer and length 0 instead.
    EXPECT_EQ (dt_txt_get_value_ptr ((uint16_t) record.size(), record.data(), "default", &length), nullptr);
    EXPECT_TRUE (dt_txt_contains_key ((uint16_t) record.size(), record.data(), "default"));
    EXPECT_NE (dt_txt_get_value_ptr ((uint16_t) record.size(), record.data(), "id", &length), nullptr);
    EXPECT_EQ (length, 0);
    const auto* rate = static_cast<const char*> (dt_txt_get_value_ptr ((uint16_t) record.size(), record.data(), "rate", &length));
    ASSERT_NE (rate, nullptr);
    EXPECT_EQ (std::string (rate, length), "48000");
    EXPECT_FALSE (dt_txt_contains_key ((uint16_t) record.size(), record.data(), "rat"));
    // Three bytes short, the record ends inside its last string, whose length byte still says 7.
    EXPECT_FALSE (dt_txt_contains_key ((uint16_t) record.size() - 3, record.data(), "ratex")) << "a string running past the length is not read";

    char fullname[DT_SD_MAX_DOMAIN_NAME];
    EXPECT_EQ (dt_sd_construct_full_name (fullname, "Box 2.Main", "_netaudio-arc._udp.", "local"), 0);
    // The dot within the instance name is escaped while the space stays, and the trailing dot of
    // the type is not doubled.
    EXPECT_STREQ (fullname, "Box 2\\.Main._netaudio-arc._udp.local.");
}
