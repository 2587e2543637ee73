#include "model/project/ReferenceFixtures.h"

#include "ids/XGenericParameterID.h"
#include "ids/images/XDSPQuelto3rdPartyControlConfig.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectSchedules.h"
#include "support/TestLanguage.h"

using namespace ReferenceFixtures;

// What becomes of the bindings to a module or device that goes, is replaced or has its
// channels lowered: they keep naming it, and nothing placed later takes it over.

class XProjectReferencesTest : public ReferenceSiteTest
{
protected:
    /** The site master's translator table after its compile step; empty when it failed. */
    juce::String translatorOf (XPelorandSMDevice& master, bool& compiled)
    {
        XDeviceCompileMaps maps;
        fillMaps (*project, maps);
        juce::String message;
        auto status = QUELTO_RESULT_OK;
        const auto web = folder.child ("web");
        web.getChildFile ("translator.conf").deleteFile();
        compiled = XPelorandSMDevice::XgenericCompile3rdPartyControl (master.XgetThirdPartyControlContainer()->children, maps.deviceIDs,
                                                                      status, message, web);
        return compiled ? web.getChildFile ("translator.conf").loadFileAsString() : juce::String();
    }
};

TEST_F (XProjectReferencesTest, AModuleDeletedAndAnotherPlacedTakesOverNoBindingOfTheOldOne)
{
    // A dial, a control-logic block, a graph and a 3rd-party entry on Hall's "Level"; "Level"
    // deleted and "Trim" (of the same definition) placed.
    auto* level = addModule (*design, levelModuleID, "Level");
    ASSERT_NE (level, nullptr);
    const auto levelID = level->componentID;
    auto* dial = addDial (*page, hall->componentID, level, 0);
    auto* bridge = addBridge (*project, hall->componentID, level, 0);
    auto* master = addSiteMaster (*project, "Site");
    ASSERT_TRUE (dial != nullptr && bridge != nullptr && master != nullptr);
    auto* entry = addEntry (*master, "StageLevel", hall->componentID, level, 0);
    ASSERT_NE (entry, nullptr);

    design->XremoveChild (level);
    auto* trim = addModule (*design, levelModuleID, "Trim");
    ASSERT_NE (trim, nullptr);

    EXPECT_NE (trim->componentID, levelID) << "the newcomer took the ID the bindings name";
    EXPECT_EQ (dial->parameters[0]->XgetModulePermID(), levelID);
    EXPECT_EQ (bridge->XgetDSPParameter()->XgetModulePermID(), levelID);
    EXPECT_EQ (entry->parameter.XgetModulePermID(), levelID);

    // The site master's compile leaves the entry out instead of writing it for Trim.
    master->mappedDeviceID = 0x5100;
    hall->mappedDeviceID = 0xABCD;
    bool compiled = false;
    const auto table = translatorOf (*master, compiled);
    EXPECT_TRUE (compiled);
    EXPECT_FALSE (table.contains ("StageLevel")) << table;
    EXPECT_FALSE (table.contains ("MOD=\"" + juce::String ((int) trim->componentID) + "\"")) << table;
}

TEST_F (XProjectReferencesTest, ADeletedHighestModuleIDIsNotHandedOutAfterReopening)
{
    addModule (*design, levelModuleID, "Other");
    auto* level = addModule (*design, levelModuleID, "Level");
    ASSERT_NE (level, nullptr);
    const auto levelID = level->componentID;
    auto* dial = addDial (*page, hall->componentID, level, 0);
    ASSERT_NE (dial, nullptr);
    design->XremoveChild (level);

    auto opened = reopen (*project, "Hall.pjxml");
    ASSERT_NE (opened, nullptr);
    auto* reopenedHall = dynamic_cast<XVarnelDSPDevice*> (opened->XgetChildComponent (hall->componentID));
    ASSERT_NE (reopenedHall, nullptr);
    auto* reopenedDesign = designOf (*reopenedHall);
    ASSERT_NE (reopenedDesign, nullptr);
    EXPECT_EQ (reopenedDesign->XgetChildComponent (levelID), nullptr);

    auto* placed = addModule (*reopenedDesign, levelModuleID, "Trim");
    ASSERT_NE (placed, nullptr);
    EXPECT_NE (placed->componentID, levelID) << "the reopened design handed out the ID the dial names";
}

