/*
 * Pins down how XDSPBrimcastelParameterID and its local variant turn fields into a control string,
 * hash that string into keys, read fields back from text or XML, and compare or copy themselves.
 * Tests build IDs, change public fields directly and then call the step that makes the change
 * visible. A field edit reaches the control string and the cached proxy key only when they are
 * rebuilt.
 */
#include "ids/ParameterIDTestSupport.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"

#include <gtest/gtest.h>

using namespace ParameterIDTestSupport;

namespace XDSPBrimcastelParameterIDTestDetail
{
    // Fills the fields directly and leaves the control string empty, so a test that needs the
    // string must first call XupdateBrimcastelControlString or XregenerateProxyKey. Permanent ID 9
    // and instance 1 are fixed and return in expected values below.
    XDSPBrimcastelParameterID makeID (const juce::String& module, const juce::String& control, juce::uint8 offset)
    {
        XDSPBrimcastelParameterID id;
        id.moduleDescription.moduleDefinitionName = "AWMOD__0";
        id.moduleDescription.modulePermID = 9;
        id.awDescription.instance = 1;
        id.awDescription.moduleName = module;
        id.awDescription.controlName = control;
        id.awDescription.offset = offset;
        return id;
    }
}

TEST (XDSPBrimcastelParameterIDTest, ControlStringsAndTheirKeys)
{
    using namespace XDSPBrimcastelParameterIDTestDetail;
    // Anchors the 32-bit hash to a worked value, (97 * 31 + 98) * 31 + 99 = 96354. The
    // expectations below call the same hash function, so a change in it would alter both sides and
    // go unnoticed without this line.
    EXPECT_EQ ((juce::uint32) juce::String ("abc").hashCode(), 96354u);

    auto id = makeID ("abc", "gain", 1);
    id.XupdateBrimcastelControlString();
    EXPECT_EQ (id.XgetControlString(), "/awdsp/abc/gain/1");
    EXPECT_EQ ((juce::uint64) id.XgenerateProxyKey(), (juce::uint64) juce::String ("/awdsp/abc/gain/1").hashCode64());
    EXPECT_EQ (id.XgenerateParamKey(), (juce::uint32) juce::String ("/awdsp/abc/gain/1").hashCode());

    // The parameter key follows the control string as it stands, not the fields.
    id.awDescription.offset = 255;
    EXPECT_EQ (id.XgenerateParamKey(), (juce::uint32) juce::String ("/awdsp/abc/gain/1").hashCode());
    EXPECT_EQ ((juce::uint64) id.XgenerateProxyKey(), (juce::uint64) juce::String ("/awdsp/abc/gain/1").hashCode64()) << "cached";
    // Regenerating rebuilds the control string from the fields before hashing it, which is why the
    // key and the string both end in 255 now.
    EXPECT_EQ ((juce::uint64) id.XregenerateProxyKey(), (juce::uint64) juce::String ("/awdsp/abc/gain/255").hashCode64());
    EXPECT_EQ (id.XgetControlString(), "/awdsp/abc/gain/255");

    // Fields the class does not expose: the module permanent ID is kept but reads as 0.
    id.XsetModulePermID (44);
    EXPECT_EQ (id.XgetModulePermID(), 0);
    EXPECT_EQ (id.moduleDescription.modulePermID, 9);
    EXPECT_EQ (id.XgetDSPParamID(), 0);
    EXPECT_FALSE (id.XisSimilarModuleType (&id));
}

