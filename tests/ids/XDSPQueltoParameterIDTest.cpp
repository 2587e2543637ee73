/*
 * Checks XDSPQueltoParameterID from its setters through keys, control strings, XML, comparisons
 * and copies, and also two allocators of unique IDs. The DSP type chooses the key scheme: Pelorand
 * IDs combine a hash of module name and number with four packed bytes, while the other types used
 * here hash a text target that also becomes the control string. Setters do not refresh a proxy key
 * already computed, so tests call XregenerateProxyKey after an edit. Two tests run tables of steps
 * on shared objects, where the order of the rows matters.
 */
#include "ids/ParameterIDTestSupport.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XUniqueID.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ParameterIDTestSupport;

namespace XDSPQueltoParameterIDTestDetail
{
    // Goes through the setters and computes no key, so the first XgenerateProxyKey on the result
    // works from these fields. The module number has 16 bits, the four numbers after it 8 bits
    // each.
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
    // A worked value for the 64-bit hash, (97 * 101 + 98) * 101 + 99 = 999494, catches a change in
    // the hash function itself.
    EXPECT_EQ ((juce::uint64) juce::String ("abc").hashCode64(), 999494u);
    // The low 32 bits of this hash, 0x3A1A7B55, form the high half of the proxy keys expected
    // below.
    EXPECT_EQ ((juce::uint64) juce::String ("MatrixM025").hashCode64(), 0x9F73AF1B3A1A7B55ull);

    auto id = makeID (QUELTO_DSP_PELORAND, 0, "MatrixM0", 25, 0, 0, 0, 5);
    // Type, channel, aux and parameter fill the key from the highest byte to the lowest, so 0, 0,
    // 0, 5 gives 0x00000005.
    EXPECT_EQ (id.XgenerateParamKey(), 0x00000005u);
    EXPECT_EQ ((juce::uint64) id.XgenerateProxyKey(), 0x3A1A7B5500000005ull);

    // Cached until regenerated, then a module type of 128 or more lowers the high half.
    id.XsetDSPModType (128);
    id.XsetDSPChannelID (1);
    id.XsetDSPAuxID (2);
    id.XsetDSPParamID (3);
    EXPECT_EQ ((juce::uint64) id.XgenerateProxyKey(), 0x3A1A7B5500000005ull);
    // The bytes 128, 1, 2, 3 pack to 0x80010203, which is added as a signed 32-bit number:
    // 0x3A1A7B5500000000 + 0xFFFFFFFF80010203 = 0x3A1A7B5480010203. Joining the halves as unsigned
    // values would keep the 55 and give a different key.
    EXPECT_EQ ((juce::uint64) id.XregenerateProxyKey(), 0x3A1A7B5480010203ull);
    EXPECT_EQ (id.XgenerateParamKey(), 0x80010203u);

    // The device does not take part in the key.
    auto other = makeID (QUELTO_DSP_PELORAND, 0, "MatrixM0", 25, 0, 0, 0, 5);
    other.XsetDevicePhysicalID (99);
    other.XsetDeviceProjectPermID (4);
    EXPECT_EQ ((juce::uint64) other.XgenerateProxyKey(), 0x3A1A7B5500000005ull);
    EXPECT_TRUE (other.XgetControlString().isEmpty());
}

TEST (XDSPQueltoParameterIDTest, PelorandKeysHashTheModuleNameAndNumberAsOneText)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    struct Case { const char* name; juce::uint16 module; };
    // The number is appended in plain decimal with no padding or separator, so MatrixM0 with 10 is
    // hashed as MatrixM010, and number 0 still adds its digit.
    const Case cases[] = { { "MatrixM0", 0 }, { "MatrixM0", 9 }, { "MatrixM0", 10 }, { "Gain", 100 }, { "", 7 }, { "CPU____0", 65535 } };

    for (const auto& c : cases)
    {
        auto id = makeID (QUELTO_DSP_PELORAND, 0, c.name, c.module, 0, 1, 2, 3);
        // The shift drops the upper 32 bits of the hash. Plain addition is enough for the low half
        // because module type 0 keeps the sign bit clear.
        const auto high = (juce::uint64) (juce::String (c.name) + juce::String ((int) c.module)).hashCode64() << 32;
        EXPECT_EQ ((juce::uint64) id.XregenerateProxyKey(), high + 0x00010203ull) << c.name << " " << c.module;
    }
}

