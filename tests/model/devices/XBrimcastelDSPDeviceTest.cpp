#include "model/devices/VarnelFixtures.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/dsp/XBrimcastelSchematicContainer.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/project/XProjectWebServer.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLiteral.h"

#include <sys/stat.h>

using namespace VarnelFixtures;

namespace XBrimcastelDSPDeviceTestData
{
    constexpr QueltoObjectID brimcastelID = 701500, siteMasterDefinitionID = 700070;

    /** The (source or resource, name on the unit) pairs of a web file list, one a line. */
    inline juce::StringArray listed (const XPelorandWebFileListConfig& list, const juce::File& web)
    {
        juce::StringArray lines;

        for (int i = 0; i < list.fileSources.size(); ++i)
            lines.add ("file " + juce::File (list.fileSources[i]).getRelativePathFrom (web) + " > " + list.fileTargets[i]);

        for (int i = 0; i < list.resourceNames.size(); ++i)
            lines.add ("resource " + list.resourceNames[i] + " > " + list.resourceTargets[i]);

        return lines;
    }
}

using namespace XBrimcastelDSPDeviceTestData;

class XBrimcastelDSPDeviceTest : public VarnelDeviceTest
{
protected:
    /** A web page of the device's web server with a name and password. */
    static XControlPanelWebContainer* addPage (XBrimcastelDSPDevice& device, const juce::String& pageName, const juce::String& password = {})
    {
        auto* server = device.XgetWebServerContainer();
        server->XcreateDefaultChild();
        auto* page = dynamic_cast<XControlPanelWebContainer*> (server->children.getLast());
        page->XsetName (pageName);
        page->password = password;
        return page;
    }
};

TEST_F (XBrimcastelDSPDeviceTest, ANewDeviceHasItsSchematicAndWebServerAndRoundTrips)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XBrimcastelDSPDevice> (*project, brimcastelID, "Stage");
    ASSERT_NE (device, nullptr);
    EXPECT_TRUE (device->webOption);
    ASSERT_EQ (device->children.size(), 2);
    EXPECT_NE (dynamic_cast<XBrimcastelSchematicContainer*> (device->children[0]), nullptr);
    auto* server = device->XgetWebServerContainer();
    ASSERT_NE (server, nullptr);
    EXPECT_EQ (server->children.size(), 1);

    // Its model has no Dante option: the default card's module with its points.
    const auto text = elementText (*device);
    EXPECT_TRUE (text.startsWith ("\n<VARNEL_DSP_DEVICE DEF_ID=\"701500\"")) << text;
    EXPECT_TRUE (text.contains (" WEB_OPTION=\"TRUE\"")) << text;
    EXPECT_TRUE (text.contains ("DEF_ID=\"65525\"")) << text;
    EXPECT_GE (device->dantePointCount, 1);

    auto reloaded = writeAndReload<XVarnelDSPDevice> (*device, brimcastelID);
    ASSERT_NE (reloaded, nullptr);
    EXPECT_NE (dynamic_cast<XBrimcastelDSPDevice*> (reloaded.get()), nullptr);
    EXPECT_EQ (reloaded->children.size(), 2);
    const auto saved = elementText (*reloaded);
    auto again = writeAndReload<XVarnelDSPDevice> (*reloaded, brimcastelID, "again.xml");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (elementText (*again), saved);

    // Online recall without a unit does nothing; a unit without its proxy refuses.
    EXPECT_TRUE (device->XactivateDevicePreset (true, 2, "Two"));
    addUnit<XBrimcastelDSPPhysicalDevice> (8100);
    ASSERT_TRUE (device->XmapPhysicalDevice (8100));
    EXPECT_FALSE (device->XactivateDevicePreset (true, 2, "Two"));
}

TEST_F (XBrimcastelDSPDeviceTest, CompileWritesItsOwnWebFolderAndPushListsItsFiles)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XBrimcastelDSPDevice> (*project, brimcastelID, "Stage");
    auto* server = device->XgetWebServerContainer();
    dynamic_cast<XControlPanelWebContainer*> (server->children[0])->XsetName ("Main Hall");
    addPage (*device, "Lobby <b>\"&'", "12&<");
    auto* unit = addRecordingUnit<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (8200, "Stage Unit");
    ASSERT_TRUE (device->XmapPhysicalDevice (8200));

    Compile compile;
    compile.message = "earlier\n";
    ASSERT_TRUE (compile.run (*device)) << compile.message;
    EXPECT_TRUE (compile.included && compile.online);
    EXPECT_EQ ((int) compile.modified, 2);

    // The page with a password the unit will not ask for is named in a warning.
    EXPECT_EQ (compile.status, QUELTO_RESULT_WARNING);
    EXPECT_TRUE (compile.message.startsWith ("earlier\n")) << compile.message;
    EXPECT_TRUE (compile.message.contains ("Lobby <b>\"&'")) << compile.message;

    // The home page parses and its buttons open the pages themselves.
    const auto web = device->XgetWebFolder();
    EXPECT_EQ (web.getParentDirectory().getFileName(), "web");
    const auto index = web.getChildFile ("index.html");
    ASSERT_TRUE (index.existsAsFile());
    const char* script = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "input":
            print(a.get("value") + "|" + a.get("onclick"))
