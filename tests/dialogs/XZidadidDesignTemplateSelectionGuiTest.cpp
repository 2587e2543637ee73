#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XZidadidDesignTemplateSelectionDialog.h"
#include "dialogs/support/DownloadDialogFixture.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/project/XProjectContainer.h"
#include "support/TestDefinitions.h"

// The design-template dialog in a real window, driven by the mouse, against a loopback HTTPS
// server: the templates of a Varnel DSP device under "Blank Design", red until downloaded,
// "Update All" (a good archive, one without its preview, a missing one), choosing and importing
// a template, the blank design, the signature check of a fixed-architecture device and clearing
// the cache.

namespace DesignTemplateTestData
{
    constexpr QueltoObjectID projectID = 130001, varnelDSPID = 702100;

    /** The bytes of a small PNG picture. */
    inline juce::MemoryBlock pngBytes (int width, int height)
    {
        juce::Image picture (juce::Image::RGB, width, height, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (picture, out);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }
}

using namespace DesignTemplateTestData;

class XZidadidDesignTemplateSelectionGuiTest : public DownloadDialogFixture
{
protected:
    void SetUp() override
    {
        DownloadDialogFixture::SetUp();
        ASSERT_TRUE (TestDefinitions::useBuiltIn());

        project = XObjectFactory::XcreateOwned<XProjectContainer> (projectID, nullptr);
        ASSERT_NE (project, nullptr);
        device = placeDevice ("Rack");
        auto* source = placeDevice ("Source");
        ASSERT_TRUE (device != nullptr && source != nullptr);

        // A design of the same model, as a template carries it.
        auto exported = folder.child ("exported.dspxml");
        ASSERT_TRUE (source->XexportSchematic (exported));
        design = exported.loadFileAsString();

        const auto png = pngBytes (40, 30);
        templates.createDirectory();
        templates.getChildFile ("cached.dspxml").replaceWithText (design, false, false, "\n");
        templates.getChildFile ("cached.png").replaceWithData (png.getData(), png.getSize());

        const auto serveArchive = [this] (const juce::String& name, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
        {
            const auto bytes = HttpsTestSupport::zipOfBytes (entries);
            served.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
        };

        serveArchive ("good.zip", { { "good.dspxml", bytesOf (design) }, { "good.png", png }, { "cached.dspxml", bytesOf ("stray") } });
        serveArchive ("noimage.zip", { { "noimage.dspxml", bytesOf (design) } });

        const auto entry = [] (const char* name, const char* file, const juce::String& address, const char* models)
        {
            return juce::String ("<DESIGN NAME=\"") + name + "\" DESC=\"About " + name + "\" DESIGN_CACHE_LOCATION=\"" + file
                 + ".dspxml\" IMAGE_CACHE_LOCATION=\"" + file + ".png\" SUPPORTED_MODEL=\"" + models + "\" DESIGN_DOWNLOAD_URL=\""
                 + address + "\"/>";
        };

        folder.child ("DSPTemplateList.xml").replaceWithText (
            "<ROOT><DESIGN_LIST DESIGN_TEMPLATE_VERSION=\"1\">"
            + entry ("Cached", "cached", url ("cached.zip"), "(OTHER)(GENERIC_VARNEL_DSP)")
            + entry ("Good", "good", url ("good.zip"), "(GENERIC_VARNEL_DSP)")
            + entry ("Elsewhere", "elsewhere", url ("good.zip"), "(GENERIC_VARNEL_DSP_2)")
            + entry ("No Image", "noimage", url ("noimage.zip"), "(GENERIC_VARNEL_DSP)")
            + entry ("Missing", "missing", url ("_/not-found"), "(GENERIC_VARNEL_DSP)")
            + "</DESIGN_LIST></ROOT>");
        XDSPDesignInfo::XloadDesignListFromFile();
    }

    void TearDown() override
    {
        XBaseDialog::XdeleteAllDialogs();
        XDSPDesignInfo::XcleanupList();
        project.reset();
        TestDefinitions::release();
        DownloadDialogFixture::TearDown();
    }

    XVarnelDSPDevice* placeDevice (const juce::String& deviceName)
    {
        auto placed = XObjectFactory::XcreateOwned<XVarnelDSPDevice> (DesignTemplateTestData::varnelDSPID, project.get());

        if (placed == nullptr || ! placed->XcreateDefaultChild())
            return nullptr;

        placed->XsetName (deviceName);
        auto* raw = placed.get();
        project->XaddChild (placed.release());
        return raw;
    }

    /** Opens the dialog for the device as the project editor does; its window, or null. */
    juce::DialogWindow* open (XVarnelDevice* forDevice)
    {
        XZidadidDesignTemplateSelectionDialog::XopenForDevice (forDevice, &results, 3);
        return DialogWindowDriver::windowOf (*XZidadidDesignTemplateSelectionDialog::C_Singleton);
    }

    XZidadidDesignTemplateSelectionScreen& screen() { return *XZidadidDesignTemplateSelectionDialog::C_designScreen; }

    /** The item texts of the list, "|"-joined, a red (not selectable) one marked with "*". */
    juce::String items()
    {
        juce::StringArray texts;

        for (int i = 0; i < screen().rootItem->getNumSubItems(); ++i)
            if (auto* leaf = dynamic_cast<XTreeLeafItem*> (screen().rootItem->getSubItem (i)))
                texts.add (leaf->name + (leaf->draggable ? "" : "*"));

        return texts.joinIntoString ("|");
    }

    /** Clicks a row of the list with the mouse. */
    void clickRow (DialogWindowDriver& driver, int row)
    {
        auto* item = screen().rootItem->getSubItem (row);
        ASSERT_NE (item, nullptr);
        const auto area = item->getItemPosition (true);
        driver.clickAt (screen().tree, { area.getX() + 30, area.getCentreY() });
    }

    bool anyDownloading()
    {
        for (auto* entry : screen().designList)
            if (entry->downloadPending)
                return true;

        return false;
    }

    void closeAndWait (DialogWindowDriver& driver)
    {
        const auto before = results.results.size();
        driver.click (XZidadidDesignTemplateSelectionDialog::C_Singleton->okButton);
        ASSERT_TRUE (pumpUntil ([&] { return results.results.size() > before; }));
        EXPECT_EQ (results.results.back(), std::make_pair (3, -1));
    }

    std::unique_ptr<XProjectContainer> project;
    XVarnelDSPDevice* device = nullptr;
    juce::String design;
    juce::File templates { folder.child ("DSPDesignTemplate") };

    /** Keeps its registration for every opening (the openers register again each time). */
    struct Results : XModalDialogResultListener
    {
        ~Results() override { XModalDialog::C_callbackListener.remove (this); }
        void XmodalDialogResultCallback (int type, int result) override { results.push_back ({ type, result }); }
        std::vector<std::pair<int, int>> results;
    } results;
};

TEST_F (XZidadidDesignTemplateSelectionGuiTest, TemplatesDownloadAndTheChosenOneIsImported)
{
    DialogWindowDriver driver;
    auto* window = open (device);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Select Design Template");
    auto& s = screen();

    // The device's templates in catalogue order after "Blank Design"; the missing ones red.
    EXPECT_EQ (s.headingLabel.getText(), "The following design templates are available for device \"Rack\"\n"
                                         "Please select the design template to apply to device.");
    EXPECT_EQ (items(), "Blank Design|Cached|Good (Design Not Downloaded Yet)*|No Image (Design Not Downloaded Yet)*"
                        "|Missing (Design Not Downloaded Yet)*");
    EXPECT_TRUE (s.blankItem->isSelected());
    EXPECT_EQ (s.descriptionLabel.getText(), "Blank Design - User can design from scratch.");
    EXPECT_TRUE (s.updateAllButton.isEnabled() && s.clearCacheButton.isEnabled());

    const auto shot = s.tree.createComponentSnapshot (s.tree.getLocalBounds());
    const auto rowArea = [&] (int row) { return s.rootItem->getSubItem (row)->getItemPosition (true); };
    EXPECT_TRUE (DrawnText::shows (shot, rowArea (2), DrawnText::red));
    EXPECT_FALSE (DrawnText::shows (shot, rowArea (1), DrawnText::red));

    // A click on a red template goes back to the blank design.
    clickRow (driver, 1);
    ASSERT_TRUE (s.rootItem->getSubItem (1)->isSelected());
    EXPECT_EQ (s.descriptionLabel.getText(), "About Cached");
    clickRow (driver, 2);
    EXPECT_TRUE (s.blankItem->isSelected());
    EXPECT_TRUE (s.selectedDesignFile.isEmpty());

    // "Update All": the good archive's two files (nothing else of it) are taken; an archive
    // without its preview and a missing one leave their templates red.
    driver.click (s.updateAllButton);
    EXPECT_FALSE (s.updateAllButton.isEnabled());
    ASSERT_TRUE (pumpUntil ([&] { return ! anyDownloading() && s.updateAllButton.isEnabled(); }, 60000));
    EXPECT_EQ (items(), "Blank Design|Cached|Good|No Image (Design Not Downloaded Yet)*|Missing (Design Not Downloaded Yet)*");
    EXPECT_EQ (templates.getChildFile ("good.dspxml").loadFileAsString(), design);
    EXPECT_EQ (templates.getChildFile ("cached.dspxml").loadFileAsString(), design);
    EXPECT_FALSE (templates.getChildFile ("noimage.dspxml").exists());
    EXPECT_TRUE (logText().contains ("noimage.png")) << logText();

    // The downloaded template is chosen with its preview; "Ok" imports it into the device.
    clickRow (driver, 2);
    ASSERT_TRUE (s.rootItem->getSubItem (2)->isSelected());
    EXPECT_EQ (s.selectedDesignFile, templates.getChildFile ("good.dspxml").getFullPathName());
    EXPECT_EQ (s.descriptionLabel.getText(), "About Good");
    EXPECT_EQ (s.previewImage.getImage().getWidth(), 40);

    auto* before = device->children[0];
    closeAndWait (driver);
    EXPECT_NE (device->children[0], before);
}

TEST_F (XZidadidDesignTemplateSelectionGuiTest, BlankDesignSignatureAndClearedCacheImportNothing)
{
    DialogWindowDriver driver;
    auto* kept = device->children[0];

    // "Blank Design" leaves the device as it is.
    ASSERT_NE (open (device), nullptr);
    closeAndWait (driver);
    EXPECT_EQ (device->children[0], kept);

    // A fixed-architecture device refuses a design without a proper signature, with a warning.
    TestDefinitions::markChanged();
    device->XgetDeviceDefinition()->FIXED_ARCHI = true;
    ASSERT_NE (open (device), nullptr);
    clickRow (driver, 1);
    driver.answerBoxesWith ({ "Ok" });
    closeAndWait (driver);
    ASSERT_EQ (driver.boxes.size(), 1u);
    EXPECT_EQ (driver.boxes[0].title, "Warning Detected.");
    EXPECT_EQ (driver.boxes[0].message, "Selected application design does not have proper signature.\n"
                                        "It cannot be imported into non Drag & Drop devices.");
    EXPECT_EQ (device->children[0], kept);
    device->XgetDeviceDefinition()->FIXED_ARCHI = false;

    // Clearing the cache keeps the selection, but "Ok" has no file to import any more.
    ASSERT_NE (open (device), nullptr);
    clickRow (driver, 1);
    driver.answerBoxesWith ({ "Yes" });
    driver.click (screen().clearCacheButton);
    ASSERT_TRUE (pumpUntil ([&] { return ! screen().clearCacheButton.isEnabled(); }));
    EXPECT_EQ (driver.boxes.back().title, "Please Select");
    EXPECT_EQ (items(), "Blank Design|Cached (Design Not Downloaded Yet)*|Good (Design Not Downloaded Yet)*"
                        "|No Image (Design Not Downloaded Yet)*|Missing (Design Not Downloaded Yet)*");
    EXPECT_FALSE (templates.getChildFile ("cached.dspxml").exists());
    EXPECT_TRUE (screen().rootItem->getSubItem (1)->isSelected());
    closeAndWait (driver);
    EXPECT_EQ (device->children[0], kept);

    // A device without templates gets the heading alone; the last choice is not imported.
    XDSPDesignInfo::XcleanupList();
    templates.getChildFile ("cached.dspxml").replaceWithText (design, false, false, "\n");
    ASSERT_NE (open (device), nullptr);
    EXPECT_EQ (screen().rootItem->getNumSubItems(), 0);
    EXPECT_EQ (screen().tree.getParentComponent(), nullptr);
    EXPECT_TRUE (screen().selectedDesignFile.isEmpty());
    closeAndWait (driver);
    EXPECT_EQ (device->children[0], kept);
}
