#include <gtest/gtest.h>

#include "app/VarnelApplication.h"
#include "app/ZidadidWindow.h"
#include "app/Zudazev.h"
#include "gui/toolkit/XLookAndFeels.h"
#include "gui/toolkit/XOutlineTypeface.h"
#include "services/XLabelText.h"
#include "services/XSystemSetting.h"
#include "services/XTextTables.h"
#include "support/TestFolders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// The main window started in German and in Traditional Chinese: the menu bar names come from the
// label table in that language and are drawn with real glyphs of the font the user picked.

namespace TranslatedMenuBarCheck
{
    /** A settings file in a home folder of the test's own, read by the settings start-up, whose
        look-and-feel then becomes the program's default, as the application shell makes it. */
    struct StartedInLanguage
    {
        StartedInLanguage (int language, const juce::String& fontName)
            : previousHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
        {
            ::setenv ("HOME", folder.get().getFullPathName().toRawUTF8(), 1);

            const auto appFolder = folder.child (".ZYB/ZYB");
            appFolder.createDirectory();
            juce::String attributes = "LANGUAGE=\"" + juce::String (language) + "\"";
            if (fontName.isNotEmpty())
                attributes << " SELECTED_FONT_" << language << "=\"" << fontName << "\"";
            appFolder.getChildFile ("Settings.xml")
                .replaceWithText ("<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"/><SYSTEM_SETTINGS " + attributes + "/></QUELTO>");

            XLookAndFeels::XinstallStartUpStep();
            XSystemSetting::XsingletonInitialization();
            XSystemSetting::XinitializeApplication();
            juce::LookAndFeel::setDefaultLookAndFeel (XLookAndFeels::C_Singleton.generalLookAndFeel.get());

            // No network interface and no offline work: the start-up stops after its first
            // stage, so the test never reaches the network.
            previousQuery = Zudazev::C_interfaceQuery;
            Zudazev::C_interfaceQuery = [] { return juce::Array<juce::IPAddress>(); };

            app = std::make_unique<VarnelApplication>();
            app->initialise ({});
            juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        }

        ~StartedInLanguage()
        {
            app->shutdown();
            app.reset();
            Zudazev::C_interfaceQuery = previousQuery;
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            XLookAndFeels::C_Singleton.generalLookAndFeel.reset();
            XTextTables::XsetCurrentLanguage (0);
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        }

        juce::MenuBarComponent& menuBar()
        {
            auto* bar = dynamic_cast<juce::MenuBarComponent*> (app->XgetMainWindow()->getMenuBarComponent());
            jassert (bar != nullptr);
            return *bar;
        }

        ScopedTestFolder folder;
        juce::String previousHome;
        std::unique_ptr<VarnelApplication> app;
        std::function<juce::Array<juce::IPAddress>()> previousQuery;
    };

    /** Characters of `text` that the font draws with its placeholder for missing characters. */
    juce::String missingGlyphs (const juce::Font& font, const juce::String& text)
    {
        auto outline = [&font] (juce::juce_wchar c)
        {
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, juce::String::charToString (c), 0.0f, 0.0f);
            juce::Path path;
            if (glyphs.getNumGlyphs() > 0)
                glyphs.getGlyph (0).createPath (path);
            return path.toString();
        };

        const auto placeholder = outline (0xe000); // a private-use character no font draws

