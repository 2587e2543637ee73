#include "dialogs/XZidadidDocumentDataDialog.h"
#include "dialogs/XZidadidPreferenceDialog.h"
#include "dialogs/XZidadidStartUpDialog.h"
#include "model/project/XProjectContainer.h"
#include "dialogs/support/DialogFixture.h"
#include "support/TestGui.h"
#include "support/TextFit.h"

#include <functional>
#include <vector>

// The program's own dialogs in every language the preferences offer, laid out as shown: no text
// of the text tables is cut short.

using XDialogTextFitTest = DialogFixture;

namespace XDialogTextFitCheck
{
    struct ShownDialog
    {
        const char* name;
        std::function<juce::Component*()> show;
    };

    /** The dialogs checked, each built and laid out as when it is shown. */
    std::vector<ShownDialog> dialogs (XProjectContainer& project)
    {
        return {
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
    }

    /** "list: text" for each text that a list box of the tree offers twice: its choices would
        look alike. */
    juce::StringArray repeatedChoices (juce::Component& root)
    {
        juce::StringArray repeated;

        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
            {
                juce::StringArray seen;

                for (int i = 0; i < box->getNumItems(); ++i)
                {
                    const auto text = box->getItemText (i);

                    if (seen.contains (text))
                        repeated.add ((box->getName().isNotEmpty() ? box->getName() : juce::String ("list")) + ": \"" + text + "\"");

                    seen.add (text);
                }
            }

            for (auto* child : c.getChildren())
                walk (*child);
        };

        walk (root);
        return repeated;
    }
}

TEST_F (XDialogTextFitTest, NoTextIsCutShortInAnyOfferedLanguage)
{
    XProjectContainer project;
    const auto dialogs = XDialogTextFitCheck::dialogs (project);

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

// A list's choices read differently in every offered language (two sizes of the font-size list
// once had the same Traditional Chinese name).
TEST_F (XDialogTextFitTest, EveryListOffersDistinctChoicesInAnyOfferedLanguage)
{
    XProjectContainer project;
    const auto dialogs = XDialogTextFitCheck::dialogs (project);

    for (int language : TextFit::offeredLanguages())
    {
        XBaseDialog::XdeleteAllDialogs();
        TextFit::InLanguage speaking (language);

        for (const auto& d : dialogs)
        {
            auto* shown = d.show();
            ASSERT_NE (shown, nullptr);
            auto* tabs = dynamic_cast<juce::TabbedComponent*> (shown);

            for (int tab = 0; tab < (tabs != nullptr ? tabs->getNumTabs() : 1); ++tab)
            {
                if (tabs != nullptr)
                    tabs->setCurrentTabIndex (tab);

                EXPECT_EQ (XDialogTextFitCheck::repeatedChoices (*shown).joinIntoString ("\n"), "")
                    << d.name << ", tab " << tab << ", language " << XSystemSetting::C_languageName[language];
            }
        }
    }
}
