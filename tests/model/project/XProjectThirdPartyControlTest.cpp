/*
 * Checks the list of parameters offered to third-party control: which may be added, how entries
 * are renamed, how they are sorted, and how they are written and read. A parameter's identity,
 * made up of device, module, channel and further IDs, runs through all of it: the list uses it to
 * find duplicates and to find the entry to rename. Names form a second key, unique within one list
 * and compared without case. The tests build identities with parameterOf, put them in a list
 * through addEntry and then question the list or its XML.
 */
#include "model/project/ProjectFixtures.h"

using namespace ProjectFixtures;

namespace XProjectThirdPartyControlTestHelpers
{
    // Device and module are narrowed to 16 bits and module type, channel and parameter to 8, so a
    // test value outside these ranges would wrap before it is stored. Module type 0 is one that
    // may be added; 1 is a meter, which is refused.
    XDSPQueltoParameterID parameterOf (int device, int module, int moduleType, int channel, int param, const char* definition = "MatrixM0")
    {
        XDSPQueltoParameterID p;
        p.XsetDSPType (1);
        p.XsetDeviceProjectPermID ((juce::uint16) device);
        p.XsetModulePermID ((juce::uint16) module);
        p.XsetModuleDefinitionName (juce::String (definition));
        p.XsetDSPModType ((juce::uint8) moduleType);
        p.XsetDSPChannelID ((juce::uint8) channel);
        p.XsetDSPParamID ((juce::uint8) param);
        return p;
    }
}

using namespace XProjectThirdPartyControlTestHelpers;

class XProjectThirdPartyControlTest : public ProjectTest
{
protected:
    // The entry gets its own copy of the parameter's values, so a temporary may be passed. Name
    // and parameter are in place before XaddChild, so the list receives a complete entry.
    XProjectThirdPartyControlComponent* addEntry (XProjectThirdPartyControlContainer& list, const juce::String& entryName,
                                                  const XDSPQueltoParameterID& parameter, int precision = 2)
    {
        auto* entry = dynamic_cast<XProjectThirdPartyControlComponent*> (XBaseObject::XcreateObject (78105, &list, nullptr));
        entry->XsetName (entryName);
        entry->parameter.XcopyFromIDObject (&parameter);
        entry->precision = precision;
        list.XaddChild (entry);
        return entry;
    }
};

TEST_F (XProjectThirdPartyControlTest, ParametersThatMayBeAdded)
{
    auto list = make<XProjectThirdPartyControlContainer> (130016);
    ASSERT_NE (list->XgetNameRegistry(), nullptr);
    addEntry (*list, "Gain", parameterOf (2, 10, 0, 0, 5));

    struct Case { XDSPQueltoParameterID parameter; bool okay; juce::String message; };
    // The first case differs from the entry in the list by its module type alone and gets the
    // message about support. The last three each differ in one part of the identity, and that is
    // enough to make them new.
    const Case cases[] = {
        { parameterOf (2, 10, 1, 0, 5), false, "Control parameter not supported by 3rd party control protocol." },
        { parameterOf (2, 10, 0, 0, 5), false, "Control parameter already exists." },
        { parameterOf (2, 10, 0, 1, 5), true, "unchanged" },     // another channel
        { parameterOf (3, 10, 0, 0, 5), true, "unchanged" },     // another device
        { parameterOf (2, 10, 0, 0, 5, "MatrixM1"), true, "unchanged" },
    };

    for (const auto& c : cases)
    {
        // The start text shows that an accepted parameter leaves the caller's message untouched; a
        // refusal replaces it.
        juce::String message ("unchanged");
        EXPECT_EQ (list->XaddControlParameterOkay (&c.parameter, message), c.okay);
        EXPECT_EQ (message, c.message);
    }

    // A meter is refused even by an empty list.
    auto empty = make<XProjectThirdPartyControlContainer> (78104);
    juce::String message;
    auto meter = parameterOf (1, 1, 1, 0, 0);
    EXPECT_FALSE (empty->XaddControlParameterOkay (&meter, message));
}

TEST_F (XProjectThirdPartyControlTest, RenamingFollowsTheUniquenessRuleOfItsOwnListOnly)
{
    auto list = make<XProjectThirdPartyControlContainer> (130016);
    // The second list holds the name Level, which the first list must still be free to use.
    auto other = make<XProjectThirdPartyControlContainer> (130016);
    auto gain = parameterOf (2, 10, 0, 0, 5);
    auto mute = parameterOf (2, 10, 0, 0, 6);
    auto* gainEntry = addEntry (*list, "Gain", gain);
    addEntry (*list, "Mute", mute);
    addEntry (*other, "Level", parameterOf (4, 1, 0, 0, 1));

    struct Case { XDSPQueltoParameterID parameter; juce::String name; bool renamed; juce::String message; juce::String after; };
    // The cases run in order on one list, so each starts from the name the one before left. The
    // entry is found by its parameter, and an unknown one is refused before any name changes. A
    // refused rename keeps the old name: mute clashes with Mute although the case differs. Going
    // to Level and back to Gain works only if each rename frees the name it leaves.
    const Case cases[] = {
        { gain, "Gain", true, "", "Gain" },
        { gain, "GAIN", true, "", "GAIN" },   // its own name in another case is no other's
        { gain, "Gain", true, "", "Gain" },
        { gain, "mute", false, "Control object name has already been used. Please select a different name.", "Gain" },
        { gain, "MUTE", false, "Control object name has already been used. Please select a different name.", "Gain" },
        { gain, "", false, "Control object name cannot be empty. Please retry.", "Gain" },
        { parameterOf (9, 9, 0, 0, 9), "X", false, "Cannot rename control object. Object NOT found.", "Gain" },
        { gain, "Level", true, "", "Level" },
        { gain, "Gain", true, "", "Gain" },    // the old name was released
    };

    for (const auto& c : cases)
    {
        juce::String message;
        EXPECT_EQ (list->XrenameControlObjectName (&c.parameter, c.name, message), c.renamed) << c.name;
        EXPECT_EQ (message, c.message) << c.name;
        EXPECT_EQ (gainEntry->name, c.after) << c.name;
    }
}

