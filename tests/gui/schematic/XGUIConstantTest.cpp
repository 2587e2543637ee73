/*
 * Checks the shared GUI constants through start-up and release, and the lookup of embedded
 * resources by name. The colours, pin paths, images and stop cursor are static members of
 * XGUIConstant, so the fixture's tests work on one common state: each calls XinitializeConstant,
 * reads the members, and leaves the release to TearDown. Pin shapes are turned into text by
 * outline and compared with written-out strings. The resource loader is a replaceable function,
 * which lets one test withhold two images. The last two tests ask XResourceLibrary directly and
 * need no fixture.
 */
#include "gui/schematic/XGUIConstant.h"
#include "resources/XResourceLibrary.h"

#include <gtest/gtest.h>

// Puts the static state back after each test, because the palette test expects zero colours and
// null pointers before start-up and would otherwise depend on the order in which the tests run.
struct ConstantTest : ::testing::Test
{
    // GoogleTest calls this after a fatal assertion in the body too, so a test that stops halfway
    // still leaves the constants released for the next one.
    void TearDown() override
    {
        XGUIConstant::XreleaseConstant();
        // One test swaps the loader for a function that withholds two images. Without this line
        // the replacement would stay in the static member and every later start-up in the process
        // would lack them.
        XGUIConstant::C_resourceLoader = [] (const juce::String& name) { return XResourceLibrary::XgetNamedResource (name); };
    }
};

namespace
{
    /** The outline of a path as text: M x,y for a move, L for a line, Q for a quadratic, C for a
        cubic (end point only), Z for a close. */
    juce::String outline (const juce::Path& path)
    {
        // Collects one word per path element, in drawing order; the order is part of what the
        // tests compare.
        juce::StringArray parts;
        juce::Path::Iterator it (path);
        // The fixed four decimals hide rounding in the last bits of a float: two thirds of 20
        // comes out as 13.3333, and 11.25 as 11.2500.
        auto point = [] (float x, float y) { return juce::String (x, 4) + "," + juce::String (y, 4); };

        // The iterator stands before the first element, so next has to succeed before elementType
        // or the coordinates may be read.
        while (it.next())
        {
            switch (it.elementType)
            {
                case juce::Path::Iterator::startNewSubPath: parts.add ("M" + point (it.x1, it.y1)); break;
                case juce::Path::Iterator::lineTo:          parts.add ("L" + point (it.x1, it.y1)); break;
                // The control point comes before the arrow and the end point after it:
                // Q15,4>11.25,8 bends towards (15, 4) and ends at (11.25, 8).
                case juce::Path::Iterator::quadraticTo:     parts.add ("Q" + point (it.x1, it.y1) + ">" + point (it.x2, it.y2)); break;
                // The two control points are left out, so a cubic with the right end but another
                // bend gives the same text. The ellipse test therefore checks the bounds as well.
                case juce::Path::Iterator::cubicTo:         parts.add ("C" + point (it.x3, it.y3)); break;
                case juce::Path::Iterator::closePath:       parts.add ("Z"); break;
                default: break;
            }
        }

        return parts.joinIntoString (" ");
    }
}