TEST (XDSPBrimcastelParameterIDTest, DecodingAWControlStrings)
{
    struct Case { const char* text; bool decoded; const char* module; const char* control; int offset; int instance; };
    // A successful decode sets instance to 1 and narrows the offset to 8 bits, so 300 becomes 300
    // - 256 = 44. A refused text leaves all four fields alone. The prefix is case-sensitive, and
    // an empty module name is refused.
    const Case cases[] = {
        { "/awdsp/Meter/gain/3", true, "Meter", "gain", 3, 1 },
        { "/awdsp/M/g/300", true, "M", "g", 44, 1 },
        { "/dsp/Meter/gain/3", false, "Old", "old", 7, 0 },
        { "/AWDSP/Meter/gain/3", false, "Old", "old", 7, 0 },
        { "", false, "Old", "old", 7, 0 },
        // The prefix without the full form changes nothing either.
        { "/awdsp/Meter", false, "Old", "old", 7, 0 },
        { "/awdsp//gain/3", false, "Old", "old", 7, 0 },
    };

    for (const auto& c : cases)
    {
        auto id = XDSPBrimcastelParameterIDTestDetail::makeID ("Old", "old", 7);
        // makeID sets instance to 1, the same value a decode writes, so it is cleared here to tell
        // the two apart.
        id.awDescription.instance = 0;
        EXPECT_EQ (id.XdecodeParameterFromControlString (c.text), c.decoded) << c.text;
        EXPECT_EQ (id.awDescription.moduleName, c.module) << c.text;
        EXPECT_EQ (id.awDescription.controlName, c.control) << c.text;
        EXPECT_EQ (id.awDescription.offset, c.offset) << c.text;
        EXPECT_EQ (id.awDescription.instance, c.instance) << c.text;
        EXPECT_TRUE (id.XgetControlString().isEmpty()) << "decoding leaves the control string";
    }
}

TEST (XDSPBrimcastelParameterIDTest, ElementRoundTripKeepsHandleAndMask)
{
    using namespace XDSPBrimcastelParameterIDTestDetail;
    ScopedTestFolder folder;
    auto id = makeID ("My \"amp\" & <co>", "gain'>", 2);
    // Values with the top bit set show that handle and physical ID stay unsigned:
    // 0x8000000000000001 must be written as 9223372036854775809, not as a negative number. The
    // mask has leading zeros to check the padding to eight hex digits.
    id.awDescription.handle = 0xDEADBEEF;
    id.awDescription.mask = 0x00FF00FF;
    id.moduleDescription.devicePhysicalID = 0x8000000000000001ull;
    id.moduleDescription.deviceProjectPermID = 3;
    id.XsetParameterDescriptionName ("Amp & \"Co\"");

    EXPECT_EQ (elementOf (id), "\n<BRIMCASTEL_CONTROL MN=\"AWMOD__0\" MID=\"9\" DEVICE_PHYSICAL_ID=\"9223372036854775809\""
                               " DEVICE_PERM_ID=\"3\" INST=\"1\" MOD=\"My &quot;amp&quot; &amp; &lt;co&gt;\" CTL_NAME=\"gain&apos;&gt;\""
                               " HANDLE=\"0xdeadbeef\" MASK=\"0x00ff00ff\" OFFSET=\"2\" DESC_NAME=\"Amp &amp; &quot;Co&quot;\">\n</BRIMCASTEL_CONTROL>");

    XDSPBrimcastelParameterID back;
    writeAndReload (id, back, folder.child ("Brimcastel.xml"));
    EXPECT_TRUE (back.XisTheSame (&id));
    // Compared one by one, so that a lost value is caught whether or not XisTheSame looks at it.
    EXPECT_EQ (back.awDescription.handle, 0xDEADBEEFu);
    EXPECT_EQ (back.awDescription.mask, 0x00FF00FFu);
    EXPECT_EQ (back.XgetDevicePhysicalID(), 0x8000000000000001ull);
    EXPECT_EQ (back.XgetParameterDescriptionName(), "Amp & \"Co\"");

    // Older files give decimal handles, names (which read as 0) and oversized offsets.
    const auto element = parseElement ("<BRIMCASTEL_CONTROL MOD_DEF_NAME=\"AW\" MOD_ID=\"4\" HANDLE=\"1234\" MASK=\"Gain\" OFFSET=\"300\"/>");
    XDSPBrimcastelParameterID old;
    EXPECT_TRUE (old.XloadDSPParamXML (element.get()));
    EXPECT_EQ (old.awDescription.handle, 1234u);
    EXPECT_EQ (old.awDescription.mask, 0u);
    EXPECT_EQ (old.awDescription.offset, 44);
    EXPECT_EQ (old.moduleDescription.modulePermID, 4);
}

