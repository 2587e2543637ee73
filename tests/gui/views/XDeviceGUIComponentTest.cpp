#include "model/devices/DeviceFixtures.h"

#include "app/AppFixtures.h"

#include "definitions/XCardBasedDeviceDefinition.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "model/devices/X3rdPartyDevice.h"
#include "model/devices/XDanteDevice.h"
#include "model/project/XProjectContainer.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "support/TestGui.h"
#include "support/TestMenus.h"

#include <map>

using namespace DeviceFixtures;

class XDeviceGUIComponentTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        XGUIConstant::XinitializeConstant();
        project = make<XProjectContainer> (130001);
        definition = dynamic_cast<XCardBasedDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (varnelDSPDefinitionID));
        ASSERT_NE (definition, nullptr);
        savedFlags = { definition->CONF_MAP, definition->CTL_MAP };
    }

    void TearDown() override
    {
        definition->CONF_MAP = savedFlags.first;
        definition->CTL_MAP = savedFlags.second;
        views.clear (true);
        editor.reset();
        project.reset();
        XBaseEditor::C_globalCopyBuffer.clear();
        XMouseMoveEventFilter::XdeleteInstance();
        XGUIConstant::XreleaseConstant();
        DeviceTest::TearDown();
    }

    /** A device of the class in the project, under the test definition with the mapping flags given. */
    template <typename DeviceType>
    DeviceType* place (QueltoObjectID viewID, bool configMapping, bool controlMapping, int x = 100)
    {
        definition->CONF_MAP = configMapping;
        definition->CTL_MAP = controlMapping;
        auto device = cardDevice<DeviceType> (varnelDSPDefinitionID, project.get());
        device->viewObjectID = viewID;
        device->x = x;
        device->y = 100;
        device->XsetName ("Rack " + juce::String (project->children.size() + 1));
        auto* placed = device.get();
        project->XaddChild (device.release());
        return placed;
    }

    void openEditor()
    {
        editor = std::make_unique<XBaseEditor> (project.get());
        editor->setSize (3000, 2000);
        editor->XinstantiateContainerGUIComponent();
    }

    XDeviceGUIComponent* blockOf (XBaseObject* model) { return dynamic_cast<XDeviceGUIComponent*> (editor->XgetChildComponent (model->componentID)); }

    /** A block of the view ID over a model, outside any canvas (as the factory builds it). */
    XDeviceGUIComponent* looseBlock (QueltoObjectID viewID, XBaseObject* model)
    {
        auto* block = dynamic_cast<XDeviceGUIComponent*> (XBaseObject::XcreateObject (viewID, nullptr, model));

        if (block != nullptr)
        {
            views.add (block);
            block->XsetComponentSize (200, 120);
        }

        return block;
    }

    static juce::Image paintOf (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paint (g);
        return image;
    }

    static bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue())
                   + std::abs (a.getAlpha() - b.getAlpha()) < 40;
    }

    /** Whether text of the colour is drawn in the middle half of the 15-pixel line that starts at
        row y (the point labels at the edges draw greys of their own). */
    static bool lineHasColour (const juce::Image& image, int y, juce::Colour colour)
    {
        for (int row = juce::jmax (0, y); row < juce::jmin (image.getHeight(), y + 15); ++row)
            for (int x = image.getWidth() / 4; x < image.getWidth() * 3 / 4; ++x)
                if (near (image.getPixelAt (x, row), colour))
                    return true;

        return false;
    }

    /** The colour most pixels of the image have. */
    static juce::Colour bodyColourOf (const juce::Image& image)
    {
        std::map<juce::uint32, int> counts;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];

        auto most = std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; });
        return juce::Colour (most->first);
    }

    static juce::StringArray popupOf (XGUIComponent& view)
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (view.XpreparePopup (&menu));
        return TestMenus::describe (menu);
    }

    std::unique_ptr<XProjectContainer> project;
    std::unique_ptr<XBaseEditor> editor;
    XCardBasedDeviceDefinition* definition = nullptr;
    std::pair<bool, bool> savedFlags;
    juce::OwnedArray<XDeviceGUIComponent> views;
};

