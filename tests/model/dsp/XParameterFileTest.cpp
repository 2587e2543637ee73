/*
 * Round-trips a module's current values through an XML file and checks what export and import do
 * when a step fails. The fixture registers definition 14, with one parameter per value type, and
 * its tests build modules of it with a chosen input count, since input, output and aux counts
 * belong to the shape an import compares. One test exports from one module and imports into a
 * second, another feeds an import hand-made files, and the last breaks the export step by step.
 * The working file goes to the application data folder, a global setting that the fixture's folder
 * stands behind.
 */
#include "model/dsp/DSPFixtures.h"

#include "model/dsp/QueltoDSP.h"
#include "services/XLiteral.h"

using namespace DSPFixtures;

class XParameterFileTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        // One parameter for each value type, VT 0 to 4. Int is kept per channel and the other four
        // once per module, which is why the tests store Int under a real channel and the rest
        // under channel 255.
        addDSPDefinition ("<DEFINITION ID=\"14\" NAME=\"Fx &amp; Co\" IS_MULTI_FREQUENCY=\"TRUE\">"
                          "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/><DSP_FREQUENCY FRQ_8=\"TRUE\"/>"
                          "<DSP_PARAMETER ID=\"0\" NAME=\"Int\" VT=\"0\" DEFAULT=\"1\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"1\" NAME=\"Bool\" VT=\"1\" DEFAULT=\"FALSE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                          "<DSP_PARAMETER ID=\"2\" NAME=\"Double\" VT=\"2\" DEFAULT=\"0.5\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                          "<DSP_PARAMETER ID=\"3\" NAME=\"Text\" VT=\"3\" DEFAULT=\"\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                          "<DSP_PARAMETER ID=\"4\" NAME=\"Blob\" VT=\"4\" DEFAULT=\"\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                          "</DEFINITION>");
    }

    XDSPCompilableComponent* module (int inputs = 1)
    {
        return addModule<XDSPCompilableComponent> (14, inputs, 0);
    }

    // Builds the full text of an internal error: the common literal, the step's code and a line
    // break. Tests compare the whole string, so a second message appended to it would be noticed.
    static juce::String internalError (const char* code)
    {
        return XLiteral::XgetLiteral (71) + code + "\n";
    }

    /** A file of the common envelope with the given XML type and body. */
    juce::File envelope (const juce::String& name, int type, const juce::String& body)
    {
        // An existing file is removed first because a FileOutputStream opens one at its end, so
        // the new envelope would follow the old content.
        auto file = folder.child (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        EXPECT_TRUE (XXMLUtility::XwriteXMLHeader (&stream, (QueltoXMLType) type) && XXMLUtility::XappendText (&stream, body)
                     && XXMLUtility::XwriteXMLFooter (&stream));
        // The stream is flushed and closed when it goes out of scope here, so the caller gets a
        // complete file.
        return file;
    }
};

TEST_F (XParameterFileTest, ExportWritesTheShapeAndValuesThatImportRestoresWithTheirTypes)
{
    auto* source = module (2);
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->numFrequencyBands, 8);
    // The size is given because the first byte is zero: read as a C string the block would be
    // empty. 0x7f and 0xff also show whether high bytes survive the text encoding.
    juce::MemoryBlock blob ("\x00\x7f\xff", 3);
    source->XgetCurrentValues()->XsetValue (0, 1, 0, 0, juce::var (-42));
    source->XgetCurrentValues()->XsetValue (0, 255, 0, 1, juce::var (true));
    source->XgetCurrentValues()->XsetValue (0, 255, 0, 2, juce::var (-0.125));
    // Quotes, ampersand and angle brackets each have to be escaped inside an XML attribute.
    source->XgetCurrentValues()->XsetValue (0, 255, 0, 3, juce::var ("a \"b\" & <c>"));
    source->XgetCurrentValues()->XsetValue (0, 255, 0, 4, juce::var (blob));

    auto target = folder.child ("export").getChildFile ("values.xml");
    target.getParentDirectory().createDirectory();
    juce::String error = "untouched";
    ASSERT_TRUE (source->XexportCurrentValueToFile (target, error));
    EXPECT_EQ (error, "untouched");
    EXPECT_FALSE (folder.child ("temp_DSPParameter.xml").exists());

    // An independent reader sees the envelope, the shape and the name as written.
    EXPECT_TRUE (xmllintAccepts (target));
    EXPECT_EQ (xmllintXPath (target, "string(/QUELTO/QUELTO_HEADER/@XML_TYPE)"), "12");
    EXPECT_EQ (xmllintXPath (target, "string(/QUELTO/DSP_PARAMETER/@DSP_DEF_NAME)"), "Fx & Co");
    EXPECT_EQ (xmllintXPath (target, "string(/QUELTO/DSP_PARAMETER/@NUM_AUX)"), "8");
    // This compares the raw text, including the two blanks after the element name, which an XML
    // reader would not report. NUM_IN_GROUP follows from module (2) and NUM_AUX from the eight
    // frequency bands.
    EXPECT_TRUE (target.loadFileAsString().contains ("\n<DSP_PARAMETER  DSP_DEF_NAME=\"Fx &amp; Co\" NUM_IN_GROUP=\"2\" NUM_OUT_GROUP=\"0\" NUM_AUX=\"8\">"
                                                     "\n<PRESET DEF_ID=\"230000\" ID=\"1000\">"));

    auto* reader = module (2);
    ASSERT_TRUE (reader->XimportCurrentValueFromFile (target, error));
    // Equal counts make the loop below sufficient: if each source key is found in the reader and
    // neither side has more entries, both hold the same keys.
    ASSERT_EQ (reader->XgetCurrentValues()->XgetValueCount(), source->XgetCurrentValues()->XgetValueCount());

    for (auto& [key, value] : source->XgetCurrentValues()->XgetValues())
    {
        auto* other = reader->XgetCurrentValues()->XfindValue (key);
        ASSERT_NE (other, nullptr);
        EXPECT_EQ (other->XgetValueType(), value->XgetValueType());
        // Binary values pass here whatever they contain; the blob is compared byte for byte after
        // the loop.
        EXPECT_TRUE (other->XgetValue().equalsWithSameType (value->XgetValue()) || value->XgetValueType() == QUELTO_VALUE_BINARY);
    }

    juce::var out;
    reader->XgetCurrentValues()->XgetValue (0, 255, 0, 4, out);
    ASSERT_NE (out.getBinaryData(), nullptr);
    EXPECT_EQ (*out.getBinaryData(), blob);
}

