/*
 * Saves a project as one computer, rewrites model IDs and the version in its text, and opens it as
 * another computer to check the refusal. TestComputer::become decides which of the two the program
 * runs as, so the project is saved after office.become() and opened after site.become().
 * writtenElsewhere turns the saved text into each row's file, and the expected message is compared
 * word for word with the single box the open asks for. The current language is program-wide state,
 * so TearDown sets it back.
 */
#include "model/devices/DeviceFixtures.h"

#include "model/devices/XDanteDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/project/TravelFixtures.h"
#include "model/project/XMissingDefinitions.h"
#include "model/project/XProjectFile.h"
#include "services/XLiteral.h"

using namespace DeviceFixtures;
using TravelFixtures::TestComputer;

/** A file written where the program knows models this computer's does not (a newer version, or
    a library this computer lacks): refused, naming every model it cannot build and its device. */
class XMissingDefinitionsTest : public RecordingUnitTest
{
protected:
    void TearDown() override
    {
        XTextTables::XsetCurrentLanguage (0);
        RecordingUnitTest::TearDown();
    }

    /** The office's project of a projector and two DSP devices, saved in the office's home. */
    juce::File designAtTheOffice()
    {
        auto designed = make<XProjectContainer> (130001);
        placeDevice<XGenericDevice> (*designed, 701004, "Projector");
        placeDevice<XVarnelDSPDevice> (*designed, varnelDSPDefinitionID, "Lobby DSP");
        placeDevice<XVarnelDSPDevice> (*designed, varnelDSPDefinitionID, "Foyer DSP");
        const auto file = office.home.child ("Hall.pjxml");
        EXPECT_TRUE (designed->XsaveProjectXML (file));
        return file;
    }

    /** The file as the other program wrote it: the named devices of other model IDs, and its version. */
    static juce::String writtenElsewhere (const juce::String& text, const std::map<juce::String, int>& models, const juce::String& version)
    {
        juce::StringArray lines;

        for (auto line : juce::StringArray::fromLines (text))
        {
            // Works on one line at a time, so a device's NAME and DEF_ID must stand on the same
            // line of the saved file. The quotes in the search make the whole name count, and only
            // the ID varnelDSPDefinitionID is replaced: the projector keeps 701004 whatever the
            // map holds.
            for (auto& [name, model] : models)
                if (line.contains (" NAME=\"" + name + "\""))
                    line = line.replace ("DEF_ID=\"" + juce::String ((int) varnelDSPDefinitionID) + "\"", "DEF_ID=\"" + juce::String (model) + "\"");

            // An empty version leaves the file with this program's own, so the first row differs
            // by its model ID alone.
            lines.add (version.isEmpty() ? line : line.replace ("XML_APP_VERSION=\"" + XSystemSetting::C_Singleton.softwareVersion + "\"",
                                                                "XML_APP_VERSION=\"" + version + "\""));
        }

        return lines.joinIntoString ("\n");
    }

    TestComputer office, site { 6 };
    TravelFixtures::ScopedZYBEdition edition;
};

TEST_F (XMissingDefinitionsTest, AFileWithModelsThisComputerLacksIsRefusedNamingEveryModelWithItsDevice)
{
    ASSERT_TRUE (office.become());
    const auto designed = designAtTheOffice();
    ASSERT_TRUE (site.become());

    // Every object of a file this program wrote is one it builds: nothing there is named.
    auto document = juce::parseXML (designed);
    ASSERT_NE (document, nullptr);
    ASSERT_NE (document->getChildByName ("PROJECT"), nullptr);
    EXPECT_EQ (XMissingDefinitions::XfindIn (*document->getChildByName ("PROJECT")), juce::StringArray());

    // The accented letters are UTF-8 bytes and need CharPointer_UTF8, since a juce::String made
    // from a plain char pointer expects ASCII.
    const auto refusal = XLiteral::XgetLiteral (2) + "\n\n"
                       + juce::String (juce::CharPointer_UTF8 ("El archivo se escribi\xc3\xb3 con definiciones que faltan en este ordenador "
                                                               "(una versi\xc3\xb3n m\xc3\xa1s reciente del programa o una biblioteca que este "
                                                               "ordenador no tiene):\n"));
    const juce::String lobby (juce::CharPointer_UTF8 ("ID de definici\xc3\xb3n 702999: dispositivo \"Lobby DSP\""));
    const juce::String foyer (juce::CharPointer_UTF8 ("ID de definici\xc3\xb3n 702998: dispositivo \"Foyer DSP\""));

    struct Case { const char* what; std::map<juce::String, int> models; juce::String version; juce::String message; };
    // The second row expects Lobby before Foyer. That is the order the devices were placed in, not
    // that of the map, which sorts Foyer first. An empty message marks the row that must open.
    const Case cases[] = {
        { "one model of a library this computer lacks", { { "Lobby DSP", 702999 } }, {}, refusal + lobby },
        { "two models of a newer version", { { "Lobby DSP", 702999 }, { "Foyer DSP", 702998 } }, "4.12.0", refusal + lobby + "\n" + foyer },
        { "the file as written", {}, {}, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = site.home.child ("Hall.pjxml");
        ASSERT_TRUE (file.replaceWithText (writtenElsewhere (designed.loadFileAsString(), c.models, c.version)));
        // Requests add up over the rows, and the count of one below is meant for this open alone.
        boxes.requests.clear();
        auto opened = XProjectFile::XopenProjectFile (file);

        if (c.message.isEmpty())
        {
            ASSERT_NE (opened, nullptr) << boxes.messages().joinIntoString ("\n");
            EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");
            EXPECT_EQ (opened->children.size(), 3);
            continue;
        }

        EXPECT_EQ (opened, nullptr);
        // One box even for two missing models; the ASSERT also guards the two lines that read
        // element 0.
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].message, c.message);
    }
}
