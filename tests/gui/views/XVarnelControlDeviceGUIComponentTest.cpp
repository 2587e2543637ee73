/*
 * Drives the blocks the way a user would: by popup item number, by property change and by
 * painting, then checks the device model, the log and the recorded dialogs. A test places a device
 * in the fixture's project, which takes ownership, and works through the block made for it; live
 * units and DSP devices are added to change what the popup offers. Popups are compared as flat
 * lines of text, each starting with its item number. A popup is built before one of its unit or
 * DSP entries is performed, because those numbers stand for positions in what was found. Logo
 * tests go through a one-bit bitmap of 112 x 112 pixels.
 */
#include "gui/views/DeviceBlockFixture.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/views/XVarnelControlDeviceGUIComponent.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/devices/XZorumDevice.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"
#include "support/LiveUnits.h"
#include "support/TestMessageBoxes.h"
#include "support/TestPrograms.h"

// The blocks of Varnel control devices and wall controllers: mapping to a unit of the models the
// definition lists, the touch-panel association with the project's DSP devices, the universal
// control panel export, and the wall controller's logo from an image file.

namespace
{
    constexpr QueltoObjectID controllerID = 701012, wallControllerID = 701021;

    /** A picture of the size in one colour, with single pixels set to others. */
    juce::Image picture (int w, int h, juce::Colour fill, std::initializer_list<std::pair<juce::Point<int>, juce::Colour>> pixels = {})
    {
        // The pixels start out uninitialised (the false argument), so the fill below has to cover
        // the whole image before single pixels are set.
        juce::Image image (juce::Image::RGB, w, h, false);
        image.clear (image.getBounds(), fill);

        for (auto& [at, colour] : pixels)
            image.setPixelAt (at.x, at.y, colour);

        return image;
    }

    /** Whether bit (x, y) of a logo bitmap is set. */
    bool bitOf (const juce::MemoryBlock& bitmap, int x, int y)
    {
        // A row is 112 / 8 = 14 bytes and the leftmost pixel is the highest bit. For (71, 5) that
        // is byte 5 * 14 + 8 = 78 and mask 0x80 >> 7 = 0x01. The caller keeps x and y within 0 to
        // 111 and the block at 1568 bytes, as neither is checked here.
        return (static_cast<const juce::uint8*> (bitmap.getData())[y * 14 + x / 8] & (0x80 >> (x % 8))) != 0;
    }
}

// Adds control devices, DSP devices and live units to the block fixture. Super user and browse
// folder are process-wide settings that the tests change, so they are saved before each test and
// put back after it.
class XVarnelControlDeviceGUIComponentTest : public DeviceBlockFixture
{
protected:
    void SetUp() override
    {
        DeviceBlockFixture::SetUp();
        // Several tests count log lines, so the level is raised before any block exists.
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        savedSuperUser = XSystemSetting::C_Singleton.superUser;
        savedFolder = XSystemSetting::C_Singleton.browseFolder;
    }

    void TearDown() override
    {
        // The blocks go first, while the project and the devices they show still exist.
        views.clear (true);
        XSystemSetting::C_Singleton.superUser = savedSuperUser;
        XSystemSetting::C_Singleton.browseFolder = savedFolder;
        DeviceBlockFixture::TearDown();
    }

