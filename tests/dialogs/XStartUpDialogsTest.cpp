#include "dialogs/XAboutDialog.h"
#include "dialogs/XZidadidLanguageSetupDialog.h"
#include "dialogs/XZidadidRegionSetupDialog.h"
#include "dialogs/XZidadidStartUpDialog.h"
#include "services/ServicesTestSupport.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <functional>

// The dialogs of the program's start: the start-up choice and its toggle, the language and region
// choices, and the about box's layout.

namespace StartUpDialogsTestSupport
{
    struct Results : XModalDialogResultListener
    {
        void XmodalDialogResultCallback (int, int result) override { results.add (result); }
        juce::Array<int> results;
    };
}

using XStartUpDialogsTest = ServicesFixture;

TEST_F (XStartUpDialogsTest, EachStartUpButtonAnswersAndStoresTheToggle)
{
    auto* dialog = XZidadidStartUpDialog::XgetInstance();
    dialog->XloadDialogData ("zybLogoWhiteOnBlack_png", "ZYB Zudazev Startup");
    EXPECT_EQ (dialog->messageLabel.getText(), "ZYB Zudazev Startup");
    EXPECT_EQ (dialog->imageWidth, 300);
    EXPECT_EQ (dialog->cancelResult, 0) << "a closed start-up window keeps the old 0";

    StartUpDialogsTestSupport::Results heard;
    dialog->resultListeners.add (&heard);
    const auto file = XSystemSetting::XgetSettingsFile();

    for (int i = 0; i < 4; ++i)
        clickNow (dialog->optionButtons[i]);

    EXPECT_TRUE (settings().displayStartup);

    // "Exit" with the toggle ticked still turns the dialog off for later starts.
    dialog->doNotShowToggle.setToggleState (true, juce::dontSendNotification);
    clickNow (dialog->exitButton);
    EXPECT_EQ (heard.results, (juce::Array<int> { 1, 2, 3, 4, -1 }));
    EXPECT_FALSE (settings().displayStartup);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (file.loadFileAsString().contains ("DISPLAY_STARTUP"));
    dialog->resultListeners.clear();

    // An unknown image name keeps the image; an empty one removes it.
    dialog->XloadDialogData ("NoSuchImage_png", "x");
    EXPECT_EQ (dialog->imageWidth, 300);
    dialog->XloadDialogData ({}, "x");
    EXPECT_EQ (dialog->imageWidth, 0);
}

TEST_F (XStartUpDialogsTest, ImagesAreScaledIntoTheirCorner)
{
    const std::pair<juce::Point<int>, juce::Point<int>> cases[] = {
        { { 300, 60 }, { 150, 30 } }, { { 100, 200 }, { 25, 50 } }, { { 100, 40 }, { 100, 40 } }, { { 0, 40 }, { 0, 0 } },
    };

    for (auto& [size, drawn] : cases)
        EXPECT_EQ (XZidadidStartUpDialog::XscaledImageSize (size.x, size.y), drawn);
}

TEST_F (XStartUpDialogsTest, TheLanguageAndRegionChoicesLeaveOneNameOutAndAnswerItsIndex)
{
    // The language list leaves Italian out, the region list "All" (no region to be in); each
    // answers the index of the chosen name. Loaded twice, a list is not doubled.
    struct Case
    {
        const char* name;
        XZidadidChoiceSetupDialog* dialog;
        std::function<void()> load;
        juce::StringArray names;
        int chosenID;
        int result;
    };

    auto* language = XZidadidLanguageSetupDialog::XgetInstance();
    auto* region = XZidadidRegionSetupDialog::XgetInstance();
    const Case cases[] = {
        { "language", language, [language] { language->XloadDialogData(); },
          { "English", "Simplify Chinese", "Traditional Chinese", "German", "French", "Spanish" }, 6, 5 },
        { "region", region, [region] { region->XloadDialogData(); },
          { "Europe", "North_America", "South_America", "Africa", "Asia_Pacific", "China", "Others" }, 7, 6 },
    };

    for (const auto& c : cases)
    {
        c.load();
        c.load();
        juce::StringArray names;

        for (int i = 0; i < c.dialog->choiceBox.getNumItems(); ++i)
            names.add (c.dialog->choiceBox.getItemText (i));

        EXPECT_EQ (names, c.names) << c.name;
        EXPECT_EQ (c.dialog->choiceBox.getSelectedItemIndex(), 0) << c.name;

        StartUpDialogsTestSupport::Results heard;
        c.dialog->resultListeners.add (&heard);
        c.dialog->choiceBox.setSelectedId (c.chosenID, juce::dontSendNotification);
        clickNow (c.dialog->okButton);
        EXPECT_EQ (heard.results, juce::Array<int> { c.result }) << c.name;
        c.dialog->resultListeners.clear();
    }
}

TEST_F (XStartUpDialogsTest, TheAboutBoxCentresItsContentAndShrinksTheLogo)
{
    auto* dialog = XAboutDialog::XgetInstance();
    dialog->XloadEditionData();
    auto& screen = *XAboutDialog::C_aboutScreen;
    EXPECT_TRUE (screen.titleLabel.getText().startsWith ("ZYB Zudazev "));
    EXPECT_TRUE (screen.noticeLabel.getText().startsWith ("\n\n"));

    // 250 wide: the logo is 230 wide (300 x 60 scaled: 46 high); the viewport (250 high) is
    // taller than the content (85 + 46), which is centred.
    dialog->setSize (250, 300);
    EXPECT_EQ (screen.XlogoDrawHeight(), 46);
    EXPECT_EQ (screen.topMargin, (250 - 131) / 2);
    EXPECT_EQ (screen.titleLabel.getBounds(), juce::Rectangle<int> (10, 20 + 46 + screen.topMargin, 230, 25));

    // Wider than 290: the logo stays 270 wide.
    dialog->setSize (400, 300);
    EXPECT_EQ (screen.titleLabel.getWidth(), 270);

    // Shorter than the content: no margin, the screen as tall as the content.
    dialog->setSize (400, 100);
    EXPECT_EQ (screen.topMargin, 0);
    EXPECT_EQ (screen.getHeight(), 85 + 54);
}
