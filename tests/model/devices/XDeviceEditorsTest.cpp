#include "model/devices/DeviceFixtures.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/project/XProjectSchedules.h"
#include "model/project/XProjectThirdPartyControl.h"
#include "model/project/XProjectWebServer.h"

using namespace DeviceFixtures;

namespace XDeviceEditorsTestHelpers
{
    constexpr QueltoObjectID pcDeviceID = 700100, touchDeviceID = 700104, miniDeviceID = 700110, siteMasterDeviceID = 700070;

    /** Stands in for an editor class: remembers the document it was handed and its initialisation. */
    class StandInEditor : public XBaseObject
    {
    public:
        explicit StandInEditor (const void* data) : document (data) {}

        void XobjectInitialize() override
        {
            XBaseObject::XobjectInitialize();
            ++initialised;
        }

        const void* document;
        int initialised = 0;
    };

    /** The editor classes of the devices' documents, replaced by stand-ins for the test; a
        creator that gives nothing while `refuse` is set. */
    struct StandInEditors
    {
        static XBaseObject* create (const void* data) { return refuse ? nullptr : new StandInEditor (data); }

        ProjectFixtures::ScopedClassRegistration page { "XControlPanelEditor", create };
        ProjectFixtures::ScopedClassRegistration mini { "XMiniControlPanelEditor", create };
        ProjectFixtures::ScopedClassRegistration scheduler { "XSchedulerEditor", create };
        ProjectFixtures::ScopedClassRegistration thirdParty { "XSM3rdPartyControlEditor", create };
        ProjectFixtures::ScopedClassRegistration schematic { "XSchematicEditor", create };

        static inline bool refuse = false;
    };
}

using XDeviceEditorsTestHelpers::StandInEditor;
using XDeviceEditorsTestHelpers::StandInEditors;

class XDeviceEditorsTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        StandInEditors::refuse = false;
        project = make<XProjectContainer> (130001);
        owner = make<XProjectContainer> (130001);
    }

    void TearDown() override
    {
        StandInEditors::refuse = false;
        DeviceTest::TearDown();
    }

    template <typename DeviceType>
    DeviceType* placeDevice (QueltoObjectID id, bool withDefaultChild = true)
    {
        auto device = make<DeviceType> (id, project.get());
        EXPECT_NE (device, nullptr);

        if (withDefaultChild)
        {
            EXPECT_TRUE (device->XcreateDefaultChild());
        }

        auto* placed = device.get();
        project->XaddChild (device.release());
        return placed;
    }

    /** A further page of the kind added to the device, named. */
    template <typename PageType>
    PageType* addPage (XBaseContainer& device, QueltoObjectID pageID, const juce::String& pageName)
    {
        auto page = make<PageType> (pageID, dynamic_cast<XBaseObject*> (&device));
        EXPECT_NE (page, nullptr);

        if (page == nullptr)
            return nullptr;

        page->XsetName (pageName);
        auto* placed = page.get();
        device.XaddChild (page.release());
        return placed;
    }

    /** "editorID name" of each editor, checking what every editor must carry: the stand-in
        class, the owner as parent, no view, one initialisation. */
    juce::StringArray describe (const juce::Array<XBaseObject*>& editors)
    {
        juce::StringArray lines;

        for (auto* object : editors)
        {
            held.add (object);
            auto* editor = dynamic_cast<StandInEditor*> (object);

            if (editor == nullptr)
            {
                ADD_FAILURE() << "an editor of another class";
                continue;
            }

            EXPECT_EQ (editor->parent, owner.get());
            EXPECT_EQ (editor->viewObjectID, C_noObjectID);
            EXPECT_EQ (editor->initialised, 1);
            auto* document = static_cast<XBaseContainer*> (const_cast<void*> (editor->document));
            auto* named = dynamic_cast<XNamedContainer*> (document);
            lines.add (juce::String (editor->objectID) + " " + (named != nullptr ? named->name : juce::String ("?")));
        }

        return lines;
    }

    /** The editor built for one child, described as above; empty for none. */
    juce::String describeOne (XBaseObject* editor)
    {
        if (editor == nullptr)
            return {};

        return describe ({ editor }).joinIntoString ("|");
    }

    std::unique_ptr<XProjectContainer> project, owner;
    juce::OwnedArray<XBaseObject> held;
    StandInEditors editorClasses;
};