// The key keeps the module name's hash while the name is the same text: every way the name
// changes (another text, the same text anew, a copy renamed, a caller's string changed after it
// was given, back to no name) must give the key a fresh parameter with those fields has.
TEST (XDSPQueltoParameterIDTest, PelorandKeysFollowEveryChangeOfTheModuleName)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    auto id = makeID (QUELTO_DSP_PELORAND, 0, "MatrixM0", 25, 0, 1, 2, 3);
    XDSPQueltoParameterID copy;
    juce::String given ("Gain");

    // Builds the reference key from a new ID with no earlier hash to reuse. Going through
    // toRawUTF8 gives it a text buffer of its own instead of sharing the reference-counted string.
    auto expected = [] (const juce::String& name)
    {
        auto fresh = makeID (QUELTO_DSP_PELORAND, 0, juce::String (name.toRawUTF8()), 25, 0, 1, 2, 3);
        return (juce::uint64) fresh.XregenerateProxyKey();
    };

    struct Step { const char* name; std::function<void()> change; XDSPQueltoParameterID* subject; const char* moduleName; };
    // Rows run in order and build on one another, since they change the same id, copy and given.
    // Joining Del and ay makes equal text in a different buffer. Appending X to given must not
    // reach the name already stored in id, and renaming copy to Mixer must leave id with the key
    // for Gain.
    const Step steps[] = {
        { "first key", [] {}, &id, "MatrixM0" },
        { "another name", [&] { id.XsetModuleDefinitionName ("Delay"); }, &id, "Delay" },
        { "the same text anew", [&] { id.XsetModuleDefinitionName (juce::String ("Del") + "ay"); }, &id, "Delay" },
        { "a caller's string", [&] { id.XsetModuleDefinitionName (given); }, &id, "Gain" },
        { "that string changed after", [&] { given += "X"; }, &id, "Gain" },
        { "a copy", [&] { copy.XcopyFromIDObject (&id); }, &copy, "Gain" },
        { "the copy renamed", [&] { copy.XsetModuleDefinitionName ("Mixer"); }, &copy, "Mixer" },
        { "the original after its copy", [] {}, &id, "Gain" },
        { "no name", [&] { id.XsetModuleDefinitionName (juce::String()); }, &id, "" },
        { "a name again", [&] { id.XsetModuleDefinitionName ("MatrixM0"); }, &id, "MatrixM0" },
    };

    for (const auto& step : steps)
    {
        step.change();
        // XgenerateProxyKey would return the key cached by an earlier step, so the key is
        // regenerated.
        EXPECT_EQ ((juce::uint64) step.subject->XregenerateProxyKey(), expected (step.moduleName)) << step.name;
    }
}

