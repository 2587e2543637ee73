#include "model/devices/DeviceFixtures.h"

#include "gui/editors/XControlPanelCanvas.h"
#include "gui/widgets/XGUIDrawingComponents.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XDrawingComponents.h"
#include "model/project/TravelFixtures.h"
#include "model/project/XProjectFile.h"
#include "resources/XResourceLibrary.h"

#include <gtest/gtest.h>

using namespace DeviceFixtures;
using TravelFixtures::TestComputer;

/** A picture picked at the office travels with the project as its bytes under its file name: no
    folder of the office's computer goes with it, and no file of that name elsewhere replaces it. */
class XPickedPicturesTest : public RecordingUnitTest
{
protected:
    void TearDown() override
    {
        previousWorkingFolder.setAsCurrentWorkingDirectory();
        RecordingUnitTest::TearDown();
    }

    /** A PNG file of one colour. */
    static juce::File pictureFile (const juce::File& file, juce::Colour colour)
    {
        juce::Image square (juce::Image::RGB, 4, 4, true);
        square.clear (square.getBounds(), colour);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (square, out));
        return file;
    }

    /** The pictures of a control device's page as its views take them: background, image
        element, picture page button, each button's off and on pictures. */
    struct Pictures
    {
        XControlPanelContainer* page = nullptr;
        XDrawingImageComponent* image = nullptr;
        XDrawingPageButtonComponent* pageButton = nullptr;
        XControlButtonComponent* button = nullptr;              // the first
        juce::Array<XControlButtonComponent*> buttons;

        explicit Pictures (XProjectContainer& project)
        {
            for (auto* child : project.children)
                if (auto* desk = dynamic_cast<XVarnelControlDevice*> (child))
                    page = desk->XgetPanelPages().getFirst();

            if (page == nullptr)
                return;

            for (auto* element : page->children)
            {
                if (auto* i = dynamic_cast<XDrawingImageComponent*> (element)) image = i;
                if (auto* p = dynamic_cast<XDrawingPageButtonComponent*> (element)) pageButton = p;
                if (auto* b = dynamic_cast<XControlButtonComponent*> (element)) buttons.add (b);
            }

            button = buttons.getFirst();
        }

        bool complete() const { return page != nullptr && image != nullptr && pageButton != nullptr && button != nullptr; }

        /** The colour of each picture as its view shows it. */
        juce::Array<juce::Colour> shown() const
        {
            juce::Array<juce::Colour> colours;
            juce::Image background;
            colours.add (XControlPanelCanvas::XloadBackgroundImage (*page, background) ? background.getPixelAt (0, 0) : juce::Colour());
            juce::Array<juce::Image> pictures { XGUIDrawingImageComponent::XpictureOf (image->imageName, image->imageData, image->imageReloadPending, image->imageNameChosen),
                                                XGUIDrawingImageComponent::XpictureOf (pageButton->imageName, pageButton->imageData, pageButton->imageReloadPending,
                                                                                       pageButton->imageNameChosen) };

            for (auto* b : buttons)
            {
                pictures.add (XGUIDrawingImageComponent::XpictureOf (b->offImageName, b->offImageData, b->offImageChanged, b->offImageNameChosen));
                pictures.add (XGUIDrawingImageComponent::XpictureOf (b->onImageName, b->onImageData, b->onImageChanged, b->onImageNameChosen));
            }

            for (auto& picture : pictures)
                colours.add (picture.getPixelAt (0, 0));

            return colours;
        }

        /** Each picture's name and bytes. */
        juce::StringArray held() const
        {
            juce::StringArray names { page->backgroundImageName + "=" + juce::String (page->backgroundImageData.getSize()),
                                      image->imageName + "=" + juce::String (image->imageData.getSize()),
                                      pageButton->imageName + "=" + juce::String (pageButton->imageData.getSize()) };

            for (auto* b : buttons)
            {
                names.add (b->offImageName + "=" + juce::String (b->offImageData.getSize()));
                names.add (b->onImageName + "=" + juce::String (b->onImageData.getSize()));
            }

            return names;
        }

        /** What a compile of the page lists for its unit, one picture's bytes each. */
        juce::Array<juce::MemoryBlock> compiled() const
        {
            XPelorandPanelImageConfig list;
            auto status = QUELTO_RESULT_OK;
            juce::String message;
            page->XgenerateImageList (list, status, message);
            juce::Array<juce::MemoryBlock> pictures;

            for (auto* picture : list.XgetImages())
                pictures.add (*picture);

            return pictures;
        }

        /** Every picture row given the same value, as the user gives it. */
        bool giveEveryRow (const juce::String& value) const
        {
            juce::var row (value);
            bool given = page->XupdatePropertyAttributes (155, row) && image->XupdatePropertyAttributes (31, row)
                      && pageButton->XupdatePropertyAttributes (84, row);

            for (auto* b : buttons)
                given = given && b->XupdatePropertyAttributes (81, row) && b->XupdatePropertyAttributes (80, row);

            return given;
        }
    };

    /** A control device whose page holds a picture of each kind, none picked yet. */
    std::unique_ptr<XProjectContainer> pagePictures (bool withMomentaryButton = false)
    {
        auto project = make<XProjectContainer> (130001);
        auto* desk = placeDevice<XVarnelControlDevice> (*project, 701012, "Desk");

        if (desk == nullptr)
            return {};

        auto* page = desk->XgetPanelPages().getFirst();
        page->XaddChild (XObjectFactory::XcreateOwned<XDrawingImageComponent> (112101, page).release());
        auto pageButton = XObjectFactory::XcreateOwned<XDrawingPageButtonComponent> (112016, page);
        pageButton->buttonType = 2;
        page->XaddChild (pageButton.release());
        auto button = XObjectFactory::XcreateOwned<XControlButtonComponent> (112005, page);
        button->buttonType = 8;
        page->XaddChild (button.release());

        if (withMomentaryButton)
        {
            auto momentary = XObjectFactory::XcreateOwned<XControlButtonComponent> (112005, page);
            momentary->buttonType = 12;
            page->XaddChild (momentary.release());
        }

        return project;
    }

    /** The site's own files of the picture's name, where a picture is looked for by name. */
    void sameNameOnSite()
    {
        pictureFile (site.dataFolder().getChildFile ("Lobby.png"), juce::Colours::red);
        pictureFile (site.home.child ("Lobby.png"), juce::Colours::red);
        site.home.get().setAsCurrentWorkingDirectory();
    }

    TestComputer office, site;
    TravelFixtures::ScopedZYBEdition edition;
    juce::File previousWorkingFolder = juce::File::getCurrentWorkingDirectory();
};

