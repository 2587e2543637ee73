#pragma once

#include "gui/toolkit/XLookAndFeels.h"
#include "services/XSystemSetting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The texts a component tree would show cut short. The framework squeezes a text too wide for
    its room down to 70 % and then ends it with "..."; labels, text buttons and toggle buttons are
    laid out here as the look-and-feel draws them and each text that would lose characters is
    named with its component and its room. */
namespace TextFit
{
    /** Whether the framework's fitted layout of the text in the area keeps every character. */
    inline bool fits (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area, int maxLines, float minimumScale = 0.0f)
    {
        if (text.trim().isEmpty())
            return true;

        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            return false;

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                              juce::Justification::centredLeft, maxLines, minimumScale);
        juce::String shown;

        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            shown << juce::String::charToString (glyphs.getGlyph (i).getCharacter());

        const juce::String blanks (" \t\r\n");
        return shown.removeCharacters (blanks) == text.removeCharacters (blanks);
    }

    /** Whether a line drawn by Graphics::drawText (no squeezing, blanks kept) keeps every
        character in the width. */
    inline bool drawnWhole (const juce::Font& font, const juce::String& text, int width)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, (float) width, true);
        return glyphs.getNumGlyphs() == text.length() && (glyphs.getNumGlyphs() == 0 || glyphs.getGlyph (glyphs.getNumGlyphs() - 1).getCharacter() == text.getLastCharacter());
    }

    /** "name: text (width x height)" for each visible text of the tree that is cut short. */
    inline juce::StringArray cutTexts (juce::Component& root)
    {
        juce::StringArray cut;

        const auto check = [&cut] (juce::Component& c, const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                                   int maxLines, float minimumScale)
        {
            if (! fits (font, text, area, maxLines, minimumScale))
                cut.add ((c.getName().isNotEmpty() ? c.getName() : juce::String (typeid (c).name())) + ": \"" + text + "\" ("
                         + juce::String (area.getWidth()) + " x " + juce::String (area.getHeight()) + ")");
        };

        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (! c.isVisible() && &c != &root) // a dialog not yet in its window is not visible itself
                return;

            auto& look = c.getLookAndFeel();

            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! label->isBeingEdited())
            {
                const auto font = look.getLabelFont (*label);
                const auto area = look.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
                check (c, label->getText(), font, area, juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                       label->getMinimumHorizontalScale());
            }
            else if (auto* button = dynamic_cast<juce::TextButton*> (&c))
            {
                const auto font = look.getTextButtonFont (*button, button->getHeight());
                const int yIndent = juce::jmin (4, button->proportionOfHeight (0.3f));
                const int cornerSize = juce::jmin (button->getHeight(), button->getWidth()) / 2;
                const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
                const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnLeft() ? 4 : 2));
                const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnRight() ? 4 : 2));
                check (c, button->getButtonText(), font,
                       { leftIndent, yIndent, button->getWidth() - leftIndent - rightIndent, button->getHeight() - yIndent * 2 }, 2, 0.0f);
            }
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c))
            {
                const auto fontSize = juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f);
                const auto tickWidth = fontSize * 1.1f;
                check (c, toggle->getButtonText(), juce::Font (fontSize),
                       toggle->getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 5).withTrimmedRight (2), 10, 0.0f);
            }

            for (auto* child : c.getChildren())
                walk (*child);
        };

        walk (root);
        return cut;
    }

    /** The languages the preferences offer (the tables have no column of their own for the
        fifth). */
    inline juce::Array<int> offeredLanguages()
    {
        juce::Array<int> languages;

        for (int language = 0; language < XSystemSetting::C_languageCount; ++language)
            if (language != 4)
                languages.add (language);

        return languages;
    }

    /** The program as it starts in a language, while it lives: the text tables, then the
        look-and-feel with that language's fonts as the default. English again at its end. */
    struct InLanguage
    {
        explicit InLanguage (int language) { speak (language); }
        ~InLanguage() { speak (0); juce::LookAndFeel::setDefaultLookAndFeel (nullptr); XLookAndFeels::XdeleteLookAndFeels(); }

        static void speak (int language)
        {
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            XLookAndFeels::XdeleteLookAndFeels();
            XSystemSetting::C_Singleton.language = language;
            XSystemSetting::XapplyLanguageToTextTables();
            XLookAndFeels::XcreateLookAndFeels();
            juce::LookAndFeel::setDefaultLookAndFeel (XLookAndFeels::C_Singleton.generalLookAndFeel.get());
        }
    };
}