// The key also keeps the hash of the name followed by the module number while both stay (the
// copies of a control are re-addressed by channel): the number changed alone, back again, with
// the name, or on a copy must give the key a fresh parameter with those fields has.
TEST (XDSPQueltoParameterIDTest, PelorandKeysFollowEveryChangeOfTheModuleNumber)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    auto id = makeID (QUELTO_DSP_PELORAND, 0, "MatrixM0", 25, 0, 1, 2, 3);
    XDSPQueltoParameterID copy;
    // Owns the copy made in one of the steps, so the pointer that step returns is still valid when
    // its key is computed.
    std::unique_ptr<XDSPParameterID> made;

    auto expected = [] (const char* name, juce::uint16 module)
    {
        auto fresh = makeID (QUELTO_DSP_PELORAND, 0, name, module, 0, 1, 2, 3);
        return (juce::uint64) fresh.XregenerateProxyKey();
    };

    struct Step { const char* what; std::function<XDSPParameterID*()> change; const char* moduleName; juce::uint16 module; };
    // Each row returns the ID to check and starts from the state the rows before it left. The
    // channel row goes to 9 and back to 1 because the reference key uses channel 1. The last two
    // rows separate a change of both name and number from a change of the name alone.
    const Step steps[] = {
        { "first key", [&] { return &id; }, "MatrixM0", 25 },
        { "another number", [&] { id.XsetModulePermID (26); return &id; }, "MatrixM0", 26 },
        { "the number back", [&] { id.XsetModulePermID (25); return &id; }, "MatrixM0", 25 },
        { "a channel changed only", [&] { id.XsetDSPChannelID (9); id.XsetDSPChannelID (1); return &id; }, "MatrixM0", 25 },
        { "one digit", [&] { id.XsetModulePermID (7); return &id; }, "MatrixM0", 7 },
        { "number 0", [&] { id.XsetModulePermID (0); return &id; }, "MatrixM0", 0 },
        { "a copy", [&] { copy.XcopyFromIDObject (&id); return &copy; }, "MatrixM0", 0 },
        { "the copy renumbered", [&] { copy.XsetModulePermID (100); return &copy; }, "MatrixM0", 100 },
        { "the original after its copy", [&] { return &id; }, "MatrixM0", 0 },
        { "a whole copy renumbered", [&] { made.reset (id.XcreateCopy()); made->XsetModulePermID (65535); return made.get(); }, "MatrixM0", 65535 },
        { "name and number at once", [&] { id.XsetModuleDefinitionName ("Gain"); id.XsetModulePermID (25); return &id; }, "Gain", 25 },
        { "the name back, the number kept", [&] { id.XsetModuleDefinitionName ("MatrixM0"); return &id; }, "MatrixM0", 25 },
    };

    for (const auto& step : steps)
    {
        auto* subject = step.change();
        ASSERT_NE (subject, nullptr) << step.what;
        EXPECT_EQ ((juce::uint64) subject->XregenerateProxyKey(), expected (step.moduleName, step.module)) << step.what;
    }
}

TEST (XDSPQueltoParameterIDTest, TextTargetsAndTheirKeys)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    struct Case { int process; const char* target; };
    // Process types 0, 1 and 2 choose the prefixes DSP, CTL and D_B, and a value outside them, 7,
    // gives DSP as well.
    const Case cases[] = { { 0, "/DSP/MatrixM0/25/0/0/0/5" }, { 1, "/CTL/MatrixM0/25/0/0/0/5" },
                           { 2, "/D_B/MatrixM0/25/0/0/0/5" }, { 7, "/DSP/MatrixM0/25/0/0/0/5" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (XDSPQueltoParameterID::XgenerateProtocolTargetString (c.process, "MatrixM0", 25, 0, 0, 0, 5), c.target);

        auto id = makeID (QUELTO_DSP_VARNEL, c.process, "MatrixM0", 25, 0, 0, 0, 5);
        // The key is computed first because that brings the control string up to date for the
        // check after it.
        EXPECT_EQ ((juce::uint64) id.XgenerateProxyKey(), (juce::uint64) juce::String (c.target).hashCode64());
        EXPECT_EQ (id.XgetControlString(), c.target);
    }

    // An empty name keeps its place in the text, which leaves two slashes in a row.
    EXPECT_EQ (XDSPQueltoParameterID::XgenerateProtocolTargetString (0, "", 300, 255, 1, 2, 3), "/DSP//300/255/1/2/3");

    // The control string follows the fields on the next key computation.
    auto id = makeID (QUELTO_DSP_BRIMCASTEL, 1, "Gain", 3, 0, 1, 0, 2);
    // The result is ignored. The call leaves a cached key behind, so the regenerated one has to
    // replace it and pick up parameter 9 in place of 2.
    id.XgenerateProxyKey();
    id.XsetDSPParamID (9);
    EXPECT_EQ ((juce::uint64) id.XregenerateProxyKey(), (juce::uint64) juce::String ("/CTL/Gain/3/0/1/0/9").hashCode64());
}