TEST (XDSPBrimcastelParameterIDTest, ComparisonsCopiesAndLocalValues)
{
    using namespace XDSPBrimcastelParameterIDTestDetail;
    auto a = makeID ("amp", "gain", 1);
    auto b = makeID ("amp", "gain", 1);
    EXPECT_TRUE (a.XisTheSame (&b));
    b.moduleDescription.modulePermID = 10;
    EXPECT_FALSE (a.XisTheSame (&b)) << "the module permanent ID takes part";
    EXPECT_TRUE (a.XisTheSameDevice (&b));

    // Neither has any name set, and two such IDs do not count as the same.
    XDSPBrimcastelParameterID nameless, otherNameless;
    EXPECT_FALSE (nameless.XisTheSame (&otherNameless));

    XDSPQueltoParameterID own;
    EXPECT_FALSE (a.XisTheSame (&own));
    own.XsetParameterDescriptionName ("From own");
    a.XcopyFromIDObject (&own);
    EXPECT_EQ (a.XgetParameterDescriptionName(), "From own");
    EXPECT_EQ (a.awDescription.moduleName, "amp") << "another class gives only the description";

    // Local values: the data type and bounds decide; the control string is given.
    XDSPBrimcastelLocalParameterID local;
    local.localDataType = XDSPBrimcastelLocalParameterID::X_LOCAL_INTEGER;
    local.localMaximum = 10;
    local.localText1 = "volume";
    // The var type has to match as well as the range: 10 passes because the maximum is inclusive,
    // 11 is too large, and 5.0 and the 64-bit 5 are refused although they lie below 10.
    juce::var ten (10), eleven (11), real (5.0), big ((juce::int64) 5), flag (true), text ("x");
    EXPECT_TRUE (local.XvalidateDataValueRange (ten));
    EXPECT_FALSE (local.XvalidateDataValueRange (eleven));
    EXPECT_FALSE (local.XvalidateDataValueRange (real));
    EXPECT_FALSE (local.XvalidateDataValueRange (big));
    local.localDataType = XDSPBrimcastelLocalParameterID::X_LOCAL_BOOLEAN;
    EXPECT_TRUE (local.XvalidateDataValueRange (flag));
    EXPECT_FALSE (local.XvalidateDataValueRange (ten));
    local.localDataType = XDSPBrimcastelLocalParameterID::X_LOCAL_TEXT;
    EXPECT_TRUE (local.XvalidateDataValueRange (text));
    // An unknown data type refuses even the text accepted just before. It stays 7 during the
    // control string and key checks below, which pass all the same.
    local.localDataType = 7;
    EXPECT_FALSE (local.XvalidateDataValueRange (text));

    EXPECT_TRUE (local.XdecodeParameterFromControlString ("/local/volume"));
    local.XupdateBrimcastelControlString();
    EXPECT_EQ (local.XgetControlString(), "/local/volume");
    EXPECT_EQ ((juce::uint64) local.XgenerateProxyKey(), (juce::uint64) juce::String ("/local/volume").hashCode64());

    XDSPBrimcastelLocalParameterID copy;
    copy.XcopyFromIDObject (&local);
    EXPECT_TRUE (copy.XisTheSame (&local));
    EXPECT_EQ (copy.XgetControlString(), "/local/volume");
    // localValue takes part in the comparison, so changing it on the copy alone breaks equality.
    copy.localValue = 3;
    EXPECT_FALSE (copy.XisTheSame (&local));
}
