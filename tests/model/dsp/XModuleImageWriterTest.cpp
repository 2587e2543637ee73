/*
 * Checks how a DSP module turns its stored preset values and its third-party control offers into
 * the images a device loads. Each test adds a module, fills one of its preset slots, prepares an
 * image with XinitializePresetHeader or XinitializeBuffer and hands it to the module, which does
 * the writing. For preset images the tests pair dspType 0 with Pelorand, 1 with Varnel and 2 with
 * Brimcastel. Results are read back as raw bytes, as text, from the list of left-out values or
 * from the log.
 */
#include "model/dsp/DSPFixtures.h"

#include "ids/XUniqueName.h"
#include "ids/images/XDSPCardPreset.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/dsp/QueltoDSP.h"

using namespace DSPFixtures;

class XModuleImageWriterTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        const juce::String io = "<IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>";
        // The six parameters differ in how often they take a position. X (5) and Trig (9) repeat
        // per channel, Y (8) and Step (10) occur once per module, while Kept (6, NO_PRESET) and
        // None (7, policy NONE) take none. A module with two inputs therefore fills 2 x 2 + 2 = 6
        // positions, the number many expectations below rest on.
        addDSPDefinition ("<DEFINITION ID=\"11\" NAME=\"MatrixM0\">" + io
                          + "<DSP_PARAMETER ID=\"5\" NAME=\"X\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                            "<DSP_PARAMETER ID=\"6\" NAME=\"Kept\" VT=\"0\" DEFAULT=\"0\" NO_PRESET=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                            "<DSP_PARAMETER ID=\"7\" NAME=\"None\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"NONE\"/>"
                            "<DSP_PARAMETER ID=\"8\" NAME=\"Y\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                            "<DSP_PARAMETER ID=\"9\" NAME=\"Trig\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-80000\" D_MAX=\"1000\" PRECISION=\"3\""
                            " THIRD_TOGGLE=\"TRUE\" THIRD_TYPE=\"1\" THIRD_STRING_TYPE=\"2\" MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                            "<DSP_PARAMETER ID=\"10\" NAME=\"Step\" VT=\"4\" DEFAULT=\"\" D_MIN=\"0\" D_MAX=\"10\" THIRD_INC=\"TRUE\" MODTYPE=\"0\""
                            " DUPLICATE_POLICY=\"MODULE\"/></DEFINITION>");
        // With a single per-channel parameter, the number of positions written equals the number
        // of channel passes.
        addDSPDefinition ("<DEFINITION ID=\"4\" NAME=\"OutAnlg\" IS_SIGNAL_OUTPUT=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\">" + io
                          + "<DSP_PARAMETER ID=\"1\" NAME=\"Level\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>");
    }

    // T defaults to the plain DSP component; a test passes a derived type when it needs its
    // fields, such as physicalInputCount. The dspType has to be set before any write, because a
    // test may change it later to send the same module to another family.
    template <typename T = XDSPCompilableComponent>
    T* add (QueltoObjectID id, int inputs, int type)
    {
        auto* m = addModule<T> (id, inputs, 0);
        m->dspType = type;
        return m;
    }

    /** The data of a card-based slot: its text segments. */
    static juce::String cardText (XDSPCardPreset& image, juce::uint16 slot)
    {
        juce::uint32 size = 0;
        auto* bytes = image.XgetFilledPresetBuffer (slot, size);
        // The reported size includes the header, so the header length is both added to the pointer
        // and taken off the length. A slot without a buffer reads as empty text.
        return bytes == nullptr ? juce::String()
                                : juce::String::fromUTF8 ((const char*) bytes + XDSPCardPreset::C_headerSize, (int) (size - XDSPCardPreset::C_headerSize));
    }

    /** Positions of a Pelorand slot: the value, or "-" for a skipped one. */
    static juce::StringArray positions (XDSPPelorandPreset& image, juce::uint16 slot)
    {
        juce::StringArray result;
        juce::uint32 size = 0;
        auto* bytes = image.XgetFilledPresetBuffer (slot, size);

        // XgetPresetDataSize counts positions, not bytes: each one owns four value bytes and, in a
        // separate area, one flag byte.
        for (int p = 0; p < image.XgetPresetDataSize (slot); ++p)
        {
            const auto* v = bytes + XDSPPelorandPreset::C_valueOffset + 4 * p;
            // A flag of 0 marks a live value, anything else a skipped one. The four bytes are
            // joined with the highest first and read as signed, so FF FF FF F9 would give -7.
            result.add (bytes[XDSPPelorandPreset::C_flagOffset + p] == 0 ? juce::String ((juce::int32) ((v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3]))
                                                                          : juce::String ("-"));
        }

        return result;
    }
};