TEST_F (XProjectReferencesTest, ADeviceDeletedLeavesItsThirdPartyEntryOutAndTheNextDeviceDoesNotTakeIt)
{
    auto* level = addModule (*design, levelModuleID, "Level");
    auto* master = addSiteMaster (*project, "Site");
    ASSERT_TRUE (level != nullptr && master != nullptr);
    addEntry (*master, "StageLevel", hall->componentID, level, 0);
    auto* other = placeDevice<XVarnelDSPDevice> (*project, varnelDSPID, "Annex DSP");
    ASSERT_NE (other, nullptr);
    addEntry (*master, "AnnexLevel", other->componentID, addModule (*designOf (*other), levelModuleID, "Level"), 0);
    master->mappedDeviceID = 0x5100;
    other->mappedDeviceID = 0x0BBB;
    const auto hallID = hall->componentID;

    // Before a newcomer: the compile goes on without the stale entry.
    project->XremoveChild (hall);
    bool compiled = false;
    auto table = translatorOf (*master, compiled);
    EXPECT_TRUE (compiled) << "one stale entry stops the site master's push";
    EXPECT_FALSE (table.contains ("StageLevel")) << table;
    EXPECT_TRUE (table.contains ("AnnexLevel")) << table;

    // A device placed next is a device of its own.
    auto* newcomer = placeDevice<XVarnelDSPDevice> (*project, varnelDSPID, "Foyer DSP");
    ASSERT_NE (newcomer, nullptr);
    EXPECT_NE (newcomer->componentID, hallID);
    newcomer->mappedDeviceID = 0xCCCC;
    table = translatorOf (*master, compiled);
    EXPECT_TRUE (compiled);
    EXPECT_FALSE (table.contains ("StageLevel")) << table;
    EXPECT_FALSE (table.contains ("DEV=\"0x00000000CCCC\"")) << table;
}

TEST_F (XProjectReferencesTest, TheWebCompileWritesNoDeviceZeroForAControlOfADeletedDevice)
{
    auto* level = addModule (*design, levelModuleID, "Level");
    auto* master = addSiteMaster (*project, "Site");
    ASSERT_TRUE (level != nullptr && master != nullptr);
    auto* webPage = webPageOf (*master);
    ASSERT_NE (webPage, nullptr);
    ASSERT_NE (addDial (*webPage, hall->componentID, level, 0, "Hall level"), nullptr);
    master->mappedDeviceID = 0x5100;
    project->XremoveChild (hall);

    XDeviceCompileMaps maps;
    fillMaps (*project, maps);
    auto status = QUELTO_RESULT_OK;
    juce::String message;
    juce::Array<XBaseObject*> pages { webPage };
    const auto web = folder.child ("web");
    ASSERT_TRUE (XPelorandSMDevice::XgenericCompileWebPanels (project.get(), maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters,
                                                              maps.dspTypes, pages, status, message, web)) << message;

    for (auto& file : web.findChildFiles (juce::File::findFiles, true, "*.js;*.conf"))
        EXPECT_FALSE (file.loadFileAsString().contains ("0x000000000000")) << file.getFullPathName();
}