TEST (XDSPQueltoParameterIDTest, NetlistNameFields)
{
    struct Case { std::string bytes; const char* name; };
    // A name given as bytes is cut to 8 characters and ends early at a 0xFF or zero byte. Byte
    // 0xE9 is taken as one character, which UTF-8 writes as C3 A9. The second literal is split
    // after its hex escape, which would otherwise take in the letters D, E and F as further hex
    // digits.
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
    // Releasing 0 has no effect: the next IDs are 2 and then 4, with no 0 between them.
    ids.XreleaseID (0);
    EXPECT_FALSE (ids.XisUsed (2));
    EXPECT_EQ (ids.XnextID (&owner), 2u) << "released IDs first";
    EXPECT_EQ (ids.XnextID (&owner), 4u);
    EXPECT_TRUE (ids.XisUsed (4));

    ids.XreleaseID (99); // never handed out: remembered as released
    // The released 99 goes out before the counter's own next value, 5, and pulls the counter up
    // with it, so 5 to 98 are skipped.
    EXPECT_EQ (ids.XnextID (&owner), 99u);
    EXPECT_EQ (ids.XnextID (&owner), 100u) << "the counter rose to the reused ID";
}

TEST (XUnique32BitIDTest, SixtyFourBitIDsStartAtTwoToTheFortyEight)
{
    XUnique64BitID ids;
    // Counting starts at 2^48, and a null owner is accepted.
    EXPECT_EQ (ids.XnextID (nullptr), 0x1000000000000ull);
    EXPECT_EQ (ids.XnextID (nullptr), 0x1000000000001ull);
    ids.XreleaseID (0);
    EXPECT_EQ (ids.XnextID (nullptr), 0x1000000000002ull) << "a released 0 is never handed out";
}

TEST (XDSPQueltoParameterIDTest, ElementIsWrittenAttributeByAttribute)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    auto id = makeID (QUELTO_DSP_VARNEL, 0, "MatrixM0", 25, 0, 0, 0, 5);
    id.XsetDeviceProjectPermID (4);
    id.XsetParameterDescriptionName ("Gain");
    // The physical ID is 0 and so has no attribute, while MID and DEVICE_PERM_ID appear because
    // they are nonzero. The comparison is on the whole text, so the order of the attributes counts
    // too.
    EXPECT_EQ (elementOf (id), "\n<DSP_CONTROL DSP_TYPE=\"1\" MN=\"MatrixM0\" MID=\"25\" DEVICE_PERM_ID=\"4\""
                               " MT=\"0\" C=\"0\" A=\"0\" P=\"5\" DESC_NAME=\"Gain\">\n</DSP_CONTROL>");

    // Zeros leave out the optional attributes, never DSP_TYPE or the four numbers; an empty
    // description writes no DESC_NAME; a process type writes VRN_PROC_T first.
    XDSPQueltoParameterID empty;
    EXPECT_EQ (elementOf (empty), "\n<DSP_CONTROL DSP_TYPE=\"0\" MN=\"\" MT=\"0\" C=\"0\" A=\"0\" P=\"0\">\n</DSP_CONTROL>");
    empty.XsetProcessType (VARNEL_PROCESS_CTL);
    EXPECT_TRUE (elementOf (empty).startsWith ("\n<DSP_CONTROL VRN_PROC_T=\"1\" DSP_TYPE=\"0\""));

    // The first failed write ends the element.
    for (int allowed = 0; allowed < 12; ++allowed)
    {
        // With 0 to 11 writes allowed, the call must report failure. These limits and the 13 below
        // belong to this element with its project ID and description, so adding or removing a
        // write can shift them.
        FailingStream stream (allowed);
        EXPECT_FALSE (id.XupdateDSPParamXML (&stream)) << allowed;
    }

    FailingStream enough (13);
    EXPECT_TRUE (id.XupdateDSPParamXML (&enough));
}