    /** A device of the definition in the project (its series models as given) with its block. */
    template <typename DeviceType>
    DeviceType* placeControl (QueltoObjectID id, const juce::StringArray& seriesModels = {})
    {
        // The flags below are written to the definition object the library hands out, not to a
        // copy private to this device, so the mark is set before they change.
        TestDefinitions::markChanged();
        auto* controlDefinition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) id));
        EXPECT_NE (controlDefinition, nullptr);
        controlDefinition->CONF_MAP = true;
        // Written on every call, so a call without models clears a list left by an earlier one.
        // The device is then matched by its own physical model name, which the menu test relies on
        // for its "Desk" unit.
        controlDefinition->SERIES_MODEL = seriesModels;
        auto device = XObjectFactory::XcreateOwned<DeviceType> (id, project.get());
        device->XsetName ("Touch " + juce::String (project->children.size() + 1));
        // The raw pointer is taken before release() gives the device to the project. From then on
        // the project owns it, and the pointer is valid only until the device is removed.
        auto* placed = device.get();
        project->XaddChild (device.release());
        // Replaces the block of an earlier call: after two calls in one test, popups and actions
        // concern the second device only.
        block = looseBlock (id == wallControllerID ? 400013 : 400009, placed);
        EXPECT_NE (block, nullptr);
        return placed;
    }

    // A DSP device in the project under the given name. The project owns it, so removing it there
    // also invalidates the returned pointer.
    XVarnelDSPDevice* placeDSP (const juce::String& dspName)
    {
        auto device = cardDevice<XVarnelDSPDevice> (varnelDSPDefinitionID, project.get());
        device->XsetName (dspName);
        auto* placed = device.get();
        project->XaddChild (device.release());
        return placed;
    }

    /** A live unit of the model. */
    XPhysicalDevice* unitOf (juce::uint64 id, const juce::String& model, const juce::String& unitName, bool online = true)
    {
        auto* unit = addUnit<XPhysicalDevice> (id, online, unitName);
        // The model name decides which devices are offered the unit, so it has to be set before
        // the popup is built. The id shows up in the menu as the end of the address: 0xE2 gives
        // 00-1A-2B-3C-4D-E2.
        unit->XgetDeviceProxy()->XgetDeviceIDObject()->deviceModelName = model;
        return unit;
    }

    // The block of the device placed last; not owned through this pointer.
    XDeviceGUIComponent* block = nullptr;
    // Takes the place of real dialogs: answer() prepares a reply and requests collects what was
    // asked, in order.
    TestMessageBoxes boxes;
    bool savedSuperUser = false;
    juce::File savedFolder;
};

// Four units are live but only three are offered: the one of model VC-C is in neither series
// entry, while the offline VC-B unit is still listed, marked [OFF].
TEST_F (XVarnelControlDeviceGUIComponentTest, AControlDeviceOffersUnitsOfEverySeriesModelAndTheTickedOneUnmaps)
{
    auto* device = placeControl<XVarnelControlDevice> (controllerID, { "VC-A", "VC-B" });
    unitOf (0xE1, "VC-A", "Lobby");
    auto* hall = unitOf (0xE2, "VC-B", "Hall");
    unitOf (0xE3, "VC-B", "Spare", false);
    unitOf (0xE4, "VC-C", "Other");

    auto entries = submenuOf (popupOf (*block), "Map Physical Device ...");
    entries.sort (true);
    EXPECT_EQ (entries.size(), 3) << entries.joinIntoString (" | ");
    int hallItem = 0;

    // The item number is read from the entry's own text instead of being assumed, so the test
    // doesn't depend on the order in which units are listed. getIntValue() takes the digits at the
    // start of the line.
    for (const auto& e : entries)
        if (e.contains ("Hall (VC-B) <00-1A-2B-3C-4D-E2>"))
            hallItem = e.getIntValue();

    ASSERT_GT (hallItem, 0) << entries.joinIntoString (" | ");
    EXPECT_TRUE (entries.joinIntoString ("|").contains ("Lobby (VC-A) <00-1A-2B-3C-4D-E1>"));
    EXPECT_TRUE (entries.joinIntoString ("|").contains ("Spare (VC-B) <00-1A-2B-3C-4D-E3> [OFF]"));

    block->XperformPopupAction (hallItem);
    EXPECT_EQ (device->mappedUnit, hall);
    EXPECT_TRUE (submenuOf (popupOf (*block), "Map Physical Device ...").contains (juce::String (hallItem) + " Hall (VC-B) <00-1A-2B-3C-4D-E2> (on)"));
    // The same number a second time is the ticked entry, and choosing that removes the mapping; an
    // unmapped device has the ID 0.
    block->XperformPopupAction (hallItem);
    EXPECT_EQ (device->mappedDeviceID, 0);

    clearLog();
    // Three units occupy the offsets 0 to 2, so offset 3 is the first number with no unit behind
    // it. It must be logged as a failure, whereas the "no device" item is only noted as pressed,
    // hence one line of each kind.
    block->XperformPopupAction (XVarnelControlDeviceGUIComponent::C_firstUnitItem + 3);
    block->XperformPopupAction (XVarnelControlDeviceGUIComponent::C_noUnitItem);
    EXPECT_EQ (countLog ("XVarnelControlDeviceGUIComponent->XperformPopupAction Unable to map device :"), 1);
    EXPECT_EQ (countLog ("XVarnelControlDeviceGUIComponent->XperformPopupAction ID pressed : 1000"), 1);
}