TEST_F (XProjectReferencesTest, ABindingToADeletedDeviceKeepsNoAddressAndTakesNoProxyOfItsLastUnit)
{
    // A generic-protocol control of a device reached at 10.0.0.9 when last compiled, and a
    // dial of Hall whose unit was 0xABCD.
    auto* target = placeDevice<XVarnelDSPDevice> (*project, varnelDSPID, "Amp");
    ASSERT_NE (target, nullptr);
    auto generic = XObjectFactory::XcreateOwned<XControlBaseComponent> (ReferenceFixtures::dialID, page);
    ASSERT_NE (generic, nullptr);
    generic->bindingType = QUELTO_CONTROL_GENERIC;
    auto parameter = std::make_unique<XDSPGenericParameterID>();
    parameter->XsetDeviceProjectPermID (target->componentID);
    parameter->XaddDeviceAttr (juce::String ("10.0.0.9"));
    generic->parameters.add (parameter.release());
    auto* genericControl = generic.get();
    ASSERT_TRUE (page->XaddChild (generic.release()));

    auto* level = addModule (*design, levelModuleID, "Level");
    auto* dial = addDial (*page, hall->componentID, level, 0);
    ASSERT_NE (dial, nullptr);
    dial->parameters[0]->XsetDevicePhysicalID (0xABCD);

    project->XremoveChild (target);
    project->XremoveChild (hall);

    XDeviceCompileMaps maps;
    fillMaps (*project, maps);
    genericControl->XupdateDSPParameterPhysicalDeviceID (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes);
    auto* kept = dynamic_cast<XDSPGenericParameterID*> (genericControl->parameters[0]);
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->deviceAttributes.XgetCount(), 0) << "the deleted device's address is still sent to";

    // Online, the dial asks for no proxy of the unit it last compiled for.
    juce::Array<juce::int64> asked;
    dial->proxySource = [&asked] (juce::int64 unit, XDSPParameterID*) -> XDSPProxy* { asked.add (unit); return nullptr; };
    dial->dataValueMode = QUELTO_CONTROL_ONLINE;
    dial->xremapAllDSPProxy();
    EXPECT_TRUE (asked.isEmpty()) << "asked for unit " << juce::String::toHexString (asked[0]);
    EXPECT_FALSE (dial->onlineAvailable);
}

TEST_F (XProjectReferencesTest, ChannelsLoweredBelowABindingLeaveItOutOfTheCompiles)
{
    // A 3rd-party entry and the module's own 3rd-party name on channel 8 of an 8-channel Gain;
    // the Gain lowered to 4 channels.
    auto* gain = addModule (*design, levelModuleID, "Gain", 8);
    auto* master = addSiteMaster (*project, "Site");
    ASSERT_TRUE (gain != nullptr && master != nullptr);
    addEntry (*master, "Ch8Level", hall->componentID, gain, 7);
    addEntry (*master, "Ch2Level", hall->componentID, gain, 1);
    auto* compilable = dynamic_cast<XDSPCompilableComponent*> (gain);
    ASSERT_NE (compilable, nullptr);
    juce::uint32 total = 0;
    XUniqueName names;
    const auto key = (juce::int32) XQueltoModuleValue::XmakeParamKey (0, 7, 0, 0);
    ASSERT_TRUE (gain->Xset3rdPartyConfig (key, "Ch8Gain", names, total));

    juce::var four (4);
    ASSERT_TRUE (gain->XupdatePropertyAttributes (10, four));
    ASSERT_EQ (gain->inputChannelCount, 4);

    master->mappedDeviceID = 0x5100;
    hall->mappedDeviceID = 0xABCD;
    bool compiled = false;
    const auto table = translatorOf (*master, compiled);
    EXPECT_TRUE (compiled);
    EXPECT_FALSE (table.contains ("Ch8Level")) << table;
    EXPECT_TRUE (table.contains ("Ch2Level")) << table;

    XDSPVarnel3rdPartyControlConfig image;
    image.XinitializeBuffer();
    ASSERT_TRUE (compilable->Xwrite3rdPartyControlConfigData (&image));
    EXPECT_EQ (image.XgetNumOfConfig(), 0) << "the unit is given a name for a channel it does not have";
}