TEST_F (XDeviceEditorsTest, PanelDevicesOpenOneEditorPerPageInDisplayOrder)
{
    struct Case { const char* what; QueltoObjectID editorID; bool touch; };
    const Case cases[] = { { "PC panel", 220004, false }, { "touch panel", 220011, true } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        XPelorandPCDevice* device = c.touch ? placeDevice<XPelorandTouchDevice> (XDeviceEditorsTestHelpers::touchDeviceID) : placeDevice<XPelorandPCDevice> (XDeviceEditorsTestHelpers::pcDeviceID);
        const QueltoObjectID pageID = c.touch ? 130009 : 130007;
        auto* first = device->children[0];
        auto* second = c.touch ? (XBaseObject*) addPage<XControlPanelTouchContainer> (*device, pageID, "Page 2")
                               : (XBaseObject*) addPage<XControlPanelPCContainer> (*device, pageID, "Page 2");
        auto* third = c.touch ? (XBaseObject*) addPage<XControlPanelTouchContainer> (*device, pageID, "Page 3")
                              : (XBaseObject*) addPage<XControlPanelPCContainer> (*device, pageID, "Page 3");
        ASSERT_EQ (device->children.size(), 3);

        // Shown in display order, not in child order.
        first->displayOrder = 2;
        second->displayOrder = 0;
        third->displayOrder = 1;
        const juce::String id (c.editorID);

        int panelType = -1;
        juce::Array<XBaseObject*> editors;
        EXPECT_TRUE (device->XcreateObjectEditor (owner.get(), panelType, editors));
        EXPECT_EQ (panelType, 1);
        EXPECT_EQ (describe (editors).joinIntoString ("|"), id + " Page 2|" + id + " Page 3|" + id + " Page 1");

        // The pages after the first order no page holds get no editor.
        third->displayOrder = 5;
        editors.clear();
        EXPECT_TRUE (device->XcreateObjectEditor (owner.get(), panelType, editors));
        EXPECT_EQ (describe (editors).joinIntoString ("|"), id + " Page 2");

        // One page's editor; a page of another device is not found.
        EXPECT_EQ (describeOne (device->XcreateObjectEditorForChild (owner.get(), third)), id + " Page 3");

        auto other = make<XControlPanelPCContainer> (130007);
        clearLog();
        EXPECT_EQ (device->XcreateObjectEditorForChild (owner.get(), other.get()), nullptr);
        EXPECT_EQ (countLog (juce::String (c.touch ? "XPelorandTouchDevice" : "XPelorandPCDevice") + "->XcreateObjectEditorForChild: Child not found!"), 1);
    }
}

TEST_F (XDeviceEditorsTest, AMiniPanelOpensTheEditorOfItsPageAndRefusesWithoutOne)
{
    auto* device = placeDevice<XPelorandMiniDevice> (XDeviceEditorsTestHelpers::miniDeviceID);
    auto* page = dynamic_cast<XNamedContainer*> (device->children[0]);
    ASSERT_NE (page, nullptr);
    page->XsetName ("Mini");

    int panelType = -1;
    juce::Array<XBaseObject*> editors;
    EXPECT_TRUE (device->XcreateObjectEditor (owner.get(), panelType, editors));
    EXPECT_EQ (panelType, 0);
    EXPECT_EQ (describe (editors), juce::StringArray ({ "220005 Mini" }));
    EXPECT_EQ (describeOne (device->XcreateObjectEditorForChild (owner.get(), device->children[0])), "220005 Mini");

    // Another device's mini page, and a child of another kind.
    auto* other = placeDevice<XPelorandMiniDevice> (XDeviceEditorsTestHelpers::miniDeviceID);
    auto pcPage = make<XControlPanelPCContainer> (130007);
    clearLog();
    EXPECT_EQ (device->XcreateObjectEditorForChild (owner.get(), other->children[0]), nullptr);
    EXPECT_EQ (device->XcreateObjectEditorForChild (owner.get(), pcPage.get()), nullptr);
    EXPECT_EQ (countLog ("XPelorandMiniDevice->XcreateObjectEditorForChild: Child not found!"), 2);

    // A device without its page.
    auto* empty = placeDevice<XPelorandMiniDevice> (XDeviceEditorsTestHelpers::miniDeviceID, false);
    editors.clear();
    panelType = -1;
    EXPECT_FALSE (empty->XcreateObjectEditor (owner.get(), panelType, editors));
    EXPECT_EQ (panelType, 0);
    EXPECT_TRUE (editors.isEmpty());
    EXPECT_EQ (countLog ("XPelorandMiniDevice::XcreateObjectEditor: Not able to obtain mini panel for device"), 1);
}