// Walks the same table twice, before and after XinitializeConstant, so a colour that already has
// its value at static initialisation fails the first pass, and one that start-up forgets fails the
// second.
TEST_F (ConstantTest, ThePaletteHasItsValuesOnlyAfterStartUp)
{
    // Holds the address of the static member and not its value, so that one row can be read both
    // before and after start-up.
    struct Row { juce::Colour* member; juce::uint32 argb; };
    // The values are ARGB with the alpha in the top byte: 0x6684A0E8 has alpha 0x66, 102 of 255,
    // so it is 40 % opaque. The two rows expecting 0x00000000 read the same before and after
    // start-up.
    const Row rows[] = {
        { &XGUIConstant::C_varnelMainCanvasColour, 0xFFCBCBCB },
        { &XGUIConstant::C_networkViewDeviceColour, 0xFF57578E },
        { &XGUIConstant::C_danteViewConnectionDetailIOColour, 0x6684A0E8 },
        { &XGUIConstant::C_danteViewTitleBackgroundColour, 0xFF828282 },
        { &XGUIConstant::C_danteViewTitleTextColour, 0xFFD2D2D2 },
        { &XGUIConstant::C_danteViewTransmitLabelBackgroundColour, 0xFFA2A2A2 },
        { &XGUIConstant::C_danteViewTransmitLabelTextColour, 0xFFE2E2E2 },
        { &XGUIConstant::C_danteViewReceiveLabelBackgroundColour, 0xFFA2A2A2 },
        { &XGUIConstant::C_danteViewReceiveLabelTextColour, 0xFFE2E2E2 },
        { &XGUIConstant::C_objectSelectionBackgroundColour, 0xFFBFC6CD },
        { &XGUIConstant::C_objectSelectionTopLevelTextColour, 0xFF262626 },
        { &XGUIConstant::C_objectSelectionCategoryTextColour, 0xFF262626 },
        { &XGUIConstant::C_objectSelectionTextColour, 0xFF323232 },
        { &XGUIConstant::C_objectSelectionTextDisabledColour, 0xFF121212 },
        { &XGUIConstant::C_objectSelectionTitleBackgroundColour, 0xFF828282 },
        { &XGUIConstant::C_objectSelectionDisabledBackgroundColour, 0x99000000 },
        { &XGUIConstant::C_objectSelectionTitleTextColour, 0xFFD2D2D2 },
        { &XGUIConstant::C_propertyPanelBackgroundColour, 0xFFBFC6CD },
        { &XGUIConstant::C_propertyPanelGroupBoxColour, 0xFFDDDDDD },
        { &XGUIConstant::C_propertyPanelGroupTextColour, 0xFF323232 },
        { &XGUIConstant::C_propertyPanelTextColour, 0xFF4D4D4D },
        { &XGUIConstant::C_propertyPanelTitleBackgroundColour, 0xFF828282 },
        { &XGUIConstant::C_propertyPanelDisabledBackgroundColour, 0x99000000 },
        { &XGUIConstant::C_propertyPanelTitleTextColour, 0xFFD2D2D2 },
        { &XGUIConstant::C_dialogScreenBackgroundColour, 0xFFBFC6CD },
        { &XGUIConstant::C_dialogScreenGroupBoxColour, 0xFFDDDDDD },
        { &XGUIConstant::C_dialogScreenGroupTextColour, 0xFF5D5D5D },
        { &XGUIConstant::C_dialogScreenTextColour, 0xFF323232 },
        { &XGUIConstant::C_dialogScreenLabelColour, 0xFF494949 },
        { &XGUIConstant::C_dialogEditorBackgroundColour, 0xFFEEEEEE },
        { &XGUIConstant::C_dialogEditorDisabledBackgroundColour, 0xFF9A9A9A },
        { &XGUIConstant::C_componentDefaultBaseColour, 0x00000000 },
        { &XGUIConstant::C_componentDefaultBodyColour, 0xFF000000 },
        { &XGUIConstant::C_componentDefaultTextColour, 0xFFFFFFFF },
        { &XGUIConstant::C_componentDefaultBorderColour, 0xFF2F4F4F },
        { &XGUIConstant::C_componentDefaultGradientSideColour, 0xFF000000 },
        { &XGUIConstant::C_controlOffLineColour, 0xB2FFFFFF },
        { &XGUIConstant::C_controlEditingColour, 0x00000000 },
        { &XGUIConstant::C_controlSelectedColour, 0x4CFFA500 },
        { &XGUIConstant::C_controlAllowDropColour, 0xB2008000 },
        { &XGUIConstant::C_controlMiniHasDataColour, 0x80008000 },
        { &XGUIConstant::C_controlMiniNoDataColour, 0x4CFFC0CB },
        { &XGUIConstant::C_controlToggleButtonCenterColour, 0xFFFF0000 },
        { &XGUIConstant::C_controlToggleButtonEdgeColour, 0xFF630000 },
        { &XGUIConstant::C_controlButtonOffCoverColour, 0x80000000 },
        { &XGUIConstant::C_controlButtonPressedCoverColour, 0x66FFC0CB },
        { &XGUIConstant::C_controlButtonPressedCoverColour2x, 0x4CFF0000 },
        { &XGUIConstant::C_controlButtonPressedCoverColour4x, 0x80FF0000 },
        { &XGUIConstant::C_systemModuleDefualtBaseColour, 0xFF808080 },
        { &XGUIConstant::C_deviceDefaultBaseColour, 0xFFC0C0C0 },
        { &XGUIConstant::C_dspModuleDefaultBaseColour, 0xFF555555 },
        { &XGUIConstant::C_dspModuleDisabledBaseColour, 0xB25A0A0A },
        { &XGUIConstant::C_dspModulePhysicalIOCardColour, 0xFF6060FF },
        { &XGUIConstant::C_dspModuleAnalogInputCardColour, 0xFF60A060 },
        { &XGUIConstant::C_dspModuleAnalogOutputCardColour, 0xFF8273FF },
        { &XGUIConstant::C_dspModuleLogicInputCardColour, 0xFFE0A050 },
        { &XGUIConstant::C_dspModuleLogicOutputCardColour, 0xFFD06A3E },
        { &XGUIConstant::C_dspModuleDanteCardColour, 0xFFC0C0FF },
        { &XGUIConstant::C_dspModuleActionTriggerCardColour, 0xFFC0C0FF },
        { &XGUIConstant::C_dspModuleAesEbuICardColour, 0xFF808080 },
        { &XGUIConstant::C_dspModuleUSBCardColour, 0xFFC0C0C0 },
        { &XGUIConstant::C_dspModuleSerialCardColour, 0xFFE4CD05 },
        { &XGUIConstant::C_dspModuleBackgroundMessageColour, 0xFF808080 },
        { &XGUIConstant::C_ctlModuleDefaultBaseColour, 0xFF8A8A8A },
        { &XGUIConstant::C_ctlModuleInputOutputBaseColour, 0xFFA0A0FF },
        { &XGUIConstant::C_deviceMappableBaseColour, 0xFFA0A0A0 },
        { &XGUIConstant::C_componentMeterLedOnColour, 0xFF00A0DC },
        { &XGUIConstant::C_componentMeterLedOffColour, 0xFF003232 },
        { &XGUIConstant::C_componentMeterLedPeakColour, 0xFFFF0000 },
        { &XGUIConstant::C_projectGoingOnlineColour, 0x99000000 },
        { &XGUIConstant::C_projectGoingOnlineTextColour, 0xFF33FF33 },
        { &XGUIConstant::C_editorColour, 0xFFEAEAEA },
        { &XGUIConstant::C_editorBackColour, 0xFFCDCDCD },
        { &XGUIConstant::C_editorProjectTitleBarColour, 0xFFA0A0A0 },
        { &XGUIConstant::C_editorProjectOnlineTitleBarColour, 0xFFA0A0A0 },
        { &XGUIConstant::C_editorTitleBarColour, 0xFF606060 },
        { &XGUIConstant::C_editorOnlineTitleBarColour, 0xFFD06060 },
        { &XGUIConstant::C_fieldEnabledColour, 0xFFEDEDED },
        { &XGUIConstant::C_fieldDisabledColour, 0xFFAAAAAA },
        { &XGUIConstant::C_localIOColour, 0x66FFC0CB },
        { &XGUIConstant::C_networkIOColour, 0x66202020 },
        { &XGUIConstant::C_systemIOColour, 0x662020A0 },
        { &XGUIConstant::C_physicalIOColour, 0x66009000 },
        { &XGUIConstant::C_ctlIOColour, 0x66FFC0CB },
        { &XGUIConstant::C_danteConnectionIOColour, 0x66FFA500 },
        { &XGUIConstant::C_ethernetIOColour, 0x66FFC0CB },
        { &XGUIConstant::C_localIOConnectedColour, 0xFFFFC0CB },
        { &XGUIConstant::C_networkIOConnectedColour, 0xFF202020 },
        { &XGUIConstant::C_systemIOConnectedColour, 0xFF2020A0 },
        { &XGUIConstant::C_physicalIOConnectedColour, 0xFF009000 },
        { &XGUIConstant::C_datneConnectionIOConnectedColour, 0xFF4AB436 },
        { &XGUIConstant::C_ethernetIOConnectedColour, 0xFFFFC0CB },
        { &XGUIConstant::C_localLinkColour, 0xFF00008B },
        { &XGUIConstant::C_networkLinkColour, 0xFF202020 },
        { &XGUIConstant::C_systemLinkColour, 0xFF2020A0 },
        { &XGUIConstant::C_ctlLinkColour, 0xFF00008B },
        { &XGUIConstant::C_highlightedIOColour, 0xFFC6802F },
        { &XGUIConstant::C_allowDropIOColour, 0xFFFF0000 },
        { &XGUIConstant::C_highlightedLinkColour, 0xFFFFA500 },
        { &XGUIConstant::C_danteConnectionIOHighlightColour, 0xFF1187D4 },
        { &XGUIConstant::C_danteConnectionLinkInProgressColour, 0x66FF0000 },
        { &XGUIConstant::C_danteConnectionLinkColour, 0xFF00FF00 },
        { &XGUIConstant::C_danteOverviewNameBackgroundColour, 0xFF404040 },
        { &XGUIConstant::C_danteNameBackgroundColour, 0xFF606060 },
        { &XGUIConstant::C_danteNameTextColour, 0xFFFFFFFF },
        { &XGUIConstant::C_danteIOLabelBackgroundColour, 0xFF999999 },
        { &XGUIConstant::C_danteIOLabelTextColour, 0xFFFFFFFF },
        { &XGUIConstant::C_3rdPartyStartByteColour, 0xFF87A7FF },
        { &XGUIConstant::C_3rdPartyCheckSumColour, 0xFF3757FF },
        { &XGUIConstant::C_3rdPartyDataColour, 0xFF37FFFF },
        { &XGUIConstant::C_danteOverviewDeviceColour, 0xFF57578E },
        { &XGUIConstant::C_danteOverviewLinkColour, 0xFF008000 },
        { &XGUIConstant::C_danteOverviewIOColour, 0xFF000000 },
        { &XGUIConstant::C_danteOverviewIOHighlightColour, 0xFF008000 },
    };

    // A row added or dropped without changing this count stops the build, so the table can't
    // shrink unnoticed.
    static_assert (std::size (rows) == 114);

    // A default juce::Colour has the ARGB value 0, which is what an untouched member must show.
    for (const auto& r : rows)
        EXPECT_EQ (r.member->getARGB(), 0u);

    // The path and cursor pointers are null until start-up, so code that runs earlier has nothing
    // to dereference.
    EXPECT_EQ (XGUIConstant::C_audioInputPath, nullptr);
    EXPECT_EQ (XGUIConstant::C_customStopCursorPtr, nullptr);

    XGUIConstant::XinitializeConstant();

    // Rows carry no name; the expected value printed in hex is what leads from a failure back to
    // its row. Some values occur in several rows, as 0xFF828282 does.
    for (const auto& r : rows)
        EXPECT_EQ (r.member->getARGB(), r.argb) << juce::String::toHexString ((int) r.argb);
}