        juce::String missing;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (*p == ' ')
                continue;
            const auto shape = outline (*p);
            if (shape.isEmpty() || shape == placeholder)
                missing << juce::String::charToString (*p);
        }
        return missing;
    }

    /** Checks that each menu bar item is drawn: its strip of the bar holds pixels of the text colour. */
    void expectEveryItemDrawn (juce::MenuBarComponent& bar, const juce::StringArray& names)
    {
        const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
        auto& lookAndFeel = bar.getLookAndFeel();
        const auto background = image.getPixelAt (image.getWidth() - 1, image.getHeight() / 2);

        int x = 0;
        for (int i = 0; i < names.size(); ++i)
        {
            const auto width = lookAndFeel.getMenuBarItemWidth (bar, i, names[i]);
            int inked = 0;

            for (int px = x; px < juce::jmin (x + width, image.getWidth()); ++px)
                for (int py = 0; py < image.getHeight(); ++py)
                    if (image.getPixelAt (px, py) != background)
                        ++inked;

            EXPECT_GT (inked, 10) << "menu item \"" << names[i] << "\" draws nothing";
            x += width;
        }
    }

    void expectTranslatedMenuBar (StartedInLanguage& started, const juce::StringArray& expectedNames)
    {
        auto* controller = started.app->XgetMainWindow()->XgetController();
        ASSERT_NE (controller, nullptr);

        const auto names = controller->getMenuBarNames();
        EXPECT_EQ (names, expectedNames);

        auto& bar = started.menuBar();
        bar.setSize (1000, 24);
        auto& lookAndFeel = bar.getLookAndFeel();
        EXPECT_EQ (&lookAndFeel, XLookAndFeels::C_Singleton.generalLookAndFeel.get());

        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ (missingGlyphs (lookAndFeel.getMenuBarFont (bar, i, names[i]), names[i]), juce::String())
                << "menu item \"" << names[i] << "\" has characters the font cannot draw";

        expectEveryItemDrawn (bar, names);
    }
}

TEST (TranslatedMenuBarGui, GermanNamesAreShownAndDrawn)
{
    using namespace TranslatedMenuBarCheck;

    StartedInLanguage started (3, {});
    EXPECT_EQ (XLabelText::C_CurrentLanguage.load(), 3);

    // The Lua editor's row has no German text, and the Troubleshooting and About rows keep the
    // English text in German: they show English.
    expectTranslatedMenuBar (started, { "Datei", "Einstellungen", "Ansicht", "Projekt", juce::String::fromUTF8 ("Ger\xc3\xa4teverwaltung"),
                                        "Lua Editor", "Troubleshooting", "About", "Hilfe" });
}

TEST (TranslatedMenuBarGui, TraditionalChineseNamesAreShownAndDrawnWithTheChosenCjkFont)
{
    using namespace TranslatedMenuBarCheck;

    // The font a user picks for Chinese on this system, installed by the set-up script: a face
    // of a .ttc collection, which the framework's own list lacks and the program's scan reads.
    const juce::String cjkFont = "Noto Sans CJK TC";
    ASSERT_TRUE (XOutlineTypeface::XfamilyNames().contains (cjkFont)) << "scripts/install-deps installs fonts-noto-cjk";

    StartedInLanguage started (2, cjkFont);
    EXPECT_EQ (XLabelText::C_CurrentLanguage.load(), 2);
    EXPECT_EQ (XLookAndFeels::C_Singleton.generalLookAndFeel->currentTypefaceName, cjkFont);

    const char* const names[] = { "\xe6\xaa\x94\xe6\xa1\x88",                          // 檔案
                                  "\xe8\xa8\xad\xe5\xae\x9a",                          // 設定
                                  "\xe6\xaa\xa2\xe8\xa6\x96",                          // 檢視
                                  "\xe5\xb0\x88\xe6\xa1\x88",                          // 專案
                                  "\xe8\xa3\x9d\xe7\xbd\xae\xe7\xae\xa1\xe7\x90\x86", // 裝置管理
                                  "Lua \xe7\xb7\xa8\xe8\xbc\xaf\xe5\x99\xa8",          // Lua 編輯器
                                  "\xe7\x96\x91\xe9\x9b\xa3\xe6\x8e\x92\xe8\xa7\xa3", // 疑難排解
                                  "\xe9\x97\x9c\xe6\x96\xbc",                         // 關於
                                  "\xe8\xaa\xaa\xe6\x98\x8e" };                       // 說明
    juce::StringArray expected;
    for (const auto* name : names)
        expected.add (juce::String::fromUTF8 (name));

    TranslatedMenuBarCheck::expectTranslatedMenuBar (started, expected);

    // The check itself: a character no face holds (a private-use one) is found missing.
    EXPECT_NE (TranslatedMenuBarCheck::missingGlyphs (juce::Font (cjkFont, 16.0f, juce::Font::plain), juce::String::charToString (0x10fffd)),
               juce::String());
}