TEST_F (XDeviceEditorsTest, TheSiteMasterOpensItsWebPagesThenItsScheduleThenItsControlList)
{
    auto* device = placeDevice<XPelorandSMDevice> (XDeviceEditorsTestHelpers::siteMasterDeviceID);
    auto* server = device->XgetWebServerContainer();
    ASSERT_NE (server, nullptr);
    ASSERT_NE (device->XgetScheduleContainer(), nullptr);
    ASSERT_NE (device->XgetThirdPartyControlContainer(), nullptr);
    dynamic_cast<XNamedContainer*> (server->children[0])->XsetName ("Home");
    addPage<XControlPanelWebContainer> (*server, 130015, "Lobby");
    device->XgetScheduleContainer()->XsetName ("Schedule");
    device->XgetThirdPartyControlContainer()->XsetName ("Control");

    int panelType = -1;
    juce::Array<XBaseObject*> editors;
    EXPECT_TRUE (device->XcreateObjectEditor (owner.get(), panelType, editors));
    EXPECT_EQ (panelType, 2);
    EXPECT_EQ (describe (editors), juce::StringArray ({ "220013 Home", "220013 Lobby", "220015 Schedule", "220014 Control" }));
    EXPECT_EQ (device->XcreateObjectEditorForChild (owner.get(), server), nullptr);

    // The lists answer on their own with their panel types.
    for (auto [list, expectedType, expected] : { std::tuple<XBaseContainer*, int, const char*> { device->XgetScheduleContainer(), 3, "220015 Schedule" },
                                                 std::tuple<XBaseContainer*, int, const char*> { device->XgetThirdPartyControlContainer(), 0, "220014 Control" },
                                                 std::tuple<XBaseContainer*, int, const char*> { server, 1, "220013 Home" } })
    {
        editors.clear();
        panelType = -1;
        EXPECT_TRUE (list->XcreateObjectEditor (owner.get(), panelType, editors));
        EXPECT_EQ (panelType, expectedType);
        EXPECT_EQ (describe (editors).joinIntoString ("|").upToFirstOccurrenceOf ("|", false, false), expected);
    }

    // The web server finds only its own pages.
    EXPECT_EQ (describeOne (server->XcreateObjectEditorForChild (owner.get(), server->children[1])), "220013 Lobby");
    auto stray = make<XControlPanelWebContainer> (130015);
    clearLog();
    EXPECT_EQ (server->XcreateObjectEditorForChild (owner.get(), stray.get()), nullptr);
    EXPECT_EQ (countLog ("XProjectWebServerContainer->XcreateObjectEditorForChild: Child not found!"), 1);
}