TEST_F (XDeviceGUIComponentTest, MappingLinesTintAndHeightFollowTheDevicesAnswers)
{
    struct Case
    {
        const char* what;
        bool config, control, mapped;
        const char* controlIP;
        const char* macLine;        // bottom line when the device may be mapped, else null
        const char* controlLine;    // its line when it has a control IP, else null
        bool tinted;
        int extraHeight;
    };

    const Case cases[] = {
        { "neither", false, false, false, "", nullptr, nullptr, false, 0 },
        { "config, not mapped", true, false, false, "", "Mac : Not Mapped", nullptr, true, 0 },
        { "config, mapped", true, false, true, "", "Mac : 00-1A-2B-3C-4D-2A", nullptr, false, 0 },
        { "control, none set", false, true, false, "", nullptr, "Control IP : Not Defined", false, 0 },
        { "control, set", false, true, false, "10.0.0.5", nullptr, "Control IP : 10.0.0.5", false, 0 },
        { "both", true, true, true, "192.168.1.9", "Mac : 00-1A-2B-3C-4D-2A", "Control IP : 192.168.1.9", false, 10 },
        { "both, nothing set", true, true, false, "", "Mac : Not Mapped", "Control IP : Not Defined", true, 10 },
    };

    addUnit<XPhysicalDevice> (0x2A, true);
    const auto tint = XGUIConstant::C_deviceMappableBaseColour.withAlpha ((juce::uint8) 0x99);
    int plainMinimum = -1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* device = place<X3rdPartyDevice> (400010, c.config, c.control);

        if (c.mapped)
        {
            ASSERT_TRUE (device->XmapPhysicalDevice (0x2A));
        }

        device->controlDeviceIP = c.controlIP;
        openEditor();
        auto* block = blockOf (device);
        ASSERT_NE (block, nullptr);
        EXPECT_NE (dynamic_cast<X3rdPartyDeviceGUIComponent*> (block), nullptr);
        EXPECT_TRUE (block->blockInitialised);
        EXPECT_EQ (block->extraHeight, c.extraHeight);
        // The same points give the same height; both lines need 10 more.
        if (plainMinimum < 0)
            plainMinimum = block->minimumHeight;

        EXPECT_GE (plainMinimum, 70);
        EXPECT_EQ (block->minimumHeight, plainMinimum + c.extraHeight);
        EXPECT_EQ (block->baseColour, XGUIConstant::C_deviceDefaultBaseColour);
        EXPECT_EQ (block->borderColour, juce::Colours::black);
        EXPECT_TRUE (block->icon.isValid() || c.mapped);   // a mapped device shows its unit's picture, if there is one

        const auto mac = block->XgetMacLine();
        const auto control = block->XgetControlIPLine();
        EXPECT_EQ (mac.has_value() ? mac->text : juce::String ("none"), c.macLine != nullptr ? juce::String (c.macLine) : juce::String ("none"));
        EXPECT_EQ (control.has_value() ? control->text : juce::String ("none"), c.controlLine != nullptr ? juce::String (c.controlLine) : juce::String ("none"));

        // Drawn: the tint in the body (the base colour comes back after the paint), the MAC on
        // the bottom line and the control IP on it or 10 pixels above the MAC.
        const auto image = paintOf (*block);
        const int h = block->getHeight();
        EXPECT_TRUE (near (bodyColourOf (image), c.tinted ? tint : XGUIConstant::C_deviceDefaultBaseColour)) << bodyColourOf (image).toString();
        EXPECT_EQ (block->baseColour, XGUIConstant::C_deviceDefaultBaseColour);

        if (mac.has_value())
        {
            EXPECT_EQ (mac->colour, c.mapped ? XDeviceGUIComponent::C_mappingSetColour : XDeviceGUIComponent::C_mappingUnsetColour);
            EXPECT_TRUE (lineHasColour (image, h - 15, mac->colour));
        }

        if (control.has_value())
        {
            EXPECT_EQ (control->colour, juce::String (c.controlIP).isNotEmpty() ? XDeviceGUIComponent::C_mappingSetColour
                                                                                : XDeviceGUIComponent::C_mappingUnsetColour);
            EXPECT_TRUE (lineHasColour (image, mac.has_value() ? h - 25 : h - 15, control->colour));
        }

        if (! mac.has_value() && ! control.has_value())
        {
            for (auto colour : { XDeviceGUIComponent::C_mappingSetColour, XDeviceGUIComponent::C_mappingUnsetColour })
                EXPECT_FALSE (lineHasColour (image, h - 15, colour));
        }

        // While the block is moved neither the tint nor the lines are drawn.
        block->XstartMoveResize();
        const auto moving = paintOf (*block);
        EXPECT_TRUE (near (bodyColourOf (moving), XGUIConstant::C_deviceDefaultBaseColour));

        for (auto colour : { XDeviceGUIComponent::C_mappingSetColour, XDeviceGUIComponent::C_mappingUnsetColour })
            EXPECT_FALSE (lineHasColour (moving, h - 25, colour) || lineHasColour (moving, h - 15, colour));

        block->XendMoveResize();
        editor.reset();
        project->XremoveChild (device);
    }
}