// Goes through the menu's shapes in turn on one growing project, so each step builds on the
// devices left by the one before.
TEST_F (XVarnelControlDeviceGUIComponentTest, TheMenuStructureFollowsWhatTheProjectAndTheNetworkHold)
{
    // Nothing found: only the unavailable item.
    placeControl<XVarnelControlDevice> (controllerID);
    auto lines = popupOf (*block);
    // In the flattened popup a leading bracket marks the start of a submenu; index 0 means it is
    // the first thing in the menu.
    EXPECT_EQ (lines.indexOf ("[Map Physical Device ..."), 0) << lines.joinIntoString (" | ");
    EXPECT_EQ (submenuOf (lines, "Map Physical Device ..."), juce::StringArray ({ "1000 No Device Available. (off)" }));

    // DSP devices but no unit: their submenu stands alone; a DSP entry toggles the association.
    auto* control = placeControl<XVarnelControlDevice> (controllerID);
    auto* left = placeDSP ("Left");
    placeDSP ("Right");
    lines = popupOf (*block);
    EXPECT_FALSE (lines.contains ("[Map Physical Device ..."));
    const auto dsps = submenuOf (lines, "Associate ZYBTouch design with DSP Devices ...");
    ASSERT_EQ (dsps.size(), 2) << lines.joinIntoString (" | ");
    EXPECT_TRUE (dsps[0].startsWith ("2000001 Left (")) << dsps[0];
    EXPECT_TRUE (dsps[1].startsWith ("2000002 Right (")) << dsps[1];

    // The number is 2000000 plus the one-based position in the DSP list, so this is "Left".
    // Performing it again takes the association back.
    block->XperformPopupAction (2000001);
    EXPECT_TRUE (left->XgetAssociatedControlDeviceList().contains (control));
    EXPECT_TRUE (submenuOf (popupOf (*block), "Associate ZYBTouch design with DSP Devices ...")[0].endsWith ("(on)"));
    block->XperformPopupAction (2000001);
    EXPECT_FALSE (left->XgetAssociatedControlDeviceList().contains (control));

    // A DSP device deleted since the popup was built is not touched.
    popupOf (*block);
    // The popup above still counts "Left" as its first entry. The pointer left is dangling after
    // this line and must not be used again.
    project->XremoveChild (left); // deletes it
    clearLog();
    block->XperformPopupAction (2000001);
    // No entry ever had this number, so it fails like the deleted device does, which makes two log
    // lines.
    block->XperformPopupAction (2000009);
    EXPECT_EQ (countLog ("XVarnelControlDeviceGUIComponent->XperformPopupAction Unable to map device :"), 2);

    // Units and DSP devices: both submenus inside the mapping one.
    unitOf (0xE5, control->XgetDevicePhysicalModelName(), "Desk");
    lines = popupOf (*block);
    const auto map = submenuOf (lines, "Map Physical Device ...");
    EXPECT_TRUE (map.contains ("[Physical Devices ...")) << lines.joinIntoString (" | ");
    EXPECT_TRUE (map.contains ("[Associate ZYBTouch design with DSP Devices ..."));

    // Online control: none of it.
    block->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
    // Super user is switched on so that the missing export item can only be due to the operating
    // mode, not to the user's rights.
    XSystemSetting::C_Singleton.superUser = true;
    lines = popupOf (*block);
    EXPECT_FALSE (lines.contains ("[Map Physical Device ..."));
    EXPECT_FALSE (lines.contains ("61 Export Universal Control Panel"));
}