TEST_F (XParameterFileTest, ImportsRefuseOtherFilesAndShapesAndChangeNothing)
{
    auto* source = module (1);
    auto good = folder.child ("good.xml");
    juce::String error;
    ASSERT_TRUE (source->XexportCurrentValueToFile (good, error));

    const juce::String start = "\n<DSP_PARAMETER DSP_DEF_NAME=\"Fx &amp; Co\" NUM_IN_GROUP=\"1\" NUM_OUT_GROUP=\"0\" NUM_AUX=\"8\">";
    // Int has the default 1, so reading 77 for channel 0 afterwards can only come from the file.
    const juce::String value = "<DSP_V MT=\"0\" C=\"0\" A=\"0\" P=\"0\" V=\"77\"/>";

    struct Case { const char* what; juce::File file; bool ok; juce::String error; };
    // Each refused file differs in one respect from one that would be accepted. The project file,
    // for example, has a fitting shape and preset 1000, so its XML type 4 instead of 12 is what
    // gets it refused.
    const Case cases[] = {
        { "a project file", envelope ("project.xml", 4, start + "<PRESET ID=\"1000\">" + value + "</PRESET></DSP_PARAMETER>"), false,
          XLiteral::XgetLiteral (291) },
        { "only preset 5", envelope ("five.xml", 12, start + "<PRESET ID=\"5\">" + value + "</PRESET></DSP_PARAMETER>"), false,
          internalError ("DSP0010") },
        { "no parameter element", envelope ("none.xml", 12, "<OTHER/>"), false, internalError ("DSP0010") },
        { "missing file", folder.child ("missing.xml"), false, internalError ("DSP0010") },
        { "a folder", folder.get(), false, internalError ("DSP0010") },
        { "another input count", good, false, XLiteral::XgetLiteral (292) },
        { "second element matches", envelope ("second.xml", 12, start + "</DSP_PARAMETER>" + start + "<preset ID=\"1000\">" + value
                                                                       + "</preset></DSP_PARAMETER>"), true, "kept" },
    };

    for (auto& c : cases)
    {
        // The comparison goes through juce::String because two char pointers would be compared by
        // address. The file "good" was written by a module with one input, so a target with two
        // does not fit it.
        auto* target = module (juce::String (c.what) == "another input count" ? 2 : 1);
        // A refused import must leave the same preset object in place, not an equal copy, so the
        // pointer is kept along with the count.
        auto* before = target->XgetCurrentValues();
        const int count = before->XgetValueCount();
        juce::String text = "kept";

        EXPECT_EQ (target->XimportCurrentValueFromFile (c.file, text), c.ok) << c.what;
        EXPECT_EQ (text, c.error) << c.what;

        if (! c.ok)
        {
            EXPECT_EQ (target->XgetCurrentValues(), before) << c.what;
            EXPECT_EQ (target->XgetCurrentValues()->XgetValueCount(), count) << c.what;
        }
        else
        {
            juce::var out;
            // The value sits in the second DSP_PARAMETER element, under a lower-case "preset" tag.
            // Reading 77 shows that the search goes on past the first, empty element and ignores
            // the case of the tag.
            target->XgetCurrentValues()->XgetValue (0, 0, 0, 0, out);
            EXPECT_EQ ((int) out, 77);
        }
    }
}

TEST_F (XParameterFileTest, ExportFailuresLeaveTheTargetAndNameTheirStep)
{
    auto* source = module (1);
    auto target = folder.child ("kept.xml");
    target.replaceWithText ("old");
    juce::String error;

    // The working file cannot be made when the data folder is a file.
    auto blocked = folder.child ("not-a-folder");
    blocked.replaceWithText ("x");
    // This setting is global, so it is pointed back at the test folder before the next export,
    // which has to get past making the working file in order to fail at the copy.
    XSystemSetting::C_Singleton.appDataFolder = blocked.getFullPathName();
    EXPECT_FALSE (source->XexportCurrentValueToFile (target, error));
    EXPECT_EQ (error, internalError ("DSP0009"));
    XSystemSetting::C_Singleton.appDataFolder = folder.get().getFullPathName();

    // A target whose folder does not exist: the working file stays, the step is named.
    EXPECT_FALSE (source->XexportCurrentValueToFile (folder.child ("no-such-folder").getChildFile ("x.xml"), error));
    EXPECT_EQ (error, internalError ("DSP0008"));
    EXPECT_TRUE (folder.child ("temp_DSPParameter.xml").existsAsFile());
    EXPECT_EQ (countLog ("XCompilableComponent::XexportCurrentValueToFile: Error copying temp file"), 1);

    // Without current values there is nothing to write, and the export reports the same code as
    // for a working file that cannot be made. The target must still hold its old text after this.
    source->currentValues.reset();
    EXPECT_FALSE (source->XexportCurrentValueToFile (target, error));
    EXPECT_EQ (error, internalError ("DSP0009"));
    EXPECT_EQ (target.loadFileAsString(), "old");
}