TEST_F (XProjectReferencesTest, ADesignImportedKeepsTheBindingsItStillHoldsAndLeavesTheOthersOnNothing)
{
    // Hall's design: "Level" and "Gain"; the imported design holds a Level of Level's ID and a
    // Mute where Gain was.
    auto* level = addModule (*design, levelModuleID, "Level");
    auto* gain = addModule (*design, levelModuleID, "Gain");
    ASSERT_TRUE (level != nullptr && gain != nullptr);
    const auto levelID = level->componentID, gainID = gain->componentID;
    auto* kept = addDial (*page, hall->componentID, level, 0, "Kept");
    auto* lost = addDial (*page, hall->componentID, gain, 0, "Lost");
    ASSERT_TRUE (kept != nullptr && lost != nullptr);

    auto source = makeProject ("Source");
    auto* other = placeDevice<XVarnelDSPDevice> (*source, varnelDSPID, "Other");
    ASSERT_NE (other, nullptr);
    auto* otherDesign = designOf (*other);
    auto* otherLevel = addModule (*otherDesign, levelModuleID, "Imported level");
    auto* mute = addModule (*otherDesign, muteModuleID, "Imported mute");
    ASSERT_TRUE (otherLevel != nullptr && mute != nullptr);
    ASSERT_EQ (otherLevel->componentID, levelID);
    ASSERT_EQ (mute->componentID, gainID);
    const auto file = folder.child ("Other.sxml");
    ASSERT_TRUE (other->XexportSchematic (file));

    juce::String message;
    ASSERT_TRUE (hall->XimportSchematic (file, message)) << message;
    auto* imported = designOf (*hall);
    ASSERT_NE (imported, nullptr);
    ASSERT_EQ (imported->XgetChildComponent (gainID)->objectID, muteModuleID);

    EXPECT_EQ (kept->parameters[0]->XgetModulePermID(), levelID) << "the read-back of a unit keeps its panels bound";
    EXPECT_NE (lost->parameters[0]->XgetModulePermID(), gainID) << "the dial of the old Gain drives the imported Mute";
    EXPECT_EQ (imported->XgetChildComponent (lost->parameters[0]->XgetModulePermID()), nullptr);
}