TEST_F (XDeviceEditorsTest, AConsoleOpensTheEditorsOfItsFirstChildsKind)
{
    struct Case
    {
        const char* what;
        QueltoObjectID id;
        bool opens;
        int panelType;
        const char* editor;  // the editor of the default child, empty for none
    };

    const Case cases[] = {
        { "touch panel", 200001, true, 1, "220011" },
        { "mini panel", 200002, true, 0, "220005" },
        { "PC panel", 200003, true, 1, "220004" },
        { "site manager", 200004, false, 0, "" },
        { "Varnel control", 200005, true, 1, "220011" },
        { "Varnel DSP", 200006, false, 0, "" },
        { "DSP", 200000, true, 0, "220001" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* console = placeDevice<XPelZidadidDevice> (c.id, false);
        console->XcreateDefaultChild();
        clearLog();

        int panelType = -1;
        juce::Array<XBaseObject*> editors;
        EXPECT_EQ (console->XcreateObjectEditor (owner.get(), panelType, editors), c.opens);
        EXPECT_EQ (panelType, c.panelType);
        const auto built = describe (editors);

        if (c.opens)
        {
            ASSERT_EQ (built.size(), 1);
            EXPECT_TRUE (built[0].startsWith (juce::String (c.editor) + " "));
            EXPECT_EQ (describeOne (console->XcreateObjectEditorForChild (owner.get(), console->children[0])), built[0]);
        }
        else
        {
            EXPECT_TRUE (built.isEmpty());
            EXPECT_EQ (countLog ("XPelorandBaseDevice::XcreateObjectEditor: Not able to obtain child for device"), 1);
        }
    }

    // A child that is not the console's, and one of no editor's kind.
    auto* console = placeDevice<XPelZidadidDevice> (200003);
    auto stray = make<XControlPanelPCContainer> (130007);
    clearLog();
    EXPECT_EQ (console->XcreateObjectEditorForChild (owner.get(), stray.get()), nullptr);
    EXPECT_EQ (countLog ("XPelorandBaseDevice->XcreateObjectEditorForChild: Child not found!"), 1);

    auto* siteManager = placeDevice<XPelZidadidDevice> (200004);
    ASSERT_FALSE (siteManager->children.isEmpty());
    EXPECT_EQ (siteManager->XcreateObjectEditorForChild (owner.get(), siteManager->children[0]), nullptr);
    EXPECT_EQ (countLog ("XPelorandBaseDevice::XcreateObjectEditorForChild: Not able to obtain child for device"), 1);

    // A web page under the console's web server is not its own child.
    auto* server = dynamic_cast<XBaseContainer*> (siteManager->children[0]);
    ASSERT_NE (server, nullptr);
    ASSERT_FALSE (server->children.isEmpty());
    EXPECT_EQ (siteManager->XcreateObjectEditorForChild (owner.get(), server->children[0]), nullptr);
}

TEST_F (XDeviceEditorsTest, ADSPDeviceOpensItsSchematic)
{
    auto* device = placeDevice<XPelorandDSPDevice> (700800);
    auto* schematic = dynamic_cast<XSchematicContainer*> (device->children[0]);
    ASSERT_NE (schematic, nullptr);
    schematic->XsetName ("Design");

    int panelType = -1;
    juce::Array<XBaseObject*> editors;
    EXPECT_TRUE (device->XcreateObjectEditor (owner.get(), panelType, editors));
    EXPECT_EQ (panelType, 0);
    EXPECT_EQ (describe (editors).joinIntoString ("|"), "220001 Design");
    EXPECT_EQ (describeOne (device->XcreateObjectEditorForChild (owner.get(), schematic)), "220001 Design");

    auto stray = make<XSchematicContainer> (130005);
    clearLog();
    EXPECT_EQ (device->XcreateObjectEditorForChild (owner.get(), stray.get()), nullptr);
    EXPECT_EQ (countLog ("XPelorandDSPDevice->XcreateObjectEditorForChild: Child not found!"), 1);

    auto* empty = placeDevice<XPelorandDSPDevice> (700800, false);
    editors.clear();
    panelType = -1;
    EXPECT_FALSE (empty->XcreateObjectEditor (owner.get(), panelType, editors));
    EXPECT_EQ (panelType, 0);
    EXPECT_TRUE (editors.isEmpty());
    EXPECT_EQ (countLog ("XPelorandDSPDevice::XcreateObjectEditor: Not able to obtain schematic for device"), 1);
}

TEST_F (XDeviceEditorsTest, AnEditorTheFactoryCannotBuildIsLeftOut)
{
    auto* pc = placeDevice<XPelorandPCDevice> (XDeviceEditorsTestHelpers::pcDeviceID);
    auto* mini = placeDevice<XPelorandMiniDevice> (XDeviceEditorsTestHelpers::miniDeviceID);
    StandInEditors::refuse = true;

    int panelType = -1;
    juce::Array<XBaseObject*> editors;
    EXPECT_TRUE (pc->XcreateObjectEditor (owner.get(), panelType, editors));
    EXPECT_TRUE (mini->XcreateObjectEditor (owner.get(), panelType, editors));
    EXPECT_TRUE (editors.isEmpty());
    EXPECT_EQ (pc->XcreateObjectEditorForChild (owner.get(), pc->children[0]), nullptr);
    EXPECT_EQ (mini->XcreateObjectEditorForChild (owner.get(), mini->children[0]), nullptr);
}
