#include "dialogs/XZidadidDocumentDataDialog.h"
#include "dialogs/XZidadidPreferenceDialog.h"
#include "dialogs/XZidadidStartUpDialog.h"
#include "model/project/XProjectContainer.h"
#include "dialogs/support/DialogFixture.h"
#include "support/TestGui.h"
#include "support/TextFit.h"

// The program's own dialogs in every language the preferences offer, laid out as shown: no text
// of the text tables is cut short.

using XDialogTextFitTest = DialogFixture;

TEST_F (XDialogTextFitTest, NoTextIsCutShortInAnyOfferedLanguage)
{
    XProjectContainer project;

    struct Case
    {
        const char* name;
        std::function<juce::Component*()> show;
    };

    const Case dialogs[] = {
        { "start-up", []
          {
              auto* dialog = XZidadidStartUpDialog::XgetInstance();
              dialog->XloadDialogData ("zybLogoWhiteOnBlack_png", "ZYB Zudazev Startup");
              return dialog->XgetDialogComponent();
          } },
        { "preferences", []
          {
              auto* dialog = XZidadidPreferenceDialog::XgetInstance();
              dialog->XloadDialogData();
              return dialog->XgetDialogComponent();
          } },
        { "project information", [&project]
          {
              auto* dialog = XZidadidDocumentDataDialog::XgetInstance();
              dialog->XsetupDialog (&project, nullptr);
              return dialog->XgetDialogComponent();
          } },
    };

    for (int language : TextFit::offeredLanguages())
    {
        // The dialogs are made anew in each language, as at a start of the program.
        XBaseDialog::XdeleteAllDialogs();
        TextFit::InLanguage speaking (language);

        for (const auto& d : dialogs)
        {
            auto* shown = d.show();
            ASSERT_NE (shown, nullptr);

            // A tabbed dialog: every tab, as it is shown when chosen.
            if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (shown))
            {
                for (int tab = 0; tab < tabs->getNumTabs(); ++tab)
                {
                    tabs->setCurrentTabIndex (tab);
                    EXPECT_EQ (TextFit::cutTexts (*shown).joinIntoString ("\n"), "")
                        << d.name << ", tab " << tab << ", language " << XSystemSetting::C_languageName[language];
                }
            }
            else
            {
                EXPECT_EQ (TextFit::cutTexts (*shown).joinIntoString ("\n"), "") << d.name << ", language " << XSystemSetting::C_languageName[language];
            }
        }
    }
}
