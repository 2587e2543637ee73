/*
 * Tests panel containers through what can be observed from outside: property rows and XML text,
 * notices to listeners, picture data, children read from templates, and the binary table of a mini
 * panel. A test typically builds a panel by its object ID on the fixture's device, changes it by
 * row number or by writing fields, and compares the resulting text, bytes or log lines. The
 * fixture supplies the project, the device, the picture folder, the recorded message boxes and the
 * log, so a check that counts boxes or log lines clears them first. Owned panels live in unique
 * pointers, while raw pointers to children are borrowed from the panel that holds them.
 */
#include "model/panels/PanelFixtures.h"

#include "ids/XGenericParameterID.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "model/panels/XPanelImageFiles.h"
#include "model/panels/XPanelUnitImageNames.h"
#include "model/project/XProjectWebServer.h"
#include "resources/XResourceLibrary.h"
#include "services/XLiteral.h"

using namespace PanelFixtures;

namespace XPanelContainersHelpers
{
    /** Records the background notices of a panel. */
    struct BackgroundListener : public XContainerListener
    {
        // Child and size events leave no trace here, so they cannot disturb the notice list that a
        // test compares as a whole.
        void XchildAddedHandler (XBaseObject*) override {}
        void XchildRemovedHandler (XBaseObject*) override {}
        void XcontainerSizeChangedHandler (int, int) override {}
        void XcontainerBackgroundChangedHandler (const juce::String& colour, const juce::String& image) override
        {
            // The bar keeps the two arguments apart: an empty colour with an empty image still
            // gives the notice "|", which differs from no notice at all.
            notices.add (colour + "|" + image);
        }

        // Kept in order of arrival. One listener may be added to several panels, and their notices
        // then share this list.
        juce::StringArray notices;
    };

    // Shifts the value up by 8 bits for each byte, so the first byte ends as the most significant:
    // 01 02 gives 0x0102 = 258. At most 8 bytes fit before the first is pushed out. Signed 4-byte
    // fields need a cast to int32 by the caller: FF FF FC E0 reads as 0xFFFFFCE0, which becomes
    // -800.
    juce::uint64 readBigEndian (const unsigned char* at, int bytes)
    {
        juce::uint64 value = 0;

        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | at[i];

        return value;
    }
}

using namespace XPanelContainersHelpers;

class XPanelContainersTest : public PanelTest
{
protected:
    // T has to be a class that the object built for the ID really is. The caller owns the panel,
    // so raw pointers taken from it must not be used after the unique pointer is gone.
    template <typename T>
    std::unique_ptr<T> panelOfKind (QueltoObjectID id)
    {
        return make<T> (id, device);
    }

    /** The chosen-by-user flag as the property sheet leaves it, and a picture file. */
    juce::File pictureFile (const juce::String& name, size_t size)
    {
        auto file = folder.child (name);
        // The block is filled with zeros and forms no real image. Tests that use such files can
        // therefore tell them apart by size alone, which is why the sizes differ (7, 10 and about
        // 2 MiB).
        juce::MemoryBlock bytes (size, true);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }
};

