/*
 * Decorates panel pages with pictures under a designer's names, compiles the project, and compares
 * what recording units receive with what the document still says. The first test designs a project
 * on one test computer, then opens, compiles and pushes it on another. It then does the same with
 * a file whose names are already the numbered ones, and expects identical results. The second test
 * stops after the compile and reads the page scripts and picture lists of two kinds of web-serving
 * device. Units have to be registered before a device is mapped to them, and devices mapped before
 * the compile.
 */
#include "model/devices/DeviceFixtures.h"

#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XWebPanelFiles.h"
#include "model/project/TravelFixtures.h"
#include "model/project/XProjectFile.h"
#include "model/project/XProjectWebServer.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace DeviceFixtures;
using TravelFixtures::TestComputer;

/** Commissioning on site: the compile and its push give the units their own picture names,
    and the document keeps the names and marks its designer gave. */
class XPanelPictureNamesTest : public RecordingUnitTest
{
protected:
    // The ids tie two steps together: addUnits registers the recording units under them and
    // compileAndPush maps the devices to them.
    static constexpr juce::uint64 masterUnit = 0x7501, touchUnit = 0x7502;

    // strlen leaves the terminating zero out of the block, so image->toString() later gives
    // exactly this text for the comparison.
    static juce::MemoryBlock bytes (const char* text) { return { text, std::strlen (text) }; }

    /** The name a unit knows a picture of the list by: its number in the list. */
    static juce::String unitName (const XPelorandPanelImageConfig& list, const juce::MemoryBlock& picture)
    {
        // The lookup goes by address, not by content: the picture has to be the very block the
        // list refers to, and a copy with equal bytes yields an empty name. The first entry has
        // index 0 and so becomes PanelImage_1.img.
        const int index = list.XgetImages().indexOf (&picture);
        return index < 0 ? juce::String() : "PanelImage_" + juce::String (index + 1) + ".img";
    }

    /** A background, a picture and a button with two pictures on the page. */
    static void decorate (XControlPanelContainer& page, const juce::String& stem)
    {
        // The stem goes into every name but into none of the bytes. Two pages decorated with
        // different stems therefore have equal pictures, and a stem found in a unit's file betrays
        // a designer's name that got through.
        page.backgroundImageName = stem + "-back.png";
        page.backgroundImageData = bytes ("background bytes");
        page.systemImage = false;

        auto image = XObjectFactory::XcreateOwned<XDrawingImageComponent> (112101, &page);
        image->imageName = stem + ".png";
        image->imageData = bytes ("picture bytes");
        image->systemImage = false;
        // release() gives up the local pointer's ownership, so the component lives on as a child
        // of the page instead of being deleted at the end of this function. The order of the
        // children matters too: the expected numbers have the picture before the button's two
        // images.
        page.XaddChild (image.release());

        auto button = XObjectFactory::XcreateOwned<XControlButtonComponent> (112005, &page);
        button->buttonType = 8;
        button->offImageName = stem + "-off.png";
        button->offImageData = bytes ("off bytes");
        button->onImageName = stem + "-on.png";
        button->onImageData = bytes ("on bytes");
        // Both marks start as false here, as systemImage does above. The later part of the first
        // test sets them to true, so the line comparison of the saves covers both states.
        button->offImageInDeviceList = button->onImageInDeviceList = false;
        page.XaddChild (button.release());
    }

    /** The office's project: a site master's web page and a touch panel's page, decorated. */
    juce::File designAtTheOffice()
    {
        auto designed = make<XProjectContainer> (130001);
        auto* master = placeDevice<XPelorandSMDevice> (*designed, 700070, "Master");
        auto* touch = placeDevice<XPelorandTouchDevice> (*designed, 700104, "Lobby touch");

        if (master == nullptr || touch == nullptr)
            return {};

        // The site master's page lies inside its web server container, while the touch panel's
        // page is a direct child of the device. Both are taken as the first child, which relies on
        // placeDevice having made the default pages.
        auto* webPage = dynamic_cast<XControlPanelContainer*> (master->XgetWebServerContainer()->children[0]);
        webPage->XsetName ("Lobby");
        decorate (*webPage, "Lobby");
        decorate (*dynamic_cast<XControlPanelContainer*> (touch->children[0]), "Touch");

        return office.keepAsSaved (*designed, "Hall.pjxml");
    }