TEST_F (XDeviceGUIComponentTest, ThePopupOffersTheCanvasItemsWhileEditedAndTheyReachTheCanvas)
{
    auto* first = place<X3rdPartyDevice> (400000, true, false, 100);
    place<X3rdPartyDevice> (400000, true, false, 400);
    openEditor();
    auto* block = blockOf (first);
    ASSERT_NE (block, nullptr);

    const juce::StringArray items { "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back" };
    struct Mode { QueltoGUIOperatingMode mode; bool editable; bool offered; };

    for (auto m : { Mode { QUELTO_GUI_DESIGN_MODE, true, true }, Mode { QUELTO_GUI_CONTROL_MODE, true, false }, Mode { QUELTO_GUI_DESIGN_MODE, false, false } })
    {
        block->XsetGUIOperatingMode (m.mode, m.editable);
        EXPECT_EQ (popupOf (*block), m.offered ? items : juce::StringArray()) << m.mode << " " << m.editable;
    }

    block->XsetGUIOperatingMode (QUELTO_GUI_DESIGN_MODE, true);
    editor->XguiComponentSingleSelectRequestHandler (block);
    block->XperformPopupAction (41);
    EXPECT_EQ (XBaseEditor::C_globalCopyBuffer.size(), 1);

    clearLog();
    block->XperformPopupAction (0);
    block->XperformPopupAction (77);
    EXPECT_EQ (countLog ("XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=77"), 1);
    EXPECT_EQ (countLog ("Invalid Popup menu action"), 1);

    block->XperformPopupAction (40);
    EXPECT_EQ (project->children.size(), 1);
    EXPECT_EQ (editor->XgetChildComponent (first->componentID), nullptr);
}

TEST_F (XDeviceGUIComponentTest, EachKindHasItsBlockClassAndTheKindsWithoutBehaviourDrawAsThePlainBlock)
{
    auto* thirdParty = place<X3rdPartyDevice> (400010, true, true);
    thirdParty->controlDeviceIP = "10.1.2.3";

    // The factory builds the class each view ID names; the kinds without blocks of their own
    // yet take the plain block.
    const std::pair<QueltoObjectID, const char*> kinds[] = {
        { 400000, "plain" }, { 400010, "3rd-party" }, { 400011, "IP232" }, { 400012, "generic" }, { 400002, "plain" }, { 400015, "plain" },
    };

    for (auto [viewID, kind] : kinds)
    {
        auto* block = looseBlock (viewID, thirdParty);
        ASSERT_NE (block, nullptr) << viewID;
        const juce::String expected (kind);
        EXPECT_EQ (dynamic_cast<X3rdPartyDeviceGUIComponent*> (block) != nullptr, expected == "3rd-party") << viewID;
        EXPECT_EQ (dynamic_cast<XIP232DeviceGUIComponent*> (block) != nullptr, expected == "IP232") << viewID;
        EXPECT_EQ (dynamic_cast<XGenericDeviceGUIComponent*> (block) != nullptr, expected == "generic") << viewID;
    }

    // Over the same device, the 3rd-party and generic blocks draw what the plain block draws.
    const auto plain = paintOf (*views[0]);

    for (int i : { 1, 3 })
    {
        const auto other = paintOf (*views[i]);
        ASSERT_EQ (other.getBounds(), plain.getBounds());
        int differing = 0;

        for (int y = 0; y < plain.getHeight(); ++y)
            for (int x = 0; x < plain.getWidth(); ++x)
                differing += other.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0) << i;
        EXPECT_EQ (popupOf (*views[i]), popupOf (*views[0]));
    }

    // An IP232 block over a unit record: a plain box without picture, tint or mapping lines.
    auto* unit = addUnit<XIP232PhysicalDevice> (0x77, true);
    auto* serial = looseBlock (400011, unit);
    ASSERT_NE (serial, nullptr);
    EXPECT_FALSE (serial->icon.isValid());
    EXPECT_EQ (serial->extraHeight, 0);
    EXPECT_FALSE (serial->XgetMacLine().has_value());
    EXPECT_FALSE (serial->XgetControlIPLine().has_value());
    EXPECT_TRUE (near (bodyColourOf (paintOf (*serial)), XGUIConstant::C_deviceDefaultBaseColour));
    EXPECT_EQ (popupOf (*serial), (juce::StringArray { "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back" }));
}

TEST_F (XDeviceGUIComponentTest, ARightClickOnABlockInAWindowOffersItsMenuAndDeleteRemovesTheDevice)
{
    auto* kept = place<X3rdPartyDevice> (400010, true, true, 100);
    auto* removed = place<X3rdPartyDevice> (400010, true, true, 400);
    openEditor();

    juce::Component window;
    window.setSize (800, 500);
    editor->setBounds (0, 0, 800, 500);
    window.addAndMakeVisible (*editor);
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return window.getPeer() != nullptr && window.isShowing(); }));

    auto* block = blockOf (removed);
    ASSERT_NE (block, nullptr);
    AppFixtures::Mouse mouse;
    mouse.clickWith (*block, { block->getWidth() / 2, block->getHeight() - 8 }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));

    juce::String failure;
    ASSERT_TRUE (AppFixtures::chooseFromOpenMenu ({ "Delete" }, failure)) << failure;
    ASSERT_TRUE (pumpUntil ([&] { return project->children.size() == 1; }));
    EXPECT_EQ (dynamic_cast<X3rdPartyDevice*> (project->children[0]), kept);
    EXPECT_NE (blockOf (kept), nullptr);

    window.removeAllChildren();
}
