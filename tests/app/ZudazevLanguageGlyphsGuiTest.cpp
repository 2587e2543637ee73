#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "app/ZudazevCommandTable.h"
#include "dialogs/XZidadidPreferenceDialog.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/toolkit/XOutlineTypeface.h"
#include "services/XLabelText.h"
#include "support/FaceGlyphs.h"
#include "support/TestProcess.h"

#include <vector>

// A new user's program in each language it offers, with no font chosen (no SELECTED_FONT_n):
// the main window, its palette and the preferences dialog draw every character of their texts
// with a glyph of a face that holds it, never as the missing-glyph box. Each glyph is caught as
// the window draws it; the face its typeface names for the character is read with FreeType.

using AppFixtures::StartedApplication;

namespace LanguageGlyphsCheck
{
    /** A software renderer that notes each glyph it draws, with the font it is drawn in. */
    class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

        void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
        {
            drawn.push_back ({ getFont(), glyphNumber });
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
        }

        std::vector<std::pair<juce::Font, int>> drawn;
    };

    struct DrawnText
    {
        /** The characters drawn, in drawing order. */
        juce::String characters;
        /** One line for each character drawn without a glyph of a face that holds it. */
        juce::StringArray faults;
    };

    /** Paints the component with its children as its window does and judges each glyph drawn. */
    DrawnText drawnTextOf (juce::Component& component, FaceGlyphs& reader)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        GlyphRecorder recorder (image);

        {
            juce::Graphics g (recorder);
            component.paintEntireComponent (g, false);
        }

        DrawnText result;

        for (const auto& [font, glyph] : recorder.drawn)
        {
            // Our typefaces number a glyph by its character.
            const auto character = (juce::juce_wchar) glyph;
            result.characters << juce::String::charToString (character);
            const auto where = "U+" + juce::String::toHexString ((int) character).toUpperCase() + " \""
                             + juce::String::charToString (character) + "\" in " + font.getTypefaceName() + " / " + font.getTypefaceStyle();
            auto typeface = font.getTypefacePtr();
            auto* ours = dynamic_cast<XOutlineTypeface*> (typeface.get());

            if (ours == nullptr)
            {
                result.faults.addIfNotAlreadyThere (where + ": not a typeface of a scanned face");
                continue;
            }

            const auto source = ours->XglyphSourceOf (character);

            if (source.file == juce::File())
                result.faults.addIfNotAlreadyThere (where + ": drawn as the missing-glyph shape");
            else if (! reader.holds (source.file, source.faceIndex, character))
                result.faults.addIfNotAlreadyThere (where + ": " + source.file.getFileName() + " face " + juce::String (source.faceIndex)
                                                    + " has no glyph for it");
        }

        return result;
    }

    /** The characters of a text that are drawn (blanks are not). */
    juce::String drawnCharactersOf (const juce::String& text)
    {
        return text.removeCharacters (" \t\r\n");
    }

    /** Whether every drawn character of the text is among those drawn. */
    bool drawsAllOf (const DrawnText& drawn, const juce::String& text)
    {
        return drawnCharactersOf (text).containsOnly (drawn.characters);
    }
}

// The program is started and ended for real once per language.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevLanguageGlyphsGui);

TEST (ZudazevLanguageGlyphsGui, EveryOfferedLanguageIsDrawnWithGlyphsInTheDefaultSettings)
{
    using namespace LanguageGlyphsCheck;
    FaceGlyphs reader;

    // The languages the first-run dialog and the preferences offer (Italian is not one).
    for (const int language : { 0, 1, 2, 3, 5, 6 })
    {
        const auto name = XSystemSetting::C_languageName[language];
        SCOPED_TRACE (name);

        StartedApplication started ("DISPLAY_STARTUP=\"FALSE\" LANGUAGE=\"" + juce::String (language) + "\"");
        started.boxes.answer (1); // offline work
        started.start (AppFixtures::writeEmptyProject (started.work.child ("hall.pjxml")).getFullPathName());
        ASSERT_TRUE (started.waitForStartup());
        ASSERT_EQ (XLabelText::C_CurrentLanguage.load(), language);
        EXPECT_TRUE (XSystemSetting::C_Singleton.selectedFont[language].isEmpty()) << "no preferred font is installed";

        auto& controller = started.controller();
        ASSERT_NE (controller.projectEditorPanel, nullptr);
        auto& palette = *controller.componentSelectionPanel;
        ASSERT_TRUE (pumpUntil ([&] { return palette.isShowing(); }));

        // The main window with its menu bar, the project's title bar and the side panels.
        const auto window = drawnTextOf (started.window(), reader);
        EXPECT_EQ (window.faults.joinIntoString ("\n"), "") << "main window";
        EXPECT_TRUE (drawsAllOf (window, XLabelText::XgetLabel (2))) << "the File menu: " << window.characters;

        // The palette: its title and the categories of its tree.
        const auto paletteText = drawnTextOf (palette, reader);
        EXPECT_EQ (paletteText.faults.joinIntoString ("\n"), "") << "palette";
        EXPECT_TRUE (drawsAllOf (paletteText, XLabelText::XgetLabel (238))) << "the palette's title: " << paletteText.characters;

        // The preferences dialog as Settings > Preferences shows it, each of its tabs.
        controller.commandManager->invokeDirectly (ZudazevCommandTable::preferences, false);
        ASSERT_TRUE (pumpUntil ([&] { return ! started.boxes.requests.empty()
                                             && started.boxes.requests.back().kind == XMessageBoxRequest::Kind::dialog; }));
        auto* shown = XZidadidPreferenceDialog::XgetInstance()->XgetDialogComponent();
        ASSERT_NE (shown, nullptr);
        auto* tabs = dynamic_cast<juce::TabbedComponent*> (shown);
        ASSERT_NE (tabs, nullptr);
        juce::String dialogCharacters;

        for (int tab = 0; tab < tabs->getNumTabs(); ++tab)
        {
            tabs->setCurrentTabIndex (tab);
            const auto dialog = drawnTextOf (*shown, reader);
            EXPECT_EQ (dialog.faults.joinIntoString ("\n"), "") << "preferences, tab " << tab;
            dialogCharacters << dialog.characters;
        }

        EXPECT_TRUE (drawnCharactersOf (XLabelText::XgetLabel (214) + XLabelText::XgetLabel (209)).containsOnly (dialogCharacters))
            << "the General tab and its language caption: " << dialogCharacters;

        started.stop();
    }
}
