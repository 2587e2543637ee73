#include "ids/XDSPQueltoParameterID.h"
#include "ids/XUnique32BitID.h"

#include <gtest/gtest.h>

namespace XDSPQueltoParameterIDTestDetail
{
    XDSPQueltoParameterID makeID (int dspType, int processType, const juce::String& name, juce::uint16 module,
                                  juce::uint8 type, juce::uint8 channel, juce::uint8 aux, juce::uint8 param)
    {
        XDSPQueltoParameterID id;
        id.XsetDSPType (dspType);
        id.XsetProcessType (processType);
        id.XsetModuleDefinitionName (name);
        id.XsetModulePermID (module);
        id.XsetDSPModType (type);
        id.XsetDSPChannelID (channel);
        id.XsetDSPAuxID (aux);
        id.XsetDSPParamID (param);
        return id;
    }
}

TEST (XDSPQueltoParameterIDTest, PelorandProxyKeysFollowTheModuleAndParameterNumbers)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    EXPECT_EQ ((juce::uint64) juce::String ("abc").hashCode64(), 999494u);
    EXPECT_EQ ((juce::uint64) juce::String ("MatrixM025").hashCode64(), 0x9F73AF1B3A1A7B55ull);

    auto id = makeID (QUELTO_DSP_PELORAND, 0, "MatrixM0", 25, 0, 0, 0, 5);
    EXPECT_EQ (id.XgenerateParamKey(), 0x00000005u);
    EXPECT_EQ ((juce::uint64) id.XgenerateProxyKey(), 0x3A1A7B5500000005ull);

    // Cached until regenerated, then a module type of 128 or more lowers the high half.
    id.XsetDSPModType (128);
    id.XsetDSPChannelID (1);
    id.XsetDSPAuxID (2);
    id.XsetDSPParamID (3);
    EXPECT_EQ ((juce::uint64) id.XgenerateProxyKey(), 0x3A1A7B5500000005ull);
    EXPECT_EQ ((juce::uint64) id.XregenerateProxyKey(), 0x3A1A7B5480010203ull);
    EXPECT_EQ (id.XgenerateParamKey(), 0x80010203u);

    // The device does not take part in the key.
    auto other = makeID (QUELTO_DSP_PELORAND, 0, "MatrixM0", 25, 0, 0, 0, 5);
    other.XsetDevicePhysicalID (99);
    other.XsetDeviceProjectPermID (4);
    EXPECT_EQ ((juce::uint64) other.XgenerateProxyKey(), 0x3A1A7B5500000005ull);
    EXPECT_TRUE (other.XgetControlString().isEmpty());
}

TEST (XDSPQueltoParameterIDTest, TextTargetsAndTheirKeys)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    struct Case { int process; const char* target; };
    const Case cases[] = { { 0, "/DSP/MatrixM0/25/0/0/0/5" }, { 1, "/CTL/MatrixM0/25/0/0/0/5" },
                           { 2, "/D_B/MatrixM0/25/0/0/0/5" }, { 7, "/DSP/MatrixM0/25/0/0/0/5" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XDSPQueltoParameterID::XgenerateProtocolTargetString (c.process, "MatrixM0", 25, 0, 0, 0, 5), c.target);

        auto id = makeID (QUELTO_DSP_VARNEL, c.process, "MatrixM0", 25, 0, 0, 0, 5);
        EXPECT_EQ ((juce::uint64) id.XgenerateProxyKey(), (juce::uint64) juce::String (c.target).hashCode64());
        EXPECT_EQ (id.XgetControlString(), c.target);
    }

    EXPECT_EQ (XDSPQueltoParameterID::XgenerateProtocolTargetString (0, "", 300, 255, 1, 2, 3), "/DSP//300/255/1/2/3");

    // The control string follows the fields on the next key computation.
    auto id = makeID (QUELTO_DSP_BRIMCASTEL, 1, "Gain", 3, 0, 1, 0, 2);
    id.XgenerateProxyKey();
    id.XsetDSPParamID (9);
    EXPECT_EQ ((juce::uint64) id.XregenerateProxyKey(), (juce::uint64) juce::String ("/CTL/Gain/3/0/1/0/9").hashCode64());
}

TEST (XDSPQueltoParameterIDTest, NetlistNameFields)
{
    struct Case { std::string bytes; const char* name; };
    const Case cases[] = {
        { "ABCDEFGHIJKL", "ABCDEFGH" },
        { std::string ("ABC\xFF" "DEFGHI", 10), "ABC" },
        { std::string ("ABCDE\0", 6), "ABCDE" },
        { std::string ("AB\xE9\0", 4), "AB\xC3\xA9" },
    };

    for (const auto& c : cases)
    {
        XDSPQueltoParameterID id;
        id.XsetModuleDefinitionName (c.bytes.c_str());
        EXPECT_EQ (id.XgetModuleDefinitionName(), juce::String::fromUTF8 (c.name));
    }
}

TEST (XUnique32BitIDTest, IDsAreHandedOutOnceAndReusedAfterRelease)
{
    XUnique32BitID ids;
    int owner = 0;
    EXPECT_EQ (ids.XnextID (&owner), 1u);
    EXPECT_EQ (ids.XnextID (&owner), 2u);
    EXPECT_EQ (ids.XnextID (&owner), 3u);

    ids.XreleaseID (2);
    ids.XreleaseID (0);
    EXPECT_FALSE (ids.XisUsed (2));
    EXPECT_EQ (ids.XnextID (&owner), 2u) << "released IDs first";
    EXPECT_EQ (ids.XnextID (&owner), 4u);
    EXPECT_TRUE (ids.XisUsed (4));

    ids.XreleaseID (99); // never handed out: remembered as released
    EXPECT_EQ (ids.XnextID (&owner), 99u);
    EXPECT_EQ (ids.XnextID (&owner), 100u) << "the counter rose to the reused ID";
}