TEST (XDSPQueltoParameterIDTest, DescriptionsReadEitherFormInTheirFieldWidths)
{
    struct Case { const char* element; const char* name; int module, device; juce::uint64 physical; int type, channel, aux, param; };
    // Numbers are narrowed to the width of their field: 300 becomes 44, -1 becomes 255 and 70000
    // becomes 70000 - 65536 = 4464. Text that is no number reads as 0, and so does a missing
    // attribute.
    const Case cases[] = {
        { "<E MN=\"MatrixM0\" MID=\"25\" DEVICE_PERM_ID=\"4\" DEVICE_PHYSICAL_ID=\"99\" MT=\"300\" C=\"abc\" A=\"2\" P=\"-1\"/>",
          "MatrixM0", 25, 4, 99, 44, 0, 2, 255 },
        // The long form wins over MN and never carries a physical ID.
        { "<E MOD_DEF_NAME=\"Mixer\" MOD_ID=\"7\" DEV_ID=\"3\" MN=\"Other\" DEVICE_PHYSICAL_ID=\"5\" MOD_TYPE=\"1\" CHNL_ID=\"2\" AUX_ID=\"3\" PARAM_ID=\"4\" MT=\"9\"/>",
          "Mixer", 7, 3, 0, 1, 2, 3, 4 },
        // An empty MOD_DEF_NAME selects the short form.
        { "<E MOD_DEF_NAME=\"\" MN=\"Short\" MID=\"70000\" P=\"6\"/>", "Short", 4464, 0, 0, 0, 0, 0, 6 },
        // Identifiers of 2^63 and more read back unsigned.
        { "<E MN=\"Big\" DEVICE_PHYSICAL_ID=\"18446744073709551614\"/>", "Big", 0, 0, 0xFFFFFFFFFFFFFFFEull, 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        const auto element = parseElement (c.element);
        XDSPQueltoParameterID id;
        EXPECT_TRUE (id.XloadDSPParamXML (element.get()));
        EXPECT_EQ (id.XgetModuleDefinitionName(), c.name);
        EXPECT_EQ (id.XgetModulePermID(), c.module);
        EXPECT_EQ (id.XgetDeviceProjectPermID(), c.device);
        EXPECT_EQ (id.XgetDevicePhysicalID(), c.physical) << c.element;
        EXPECT_EQ (id.XgetDSPModType(), c.type);
        EXPECT_EQ (id.XgetDSPChannelID(), c.channel);
        EXPECT_EQ (id.XgetDSPAuxID(), c.aux);
        EXPECT_EQ (id.XgetDSPParamID(), c.param);
    }
}

TEST (XDSPQueltoParameterIDTest, ElementsSurviveAFileWithMarkupInTheirTexts)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    ScopedTestFolder folder;
    // The name holds all five characters that have predefined XML entities. The module number and
    // the physical ID have their top bits set, so a signed or narrower read would not come back
    // equal.
    auto id = makeID (QUELTO_DSP_BRIMCASTEL, VARNEL_PROCESS_BINARY, "Mix\"&<'>", 65535, 1, 2, 3, 4);
    id.XsetDevicePhysicalID (0xF000000000000001ull);
    id.XsetDeviceProjectPermID (12);
    id.XsetParameterDescriptionName ("Gain \"&<'> x");

    XDSPQueltoParameterID back;
    const auto file = writeAndReload (id, back, folder.child ("Control.xml"));
    // xmllint serves as a second parser, so an escaping mistake shared by the writer and the
    // loader would still show.
    EXPECT_EQ (xmllintXPath (file, "string(//DSP_CONTROL/@MN)"), "Mix\"&<'>");
    EXPECT_TRUE (back.XisTheSame (&id));
    EXPECT_EQ (back.XgetParameterDescriptionName(), id.XgetParameterDescriptionName());
    EXPECT_EQ (back.XgetControlString(), "/D_B/Mix\"&<'>/65535/1/2/3/4") << "rebuilt on loading";
    EXPECT_TRUE (back.XisPeriodicBroadcastFromNetwork()) << "module type 1 is a meter";
    EXPECT_FALSE (back.XneedPeriodicQueryFromNetwork());
}