TEST_F (XProjectReferencesTest, AProjectSavedBeforeOpensAndSavesEveryBindingAttributeAsRead)
{
    // The bindings of an older file, one without a definition name among them.
    auto* level = addModule (*design, levelModuleID, "Level");
    ASSERT_NE (level, nullptr);
    auto* dial = addDial (*page, hall->componentID, level, 3);
    auto* unnamed = addDial (*page, hall->componentID, level, 1, "Unnamed");
    auto* missing = addDial (*page, hall->componentID, level, 0, "Missing");
    ASSERT_TRUE (dial != nullptr && unnamed != nullptr && missing != nullptr);
    hall->mappedDeviceID = 0x001C2A0F0042;
    dial->parameters[0]->XsetDSPModType (2);
    dial->parameters[0]->XsetDSPAuxID (5);
    dial->parameters[0]->XsetDSPParamID (9);
    unnamed->parameters[0]->XsetModuleDefinitionName (juce::String());
    missing->parameters[0]->XsetModulePermID (4321);
    missing->parameters[0]->XsetDevicePhysicalID (0x0777);

    const auto file = folder.child ("Older.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (file));
    auto controlsOf = [] (const juce::File& f)
    {
        juce::StringArray controls;
        auto root = juce::parseXML (f);

        std::function<void (const juce::XmlElement&)> walk = [&] (const juce::XmlElement& e)
        {
            if (e.hasTagName ("DSP_CONTROL"))
            {
                juce::StringArray attributes;

                for (int i = 0; i < e.getNumAttributes(); ++i)
                    attributes.add (e.getAttributeName (i) + "=" + e.getAttributeValue (i));

                controls.add (attributes.joinIntoString (" "));
            }

            for (auto* child : e.getChildIterator())
                walk (*child);
        };

        if (root != nullptr)
            walk (*root);

        return controls;
    };

    const auto before = controlsOf (file);
    ASSERT_EQ (before.size(), 3);
    EXPECT_TRUE (before.joinIntoString ("\n").contains ("DEVICE_PHYSICAL_ID")) << before.joinIntoString ("\n");

    auto opened = XProjectFile::XopenProjectFile (file);
    ASSERT_NE (opened, nullptr);
    const auto again = folder.child ("Again.pjxml");
    ASSERT_TRUE (opened->XsaveProjectXML (again));
    EXPECT_EQ (controlsOf (again), before);

    // Its compile names the dial of the missing module, once, as a warning, and the one
    // without a definition name as compiled unchecked.
    juce::String message;
    auto status = QUELTO_RESULT_OK;
    ASSERT_TRUE (compileProject (*opened, message, status)) << message;
    EXPECT_EQ (status, QUELTO_RESULT_WARNING) << message;
    int lines = 0;

    for (auto& line : juce::StringArray::fromLines (message))
        lines += line.contains ("Missing") ? 1 : 0;

    EXPECT_EQ (lines, 1) << message;
    EXPECT_TRUE (message.contains ("Unnamed")) << message;
}

TEST_F (XProjectReferencesTest, APageButtonOfAPageThatIsNotThereIsLeftOffTheWebPageAndNamed)
{
    auto* master = addSiteMaster (*project, "Site");
    ASSERT_NE (master, nullptr);
    auto* server = master->XgetWebServerContainer();
    auto* main = webPageOf (*master);
    ASSERT_NE (main, nullptr);
    main->XsetName ("Main");
    auto lobby = XObjectFactory::XcreateOwned<XControlPanelWebContainer> (130015, server);
    lobby->XsetName ("Lobby");
    auto* lobbyPage = lobby.get();
    ASSERT_TRUE (server->XaddChild (lobby.release()));
    auto button = XObjectFactory::XcreateOwned<XDrawingPageButtonComponent> (112016, main);
    button->pageName = "Lobby";
    button->buttonLabel = "To the lobby";
    ASSERT_TRUE (main->XaddChild (button.release()));

    // The page taken out past the page window: the button opens a file no compile writes.
    server->XremoveChild (lobbyPage);

    XDeviceCompileMaps maps;
    fillMaps (*project, maps);
    auto status = QUELTO_RESULT_OK;
    juce::String message;
    juce::Array<XBaseObject*> pages (server->children);
    const auto web = folder.child ("web");
    ASSERT_TRUE (XPelorandSMDevice::XgenericCompileWebPanels (project.get(), maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters,
                                                              maps.dspTypes, pages, status, message, web)) << message;

    for (auto& file : web.findChildFiles (juce::File::findFiles, true, "*.js"))
        EXPECT_FALSE (file.loadFileAsString().contains ("Lobby.html")) << file.getFullPathName();

    ASSERT_TRUE (compileProject (*project, message, status));
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);
    EXPECT_TRUE (message.contains ("To the lobby")) << message;
}

// A paste of a whole room places devices one after another: each brings pages whose bindings the
// next placement must not take over, and only what the device brings is looked at for it (the
// project's bindings were walked again for every device placed).
TEST_F (XProjectReferencesTest, DevicesPlacedOneAfterAnotherKeepClearOfWhatTheyNameAndWalkTheProjectOnce)
{
    struct CountingSchedule : XProjectScheduleComponent
    {
        void XforEachReference (const XReferenceVisit& visit) override
        {
            ++walks;
            XProjectScheduleComponent::XforEachReference (visit);
        }

        int walks = 0;
    };

    auto* scheduler = project->XgetScheduler();
    auto* counting = new CountingSchedule();
    counting->objectID = 78103;
    counting->parent = scheduler;
    ASSERT_TRUE (scheduler->XaddChild (counting));

    // Each controller comes with a dial bound to a device ID the project does not hold yet.
    constexpr int placed = 40;
    juce::Array<juce::uint16> ids, named;
    counting->walks = 0;

    for (int i = 0; i < placed; ++i)
    {
        auto made = XObjectFactory::XcreateOwned<XVarnelControlDevice> (controllerID, project.get());
        ASSERT_TRUE (made != nullptr && made->XcreateDefaultChild());
        const auto target = (juce::uint16) (100 + 2 * i);
        ASSERT_NE (addDial (*made->XgetPanelPages().getFirst(), target, nullptr, 0), nullptr);
        named.add (target);
        auto* device = made.get();
        ASSERT_TRUE (project->XaddChild (made.release()));
        ids.add (device->componentID);
    }

    for (auto id : ids)
        EXPECT_FALSE (named.contains (id)) << "a device took the ID " << id << " a dial of the project names";

    EXPECT_LE (counting->walks, 2) << "the project's bindings were walked for each device placed";
}