TEST_F (XModuleImageWriterTest, PelorandSlotsTakeEveryEligiblePositionInLoopOrder)
{
    auto* m = add (11, 2, 0);
    m->xcreateEmptyPreset (3);
    auto* preset = m->XgetPreset (3);
    // The arguments are the four address bytes (module type, channel, aux, parameter) and then the
    // value. Channel 255 addresses a value that belongs to the whole module, as for parameter 8
    // below.
    preset->XsetValue (0, 0, 0, 5, juce::var (10));
    preset->XsetValue (0, 1, 0, 5, juce::var (11));
    preset->XsetValue (0, 255, 0, 8, juce::var (12));
    preset->XsetValue (0, 0, 0, 6, juce::var (99));     // not kept in presets: takes no position

    XDSPPelorandPreset image;
    image.XinitializePresetHeader (1);
    ASSERT_TRUE (image.XenablePreset (3, "P", false));
    ASSERT_TRUE (m->XwritePresetData (3, &image));

    // Per channel X and the trigger (without a stored value: skipped), then Y and the step in
    // the module pass.
    EXPECT_EQ (positions (image, 3), (juce::StringArray { "10", "-", "11", "-", "12", "-" }));

    // Without a stored value the position is skipped, so Y stays in its place.
    XDSPPelorandPreset second;
    // A fresh image is needed because a write goes on from the next free position of the slot and
    // does not start over.
    second.XinitializePresetHeader (1);
    second.XenablePreset (3, "P", false);
    // Only channel 1 of X is removed, so just the third position may change from "11" to "-".
    preset->XremoveValue (XQueltoModuleValue::XmakeParamKey (0, 1, 0, 5));
    ASSERT_TRUE (m->XwritePresetData (3, &second));
    EXPECT_EQ (positions (second, 3), (juce::StringArray { "10", "-", "-", "-", "12", "-" }));

    // An empty slot skips every position; a slot the image has not enabled refuses.
    XDSPPelorandPreset third;
    third.XinitializePresetHeader (1);
    third.XenablePreset (4, "Q", false);
    ASSERT_TRUE (m->XwritePresetData (4, &third));
    EXPECT_EQ (positions (third, 4).joinIntoString (""), "------");
    EXPECT_FALSE (m->XwritePresetData (5, &third));
}

TEST_F (XModuleImageWriterTest, PhysicalConnectionsDecideThePelorandChannelPasses)
{
    auto* output = add<XDSPIOModuleComponent> (4, 2, 0);
    // The physical count differs from the two inputs on purpose: 8 positions prove that the
    // physical count drives the passes, where the input count would give 2.
    output->physicalInputCount = 8;
    output->xcreateEmptyPreset (0);

    XDSPPelorandPreset image;
    image.XinitializePresetHeader (1);
    image.XenablePreset (0, "P", false);
    ASSERT_TRUE (output->XwritePresetData (0, &image));
    // The preset holds no values, so this also shows that skipped positions count towards the data
    // size.
    EXPECT_EQ (image.XgetPresetDataSize (0), 8);
}

TEST_F (XModuleImageWriterTest, CardFamiliesWriteTextTargets)
{
    auto* m = add (11, 2, 1);
    // The component ID becomes the number after the definition name in each text target.
    m->componentID = 25;
    m->xcreateEmptyPreset (0);
    m->XgetPreset (0)->XsetValue (0, 1, 0, 5, juce::var (-7));
    m->XgetPreset (0)->XsetValue (0, 255, 0, 8, juce::var (3));

    XDSPVarnelPreset varnel;
    varnel.XinitializePresetHeader (1);
    ASSERT_TRUE (varnel.XenablePreset (0, "V", false));
    ASSERT_TRUE (m->XwritePresetData (0, &varnel));
    const auto text = cardText (varnel, 0);
    // A target reads /DSP/, definition name, component ID, module type, channel, aux and
    // parameter, then a colon and the value. The stored -7 keeps its sign.
    EXPECT_TRUE (text.contains ("/DSP/MatrixM0/25/0/1/0/5:-7")) << text;
    EXPECT_TRUE (text.contains ("/DSP/MatrixM0/25/0/255/0/8:3")) << text;

    // The same module and preset now go to another family; only dspType changes. This image
    // accepts the write without a call to XenablePreset first.
    m->dspType = 2;
    XDSPBrimcastelPreset brimcastel;
    brimcastel.XinitializePresetHeader (1);
    ASSERT_TRUE (m->XwritePresetData (0, &brimcastel));
    // Entries are joined by a comma and a line break with none after the last, and the numbers are
    // quoted. Parameters without a stored value give no entry at all, since a named target needs
    // no placeholder to hold its place.
    EXPECT_EQ (brimcastel.XgetPresetText (0), "      {\"/DSP/MatrixM0/25/0/1/0/5\":\"-7\"},\n      {\"/DSP/MatrixM0/25/0/255/0/8\":\"3\"}");

    // No definition, no image: refused with the writer's message.
    EXPECT_FALSE (m->XwritePresetData (0, nullptr));
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XwritePresetData: Cannot obtain Module Definition. Preset build failed"), 1);
}