TEST (XDSPQueltoParameterIDTest, ComparisonsAndCopies)
{
    using namespace XDSPQueltoParameterIDTestDetail;
    // The two differ only in module number, 25 against 26, and aux, 2 against 3, so each result
    // below shows whether that comparison looks at them.
    auto a = makeID (QUELTO_DSP_VARNEL, 0, "MatrixM0", 25, 0, 1, 2, 5);
    auto b = makeID (QUELTO_DSP_VARNEL, 0, "MatrixM0", 26, 0, 1, 3, 5);
    EXPECT_FALSE (a.XisTheSame (&b));
    EXPECT_TRUE (a.XisSimilarModuleType (&b));
    EXPECT_TRUE (a.XisSimilarModuleParamType (&b));
    EXPECT_TRUE (a.XisTheSameDevice (&b));
    EXPECT_FALSE (a.XisTheSameModulePermID (&b));
    EXPECT_TRUE (a.XisTheSameChannel (&b));
    EXPECT_FALSE (a.XisTheSameAux (&b));
    EXPECT_TRUE (a.XisTheSameParamID (&b));
    EXPECT_FALSE (a.XisTheSame (nullptr));

    // An empty definition name is never the same, not even as a copy of itself.
    auto nameless = makeID (QUELTO_DSP_VARNEL, 0, "", 25, 0, 0, 0, 5);
    XDSPQueltoParameterID copy;
    copy.XcopyFromIDObject (&nameless);
    EXPECT_FALSE (copy.XisTheSame (&nameless));
    EXPECT_FALSE (copy.XisSimilarModuleType (&nameless));
    // The fields did arrive, so the refusals above come from the empty name and not from a failed
    // copy.
    EXPECT_EQ (copy.XgetModulePermID(), 25);

    // A copy carries every field but the keys, which it computes itself: copied into an ID or
    // made by copy-construction, also from an ID whose cached keys are stale (changed since).
    a.XsetParameterDescriptionName ("Level");
    // Both keys are taken before the aux changes from 2 to 7, which leaves the cached proxy key
    // behind the fields. A copy that took this key along would answer with the wrong one.
    const auto staleProxyKey = a.XgenerateProxyKey();
    const auto staleParamKey = a.XgenerateParamKey();
    a.XsetDSPAuxID (7);
    // Read before any new key is computed, since that would rebuild the text. The copies must
    // carry it as it stands.
    const auto controlString = a.XgetControlString();
    XDSPQueltoParameterID fresh;
    fresh.XcopyFromIDObject (&a);
    const auto key = fresh.XgenerateProxyKey();
    // If the key did not change with the aux, the checks below could not tell a recomputed key
    // from a copied one.
    ASSERT_NE (key, staleProxyKey);

    std::unique_ptr<XDSPParameterID> constructed (a.XcreateCopy());
    ASSERT_NE (constructed, nullptr);
    XDSPQueltoParameterID copiedInto;
    copiedInto.XcopyFromIDObject (&a);

    // The cast gives both entries the same pointer type, which the braced list needs.
    for (auto* c : { constructed.get(), static_cast<XDSPParameterID*> (&copiedInto) })
    {
        SCOPED_TRACE (c == constructed.get() ? "copy-constructed" : "copied into");
        auto* same = dynamic_cast<XDSPQueltoParameterID*> (c);
        ASSERT_NE (same, nullptr);
        EXPECT_TRUE (same->XisTheSame (&a));
        EXPECT_EQ (same->XgetDSPAuxID(), 7);
        // The control string and the stored key are checked before XgenerateProxyKey runs, because
        // that call rebuilds the first and fills the second.
        EXPECT_EQ (same->XgetControlString(), controlString);
        EXPECT_EQ (same->XgetStoredProxyKey(), XDSPParameterID::C_keyNotComputed);
        EXPECT_EQ (same->XgenerateProxyKey(), key);
        EXPECT_NE (same->XgenerateParamKey(), staleParamKey);
        EXPECT_EQ (same->XgenerateParamKey(), fresh.XgenerateParamKey());
        EXPECT_EQ (same->XgetParameterDescriptionName(), "Level");
    }

    EXPECT_EQ (a.XgenerateProxyKey(), staleProxyKey) << "the source's own keys stay as they were";

    // A null source is ignored, and the target keeps what it had.
    copiedInto.XcopyFromIDObject (nullptr);
    EXPECT_EQ (copiedInto.XgetParameterDescriptionName(), "Level");
}