TEST_F (XProjectThirdPartyControlTest, EntriesAreWrittenWithTheirParameterAndListedByDevice)
{
    auto list = make<XProjectThirdPartyControlContainer> (130016);
    auto* a = addEntry (*list, "a", parameterOf (10, 1, 0, 0, 1));
    auto* b = addEntry (*list, "b", parameterOf (10, 1, 0, 0, 2));
    auto* c = addEntry (*list, "c", parameterOf (10, 1, 0, 0, 3));
    auto* d = addEntry (*list, "D", parameterOf (2, 1, 0, 0, 4));

    juce::Array<XProjectThirdPartyControlComponent*> byDevice;
    list->Xfill3rdPartyControlList (byDevice, false);
    // Devices are compared as numbers, so 2 comes before 10, which as text would be the other way
    // round. Entries of the same device added as a, b, c come out as a, c, b.
    EXPECT_EQ (byDevice, (juce::Array<XProjectThirdPartyControlComponent*> { d, a, c, b }));

    juce::Array<XProjectThirdPartyControlComponent*> byName;
    list->Xfill3rdPartyControlList (byName, true);
    // D comes before a because capitals sort first; without regard to case it would be last.
    EXPECT_EQ (byName.getFirst(), d);

    const auto text = elementText (*a);
    EXPECT_TRUE (text.startsWith ("\n<THIRD_PARTY_CONTROL_OBJECT DEF_ID=\"78105\"")) << text;
    EXPECT_TRUE (text.contains (" NAME=\"a\" PRECISION=\"2\" DSP_TYPE=\"1\" MN=\"MatrixM0\" MID=\"1\" DEVICE_PERM_ID=\"10\" MT=\"0\" C=\"0\" A=\"0\" P=\"1\">"))
        << text;

    // An element may also use longer attribute names. MOD_DEF_NAME wins over MN although MN comes
    // later. Numbers are cut to the width of their field: type 300 becomes 300 - 256 = 44, and
    // parameter -1 becomes 255. Without PRECISION the value is 0.
    auto element = parse ("<THIRD_PARTY_CONTROL_OBJECT DEF_ID=\"78105\" NAME=\"x\" MOD_DEF_NAME=\"Mixer\" MOD_ID=\"3\" DEV_ID=\"4\""
                          " MOD_TYPE=\"300\" P=\"-1\" PARAM_ID=\"-1\" MN=\"Ignored\"/>");
    auto loaded = make<XProjectThirdPartyControlComponent> (114000);
    ASSERT_TRUE (loaded->XloadXML (element.get()));
    EXPECT_EQ (loaded->precision, 0);
    EXPECT_EQ (loaded->parameter.XgetModuleDefinitionName(), "Mixer");
    EXPECT_EQ (loaded->parameter.XgetDeviceProjectPermID(), 4);
    EXPECT_EQ (loaded->parameter.XgetDSPModType(), 44);
    EXPECT_EQ (loaded->parameter.XgetDSPParamID(), 255);

    // Clones copy the parameter, not the precision.
    auto copy = make<XProjectThirdPartyControlComponent> (78105);
    a->XobjectClone (copy.get(), true);
    EXPECT_TRUE (copy->parameter.XisTheSame (&a->parameter));
    EXPECT_EQ (copy->name, "a");
    EXPECT_EQ (copy->precision, 0);

    clearLog();
    // A preset is a wrong target for this clone. The call logs one message and returns, so a
    // caller learns of the failure from the log.
    auto preset = make<XProjectPreset> (78101);
    a->XobjectClone (preset.get(), true);
    EXPECT_EQ (countLog ("XProjectThirdPartyControlComponent::XobjectClone: Invalid object type!"), 1);

    // The list element, read back, writes the same text.
    const auto listText = elementText (*list);
    EXPECT_TRUE (listText.startsWith ("\n<THIRD_PARTY_CONTROL DEF_ID=\"130016\""));
    // Reading into a fresh list and writing again compares every attribute at once, including the
    // order of the entries.
    auto reloaded = make<XProjectThirdPartyControlContainer> (130016);
    auto listElement = parse (listText);
    ASSERT_TRUE (reloaded->XloadXML (listElement.get()));
    EXPECT_EQ (elementText (*reloaded), listText);
}