TEST_F (XModuleImageWriterTest, ThirdPartyRecordsCarryFlagsScaleRangeAndAddress)
{
    auto* m = add (11, 2, 0);
    // Two different bytes make the byte order visible: the Pelorand record must hold 00 00 01 02,
    // and the Varnel target must print the same ID as 258.
    m->componentID = 0x0102;
    EXPECT_TRUE (m->Xwrite3rdPartyControlConfigData (nullptr));   // no offers: nothing to look at

    XUniqueName names;
    juce::uint32 total = 0;
    ASSERT_TRUE (m->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (1, 1, 0, 9), "Trigger", names, total));

    XDSPPelorand3rdPartyControlConfig pelorand;
    pelorand.XinitializeBuffer();
    ASSERT_TRUE (m->Xwrite3rdPartyControlConfigData (&pelorand));
    EXPECT_EQ (pelorand.XgetNumOfConfig(), 1);

    // The expected record is built by hand on a zeroed block, so that unused bytes, such as those
    // after the name, are compared too.
    juce::MemoryBlock expected (64, false);
    expected.fillWith (0);
    auto* e = static_cast<unsigned char*> (expected.getData());
    std::memcpy (e, "Trigger", 7);
    // These 31 bytes fill the record from offset 33 to its end at 64. After three single bytes
    // come big-endian 32-bit numbers: the scale 1000, the minimum -80000 (FF FE C7 80), the
    // maximum 1000, the component ID, and then 1, 0 and 9.
    const unsigned char tail[] = { 0x05, 2, 1, 0, 0, 0x03, 0xE8, 0xFF, 0xFE, 0xC7, 0x80, 0, 0, 0x03, 0xE8,
                                   0, 0, 0x01, 0x02, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9 };
    std::memcpy (e + 33, tail, sizeof (tail));
    // Replaces the third tail byte with the decimals the definition itself reports, so the
    // expectation follows how the definition was read.
    e[35] = (unsigned char) m->XgetDSPModuleDefinition()->XgetParameterDefinition (9)->displayDecimals;
    // The first record starts one byte into the buffer.
    EXPECT_EQ (juce::MemoryBlock (pelorand.XgetBuffer() + 1, 64), expected);

    // A Varnel record names its text target; a binary parameter's target is a "/D_B/" one.
    ASSERT_TRUE (m->Xremove3rdPartyConfig (-1, names, total));
    // With the earlier offer removed, Step is the first record in the Varnel image. Its definition
    // has VT 4, which is what leads to the binary target checked below.
    ASSERT_TRUE (m->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 255, 0, 10), "Step", names, total));
    XDSPVarnel3rdPartyControlConfig varnel;
    varnel.XinitializeBuffer();
    ASSERT_TRUE (m->Xwrite3rdPartyControlConfigData (&varnel));
    // Varnel records start after two bytes, where Pelorand records start after one.
    auto* record = varnel.XgetBuffer() + 2;
    EXPECT_EQ (record[33], 0x12);
    // The text target sits at offset 48, where the Pelorand record keeps its numeric address.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) record + 48), "/D_B/MatrixM0/258/0/255/0/10");

    // A full image refuses with its family's message.
    for (int i = 0; i < 99; ++i)
        pelorand.XappendRecord ({});

    // One record from the first write and 99 empty ones make 100, so the module's next record is
    // one too many.
    EXPECT_FALSE (m->Xwrite3rdPartyControlConfigData (&pelorand));
    EXPECT_EQ (countLog ("XDSPPelorand3rdPartyControlConfig->XwritePelorandNextConfigValue: reached max number of 3rd Party control config :100"), 1);
}