// What names a binding's holder for the user (the compile's warning, the boxes that name what
// recalls a preset or opens a page) names it as the window shows it: a control without a
// description by its type and ID, a list of the site master that keeps the name it started
// with by its editor's title, in the language in use.
TEST_F (XProjectReferencesTest, AHolderIsNamedAsTheWindowShowsItInTheLanguageInUse)
{
    ScopedLanguage language;

    // Preset 1 "Wanjian", recalled by a preset button without a description on Desk's page and
    // on the site master's web page, by a dial with one, and by a schedule of the site master.
    auto* presets = project->XgetPresetContainer();
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Wanjian", false));
    auto* master = addSiteMaster (*project, "Site");
    ASSERT_NE (master, nullptr);
    auto* web = webPageOf (*master);
    ASSERT_NE (web, nullptr);
    juce::Array<XControlPresetButtonComponent*> buttons;

    for (auto* onPage : { static_cast<XBaseContainer*> (page), static_cast<XBaseContainer*> (web) })
    {
        auto made = XObjectFactory::XcreateOwned<XControlPresetButtonComponent> (112012, onPage->XgetContainerObject());
        ASSERT_TRUE (made != nullptr && bindPresetRecall (*made, 0, {}));
        made->presetID = 0;
        buttons.add (made.get());
        ASSERT_TRUE (onPage->XaddChild (made.release()));
    }

    ASSERT_NE (addPresetRecall (*page, ReferenceFixtures::dialID, 0, "Level dial"), nullptr);
    auto* schedules = master->XgetScheduleContainer();
    auto schedule = XObjectFactory::XcreateOwned<XProjectScheduleComponent> (78103, schedules);
    schedule->XsetName ("Schedule_1");
    schedule->presetID = 0;
    ASSERT_TRUE (schedules->XaddChild (schedule.release()));

    const auto deskButton = "Preset Button " + juce::String (buttons[0]->componentID) + " (" + page->name + ", Desk)";
    const auto webButton = [&] (const juce::String& server) { return "Preset Button " + juce::String (buttons[1]->componentID) + " (" + web->name + ", " + server + ", Site)"; };

    struct Case { int language; const char* server; const char* scheduler; };
    const Case cases[] = {
        { ScopedLanguage::english, "Web Server Page Editor", "System Scheduler Editor" },
        { ScopedLanguage::simplifiedChinese, "Web 服务器页面编辑器", "系统调度编辑器" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        language.set (c.language);
        const juce::StringArray expected { deskButton, webButton (juce::CharPointer_UTF8 (c.server)), "Level dial (" + page->name + ", Desk)",
                                           "Schedule_1 (" + juce::String (juce::CharPointer_UTF8 (c.scheduler)) + ", Site)" };

        // What the preset's deletion box names.
        auto holders = project->XgetReferences().XholdersOfPreset (0);
        holders.sort (false);
        auto sorted = expected;
        sorted.sort (false);
        EXPECT_EQ (holders.joinIntoString ("\n"), sorted.joinIntoString ("\n"));
    }

    // Deleted, the preset's holders are named so by the compile's warning.
    presets->XremoveChild (presets->XgetProjectPreset (0));
    language.set (ScopedLanguage::simplifiedChinese);
    juce::String message;
    auto status = QUELTO_RESULT_OK;
    ASSERT_TRUE (compileProject (*project, message, status));
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);

    for (const auto& holder : { deskButton, webButton (juce::CharPointer_UTF8 ("Web 服务器页面编辑器")), "Level dial (" + page->name + ", Desk)",
                                "Schedule_1 (" + juce::String (juce::CharPointer_UTF8 ("系统调度编辑器")) + ", Site)" })
        EXPECT_TRUE (message.contains (holder)) << holder << " is not named: " << message;

    EXPECT_FALSE (message.contains ("X_")) << message;
}