// Compares each pin as exact text, so the start point, the direction round the shape and the
// closing element count, not just the look. A path that draws the same area from another corner
// fails.
TEST_F (ConstantTest, PinOutlines)
{
    XGUIConstant::XinitializeConstant();
    using C = XGUIConstant;
    // The first shape is a bar with a rounded right end. Its control point lies at x 15, but the
    // curve only reaches 0.25 * 11.25 + 0.5 * 15 + 0.25 * 11.25 = 13.125, so the pin is drawn
    // narrower than the 15 in the text.
    const std::pair<juce::Path*, const char*> shapes[] = {
        { C::C_audioInputPath, "M0,0 L11.25,0 Q15,4>11.25,8 L0,8 Z" },
        { C::C_audioOutputPath, "M15,0 L15,8 L3.75,8 Q0,4>3.75,0 Z" },
        { C::C_audioInputOutputPath, "M7.5,0 L11.25,0 Q15,4>11.25,8 L3.75,8 Q0,4>3.75,0 Z" },
        { C::C_logicInputPath, "M0,0 L15,4 L0,8 Z" },
        { C::C_logicOutputPath, "M0,4 L15,0 L15,8 Z" },
        { C::C_logicInputOutputPath, "M0,4 L7.5,0 L15,4 L7.5,8 Z" },
        { C::C_controlInputOutputPath, "M7.5,0 L0,5 L7.5,10 L15,5 Z" },
        { C::C_numericInputPath, "M0,0 L15,2 L15,7 L0,9 Z" },
        { C::C_numericOutputPath, "M0,2 L15,0 L15,9 L0,7 Z" },
        { C::C_numericInputOutputPath, "M7.5,0 L0,5 L7.5,10 L15,5 Z" },
        { C::C_byteStreamInputPath, "M0,0 L15,0 L15,8 L0,8 Z" },
        { C::C_byteStreamOutputPath, "M0,0 L15,0 L15,8 L0,8 Z" },
        { C::C_byteStreamInputOutputPath, "M0,0 L15,0 L15,8 L0,8 Z" },
        { C::C_danteDetailTransmitPath, "M12,0 L12,13.3333 L6,20 L0,13.3333 L0,0 Z" },
        { C::C_danteDetailReceivePath, "M20,0 L20,12 L6.6667,12 L0,6 L6.6667,0 Z" },
        { C::C_physicalInputPath, "M0,0 L15,0 L15,8 L0,8 Z" },
        { C::C_physicalOutputPath, "M0,0 L15,0 L15,8 L0,8 Z" },
        { C::C_danteOverviewIOPath, "M257,50 L267,40 L267,60 Z" },
    };

    for (const auto& [path, expected] : shapes)
    {
        // Stops the test before outline dereferences a path that start-up did not make.
        ASSERT_NE (path, nullptr);
        // Shortens the four decimals to the form used in the table: 11.2500,8.0000 becomes
        // 11.25,8. The ".0000" has to go first; removing "0000" before it would leave "8." with a
        // stray point. 13.3333 passes unchanged.
        EXPECT_EQ (outline (*path).replace (".0000", "").replace ("0000", "").replace (".5000", ".5").replace (".2500", ".25").replace (".7500", ".75"),
                   expected);
    }

    // The two ellipses: four cubic segments from the top centre in a 15 x 8 box.
    for (auto* ellipse : { C::C_controlInputPath, C::C_controlOutputPath })
    {
        ASSERT_NE (ellipse, nullptr);
        // JUCE counts control points in a path's bounds too. Those of an ellipse lie on the edges
        // of its box, so the bounds are still exactly 15 x 8.
        EXPECT_EQ (ellipse->getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 15.0f, 8.0f));
        // The top centre of the box is x 15 / 2 = 7.5, y 0. The text is compared here with all its
        // four decimals.
        EXPECT_TRUE (outline (*ellipse).startsWith ("M7.5000,0.0000 C"));
        // Only a cubic writes a C, so the number of C characters left is the number of segments.
        EXPECT_EQ (outline (*ellipse).retainCharacters ("C").length(), 4);
    }
}