TEST_F (XModuleImageWriterTest, AValueMadeOfBytesIsLeftOutOfEverySlotAndNoted)
{
    // The step parameter is bytes in the netlist; a preset slot carries numbers only, so a
    // recall must not set it to 0.
    auto* m = add (11, 2, 0);
    m->componentID = 25;
    m->XsetName ("FIR 1");
    m->xcreateEmptyPreset (3);
    auto* preset = m->XgetPreset (3);
    preset->XsetValue (0, 0, 0, 5, juce::var (10));
    preset->XsetValue (0, 255, 0, 8, juce::var (12));
    const unsigned char coefficients[] = { 1, 2, 3, 4 };
    preset->XsetValue (0, 255, 0, 10, juce::var (juce::MemoryBlock (coefficients, sizeof (coefficients))));

    XDSPPelorandPreset pelorand;
    pelorand.XinitializePresetHeader (1);
    ASSERT_TRUE (pelorand.XenablePreset (3, "P", false));
    ASSERT_TRUE (m->XwritePresetData (3, &pelorand));
    EXPECT_EQ (positions (pelorand, 3), (juce::StringArray { "10", "-", "-", "-", "12", "-" })) << "its position skipped, not 0";
    ASSERT_EQ (pelorand.XgetValuesLeftOut().size(), 1u);
    // The entry is named by module name and parameter name, which is why the test names the
    // module.
    EXPECT_EQ (pelorand.XgetValuesLeftOut()[0].what, "FIR 1 / Step");
    EXPECT_EQ (pelorand.XgetValuesLeftOut()[0].slots.size(), 1);
    // Slots are listed by their zero-based number.
    EXPECT_EQ (pelorand.XgetValuesLeftOut()[0].slots[0], 3);

    m->dspType = 1;
    XDSPVarnelPreset varnel;
    varnel.XinitializePresetHeader (1);
    ASSERT_TRUE (varnel.XenablePreset (3, "V", false));
    ASSERT_TRUE (m->XwritePresetData (3, &varnel));
    // Segments are separated by semicolons and the data ends with a carriage return. The bytes
    // value leaves no segment behind, whereas Pelorand has to mark its position.
    EXPECT_EQ (cardText (varnel, 3), "/DSP/MatrixM0/25/0/0/0/5:10;/DSP/MatrixM0/25/0/255/0/8:12\r");
    EXPECT_EQ (varnel.XgetValuesLeftOut().size(), 1u);

    m->dspType = 2;
    XDSPBrimcastelPreset brimcastel;
    brimcastel.XinitializePresetHeader (1);
    ASSERT_TRUE (m->XwritePresetData (3, &brimcastel));
    EXPECT_EQ (brimcastel.XgetPresetText (3), "      {\"/DSP/MatrixM0/25/0/0/0/5\":\"10\"},\n      {\"/DSP/MatrixM0/25/0/255/0/8\":\"12\"}");

    // Noted once per value, with every slot that leaves it out; a new compile starts afresh.
    m->xcreateEmptyPreset (7);
    // The bytes differ from those in slot 3, yet the value joins the same entry: entries are told
    // apart by what the value is, not by its content.
    m->XgetPreset (7)->XsetValue (0, 255, 0, 10, juce::var (juce::MemoryBlock (coefficients, 2)));
    ASSERT_TRUE (brimcastel.XenablePreset (7, "B", false));
    ASSERT_TRUE (m->XwritePresetData (7, &brimcastel));
    ASSERT_EQ (brimcastel.XgetValuesLeftOut().size(), 1u);
    EXPECT_EQ (brimcastel.XgetValuesLeftOut()[0].slots.size(), 2);
    brimcastel.XinitializePresetHeader (1);
    EXPECT_TRUE (brimcastel.XgetValuesLeftOut().empty());
}