TEST_F (XPickedPicturesTest, APickTakesTheBytesAndTheFileNameAndNoFileOfThatNameElsewhereReplacesThem)
{
    ASSERT_TRUE (office.become());
    const auto picked = pictureFile (office.home.child ("Pictures/Lobby.png"), juce::Colours::black);
    const auto size = juce::String (picked.getSize());
    auto project = pagePictures();
    ASSERT_NE (project, nullptr);
    Pictures designed (*project);
    ASSERT_TRUE (designed.complete());

    // Each picture row, given the path the file chooser reports.
    juce::var path (picked.getFullPathName());
    ASSERT_TRUE (designed.page->XupdatePropertyAttributes (155, path));
    ASSERT_TRUE (designed.image->XupdatePropertyAttributes (31, path));
    ASSERT_TRUE (designed.pageButton->XupdatePropertyAttributes (84, path));
    ASSERT_TRUE (designed.button->XupdatePropertyAttributes (81, path));
    ASSERT_TRUE (designed.button->XupdatePropertyAttributes (80, path));
    juce::StringArray taken;

    for (int i = 0; i < 5; ++i)
        taken.add ("Lobby.png=" + size);

    EXPECT_EQ (designed.held(), taken);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (picked.loadFileAsData (bytes));
    EXPECT_EQ (designed.image->imageData, bytes);
    EXPECT_TRUE (project->modified);

    // The file names no folder of the office's computer.
    const auto file = office.keepAsSaved (*project, "Hall.pjxml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (file.loadFileAsString().contains (office.home.get().getFullPathName())) << file.loadFileAsString();

    // On site a file of the same name never replaces the picture: every view shows the office's.
    ASSERT_TRUE (site.become());
    sameNameOnSite();
    auto opened = XProjectFile::XopenProjectFile (site.copyHere (file));
    ASSERT_NE (opened, nullptr);
    Pictures onSite (*opened);
    ASSERT_TRUE (onSite.complete());
    EXPECT_EQ (onSite.shown(), juce::Array<juce::Colour> ({ juce::Colours::black, juce::Colours::black, juce::Colours::black,
                                                            juce::Colours::black, juce::Colours::black }));
    EXPECT_EQ (onSite.held(), taken);
}

TEST_F (XPickedPicturesTest, AnOlderFileWithAbsoluteNamesShowsItsPicturesAndIsSavedAsItStands)
{
    // As the program saved a pick before: the picture under the full path it came from.
    ASSERT_TRUE (office.become());
    const auto picked = pictureFile (office.home.child ("Pictures/Lobby.png"), juce::Colours::black);
    auto project = pagePictures();
    ASSERT_NE (project, nullptr);
    Pictures designed (*project);
    ASSERT_TRUE (designed.complete());
    const auto path = picked.getFullPathName();
    juce::MemoryBlock bytes;
    ASSERT_TRUE (picked.loadFileAsData (bytes));
    designed.page->backgroundImageName = designed.image->imageName = designed.pageButton->imageName = path;
    designed.button->offImageName = designed.button->onImageName = path;
    designed.page->backgroundImageData = designed.image->imageData = designed.pageButton->imageData = bytes;
    designed.button->offImageData = designed.button->onImageData = bytes;
    const auto file = office.keepAsSaved (*project, "Older.pjxml");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_TRUE (file.loadFileAsString().contains ("IMAGE=\"" + path + "\""));

    // On site (the office's file gone too): the pictures come from their bytes, the names stay.
    ASSERT_TRUE (site.become());
    sameNameOnSite();
    picked.deleteFile();
    const auto copy = site.copyHere (file);
    auto opened = XProjectFile::XopenProjectFile (copy);
    ASSERT_NE (opened, nullptr);
    Pictures onSite (*opened);
    ASSERT_TRUE (onSite.complete());
    EXPECT_EQ (onSite.shown(), juce::Array<juce::Colour> ({ juce::Colours::black, juce::Colours::black, juce::Colours::black,
                                                            juce::Colours::black, juce::Colours::black }));

    const auto saved = site.home.child ("again/Older.pjxml");
    saved.getParentDirectory().createDirectory();
    ASSERT_TRUE (opened->XsaveProjectXML (saved));
    EXPECT_EQ (TravelFixtures::differingLines (saved, copy), "");
}

TEST_F (XPickedPicturesTest, APickedPictureNamedLikeOneOfTheProgramsKeepsItsBytesOnAnotherComputer)
{
    // Named as no picture of the program is, and as three of them are.
    for (const juce::String name : { "Lobby.png", "Image.png", "MuteButton.png", "ToggleButtonOn.png" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (office.become());
        const auto picked = pictureFile (office.home.child ("Pictures/" + name), juce::Colours::black);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (picked.loadFileAsData (bytes));
        ASSERT_NE (bytes, XResourceLibrary::XgetResource (name));
        juce::File file;

        {
            auto project = pagePictures (true);
            ASSERT_NE (project, nullptr);
            Pictures designed (*project);
            ASSERT_TRUE (designed.complete());
            ASSERT_EQ (designed.buttons.size(), 2);
            ASSERT_TRUE (designed.giveEveryRow (picked.getFullPathName()));
            file = office.keepAsSaved (*project, "Hall " + name + ".pjxml");
            ASSERT_TRUE (file.existsAsFile());
        }

        // On another computer, with no file of the name: every view shows the designer's
        // picture, and the compile sends it.
        ASSERT_TRUE (site.become());
        auto opened = XProjectFile::XopenProjectFile (site.copyHere (file));
        ASSERT_NE (opened, nullptr);
        Pictures onSite (*opened);
        ASSERT_TRUE (onSite.complete());
        juce::Array<juce::Colour> black;
        juce::StringArray held;

        for (int i = 0; i < 7; ++i)
        {
            black.add (juce::Colours::black);
            held.add (name + "=" + juce::String (bytes.getSize()));
        }

        EXPECT_EQ (onSite.shown(), black);
        EXPECT_EQ (onSite.held(), held);
        const auto compiled = onSite.compiled();
        EXPECT_EQ (compiled.size(), 7);

        for (auto& picture : compiled)
            EXPECT_EQ (picture, bytes);
    }
}

TEST_F (XPickedPicturesTest, PicturesLoadedByTheNameOfOneOfTheProgramsStayOutOfTheFileWhereverTheyCameFrom)
{
    // The office types the name of the program's picture in every picture row, and picks a file
    // that holds the program's own bytes under that name for one more image.
    ASSERT_TRUE (office.become());
    const juce::String name ("MuteButton.png");
    const auto program = XResourceLibrary::XgetResource (name);
    ASSERT_FALSE (program.isEmpty());
    const auto same = office.home.child ("Pictures/" + name);
    same.getParentDirectory().createDirectory();
    ASSERT_TRUE (same.replaceWithData (program.getData(), program.getSize()));
    juce::File file;

    {
        auto project = pagePictures (true);
        ASSERT_NE (project, nullptr);
        Pictures designed (*project);
        ASSERT_TRUE (designed.complete());
        ASSERT_TRUE (designed.giveEveryRow (name));
        designed.shown();
        EXPECT_EQ (designed.image->imageData, program) << "the view shows the program's picture";
        auto extra = XObjectFactory::XcreateOwned<XDrawingImageComponent> (112101, designed.page);
        juce::var path (same.getFullPathName());
        ASSERT_TRUE (extra->XupdatePropertyAttributes (31, path));
        EXPECT_EQ (extra->imageData, program);
        designed.page->XaddChild (extra.release());
        file = office.keepAsSaved (*project, "Hall.pjxml");
        ASSERT_TRUE (file.existsAsFile());
    }

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("IMAGE=\"" + name + "\"")) << text;

    for (auto* data : { "IMAGE_DATA=", "BG_IMAGE_DATA=", "BUTTON_IMG_DATA=", "BUTTON_ON_IMG_DATA=" })
        EXPECT_FALSE (text.contains (data)) << data;

    // On site a file of that name lies in the working folder: the views show it, and a save
    // keeps it out of the file, which stays line-equal.
    ASSERT_TRUE (site.become());
    pictureFile (site.home.child (name), juce::Colours::red);
    site.home.get().setAsCurrentWorkingDirectory();
    const auto copy = site.copyHere (file);
    auto opened = XProjectFile::XopenProjectFile (copy);
    ASSERT_NE (opened, nullptr);
    Pictures onSite (*opened);
    ASSERT_TRUE (onSite.complete());
    EXPECT_EQ (onSite.shown().getFirst(), juce::Colours::red);
    const auto saved = site.home.child ("again/Hall.pjxml");
    saved.getParentDirectory().createDirectory();
    ASSERT_TRUE (opened->XsaveProjectXML (saved));
    EXPECT_EQ (TravelFixtures::differingLines (saved, copy), "");
}