TEST (XDSPQueltoParameterIDTest, UnitsReportTextTargetsThatDecodeBack)
{
    struct Case
    {
        int dspType;
        const char* text;
        bool decoded;
        int process;
        const char* name;
        int module, type, channel, aux, param;
        const char* rebuilt;
    };

    // Fields start as "Old", 1, 1, 1, 1, 1 with process type 0, so the table shows what each
    // text changed.
    const Case cases[] = {
        { 1, "/DSP/Mixer/12/3/1/0/7", true, 0, "Mixer", 12, 3, 1, 0, 7, "/DSP/Mixer/12/3/1/0/7" },
        { 2, "/CTL/Mixer/012/03/1/00/7", true, 1, "Mixer", 12, 3, 1, 0, 7, "/CTL/Mixer/12/3/1/0/7" },
        { 1, "/D_B//70000/1/300/2/9", true, 2, "", 4464, 1, 44, 2, 9, "/D_B//4464/1/44/2/9" },
        { 0, "/DSP/Mixer/12/3/1/0/7", false, 0, "Old", 1, 1, 1, 1, 1, "" },
        { 1, "/system/x/1/2/3/4/5", false, 0, "Old", 1, 1, 1, 1, 1, "" },
        { 1, "/CTL/ABC/5", false, 1, "ABC", 1, 1, 1, 1, 1, "" },
        { 1, "/DSP/", false, 0, "Old", 1, 1, 1, 1, 1, "" },
        { 1, "/DSP/A/1/2/3/4/", false, 0, "A", 1, 2, 3, 4, 1, "" },
    };

    for (const auto& c : cases)
    {
        XDSPQueltoParameterID id;
        // The type has to be set before decoding: with type 0 the text /DSP/Mixer/12/3/1/0/7 is
        // refused, with type 1 it is accepted.
        id.XsetDSPType (c.dspType);
        id.XsetModuleDefinitionName (juce::String ("Old"));
        id.XsetModulePermID (1);
        id.XsetDSPModType (1);
        id.XsetDSPChannelID (1);
        id.XsetDSPAuxID (1);
        id.XsetDSPParamID (1);

        // Parts are stored as they are read and are not rolled back on failure. /CTL/ABC/5 sets
        // process type 1 and the name, then fails with the module number still 1, while
        // /DSP/A/1/2/3/4/ fails only at the missing parameter. A caller that gets false cannot
        // assume the ID is unchanged.
        EXPECT_EQ (id.XdecodeParameterFromControlString (c.text), c.decoded) << c.text;
        EXPECT_EQ (id.XgetProcessType(), c.process) << c.text;
        EXPECT_EQ (id.XgetModuleDefinitionName(), c.name) << c.text;
        EXPECT_EQ (id.XgetModulePermID(), c.module) << c.text;
        EXPECT_EQ (id.XgetDSPModType(), c.type) << c.text;
        EXPECT_EQ (id.XgetDSPChannelID(), c.channel) << c.text;
        EXPECT_EQ (id.XgetDSPAuxID(), c.aux) << c.text;
        EXPECT_EQ (id.XgetDSPParamID(), c.param) << c.text;
        // The text is rebuilt from the stored fields on success only, so 012 comes back as 12 and
        // 70000 as 4464. After a refused text it is still empty.
        EXPECT_EQ (id.XgetControlString(), c.rebuilt) << c.text;
        // Decoding computes no key, so a key cached earlier would remain until XregenerateProxyKey
        // is called.
        EXPECT_EQ (id.XgetStoredProxyKey(), XDSPParameterID::C_keyNotComputed) << "keys stay as they were";
    }
}