// Covers who sees the export item, then its three outcomes: written, failed and cancelled.
TEST_F (XVarnelControlDeviceGUIComponentTest, ASuperUserExportsTheUniversalControlPanel)
{
    placeControl<XVarnelControlDevice> (controllerID);
    XSystemSetting::C_Singleton.superUser = false;
    EXPECT_FALSE (popupOf (*block).contains ("61 Export Universal Control Panel"));
    XSystemSetting::C_Singleton.superUser = true;
    EXPECT_TRUE (popupOf (*block).contains ("61 Export Universal Control Panel"));

    // Written where chosen, the folder remembered; read back by an independent reader.
    const auto file = folder.child ("exports").getChildFile ("panel.xml");
    file.getParentDirectory().createDirectory();
    boxes.answer (1, file.getFullPathName());
    block->XperformPopupAction (61);
    // The dialogs are answered through the message queue, so results can be checked only after it
    // has been drained.
    drainMessageQueue();
    // The file chooser comes first and the result message last; others may come between, so the
    // count is a lower bound and the message is taken from the back.
    ASSERT_GE (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (boxes.requests[0].title, "Please select the file to save design to.");
    EXPECT_EQ (boxes.requests[0].pattern, "*.xml");
    EXPECT_TRUE (boxes.requests[0].warnAboutOverwriting);
    EXPECT_EQ (boxes.requests.back().message, "Successfully saved device design to file");
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, file.getParentDirectory());
    EXPECT_TRUE (xmllintAccepts (file));

    // A place that cannot be written (under a file): the warning.
    boxes.requests.clear();
    // A path below a regular file can't be created whatever rights the test runs with, so the
    // failure doesn't depend on folder permissions.
    const auto blocker = folder.child ("blocker");
    blocker.replaceWithText ("a file, not a folder");
    boxes.answer (1, blocker.getChildFile ("panel.xml").getFullPathName());
    block->XperformPopupAction (61);
    drainMessageQueue();
    EXPECT_EQ (boxes.requests.back().message, "Error saving device design to file. Please retry.");

    // Cancelled: nothing.
    boxes.requests.clear();
    // No answer is prepared this time, which counts as cancelling: the chooser is the only request
    // and no result message follows.
    block->XperformPopupAction (61);
    drainMessageQueue();
    EXPECT_EQ (boxes.requests.size(), 1u);
}

// Wall controllers follow the same numbering as control devices, but match on the device's
// physical model name alone and log under their own class name.
TEST_F (XVarnelControlDeviceGUIComponentTest, AWallControllerMapsToItsUnitsOrSaysNoneIsAvailable)
{
    auto* wall = placeControl<XZorumDevice> (wallControllerID);
    EXPECT_EQ (submenuOf (popupOf (*block), "Map Physical Device ..."), juce::StringArray ({ "1000 No Device Available. (off)" }));

    auto* unit = unitOf (0xE6, wall->XgetDevicePhysicalModelName(), "Entrance");
    const auto entries = submenuOf (popupOf (*block), "Map Physical Device ...");
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0], "1000001 Entrance (" + wall->XgetDevicePhysicalModelName() + ") <00-1A-2B-3C-4D-E6>");
    block->XperformPopupAction (1000001);
    EXPECT_EQ (wall->mappedUnit, unit);

    clearLog();
    // With one unit, 1000001 is the only valid number, so this one is already past the end.
    block->XperformPopupAction (1000002);
    block->XperformPopupAction (1000);
    EXPECT_EQ (countLog ("XZorumDeviceGUIComponent->XperformPopupAction Unable to map device :"), 1);
    EXPECT_EQ (countLog ("XZorumDeviceGUIComponent->XperformPopupAction ID pressed : 1000"), 1);
}