P().feed(open(sys.argv[1], encoding="utf-8").read())
)";
    int exitCode = -1;
    const auto buttons = runProgram ({ "/usr/bin/python3", "-c", script, index.getFullPathName() }, exitCode);
    ASSERT_EQ (exitCode, 0) << buttons;
    EXPECT_EQ (juce::StringArray::fromLines (buttons.trimEnd()).joinIntoString ("\n"),
               "Main Hall|window.location='Main_Hall.html'\n"
               "Lobby <b>\"&'|window.location='Lobby_%3Cb%3E%22%26%27.html'") << buttons;

    const auto passwords = web.getChildFile ("password.conf").loadFileAsString();
    EXPECT_TRUE (passwords.contains ("<PASSWORD>12&amp;&lt;</PASSWORD>")) << passwords;
    EXPECT_TRUE (passwords.contains ("<PAGE_NAME>Main_Hall.html</PAGE_NAME>\n  <PASSWORD></PASSWORD>")) << passwords;
    EXPECT_NE (juce::parseXML (passwords), nullptr);

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (device->XpushProjectToPhysicalDevice (units, false, false, message)) << message;
    EXPECT_EQ (units, juce::Array<XPhysicalDevice*> ({ unit }));
    EXPECT_TRUE (commandsOf (unit->XgetDeviceProxy())[0].startsWith ("13 mode0 image image image image image image 0 Stage"));
    ASSERT_NE (device->webFileList, nullptr);

    juce::StringArray expected { "file index.html > index.html",
                                 "file Main_Hall.html > Main_Hall.html",
                                 "file javascript/XObjectList_0.js > javascript/XObjectList_0.js",
                                 "file Lobby_<b>\"&'.html > Lobby_<b>\"&'.html",
                                 "file javascript/XObjectList_1.js > javascript/XObjectList_1.js" };

    for (auto& style : XBrimcastelDSPDevice::C_styleFileList)
        expected.add ("resource " + style + " > styles/" + style);

    for (auto& scriptName : XBrimcastelDSPDevice::C_javascriptFileList)
        expected.add ("resource " + scriptName + " > javascript/" + scriptName);

    EXPECT_EQ (listed (*device->webFileList, web).joinIntoString ("\n"), expected.joinIntoString ("\n"));
    EXPECT_EQ (XBrimcastelDSPDevice::C_styleFileList[23], "XTextBox.css");

    // Every listed file exists; the images went with the push.
    for (auto& source : device->webFileList->fileSources)
        EXPECT_TRUE (juce::File (source).existsAsFile()) << source;

    message.clear();
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, true, false, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Stage\n");
}

TEST_F (XBrimcastelDSPDeviceTest, ABrimcastelAndASiteMasterEachPushOnlyTheirOwnFiles)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XBrimcastelDSPDevice> (*project, brimcastelID, "Stage");
    dynamic_cast<XControlPanelWebContainer*> (device->XgetWebServerContainer()->children[0])->XsetName ("Stage Page");
    auto* siteMaster = placeDevice<XPelorandSMDevice> (*project, siteMasterDefinitionID, "Site");
    ASSERT_NE (siteMaster, nullptr);
    addRecordingUnit<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (8300);
    addRecordingUnit<XPelorandSMPhysicalDevice, XPelorandSMDeviceProxy> (8301);
    ASSERT_TRUE (device->XmapPhysicalDevice (8300));
    ASSERT_TRUE (siteMaster->XmapPhysicalDevice (8301));

    Compile brimcastel, site;
    ASSERT_TRUE (brimcastel.run (*device)) << brimcastel.message;
    ASSERT_TRUE (site.run (*siteMaster)) << site.message;

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (device->XpushProjectToPhysicalDevice (units, false, false, message)) << message;
    ASSERT_TRUE (siteMaster->XpushProjectToPhysicalDevice (units, false, true, message)) << message;

    const auto ownFolder = device->XgetWebFolder();

    for (auto& source : device->webFileList->fileSources)
        EXPECT_TRUE (juce::File (source).isAChildOf (ownFolder)) << source;

    ASSERT_NE (siteMaster->webFileList, nullptr);

    for (auto& source : siteMaster->webFileList->fileSources)
    {
        EXPECT_FALSE (juce::File (source).isAChildOf (ownFolder)) << source;
        EXPECT_FALSE (source.contains ("Stage_Page")) << source;
    }
}

TEST_F (XBrimcastelDSPDeviceTest, APushListsThePagesAsTheCompileNamedThemAndNothingOutsideItsFolder)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XBrimcastelDSPDevice> (*project, brimcastelID, "Stage");
    dynamic_cast<XControlPanelWebContainer*> (device->XgetWebServerContainer()->children[0])->XsetName ("Main Hall");
    auto* second = addPage (*device, "Lobby", "1234");
    addPage (*device, "Bar");
    addRecordingUnit<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (8400, "Stage Unit");
    ASSERT_TRUE (device->XmapPhysicalDevice (8400));

    Compile compile;
    ASSERT_TRUE (compile.run (*device)) << compile.message;

    struct stat info {};
    ASSERT_EQ (::stat (device->XgetWebFolder().getChildFile ("password.conf").getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    // Renamed after the compile so as to name a file outside the folder.
    second->XsetName ("../../../../etc/passwd");
    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    ASSERT_TRUE (device->XpushProjectToPhysicalDevice (units, false, false, message)) << message;

    const auto web = device->XgetWebFolder();
    EXPECT_EQ (device->webFileList->fileTargets.joinIntoString (","),
               "index.html,Main_Hall.html,javascript/XObjectList_0.js,Bar.html,javascript/XObjectList_1.js");

    for (auto& source : device->webFileList->fileSources)
        EXPECT_TRUE (juce::File (source).isAChildOf (web)) << source;
}