// Starts up twice: first with all resources, then with two withheld, to show that a missing image
// costs only itself and what is built from it.
TEST_F (ConstantTest, ImagesCursorAndAMissingResource)
{
    XGUIConstant::XinitializeConstant();
    using C = XGUIConstant;
    EXPECT_EQ (C::C_interfaceIOImageWidth, 10);
    EXPECT_EQ (C::C_interfaceIOImageHeight, 8);
    EXPECT_EQ (C::C_lockImageHeight, 36);
    EXPECT_EQ (C::C_deviceBusyImageWidth, 100);
    EXPECT_EQ (C::C_interfaceImageWidth, 20);
    EXPECT_TRUE (C::C_interfaceOffImageData.isValid());
    EXPECT_EQ (C::C_editorTileImageData.getWidth(), 50);
    EXPECT_EQ (C::C_customStopCursorImageData.getWidth(), 20);
    ASSERT_NE (C::C_customStopCursorPtr, nullptr);

    // Without a resource its image stays null, its sizes 0, and start-up goes on.
    XGUIConstant::XreleaseConstant();
    // The height was 36 after the first start-up. Zeroing both by hand makes the 0 expected below
    // mean that the second start-up wrote no size for the missing image.
    C::C_lockImageWidth = C::C_lockImageHeight = 0;
    // Has to be in place before the second XinitializeConstant, which is when the images are
    // fetched.
    C::C_resourceLoader = [] (const juce::String& name)
    {
        // An empty block stands for a missing resource. Other names still go to the real library,
        // so the unlock image below has to load as usual.
        return name == "LockIcon_png" || name == "StopCursor_png" ? juce::MemoryBlock() : XResourceLibrary::XgetNamedResource (name);
    };
    XGUIConstant::XinitializeConstant();
    EXPECT_FALSE (C::C_lockImageData.isValid());
    EXPECT_EQ (C::C_lockImageWidth, 0);
    EXPECT_TRUE (C::C_unlockImageData.isValid());
    // With no image there is no cursor object, and XgetStopCursor answers with the normal cursor,
    // so callers need no null check of their own.
    EXPECT_EQ (C::C_customStopCursorPtr, nullptr);
    EXPECT_EQ (XGUIConstant::XgetStopCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // The colours do not depend on the resources and must be set although two images are missing.
    EXPECT_EQ (C::C_ctlLinkColour.getARGB(), 0xFF00008Bu);
}

// The same image answers to StopCursor_png and StopCursor.png, so callers may use either spelling.
// An unknown name gives an empty block, which callers recognise by its size of 0.
TEST (XResourceLibraryNamesTest, ImagesAreFoundByTheirFileNameOrTheCodeName)
{
    EXPECT_GT (XResourceLibrary::XgetNamedResource ("StopCursor_png").getSize(), 0u);
    EXPECT_GT (XResourceLibrary::XgetNamedResource ("StopCursor.png").getSize(), 0u);
    EXPECT_GT (XResourceLibrary::XgetNamedResource ("comp_quelto.png").getSize(), 0u);
    EXPECT_GT (XResourceLibrary::XgetNamedResource ("QueltoIOConf_xml").getSize(), 0u);
    EXPECT_EQ (XResourceLibrary::XgetNamedResource ("Nothing_png").getSize(), 0u);
}

TEST (XResourceLibraryNamesTest, EmbeddedBytesAreReadInPlaceOrNotAtAll)
{
    for (const auto* name : { "MessageTextTable.tsv", "StopCursor.png" })
    {
        SCOPED_TRACE (name);
        // Starts at 1, so a call that failed to write the size would compare a single byte with
        // the whole resource and fail.
        size_t size = 1;
        const auto* bytes = XResourceLibrary::XgetResourceBytes (name, size);
        const auto copy = XResourceLibrary::XgetResource (name);
        ASSERT_NE (bytes, nullptr);
        // Wraps the bytes in a block to compare length and content with the copying getter in one
        // step.
        EXPECT_EQ (juce::MemoryBlock (bytes, size), copy);
        // The second call must return the same address: the bytes are handed out where they lie,
        // not copied anew for each caller, so nobody has to free them.
        EXPECT_EQ (XResourceLibrary::XgetResourceBytes (name, size), bytes);
    }

    // Starts at 1 again, so the 0 below proves that the size is written for an unknown name too
    // and is not just left alone.
    size_t size = 1;
    EXPECT_EQ (XResourceLibrary::XgetResourceBytes ("Nothing.png", size), nullptr);
    EXPECT_EQ (size, 0u);
}
