/*
 * Checks what device blocks show and offer, both from their own answers and from the pixels they
 * paint into an image. The first two tests place devices in the project and let the editor build
 * the blocks, so they also cover the way from a popup item to the canvas. The last one builds
 * loose blocks from view IDs over one shared device and compares them with each other. The mapping
 * flags sit in the definition the devices share, so place sets them anew for each device.
 */
#include "gui/views/DeviceBlockFixture.h"

class XDeviceGUIComponentTest : public DeviceBlockFixture
{
};

// The tint marks a device that may be mapped but has no unit; a missing control IP does not cause
// it. Extra height is needed when both lines are present, as one line fits the plain block.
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

    // Added once for all cases; the mapped ones name it by 0x2A, which is the last byte of the
    // expected Mac line.
    addUnit<XPhysicalDevice> (0x2A, true);
    // paintOf starts from a clear image, so the body keeps the alpha of 0x99, and near() compares
    // alpha along with the three colours.
    const auto tint = XGUIConstant::C_deviceMappableBaseColour.withAlpha ((juce::uint8) 0x99);
    // -1 means not measured yet. The first case sets it, so that case has to be one without extra
    // height.
    int plainMinimum = -1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* device = place<X3rdPartyDevice> (400010, c.config, c.control);

        if (c.mapped)
        {
            // Mapping and control IP are both set before openEditor, so the block is built over a
            // device already in its final state.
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
        // A missing line and a null expectation both become "none", so one comparison covers
        // presence and text.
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
            // Below a MAC line the control IP moves up by 10: in a block 100 high it is looked for
            // in rows 75 to 89, without one in rows 85 to 99.
            EXPECT_TRUE (lineHasColour (image, mac.has_value() ? h - 25 : h - 15, control->colour));
        }

        if (! mac.has_value() && ! control.has_value())
        {
            // Neither colour may appear, since a line drawn by mistake could be in the set or the
            // unset one.
            for (auto colour : { XDeviceGUIComponent::C_mappingSetColour, XDeviceGUIComponent::C_mappingUnsetColour })
                EXPECT_FALSE (lineHasColour (image, h - 15, colour));
        }

        // While the block is moved neither the tint nor the lines are drawn.
        block->XstartMoveResize();
        const auto moving = paintOf (*block);
        EXPECT_TRUE (near (bodyColourOf (moving), XGUIConstant::C_deviceDefaultBaseColour));

        // The two 15-pixel strips together cover the last 25 rows, the places of both lines.
        for (auto colour : { XDeviceGUIComponent::C_mappingSetColour, XDeviceGUIComponent::C_mappingUnsetColour })
            EXPECT_FALSE (lineHasColour (moving, h - 25, colour) || lineHasColour (moving, h - 15, colour));

        block->XendMoveResize();
        // The editor goes first because its block refers to the device. Removing the device then
        // leaves the project empty for the next case.
        editor.reset();
        project->XremoveChild (device);
    }
}

TEST_F (XDeviceGUIComponentTest, ThePopupOffersTheCanvasItemsWhileEditedAndTheyReachTheCanvas)
{
    // Two devices, so that Delete can be seen to take the chosen one and leave the other.
    auto* first = place<X3rdPartyDevice> (400000, true, false, 100);
    place<X3rdPartyDevice> (400000, true, false, 400);
    openEditor();
    auto* block = blockOf (first);
    ASSERT_NE (block, nullptr);

    const juce::StringArray items { "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back" };
    struct Mode { QueltoGUIOperatingMode mode; bool editable; bool offered; };

    // The items need design mode and editing together; with either one missing the popup is empty.
    for (auto m : { Mode { QUELTO_GUI_DESIGN_MODE, true, true }, Mode { QUELTO_GUI_CONTROL_MODE, true, false }, Mode { QUELTO_GUI_DESIGN_MODE, false, false } })
    {
        block->XsetGUIOperatingMode (m.mode, m.editable);
        EXPECT_EQ (popupOf (*block), m.offered ? items : juce::StringArray()) << m.mode << " " << m.editable;
    }

    // The loop ended on a block that may not be edited, so the mode is put back before the items
    // are used.
    block->XsetGUIOperatingMode (QUELTO_GUI_DESIGN_MODE, true);
    editor->XguiComponentSingleSelectRequestHandler (block);
    block->XperformPopupAction (41);
    // The buffer is static and outlives the editor; the fixture's TearDown empties it for the next
    // test.
    EXPECT_EQ (XBaseEditor::C_globalCopyBuffer.size(), 1);

    clearLog();
    // 0 is what a JUCE menu returns when it is dismissed, so it must pass silently. The second
    // count below, over the shorter text, shows that 77 alone was logged.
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

    // looseBlock appends to views in this order, which the comparison below relies on: 0 is the
    // plain block, 1 the 3rd-party, 2 the IP232 and 3 the generic one.
    for (auto [viewID, kind] : kinds)
    {
        auto* block = looseBlock (viewID, thirdParty);
        ASSERT_NE (block, nullptr) << viewID;
        // A juce::String makes the comparisons below go by text; with two char pointers == would
        // compare addresses.
        const juce::String expected (kind);
        // All three casts are checked for each ID, so a plain block must fail all of them and a
        // special one must match its own class alone.
        EXPECT_EQ (dynamic_cast<X3rdPartyDeviceGUIComponent*> (block) != nullptr, expected == "3rd-party") << viewID;
        EXPECT_EQ (dynamic_cast<XIP232DeviceGUIComponent*> (block) != nullptr, expected == "IP232") << viewID;
        EXPECT_EQ (dynamic_cast<XGenericDeviceGUIComponent*> (block) != nullptr, expected == "generic") << viewID;
    }

    // Over the same device, the 3rd-party and generic blocks draw what the plain block draws.
    const auto plain = paintOf (*views[0]);

    for (int i : { 1, 3 })
    {
        const auto other = paintOf (*views[i]);
        // The sizes must agree before pixels are counted, as the loops run over the plain image's
        // bounds.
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
    // The model is the unit itself, not a device in the project, so there is no mapping to report
    // and both lines must be absent.
    auto* serial = looseBlock (400011, unit);
    ASSERT_NE (serial, nullptr);
    EXPECT_FALSE (serial->icon.isValid());
    EXPECT_EQ (serial->extraHeight, 0);
    EXPECT_FALSE (serial->XgetMacLine().has_value());
    EXPECT_FALSE (serial->XgetControlIPLine().has_value());
    EXPECT_TRUE (near (bodyColourOf (paintOf (*serial)), XGUIConstant::C_deviceDefaultBaseColour));
    // No mode was set on this block, so it also shows that a new block offers the canvas items
    // from the start.
    EXPECT_EQ (popupOf (*serial), (juce::StringArray { "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back" }));
}