// Rows 152, 153 and 209 depend on state: they are missing while the password is empty and present
// once row 70 has a password and both flags are on. The steps therefore build on each other and
// cannot be reordered.
TEST_F (XPanelContainersTest, PasswordAndTimeoutRowsFollowThePassword)
{
    auto panel = panelOfKind<XControlPanelContainer> (130007);
    auto rows = rowsOf (*panel);

    for (int row : { 0, 1, 3, 4, 5, 6, 7, 8, 9, 22, 152, 153, 209 })
        EXPECT_FALSE (hasRow (rows, row)) << row;

    EXPECT_TRUE (hasRow (rows, 70));
    EXPECT_TRUE (hasRow (rows, 201));

    // The character < is in the password so that the written attribute also proves the XML
    // escaping: it has to come out as &lt;.
    juce::var password ("1<2");
    ASSERT_TRUE (panel->XupdatePropertyAttributes (70, password));
    juce::var on (true);
    panel->XupdatePropertyAttributes (152, on);
    panel->XupdatePropertyAttributes (153, on);
    rows = rowsOf (*panel);
    EXPECT_TRUE (hasRow (rows, 152) && hasRow (rows, 153) && hasRow (rows, 209));

    const auto text = elementText (*panel);
    EXPECT_TRUE (text.contains ("PASSWORD=\"1&lt;2\" AUTO_LOGOUT=\"TRUE\" TIMEOUT_LOGOUT=\"TRUE\"")) << text;

    // Clearing the password clears both flags; the next write has none of the three.
    juce::var none ("");
    panel->XupdatePropertyAttributes (70, none);
    EXPECT_FALSE (panel->autoLogout || panel->timeoutLogout);
    // One search covers both flags, because AUTO_LOGOUT and TIMEOUT_LOGOUT contain the same word.
    EXPECT_FALSE (elementText (*panel).contains ("LOGOUT"));

    // A time-out below 1 second is the default again, and the default is not written.
    juce::var zero (0);
    panel->XupdatePropertyAttributes (209, zero);
    EXPECT_EQ (panel->timeoutTime, 120);
    EXPECT_FALSE (elementText (*panel).contains ("TIMEOUT_TIME"));

    // The kinds take their rows away or add the background rows.
    struct Case { QueltoObjectID id; std::vector<int> absent; std::vector<int> present; };
    // A row that stands in neither list is not checked for that kind. The entry for 130008, for
    // example, says nothing about rows 152 to 155.
    const Case kinds[] = {
        { 130023, { 70, 152, 153 }, { 201 } },
        { 130008, { 70 }, { 201 } },
        { 130024, { 70 }, { 201 } },
        { 130027, { 70, 152, 153, 201 }, { 154, 155 } },
        { 130020, {}, { 70, 154, 155 } },
    };

    for (auto& kind : kinds)
    {
        // The kinds are built through their common base, since one loop handles panels of
        // different classes. If one cannot be built, the assertion leaves the whole test and the
        // kinds after it are not checked.
        auto page = XObjectFactory::XcreateOwned<XControlPanelContainer> (kind.id, device);
        ASSERT_NE (page, nullptr) << kind.id;
        // Without a password rows 152 and 153 would be missing anyway. With one set, their absence
        // is due to the kind of panel. The field is written directly because some of these kinds
        // have no row 70.
        page->password = "x";
        auto kindRows = rowsOf (*page);

        for (int row : kind.absent)
            EXPECT_FALSE (hasRow (kindRows, row)) << kind.id << " " << row;

        for (int row : kind.present)
            EXPECT_TRUE (hasRow (kindRows, row)) << kind.id << " " << row;
    }
}

// Both page kinds share one listener, so the final comparison checks the content of the notices
// and also their order and number across the two panels.
TEST_F (XPanelContainersTest, LuaAndVarnelPagesEditTheirBackgroundAndTellTheirListeners)
{
    auto lua = panelOfKind<XControlPanelLuaContainer> (130027);
    // The starting size is exactly 16:9, as 656 * 9 and 369 * 16 both give 5904.
    EXPECT_EQ (lua->containerWidth, 656);
    EXPECT_EQ (lua->containerHeight, 369);
    EXPECT_EQ (lua->allowedSizeCount, 10);
    EXPECT_EQ (lua->containerType, 6);
    EXPECT_TRUE (lua->XallowComponentPaste (128));
    EXPECT_FALSE (lua->XallowComponentPaste (32));
    EXPECT_TRUE (elementText (*lua).startsWith ("\n<LUA_PANEL"));

    BackgroundListener listener;
    lua->XaddContainerListener (&listener);
    // DEFAULT is a word of the property sheet, not a colour name: it is stored as an empty name,
    // and an empty name writes no BG_COLOR attribute.
    juce::var colour ("DEFAULT");
    ASSERT_TRUE (lua->XupdatePropertyAttributes (154, colour));
    EXPECT_EQ (lua->backgroundColourName, "");
    EXPECT_FALSE (elementText (*lua).contains ("BG_COLOR"));

    auto varnel = panelOfKind<XVarnelControlPanelContainer> (130020);
    varnel->XaddContainerListener (&listener);
    // Four bytes of old picture data make the clearing visible. Naming a picture only marks a
    // reload as pending, while an empty name has to drop both the data and that mark.
    varnel->backgroundImageData.append ("data", 4);
    juce::var picture ("room.png");
    ASSERT_TRUE (varnel->XupdatePropertyAttributes (155, picture));
    EXPECT_TRUE (varnel->imageReloadPending);
    juce::var empty ("");
    ASSERT_TRUE (varnel->XupdatePropertyAttributes (155, empty));
    EXPECT_TRUE (varnel->backgroundImageData.isEmpty());
    EXPECT_FALSE (varnel->imageReloadPending);
    // The first entry comes from the Lua page, whose colour and image are both empty by then. The
    // other two come from the Varnel page, first with the new picture and then without it, and
    // carry its own colour.
    EXPECT_EQ (listener.notices, juce::StringArray ({ "|", "transparentBlack|room.png", "transparentBlack|" }));

    // The listener was declared after the Lua panel, so it is destroyed first, and the panel would
    // be left holding the address of a dead object.
    lua->XremoveContainerListener (&listener);
    varnel->XremoveContainerListener (&listener);
}