    /** What the units of an opened project receive from its compile and push: the touch panel's
        file, the site master's page script, and every picture of each unit under its number. */
    struct Received
    {
        // These stay empty when the unit was sent no value of the expected type, so a missing file
        // shows up as a failed comparison in the test rather than as a crash here.
        juce::String touchFile, pageScript;
        juce::StringArray touchPictures, masterPictures;
        juce::String savesDiffer;    // the lines a save after the compile and push differs in from one before
    };

    // Maps, saves, compiles, pushes and saves again, in that order, and returns what the two units
    // recorded. It needs addUnits to have run, because it reads the records through touchProxy and
    // masterProxy. It may be called again for another opened project with the same units.
    Received compileAndPush (XProjectContainer& opened, const juce::String& label)
    {
        SCOPED_TRACE (label);
        Received received;
        XPelorandSMDevice* master = nullptr;
        XPelorandTouchDevice* touch = nullptr;

        for (auto* child : opened.children)
        {
            if (auto* m = dynamic_cast<XPelorandSMDevice*> (child))
                master = m;
            else if (auto* t = dynamic_cast<XPelorandTouchDevice*> (child))
                touch = t;
        }

        if (master == nullptr || touch == nullptr)
        {
            // GoogleTest's ASSERT macros return without a value and can't be used in a function
            // that returns one, so the failure is added by hand and an empty result returned.
            ADD_FAILURE() << "devices missing";
            return received;
        }

        EXPECT_TRUE (master->XmapPhysicalDevice ((juce::int64) masterUnit));
        EXPECT_TRUE (touch->XmapPhysicalDevice ((juce::int64) touchUnit));
        // Clears whatever the mapping marked as modified. Without this the check of
        // opened.modified after the compile could fail for a change the compile didn't make.
        opened.XpropagateChildModifiedState (false);
        // The two saves share a file name and differ only in their folder. The first is taken
        // after the mapping, so the mapped ids are in both and don't count as a difference.
        const auto before = site.home.child ("before/" + opened.name + ".pjxml"), after = site.home.child ("after/" + opened.name + ".pjxml");
        before.getParentDirectory().createDirectory();
        after.getParentDirectory().createDirectory();
        EXPECT_TRUE (opened.XsaveProjectXML (before));

        ProjectFixtures::ProjectCompile compile;
        EXPECT_TRUE (compile.compile (opened)) << compile.message;
        EXPECT_FALSE (opened.modified) << "the compile changes nothing of the document";

        juce::Array<XPhysicalDevice*> units;
        juce::String message;
        EXPECT_TRUE (touch->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
        EXPECT_TRUE (master->XpushProjectToPhysicalDevice (units, false, true, message)) << message;

        // Turns a pushed picture list into lines such as "PanelImage_1.img=background bytes",
        // which check number, order and content in one comparison. A value that isn't a picture
        // list gives an empty array.
        const auto pictures = [] (const juce::var& list)
        {
            juce::StringArray found;

            if (auto* images = dynamic_cast<XPelorandPanelImageConfig*> (list.getObject()))
                for (auto* image : images->XgetImages())
                    found.add (unitName (*images, *image) + "=" + image->toString());

            return found;
        };

        // Each push is recorded as an array of values: the touch panel's has its panel file first,
        // the site master's its list of web files, and both have the picture list second.
        const auto& touchValues = recordOf (touchProxy).lastValues;

        if (auto* config = dynamic_cast<XPelorandPanelConfig*> (touchValues[0].getObject()))
            received.touchFile = config->XgetConfig().toString();

        received.touchPictures = pictures (touchValues[1]);
        const auto& masterValues = recordOf (masterProxy).lastValues;
        received.masterPictures = pictures (masterValues[1]);

        // fileTargets and fileSources run in parallel: the position of the script's name on the
        // unit gives the path of the local file it is sent from. The text is read from that local
        // file.
        if (auto* files = dynamic_cast<XPelorandWebFileListConfig*> (masterValues[0].getObject()))
            received.pageScript = juce::File (files->fileSources[files->fileTargets.indexOf ("javascript/XObjectList_0.js")]).loadFileAsString();

        // The units' loads end, so that the next push to them starts at once (a unit takes one
        // load at a time) and records what it sends.
        for (auto* proxy : { touchProxy, masterProxy })
            recordOf (proxy).endCommand (true);

        EXPECT_TRUE (opened.XsaveProjectXML (after));
        // An empty result means that neither the compile nor the pushes left a trace in the saved
        // document.
        received.savesDiffer = TravelFixtures::differingLines (after, before);
        return received;
    }

    // Has to run before compileAndPush, since both proxy pointers are null until then. The first
    // test calls it after site.become(), so the units are registered while the site is the current
    // computer.
    void addUnits()
    {
        touchProxy = addRecordingUnit<XPelorandTouchPhysicalDevice, XPelorandTouchDeviceProxy> (touchUnit)->XgetDeviceProxy();
        masterProxy = addRecordingUnit<XPelorandSMPhysicalDevice, XPelorandSMDeviceProxy> (masterUnit)->XgetDeviceProxy();
    }

    /** The pages of a device whose pictures its unit receives. */
    static juce::Array<XControlPanelContainer*> pagesOf (XBaseObject* device)
    {
        juce::Array<XControlPanelContainer*> pages;
        auto* master = dynamic_cast<XPelorandSMDevice*> (device);
        // The cast in the first branch gives both branches of the conditional one type. A device
        // that is no container, or a null one, leads to a null container and so to an empty list
        // of pages.
        auto* container = master != nullptr ? static_cast<XBaseContainer*> (master->XgetWebServerContainer()) : dynamic_cast<XBaseContainer*> (device);

        if (container != nullptr)
            for (auto* child : container->children)
                if (auto* page = dynamic_cast<XControlPanelContainer*> (child))
                    pages.add (page);

        return pages;
    }

    TestComputer office, site;
    XDeviceProxy* touchProxy = nullptr;
    XDeviceProxy* masterProxy = nullptr;
    TravelFixtures::ScopedZYBEdition edition;
};

TEST_F (XPanelPictureNamesTest, CommissioningGivesTheUnitsTheirPictureNamesAndTheDocumentKeepsTheDesignersOnes)
{
    ASSERT_TRUE (office.become());
    const auto designed = designAtTheOffice();
    ASSERT_TRUE (designed.existsAsFile());

    ASSERT_TRUE (site.become());
    addUnits();
    const auto copy = site.copyHere (designed);

    // On site: compiled and pushed, the project is saved line-equal to the save before.
    auto opened = XProjectFile::XopenProjectFile (copy);
    ASSERT_NE (opened, nullptr);
    // compileAndPush writes its saves to files of its own, in the before and after folders, which
    // leaves this copy to be opened a second time further down.
    const auto received = compileAndPush (*opened, "the designer's names");
    EXPECT_EQ (received.savesDiffer, "");
    EXPECT_TRUE (copy.loadFileAsString().contains ("IMAGE=\"Lobby.png\""));

    // The units receive the pictures under their numbers, named so in what names them.
    EXPECT_EQ (received.masterPictures, juce::StringArray ({ "PanelImage_1.img=background bytes", "PanelImage_2.img=picture bytes",
                                                             "PanelImage_3.img=off bytes", "PanelImage_4.img=on bytes" }));
    // The lists are equal although the pages have different stems, because both pages were given
    // the same bytes in the same order and each unit's numbering starts at 1.
    EXPECT_EQ (received.touchPictures, received.masterPictures);
    EXPECT_TRUE (received.pageScript.contains ("image:\"PanelImage_2.img\"")) << received.pageScript;
    EXPECT_TRUE (received.pageScript.contains ("image:\"PanelImage_3.img\", onImage:\"PanelImage_4.img\"")) << received.pageScript;
    EXPECT_FALSE (received.pageScript.contains ("Lobby")) << received.pageScript;
    EXPECT_TRUE (received.touchFile.contains ("BG_IMAGE=\"PanelImage_1.img\"")) << received.touchFile;
    EXPECT_FALSE (received.touchFile.contains ("Touch")) << received.touchFile;

    // A file whose pictures carry the unit's names from an earlier commissioning (as the
    // compile used to leave them) opens, compiles and saves as it stands, and its units receive
    // the same bytes.
    opened.reset();
    auto earlier = XProjectFile::XopenProjectFile (copy);
    ASSERT_NE (earlier, nullptr);

    for (auto* child : earlier->children)
    {
        // A fresh list for each device starts its numbers at 1 again, as its unit's do. The pages
        // of one device share the list, so their pictures get different numbers.
        juce::ReferenceCountedObjectPtr<XPelorandPanelImageConfig> numbering (new XPelorandPanelImageConfig());
        QueltoResultStatus status = QUELTO_RESULT_OK;
        juce::String message;

        for (auto* page : pagesOf (child))
        {
            // The list has to be filled before any name is asked for: unitName finds a picture by
            // its address in this list, and before this call it would return an empty name.
            page->XgenerateImageList (*numbering, status, message);
            page->backgroundImageName = unitName (*numbering, page->backgroundImageData);
            page->systemImage = true;

            for (auto* element : page->children)
            {
                if (auto* image = dynamic_cast<XDrawingImageComponent*> (element))
                {
                    image->imageName = unitName (*numbering, image->imageData);
                    image->systemImage = true;
                }
                else if (auto* button = dynamic_cast<XControlButtonComponent*> (element))
                {
                    button->offImageName = unitName (*numbering, button->offImageData);
                    button->onImageName = unitName (*numbering, button->onImageData);
                    button->offImageInDeviceList = button->onImageInDeviceList = true;
                }
            }
        }
    }

    const auto commissioned = site.home.child ("Commissioned.pjxml");
    ASSERT_TRUE (earlier->XsaveProjectXML (commissioned));
    // Makes sure the file really holds numbered names before it is used. Otherwise the second run
    // would only repeat the first one with the designer's names.
    EXPECT_TRUE (commissioned.loadFileAsString().contains ("IMAGE=\"PanelImage_2.img\"")) << "the earlier commissioning's names";
    earlier = XProjectFile::XopenProjectFile (commissioned);
    ASSERT_NE (earlier, nullptr);
    const auto again = compileAndPush (*earlier, "the unit's names");
    EXPECT_EQ (again.savesDiffer, "");
    // Equal files, scripts and pictures from both runs show that what a unit gets depends on a
    // picture's place in the list and not on the name stored in the document.
    EXPECT_EQ (again.touchFile, received.touchFile);
    EXPECT_EQ (again.pageScript, received.pageScript);
    EXPECT_EQ (again.touchPictures, received.touchPictures);
    EXPECT_EQ (again.masterPictures, received.masterPictures);
}

TEST_F (XPanelPictureNamesTest, TheWebPagesOfABrimcastelDeviceAndOfAConsoleAsSiteManagerNameOnlyThePicturesTheirListSends)
{
    // Each device's first web page decorated, the units mapped, the whole project compiled.
    auto project = make<XProjectContainer> (130001);
    auto* brimcastel = placeDevice<XBrimcastelDSPDevice> (*project, 701500, "Stage");
    auto console = make<XPelZidadidDevice> (200004, project.get());
    ASSERT_TRUE (brimcastel != nullptr && console != nullptr);
    // The console's web server is made here, so this has to come before the search through its
    // children below.
    console->XcreateDefaultChild();
    console->XsetName ("Console");
    // The plain pointer is taken before release() empties the owning one. It stays usable as long
    // as the project holds the console.
    auto* siteManager = console.get();
    ASSERT_TRUE (project->XaddChild (console.release()));

    XControlPanelContainer* consolePage = nullptr;

    for (auto* list : siteManager->children)
        if (auto* server = dynamic_cast<XProjectWebServerContainer*> (list); server != nullptr && ! server->children.isEmpty())
            consolePage = dynamic_cast<XControlPanelContainer*> (server->children[0]);

    auto* stagePage = dynamic_cast<XControlPanelContainer*> (brimcastel->XgetWebServerContainer()->children[0]);
    ASSERT_TRUE (stagePage != nullptr && consolePage != nullptr);
    decorate (*stagePage, "Lobby");
    decorate (*consolePage, "Foyer");

    addRecordingUnit<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (0x7601);
    addRecordingUnit<XPelorandSMPhysicalDevice, XPelorandSMDeviceProxy> (0x7602);
    ASSERT_TRUE (brimcastel->XmapPhysicalDevice (0x7601));
    ASSERT_TRUE (siteManager->XmapPhysicalDevice (0x7602));
    ProjectFixtures::ProjectCompile compile;
    ASSERT_TRUE (compile.compile (*project)) << compile.message;

    // The pictures each page script names, and the names the device's list gives its pictures.
    const auto named = [] (const juce::File& web)
    {
        juce::StringArray names;

        for (const auto& file : web.findChildFiles (juce::File::findFiles, true, "*.js"))
        {
            auto text = file.loadFileAsString();

            // The search is case-sensitive, so the first key doesn't match inside onImage and each
            // key finds its own entries only.
            for (const auto* key : { "image:\"", "onImage:\"" })
                for (int at = text.indexOf (key); at >= 0; at = text.indexOf (at + 1, key))
                {
                    // The key ends with the opening quote, so the name starts right behind it.
                    // With image:" found at 10, the key's 7 characters put the start at 17, and
                    // the name runs up to the next quote.
                    const int start = at + (int) std::strlen (key);
                    names.addIfNotAlreadyThere (text.substring (start, text.indexOfChar (start, '"')));
                }
        }

        // Sorting makes the result independent of the order in which the folder's files are found.
        // A name used in several places has been added once.
        names.sort (false);
        return names;
    };

    const auto listed = [] (const XPelorandPanelImageConfig* list)
    {
        juce::StringArray names;

        if (list != nullptr)
            for (auto* image : list->XgetImages())
                names.add (list->XgetImageName (image) + "=" + image->toString());

        return names;
    };

    const juce::String sent ("PanelImage_1.img=background bytes PanelImage_2.img=picture bytes PanelImage_3.img=off bytes PanelImage_4.img=on bytes");
    // One name fewer than is sent: PanelImage_1.img, the background, is in the list but isn't
    // among the names found behind the two keys.
    const juce::String shown ("PanelImage_2.img PanelImage_3.img PanelImage_4.img");
    EXPECT_EQ (listed (brimcastel->panelImageList.get()).joinIntoString (" "), sent);
    EXPECT_EQ (named (brimcastel->XgetWebFolder()).joinIntoString (" "), shown);
    // The console's list starts at PanelImage_1.img too, although both devices were compiled in
    // one run: the numbers count per device and not per project.
    EXPECT_EQ (listed (siteManager->panelImageList.get()).joinIntoString (" "), sent);
    EXPECT_EQ (named (XWebPanelFiles::XgetDeviceWebFolder (siteManager->componentID)).joinIntoString (" "), shown);

    // The document keeps the designer's names.
    EXPECT_EQ (stagePage->backgroundImageName, "Lobby-back.png");
    EXPECT_TRUE (elementText (*stagePage).contains ("IMAGE=\"Lobby.png\""));
    EXPECT_TRUE (elementText (*consolePage).contains ("BUTTON_IMG_NAME=\"Foyer-off.png\""));
}