// Feeds one property with a series of paths. An accepted file replaces name and bitmap and marks
// the project modified; a refused one shows a single warning and leaves all three as they were.
TEST_F (XVarnelControlDeviceGUIComponentTest, TheLogoIsTakenFromAnImageFileOrRefusedWithItsReason)
{
    auto* wall = placeControl<XZorumDevice> (wallControllerID);
    auto dir = folder.child ("logos");
    dir.createDirectory();

    const auto write = [&dir] (const juce::String& name, const juce::Image& image, juce::ImageFileFormat&& format, juce::int64 padTo = 0)
    {
        auto file = dir.getChildFile (name);
        // A JUCE file output stream appends to an existing file, so an old one is removed first.
        file.deleteFile();
        {
            // The inner scope closes the stream, so that all bytes are on disk before the path is
            // used.
            juce::FileOutputStream out (file);
            EXPECT_TRUE (format.writeImageToStream (image, out));

            // Bytes after the picture's end are not read by the decoders.
            while (out.getPosition() < padTo)
                out.writeByte (0);
        }
        return file;
    };

    juce::JPEGImageFormat jpeg;
    // Highest quality keeps the flat black free of compression noise that could lift pixels over
    // the darkness threshold.
    jpeg.setQuality (1.0f);
    const auto black112 = write ("black112.png", picture (112, 112, juce::Colours::black), juce::PNGImageFormat());
    const auto black100x60 = write ("black100x60.jpg", picture (100, 60, juce::Colours::black), std::move (jpeg));
    // The second pixel is pure red at 128. An average of its channels would be about 43 and count
    // as dark, so this case fails if the threshold is applied to averaged grey.
    const auto edges = write ("edges.png", picture (2, 1, juce::Colours::white, { { { 0, 0 }, juce::Colour (127, 127, 127) }, { { 1, 0 }, juce::Colour (128, 0, 0) } }),
                              juce::PNGImageFormat());
    // One pixel too wide but only 10 high: exceeding a single dimension is enough to be refused.
    const auto wide = write ("wide.png", picture (113, 10, juce::Colours::black), juce::PNGImageFormat());
    // 2 * 1024 * 1024 = 2097152 bytes is still accepted. The picture itself is 8 x 8 in both
    // padded files, so only the file size tells them apart.
    const auto atLimit = write ("limit.png", picture (8, 8, juce::Colours::black), juce::PNGImageFormat(), 2097152);
    const auto overLimit = write ("over.png", picture (8, 8, juce::Colours::black), juce::PNGImageFormat(), 2097153);
    const auto notAnImage = dir.getChildFile ("notes.png");
    notAnImage.replaceWithText ("not a picture");

    // An empty warning means the file must be accepted, and check then has to be set because it is
    // called on the new bitmap. With a warning, check stays empty and is not called.
    struct Case
    {
        juce::String name, text, warning;
        std::function<void (const juce::MemoryBlock&)> check;
    };

    // Smaller pictures are centred with the offset rounded down: 8 x 8 starts at (112 - 8) / 2 =
    // 52. A file that can't be decoded is not refused; it yields an all-clear bitmap and its name
    // is taken. The relative path is refused although a file of that name lies in the test's
    // folder.
    const Case cases[] = {
        { "112 x 112 black", black112.getFullPathName(), {}, [] (const juce::MemoryBlock& b)
          {
              juce::MemoryBlock full (1568);
              full.fillWith (0xFF);
              EXPECT_EQ (b, full);
          } },
        { "100 x 60 black JPEG", black100x60.getFullPathName(), {}, [] (const juce::MemoryBlock& b)
          {
              int wrong = 0;

              // Every pixel is compared, so stray bits in the margins count as well. The picture
              // starts at (112 - 100) / 2 = 6 and (112 - 60) / 2 = 26, and so ends at 105 and 85.
              for (int y = 0; y < 112; ++y)
                  for (int x = 0; x < 112; ++x)
                      wrong += bitOf (b, x, y) != (x >= 6 && x <= 105 && y >= 26 && y <= 85) ? 1 : 0;

              EXPECT_EQ (wrong, 0);
          } },
        { "127 is dark, 128 is not", edges.getFullPathName(), {}, [] (const juce::MemoryBlock& b)
          {
              // A 2 x 1 picture starts at 110 / 2 = 55 across and 111 / 2 = 55 down, so its two
              // pixels land on x 55 and 56.
              EXPECT_TRUE (bitOf (b, 55, 55));
              EXPECT_FALSE (bitOf (b, 56, 55));
          } },
        { "exactly 2 MiB", atLimit.getFullPathName(), {}, [] (const juce::MemoryBlock& b) { EXPECT_TRUE (bitOf (b, 52, 52)); } },
        { "not an image", notAnImage.getFullPathName(), {}, [] (const juce::MemoryBlock& b) { EXPECT_EQ (b, juce::MemoryBlock (1568, true)); } },
        { "one byte over 2 MiB", overLimit.getFullPathName(), "Image File larger than 2M image size limit, size =2097153", {} },
        { "113 wide", wide.getFullPathName(), "Image larger than max allow size : 112 X 112", {} },
        { "missing", dir.getChildFile ("gone.png").getFullPathName(), "Image File Not Found:" + dir.getChildFile ("gone.png").getFullPathName(), {} },
        { "a folder", dir.getFullPathName(), "Image File Not Found:" + dir.getFullPathName(), {} },
        { "relative", "logos/black112.png", "Image File Not Found:logos/black112.png", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one device, so each refused file is compared with what the last accepted
        // one left behind.
        const auto nameBefore = wall->logoName;
        const auto bitmapBefore = wall->logoBitmap;
        // Cleared for each case, so that the flag tells about this update alone.
        project->modified = wall->modified = false;
        boxes.requests.clear();
        juce::var value (c.text);
        const bool taken = block->XupdatePropertyAttributes (XZorumDeviceGUIComponent::C_logoFileProperty, value);

        if (c.warning.isEmpty())
        {
            EXPECT_TRUE (taken);
            EXPECT_TRUE (boxes.requests.empty());
            EXPECT_EQ (wall->logoName, juce::File (c.text).getFileName()) << "the picked file's name, without its folder";
            ASSERT_EQ (wall->logoBitmap.getSize(), 1568u);
            c.check (wall->logoBitmap);
            EXPECT_TRUE (project->modified);
        }
        else
        {
            EXPECT_FALSE (taken);
            ASSERT_EQ (boxes.requests.size(), 1u);
            EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
            EXPECT_EQ (boxes.requests[0].message, c.warning);
            EXPECT_EQ (wall->logoName, nameBefore);
            EXPECT_EQ (wall->logoBitmap, bitmapBefore);
            EXPECT_FALSE (project->modified);
        }
    }

    // Cleared: the built-in logo again, under its own name; the sheet shows the name.
    juce::var cleared (juce::String {});
    EXPECT_TRUE (block->XupdatePropertyAttributes (XZorumDeviceGUIComponent::C_logoFileProperty, cleared));
    EXPECT_EQ (wall->logoName, "defaultLogo.png");
    EXPECT_EQ (wall->logoBitmap.getSize(), 1568u);
    // The last accepted case left an all-clear bitmap; a different one here shows that the
    // built-in logo was really loaded.
    EXPECT_NE (wall->logoBitmap, juce::MemoryBlock (1568, true));

    // The logo can be changed only when both editing and layout are true; the name is listed in
    // all three combinations.
    for (auto [editing, layout, readOnly] : { std::tuple (true, true, false), std::tuple (true, false, true), std::tuple (false, true, true) })
    {
        XPropertyDataList list;
        EXPECT_TRUE (block->XloadPropertyAttributes (list, editing, layout));
        EXPECT_EQ (list.XgetPropertyData (XZorumDeviceGUIComponent::C_logoFileProperty).value.toString(), "defaultLogo.png");
        EXPECT_EQ (list.XgetPropertyData (XZorumDeviceGUIComponent::C_logoFileProperty).readOnly, readOnly);
    }
}

// Sets single bits straight in the bitmap, without an image file, and looks for them at their
// expected places in the painted block.
TEST_F (XVarnelControlDeviceGUIComponentTest, TheLogoIsDrawnInsideTheBlockAndClippedOnANarrowOne)
{
    auto* wall = placeControl<XZorumDevice> (wallControllerID);
    wall->logoBitmap = juce::MemoryBlock (1568, true);
    auto* bytes = static_cast<juce::uint8*> (wall->logoBitmap.getData());
    bytes[0] = 0x80;                    // (0, 0)
    bytes[5 * 14 + 8] = 0x01;           // (71, 5)
    // Byte 111 * 14 + 13 = 1567, the last of the bitmap, so this bit shows whether the far corner
    // is drawn.
    bytes[111 * 14 + 13] = 0x01;        // (111, 111)

    const auto isBlack = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness() < 0.05f; };

    // Wide and high: centred, all of it.
    block->setSize (200, 200);
    auto image = paintOf (*block);
    // Across, the logo starts at (200 - 112) / 2 = 44; down, it starts at a fixed 18.
    EXPECT_TRUE (isBlack (image, 44, 18));
    EXPECT_TRUE (isBlack (image, 44 + 71, 18 + 5));
    EXPECT_TRUE (isBlack (image, 44 + 111, 18 + 111));
    // The direct neighbours of set bits stay unpainted, so one bit covers exactly one pixel.
    EXPECT_FALSE (isBlack (image, 45, 18));
    EXPECT_FALSE (isBlack (image, 44 + 70, 18 + 5));

    // Narrow and low: from x 15, bits up to w - 15 across and h - 18 down.
    block->setSize (100, 100);
    image = paintOf (*block);
    // Centring would give (100 - 112) / 2 = -6, so the left margin of 15 applies instead.
    EXPECT_TRUE (isBlack (image, 15, 18));
    EXPECT_FALSE (isBlack (image, 15 + 71, 18 + 5)); // 86 is past 100 - 15

    // A short bitmap from a hand-edited file draws what it has.
    wall->logoBitmap.setSize (10);
    block->setSize (200, 200);
    image = paintOf (*block);
    EXPECT_TRUE (isBlack (image, 44, 18));
}