// Picture data comes in along two ways: by a full path, which needs the mark that the user picked
// it, and by a bare name, which is looked up in the picture folders and the embedded resources.
TEST_F (XPanelContainersTest, PicturesComeFromThePictureFoldersUnlessTheUserChoseThem)
{
    auto panel = panelOfKind<XControlPanelContainer> (130007);
    juce::String message;

    // The size limit: 2 MiB is taken, one byte more is not.
    const auto exact = pictureFile ("exact.png", 2097152);
    const auto over = pictureFile ("over.png", 2097153);
    // With this mark a full path is accepted. The panel loaded from XML further down has no such
    // mark and is refused a file from the very same folder.
    panel->backgroundNameChosen = true;
    EXPECT_TRUE (panel->XloadBackgroundImageDataFromFile (exact.getFullPathName(), message));
    EXPECT_EQ (panel->backgroundImageData.getSize(), 2097152u);
    EXPECT_FALSE (panel->XloadBackgroundImageDataFromFile (over.getFullPathName(), message));
    // The refusal names the actual size in bytes after the text, and the data of the earlier,
    // accepted picture remains in place.
    EXPECT_EQ (message, XLiteral::XgetLiteral (81) + "2097153");
    EXPECT_EQ (panel->backgroundImageData.getSize(), 2097152u) << "the data stays";
    // A folder is no readable picture file. It gets its own message with the path, not the one
    // about the size.
    EXPECT_FALSE (panel->XloadBackgroundImageDataFromFile (folder.get().getFullPathName(), message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (80) + folder.get().getFullPathName());

    // A name read from a file may not leave the picture folders.
    auto secret = pictureFile ("secret.txt", 10);
    auto loaded = make<XControlPanelContainer> (130007, device);
    // A document can carry any text as its image name. Here it is the full path of an existing
    // file, so a refusal cannot be explained by the file being absent.
    auto xml = juce::parseXML ("<PC_PANEL BG_IMAGE=\"" + secret.getFullPathName() + "\"/>");
    loaded->XloadXMLAttribute (xml.get());
    EXPECT_FALSE (loaded->XloadBackgroundImageDataFromImageName (message));
    EXPECT_TRUE (loaded->backgroundImageData.isEmpty());
    EXPECT_FALSE (loaded->XloadBackgroundImageDataFromFile (secret.getFullPathName(), message));

    // The names cover a leading step to the parent, a step hidden behind a subfolder (sub/../../
    // ends one level above the start), the home shortcut, and a drive path with backslashes.
    for (auto name : { "../secret.txt", "sub/../../secret.txt", "~/secret.txt", "C:\\secret.txt" })
        EXPECT_FALSE (XPanelImageFiles::XisSafeImageName (name)) << name;

    // A safe name finds the settings folder, then the embedded resource.
    pictureFile ("logo.png", 7);
    loaded->backgroundImageName = "logo.png";
    EXPECT_TRUE (loaded->XloadBackgroundImageDataFromImageName (message));
    // Seven bytes identify the file in the folder as the source. The resource below has to give
    // more than 100 bytes, so data left over from this step would not pass there.
    EXPECT_EQ (loaded->backgroundImageData.getSize(), 7u);
    loaded->backgroundImageName = "Mini_K1_png";
    EXPECT_TRUE (loaded->XloadBackgroundImageDataFromImageName (message));
    EXPECT_GT (loaded->backgroundImageData.getSize(), 100u);
    // An empty name is a failure with a message of its own, not a silent success without a
    // picture.
    loaded->backgroundImageName = {};
    EXPECT_FALSE (loaded->XloadBackgroundImageDataFromImageName (message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (83));

    // The same rule for the pictures of elements; a picture the user picks is read at once.
    auto* image = addControl<XDrawingImageComponent> (112101);
    // The same call with the same path succeeds at the end of this block. What changes in between
    // is the pick through row 31, which marks the name as chosen by the user.
    EXPECT_FALSE (image->XloadImageDataFromFile (secret.getFullPathName(), message));
    juce::var chosen (secret.getFullPathName());
    ASSERT_TRUE (image->XupdatePropertyAttributes (31, chosen));
    EXPECT_EQ (image->imageData.getSize(), 10u);
    // The element keeps the bare file name and drops the folder, although the pick passed a full
    // path.
    EXPECT_EQ (image->imageName, "secret.txt");
    EXPECT_TRUE (image->XloadImageDataFromFile (secret.getFullPathName(), message));

    // A pick over the limit is refused with the reason and changes nothing.
    auto* button = addControl<XControlButtonComponent> (112005);
    EXPECT_FALSE (button->XloadButtonImageDataFromFile (secret.getFullPathName(), message));
    juce::var offName (over.getFullPathName());
    // Earlier boxes are dropped so that the comparison below proves exactly one message for this
    // pick.
    boxes.requests.clear();
    EXPECT_FALSE (button->XupdatePropertyAttributes (81, offName));
    ASSERT_EQ (boxes.messages(), juce::StringArray (XLiteral::XgetLiteral (81) + "2097153"));
    // Name, data and change mark are checked together: a refused pick must not leave the button
    // with a new name but without its picture.
    EXPECT_TRUE (button->offImageName.isEmpty());
    EXPECT_TRUE (button->offImageData.isEmpty());
    EXPECT_FALSE (button->offImageChanged);
}

// The elements cover the cases of the list: a name with data, a name without data, neither of
// them, and a button without pictures.
TEST_F (XPanelContainersTest, TheImageListNamesThePicturesTheDeviceReceives)
{
    auto panel = panelOfKind<XControlPanelTouchContainer> (130013);
    auto* holder = panel.get();
    holder->backgroundImageName = "back.png";
    holder->backgroundImageData.append ("bg", 2);

    // The raw pointer is read before release() empties the unique pointer and hands the element to
    // the holder. From then on the test only borrows it.
    auto addTo = [holder] (QueltoObjectID id) { auto e = XObjectFactory::XcreateOwned<XBaseObject> (id, holder); auto* raw = e.get(); holder->XaddChild (e.release()); return raw; };
    auto* withData = dynamic_cast<XDrawingImageComponent*> (addTo (112101));
    auto* withoutData = dynamic_cast<XDrawingImageComponent*> (addTo (112101));
    auto* unnamed = dynamic_cast<XDrawingImageComponent*> (addTo (112101));
    auto* plainButton = dynamic_cast<XControlButtonComponent*> (addTo (112005));
    withData->imageName = "a.png";
    withData->imageData.append ("aa", 2);
    // Set to false so that a change by the list would show. The text written for the unit marks
    // listed pictures as the unit's own, while the document must stay as it was.
    withData->systemImage = false;
    withoutData->imageName = "b.png";
    ASSERT_NE (plainButton, nullptr);

    XPelorandPanelImageConfig images;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    // A snapshot of the document text. It is compared right after the list is made and again after
    // the text for the unit was written.
    const auto before = elementText (*holder);
    holder->XgenerateImageList (images, status, message);

    // The document keeps its names and marks; the unit's names live with the list.
    EXPECT_EQ (elementText (*holder), before);
    EXPECT_EQ (holder->backgroundImageName, "back.png");
    EXPECT_FALSE (withData->systemImage);
    // Numbers go to listed pictures only, without gaps: the background is 1, a.png is 2, b.png has
    // no data and is left out with a warning, and the unnamed element takes 3. The button adds
    // nothing.
    EXPECT_EQ (images.XgetImages().size(), 3);
    // Names are looked up by the address of the data block, not by its content. That keeps the two
    // elements with empty data apart, and it ties the list to blocks that still exist.
    EXPECT_EQ (images.XgetImageName (&holder->backgroundImageData), "PanelImage_1.img");
    EXPECT_EQ (images.XgetImageName (&withData->imageData), "PanelImage_2.img");
    EXPECT_EQ (images.XgetImageName (&unnamed->imageData), "PanelImage_3.img") << "an element without a name adds an empty picture";
    EXPECT_EQ (images.XgetImageName (&withoutData->imageData), "");
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);
    EXPECT_EQ (message, XLiteral::XgetLiteral (84) + "b.png\n");

    // Written for the unit, the listed pictures carry the list's names and are the unit's.
    {
        // The unit's names replace the document's only while this object lives. The inner braces
        // end it before the last comparison, which must see the document's names again.
        const XPanelUnitImageNames::XScope unitNames (&images);
        const auto forUnit = elementText (*holder);
        EXPECT_TRUE (forUnit.contains ("BG_IMAGE=\"PanelImage_1.img\"")) << forUnit;
        // The picture data starts with its byte count and a dot, the form juce::MemoryBlock uses
        // for its own base64 text, so the 2 bytes of a.png begin with "2.".
        EXPECT_TRUE (forUnit.contains ("IMAGE=\"PanelImage_2.img\" IMAGE_DATA=\"2.") && forUnit.contains ("IMAGE=\"PanelImage_3.img\" SYS=\"TRUE\"")) << forUnit;
        EXPECT_TRUE (forUnit.contains ("IMAGE=\"b.png\"")) << forUnit;
    }

    EXPECT_EQ (elementText (*holder), before);
}

// The answer depends on the owner: no owner gives false, a web server gives true, and a device
// follows a flag of its definition.
TEST_F (XPanelContainersTest, OwnersTellWhetherVarnelControlsMayStandOnTheirPanels)
{
    EXPECT_FALSE (XControlPanelContainer::XisSupportVarnelControlElement (nullptr));
    EXPECT_FALSE (XControlPanelContainer::XisSupportVarnelControlElement (device));

    auto webServer = make<XProjectWebServerContainer> (130014);
    ASSERT_NE (webServer, nullptr);
    EXPECT_TRUE (XControlPanelContainer::XisSupportVarnelControlElement (webServer.get()));

    auto* definition = dynamic_cast<XDeviceUnitFields*> (device->definition);
    ASSERT_NE (definition, nullptr);
    definition->VARNEL_CTL = true;
    EXPECT_TRUE (XControlPanelContainer::XisSupportVarnelControlElement (device));
    // The flag belongs to the definition, not to the device, so it is set back for whatever else
    // reads that definition.
    definition->VARNEL_CTL = false;
}

//==============================================================================
// Templates.

TEST_F (XPanelContainersTest, TheWallControllerTemplateHoldsItsThirtyTwoItems)
{
    auto panel = panelOfKind<ZorumPanelContainer> (130023);
    ASSERT_TRUE (panel->XloadContainerXMLFromResource ("Panel_Zorum_xml"));
    // An assertion rather than an expectation, because the loop below indexes the children up to
    // 31.
    ASSERT_EQ (panel->children.size(), 32);

    for (int k = 0; k < 32; ++k)
    {
        auto* item = dynamic_cast<XControlZorumControlComponent*> (panel->children[k]);
        ASSERT_NE (item, nullptr) << k;
        // Labels count from 1 and controller IDs from 0. A row takes 55 units, 45 of height and 10
        // of gap, so the last item (k = 31) is "Item 32" with ID 31 at y 1715.
        EXPECT_EQ (item->label, "Item " + juce::String (k + 1));
        EXPECT_EQ (item->controllerID, k);
        EXPECT_EQ (item->x, 10);
        EXPECT_EQ (item->y, 10 + 55 * k);
        EXPECT_EQ (item->width, 190);
        EXPECT_EQ (item->height, 45);
        EXPECT_TRUE (item->nonEditable);
    }

    // The room controller's LED page: four LEDs of the first four colours.
    auto led = panelOfKind<TavlinLEDPanelContainer> (130030);
    ASSERT_TRUE (led->XloadContainerXMLFromResource ("Panel_Tavlin_LED_xml"));
    juce::StringArray found;

    // Children of other classes are skipped, so the template may hold more than the lamps. Each
    // lamp becomes one string of label, ID, colour and y.
    for (auto* child : led->children)
        if (auto* lamp = dynamic_cast<XControlTouchPanelLEDComponent*> (child))
            found.add (lamp->ledLabel + ":" + juce::String ((int) lamp->ledID) + ":" + lamp->XgetColourName() + ":" + juce::String (lamp->y));

    EXPECT_EQ (found, juce::StringArray ({ "Priority 1:0:Red:110", "Priority 2:1:Orange:180", "Priority 3:2:Yellow:250", "Priority 4:3:Green:320" }));
}

// Controller IDs run on from the buttons to the dials. In the template with four buttons and one
// dial the buttons are 0 to 3 and the dial is 4.
TEST_F (XPanelContainersTest, MiniTemplatesNumberTheirButtonsFirst)
{
    struct Case { const char* resource; int buttons; int dials; };
    const Case cases[] = { { "Panel_Mini_Generic_xml", 4, 1 }, { "Panel_Mini_K1_xml", 0, 1 }, { "Panel_Mini_S4_xml", 4, 0 },
                           { "Panel_Mini_S4K1_xml", 4, 1 }, { "Panel_Mini_S8_xml", 8, 0 }, { "Panel_Mini_K4_xml", 0, 4 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.resource);
        auto panel = panelOfKind<XControlPanelMiniContainer> (130008);
        ASSERT_TRUE (panel->XloadContainerXMLFromResource (c.resource));
        juce::StringArray kinds;
        int expectedID = 0;

        for (auto* child : panel->children)
        {
            if (auto* control = dynamic_cast<XControlMiniControlComponent*> (child))
            {
                // A mini control that is no button counts as a dial. The joined letters prove
                // order as well as number: four buttons and one dial must read BBBBD.
                kinds.add (dynamic_cast<XControlMiniButtonComponent*> (control) != nullptr ? "B" : "D");
                EXPECT_EQ (control->controllerID, expectedID++);
            }
        }

        EXPECT_EQ (kinds.joinIntoString (""), juce::String::repeatedString ("B", c.buttons) + juce::String::repeatedString ("D", c.dials));
    }

    // The system presets page: 70 preset buttons for every unit and one update button.
    auto presets = panelOfKind<XControlPanelPCContainer> (130007);
    auto presetsXml = juce::parseXML (XResourceLibrary::XgetResourceText ("Panel_System_Presets_xml"));
    ASSERT_NE (presetsXml, nullptr);
    // The panel element is a child of the resource's root, so it is looked up first. The parsed
    // document owns that element and has to stay alive during the load.
    ASSERT_TRUE (presets->XloadXML (XXMLUtility::XfindFirstChild (presetsXml.get(), "PC_PANEL")));
    int presetButtons = 0, updates = 0;

    for (auto* child : presets->children)
    {
        if (auto* preset = dynamic_cast<XControlPresetButtonComponent*> (child))
        {
            // The counter serves as expected ID and as count. IDs must run 0 to 69 in child order,
            // which leaves 70 for the check after the loop.
            EXPECT_EQ (preset->presetID, presetButtons++);
            EXPECT_TRUE (preset->toAllDevices);
            EXPECT_EQ (preset->XgetFirstParameter()->XgetModuleDefinitionName(), "CPU____0");
        }

        updates += dynamic_cast<XControlPresetUpdateComponent*> (child) != nullptr ? 1 : 0;
    }

    EXPECT_EQ (presetButtons, 70);
    EXPECT_EQ (updates, 1);
}

// A deep clone must build panels of its own below the copied controller, not share those of the
// original.
TEST_F (XPanelContainersTest, ADeepDeviceCloneCopiesItsCANPanels)
{
    auto* rack = placeDevice<XVarnelDSPDevice> (*project, 702100, "Rack");
    ASSERT_NE (rack, nullptr);
    ASSERT_NE (rack->canController, nullptr);
    ASSERT_NE (rack->canController->XcreateSpecificChild ("CAN_S4K1_xml", "Lobby", 3), nullptr);

    auto copy = make<XVarnelDSPDevice> (702100, project.get());
    rack->XobjectClone (copy.get(), true);
    ASSERT_NE (copy->canController, nullptr);
    ASSERT_EQ (copy->canController->children.size(), 1);
    auto* panel = dynamic_cast<XControlPanelCANContainer*> (copy->canController->children[0]);
    ASSERT_NE (panel, nullptr);
    EXPECT_NE (panel, rack->canController->children[0]);
    EXPECT_EQ (panel->name, "Lobby (ID:3)");
    EXPECT_EQ (panel->children.size(), dynamic_cast<XBaseContainer*> (rack->canController->children[0])->children.size());
    // Equal counts alone would also hold for two empty panels, so the template must have delivered
    // children.
    EXPECT_GT (panel->children.size(), 0);
}

TEST_F (XPanelContainersTest, CANPanelsComeFromTheirTemplatesForBusIDsUpToFifteen)
{
    auto controller = make<XCANControllerContainer> (130025, device);
    // The log is counted further down, so lines written while the fixture was set up must not be
    // included.
    clearLog();

    auto* lobby = controller->XcreateSpecificChild ("CAN_S4K1_xml", "Lobby", 3);
    ASSERT_NE (lobby, nullptr);
    EXPECT_EQ (lobby->name, "Lobby (ID:3)");
    EXPECT_EQ (lobby->objectID, 130024);
    // Setting the bus ID the panel already has must not append the suffix a second time. The next
    // two lines show a bare name receiving its suffix.
    lobby->XsetCANBusID (3);
    EXPECT_EQ (lobby->name, "Lobby (ID:3)");
    lobby->name = "Lobby";
    lobby->XsetCANBusID (4);
    EXPECT_EQ (lobby->name, "Lobby (ID:4)");

    // The keys and the knob answer by their numbers on the wall controller.
    juce::Array<int> numbers;

    for (auto* child : lobby->children)
        if (auto* key = dynamic_cast<XControlCANControlComponent*> (child))
            numbers.add (key->controlID);

    EXPECT_EQ (numbers, juce::Array<int> ({ 0, 1, 2, 3, 4 }));

    EXPECT_NE (controller->XcreateSpecificChild ("CAN_K1_xml", "Hall", 15), nullptr);

    // 15 is the largest bus ID taken. Both values here still fit into a uint8, so the refusal is
    // due to the range and not to a number changed by the cast.
    for (int bus : { 16, 99 })
    {
        EXPECT_EQ (controller->XcreateSpecificChild ("CAN_S4_xml", "Far", (juce::uint8) bus), nullptr);
        EXPECT_EQ (countLog ("XCANControllerContainer::XcreateSpecificChild: Error creating child web panel :CAN_S4_xml ID :" + juce::String (bus)), 1);
    }

    EXPECT_EQ (controller->XcreateSpecificChild ("no_such_template", "Gone", 1), nullptr);
    // Lobby and Hall. The three failed calls must not leave a half-made panel among the children.
    EXPECT_EQ (controller->children.size(), 2);

    // A written panel carries its bus ID and template; so does a copy.
    const auto text = elementText (*lobby);
    EXPECT_TRUE (text.contains ("BUS_ID=\"4\" RESOURCE=\"CAN_S4K1_xml\"")) << text;
    auto copy = make<XControlPanelCANContainer> (130024, controller.get());
    lobby->XobjectClone (copy.get(), true);
    EXPECT_EQ (copy->canBusID, 4);
    EXPECT_EQ (copy->resourceName, "CAN_S4K1_xml");
}

//==============================================================================
// The mini-panel table.

TEST_F (XPanelContainersTest, MiniPanelsCompileIntoTheirTable)
{
    auto panel = panelOfKind<XControlPanelMiniContainer> (130008);
    auto* holder = panel.get();
    auto add = [this, holder] (QueltoObjectID id) { return addControl<XControlMiniControlComponent> (id, holder); };

    // A module of a definition whose name is longer than the record's field, with the gain
    // parameter of the level module.
    const auto addGainDefinition = [] (int id, const juce::String& definitionName)
    {
        auto element = juce::parseXML ("<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + definitionName + "\" DESC=\"Gain\">"
                                       "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"></IO>"
                                       "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-800\" D_MAX=\"120\" PRECISION=\"1\""
                                       " UNIT=\"dB\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>");

        if (element == nullptr)
            return false;

        auto definition = std::make_unique<XDSPModuleDefinition>();
        definition->XloadXML (element.get());
        // The library is one object for the whole process and receives the released pointer, so
        // each call here uses an ID and a name of its own.
        XDefinitionLibraryManager::C_Singleton.dspLibrary.xaddDefinition (definition.release());
        return true;
    };

    ASSERT_TRUE (addGainDefinition (64998, "LongModuleName"));
    auto* longModule = addModuleOfDefinition (*device, 64998, "Long");
    ASSERT_NE (longModule, nullptr);

    auto* button = add (113000);
    button->controllerID = 2;
    button->reverse = 1;
    button->bindingType = QUELTO_CONTROL_DSP;
    ASSERT_TRUE (button->XaddDSPParameter (parameter ("LongModuleName", longModule->componentID, 0, device->componentID).release()));
    button->controlMax = 500;   // above D_MAX 120: the definition's limit is written
    button->actionValue = 7;

    auto* everyUnit = add (113001);
    everyUnit->toAllDevices = true;
    everyUnit->bindingType = QUELTO_CONTROL_GENERIC;

    for (int key = 0; key < 2; ++key)
    {
        auto* generic = new XDSPGenericParameterID();
        generic->XaddKeyAttr (juce::String ("key ") + juce::String (key));
        everyUnit->parameters.add (generic);
    }

    add (113001);   // unbound: one record of 0xFF

    juce::HashMap<short, long long> deviceIDs, dspDeviceIDs;
    juce::HashMap<short, XDeviceGenericParameterID*> generic;
    juce::HashMap<short, QueltoDSPType> types;
    // Eight different bytes make a wrong byte order visible in the record.
    deviceIDs.set ((short) device->componentID, 0x0102030405060708);

    for (short unit = 1; unit <= 3; ++unit)
        dspDeviceIDs.set (unit, 100 + unit);

    XPelorandMiniPanelConfig table;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    ASSERT_TRUE (holder->XcompileMiniPanel (deviceIDs, dspDeviceIDs, generic, types, &table, status, message));
    // 1 + 6 + 1 = 8 records of 64 bytes, which is 512 bytes.
    EXPECT_EQ (table.writePosition, 64u * 8);
    EXPECT_EQ (table.usedLength, 64u * 8);

    // Offsets in a record as checked here: unit 0 (8 bytes), module 8 (2), definition name 11 (8),
    // maximum 22, minimum 26, step 30 and action value 34 (4 each), then controller ID 38 and
    // reverse 39 (1 each). Numbers have their high byte first.
    const unsigned char* first = table.buffer;
    EXPECT_EQ (readBigEndian (first, 8), 0x0102030405060708u);
    EXPECT_EQ (readBigEndian (first + 8, 2), longModule->componentID);
    EXPECT_EQ (std::string ((const char*) first + 11, 8), "LongModu") << "the name is cut to 8 bytes";
    EXPECT_EQ ((int) (juce::int32) readBigEndian (first + 22, 4), 120);
    EXPECT_EQ ((int) (juce::int32) readBigEndian (first + 26, 4), -800);
    EXPECT_EQ ((int) (juce::int32) readBigEndian (first + 30, 4), 1) << "no control step: the definition's";
    EXPECT_EQ ((int) (juce::int32) readBigEndian (first + 34, 4), 7);
    EXPECT_EQ (first[38], 2);
    EXPECT_EQ (first[39], 1);
    EXPECT_EQ (first[40], 0xFF);

    // Six records of the every-unit knob: both parameters for one unit, then the next unit.
    juce::Array<juce::uint64> units;

    for (int r = 1; r <= 6; ++r)
        units.add (readBigEndian (table.buffer + 64 * r, 8));

    for (int r = 0; r < 6; r += 2)
        EXPECT_EQ (units[r], units[r + 1]) << r;

    // The order in which the units are visited comes from a hash map, so the test checks pairs and
    // the set of units instead of a fixed sequence.
    juce::SortedSet<juce::uint64> distinct;

    for (auto unit : units)
        distinct.add (unit);

    EXPECT_EQ (distinct.size(), 3);
    EXPECT_TRUE (distinct.contains (101) && distinct.contains (102) && distinct.contains (103));

    // The unbound knob: 64 bytes of 0xFF; the rest of the table too.
    for (int i = 64 * 7; i < (int) XPelorandMiniPanelConfig::C_bufferSize; ++i)
        ASSERT_EQ (table.buffer[i], 0xFF) << i;

    // A name shorter than 8 bytes is padded with zero bytes.
    // (a binding names its module's definition: one of a short name).
    ASSERT_TRUE (addGainDefinition (64997, "Lvl"));
    auto* shortModule = addModuleOfDefinition (*device, 64997, "Short");
    ASSERT_NE (shortModule, nullptr);
    // Module ID and definition name are changed together, since the binding carries both and they
    // have to point to the same module.
    button->parameters[0]->XsetModulePermID (shortModule->componentID);
    button->parameters[0]->XsetModuleDefinitionName (juce::String ("Lvl"));
    // The same table object is used again and the record is read at offset 0, so compiling starts
    // over instead of appending to the first result.
    ASSERT_TRUE (holder->XcompileMiniPanel (deviceIDs, dspDeviceIDs, generic, types, &table, status, message));
    // The length is given because the literal holds zero bytes. Without it the string would end
    // after "Lvl" and the padding would not be compared.
    EXPECT_EQ (std::string ((const char*) table.buffer + 11, 8), std::string ("Lvl\0\0\0\0\0", 8));

    // Without a table: status 2 and the internal error line.
    EXPECT_FALSE (holder->XcompileMiniPanel (deviceIDs, dspDeviceIDs, generic, types, nullptr, status, message));
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_TRUE (message.endsWith (XLiteral::XgetLiteral (71) + "MINI0001\n"));
}

// 250 bound knobs would need 16000 bytes, but 240 records of 64 bytes fill the table at 15360. The
// call has to stop at that border and return false with an error and a message.
TEST_F (XPanelContainersTest, AFullMiniTableIsReportedNotCutSilently)
{
    auto panel = panelOfKind<XControlPanelMiniContainer> (130008);
    auto* holder = panel.get();

    for (int i = 0; i < 250; ++i)
    {
        auto* knob = addControl<XControlMiniControlComponent> (113001, holder);
        bindGain (*knob);
    }

    juce::HashMap<short, long long> deviceIDs, dspDeviceIDs;
    juce::HashMap<short, XDeviceGenericParameterID*> generic;
    juce::HashMap<short, QueltoDSPType> types;
    XPelorandMiniPanelConfig table;
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;

    EXPECT_FALSE (holder->XcompileMiniPanel (deviceIDs, dspDeviceIDs, generic, types, &table, status, message));
    EXPECT_EQ (table.writePosition, XPelorandMiniPanelConfig::C_bufferSize) << "240 records";
    EXPECT_EQ (status, QUELTO_RESULT_ERROR);
    EXPECT_EQ (message, XLiteral::XgetLiteral (76) + "\n");
}