TEST_F (XModuleImageWriterTest, ANumberWithDecimalsIsLeftOutOfEverySlotAndNoted)
{
    // A slot carries whole 32-bit numbers: a gain of 0.5 would be recalled as 0. A whole number
    // of the same kind goes in as it is.
    addDSPDefinition ("<DEFINITION ID=\"12\" NAME=\"Amp\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
                      "<DSP_PARAMETER ID=\"1\" NAME=\"gain\" VT=\"2\" DEFAULT=\"0.0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                      "<DSP_PARAMETER ID=\"2\" NAME=\"isMuted\" VT=\"2\" DEFAULT=\"0.0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/></DEFINITION>");
    // Both parameters are per module, so this module takes two positions.
    auto* m = add (12, 1, 0);
    m->componentID = 30;
    m->XsetName ("Amp 1");
    m->xcreateEmptyPreset (2);
    m->XgetPreset (2)->XsetValue (0, 255, 0, 1, juce::var (0.5));
    // This is stored as a double as well, so the choice depends on the number and not on its type:
    // 1.0 is written as 1 while 0.5 is left out.
    m->XgetPreset (2)->XsetValue (0, 255, 0, 2, juce::var (1.0));

    XDSPPelorandPreset pelorand;
    pelorand.XinitializePresetHeader (1);
    ASSERT_TRUE (pelorand.XenablePreset (2, "P", false));
    ASSERT_TRUE (m->XwritePresetData (2, &pelorand));
    EXPECT_EQ (positions (pelorand, 2), (juce::StringArray { "-", "1" })) << "its position skipped, not 0";
    ASSERT_EQ (pelorand.XgetValuesLeftOut().size(), 1u);
    EXPECT_EQ (pelorand.XgetValuesLeftOut()[0].what, "Amp 1 / gain");
    EXPECT_TRUE (pelorand.XgetValuesLeftOut()[0].hasDecimals);

    m->dspType = 2;
    XDSPBrimcastelPreset brimcastel;
    brimcastel.XinitializePresetHeader (1);
    ASSERT_TRUE (m->XwritePresetData (2, &brimcastel));
    EXPECT_EQ (brimcastel.XgetPresetText (2), "      {\"/DSP/Amp/30/0/255/0/2\":\"1\"}");
    ASSERT_EQ (brimcastel.XgetValuesLeftOut().size(), 1u);

    // The compile tells these apart from values made of bytes.
    XDSPVarnel3rdPartyControlConfig config;
    // Starts at OK so that the warning can only come from the call. The control config stays
    // empty, leaving the preset image as the sole source of the message.
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    XPelorandDSPDevice::XtellWhatTheImagesCut ("Rack", brimcastel, config, nullptr, status, message);
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);
    EXPECT_TRUE (message.contains ("Device \"Rack\": a preset carries whole numbers only")) << message;
    // The message counts slots from one, so slot 2 appears as 3.
    EXPECT_TRUE (message.contains ("Amp 1 / gain (3)")) << message;
    EXPECT_FALSE (message.contains ("made of bytes")) << message;
}

TEST_F (XModuleImageWriterTest, APelorandPresetPastTheValuesOfItsSlotIsNamedWithTheLimit)
{
    auto* m = add (11, 2, 0);
    m->xcreateEmptyPreset (4);
    m->XgetPreset (4)->XsetValue (0, 0, 0, 5, juce::var (10));

    // 4,090 positions taken by the modules before: this one needs six.
    XDSPPelorandPreset image;
    image.XinitializePresetHeader (1);
    ASSERT_TRUE (image.XenablePreset (4, "Show", false));

    for (int i = 0; i < 4090; ++i)
        ASSERT_TRUE (image.XwriteNextDisabledPresetValue (4));

    EXPECT_TRUE (image.XgetSlotsFull().isEmpty());
    // Of 4,094 positions 4,090 are gone, so four of the module's six still fit and the fifth is
    // refused. The failed write also records the slot as full.
    EXPECT_FALSE (m->XwritePresetData (4, &image));
    EXPECT_EQ (image.XgetSlotsFull().size(), 1);
    EXPECT_EQ (image.XgetSlotsFull()[0], 4);

    // The text already present must survive, which shows that the message is appended.
    juce::String message ("earlier\n");
    XPelorandDSPDevice::XtellPresetTooFull ("Main DSP", image, nullptr, message);
    // Slot 4 is named preset 5, as the user counts from one.
    EXPECT_EQ (message, "earlier\nDevice \"Main DSP\": preset 5 holds more values than the device takes (at most 4094). Please reduce the design.\n");

    // A slot that was not refused, or a card-based image, says nothing more.
    XDSPPelorandPreset fits;
    fits.XinitializePresetHeader (1);
    fits.XenablePreset (4, "Show", false);
    ASSERT_TRUE (m->XwritePresetData (4, &fits));
    XDSPVarnelPreset varnel;
    juce::String none;
    XPelorandDSPDevice::XtellPresetTooFull ("Main DSP", fits, nullptr, none);
    XPelorandDSPDevice::XtellPresetTooFull ("Main DSP", varnel, nullptr, none);
    EXPECT_EQ (none, "");
}
