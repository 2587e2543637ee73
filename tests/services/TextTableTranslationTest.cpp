/*
 * Describes for three text tables which cells must hold text, which must repeat the English text
 * and which may, then walks the loaded cells against that description. The fixture loads the texts
 * before each test; a description holds row sets and a pointer to the cells, not a copy of them.
 * One test reads the raw files, one checks where text stands, and one passes each real translation
 * to translationProblems. The last test runs that function on small examples of its own. Adding,
 * removing or translating a cell usually needs a matching change in the row lists here.
 */
#include <gtest/gtest.h>

#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XTextTables.h"
#include "services/XTooltips.h"
#include "resources/XResourceLibrary.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

// Checks every translated cell of the label, message and tooltip tables against its English cell:
// which cells hold text, which hold the English text, and what a translation must keep (format
// markers, numbers, line breaks, the blanks, colons and quotes at its ends that code joins on,
// product and protocol names, units) and, for short labels, how long it may grow.

namespace TextTableTranslationCheck
{
    using TranslationRows = std::vector<std::pair<int, int>>;

    // The order is the column order of the cell arrays and of translationLanguageNames, and the
    // values serve as array indexes. English must stay 0, because the loops over translations
    // start at 1.
    enum TranslationLanguage { english, simplifiedChinese, traditionalChinese, german, italian, french, spanish, languageCount };

    const char* const translationLanguageNames[] = { "English", "Simplified Chinese", "Traditional Chinese", "German",
                                                     "Italian", "French", "Spanish" };

    // Both ends of a range belong to it: { 51, 53 } gives 51, 52 and 53. A single row is written
    // as a pair of equal numbers, and ranges that overlap do no harm in a set.
    std::set<int> translationRowSet (const TranslationRows& ranges)
    {
        std::set<int> rows;
        for (auto [first, last] : ranges)
            for (int r = first; r <= last; ++r)
                rows.insert (r);
        return rows;
    }

    /** What one table promises in each language column. */
    struct TranslationTable
    {
        const char* name = nullptr;
        int rows = 0;
        // Not owned. The array holds rows * languageCount texts and must outlive this description.
        const juce::String* cells = nullptr;
        std::set<int> withText[languageCount];     // cells that hold a text; every other cell is empty
        std::set<int> english[languageCount];      // cells that hold the English text unchanged
        std::set<int> givenExactly[languageCount]; // cells whose exact text other tests pin down
        std::set<int> identicalAllowed[languageCount]; // names and same-spelled words besides `english`
        // These rows are excused from the length limit as well as from the comparison of numbers.
        std::set<int> numbersChanged;               // rows whose translation names something else than numbers
        bool checkLength = false;

        // Cells lie row by row with seven columns each: row 2 in German (3) is cells[2 * 7 + 3],
        // which is cells[17]. Neither index is checked.
        const juce::String& cell (int row, int language) const { return cells[row * languageCount + language]; }
    };

    TranslationTable translationLabelTable()
    {
        TranslationTable t;
        t.name = "label";
        t.rows = 1010;
        t.cells = XLabelText::C_LabelText;
        t.checkLength = true;

        // Calls add up: a row named in several calls gets the languages of them all, and no call
        // takes one away. To empty a cell, its row must leave every call that names the language.
        auto add = [&t] (const TranslationRows& rows, std::initializer_list<int> languages)
        {
            for (int row : translationRowSet (rows))
                for (int language : languages)
                    t.withText[language].insert (row);
        };

        // Italian is the exception in this table, so its few texts are added by calls of their own
        // further down.
        const std::initializer_list<int> allButItalian { english, simplifiedChinese, traditionalChinese, german, french, spanish };

        // Rows 0-504: every row has all columns but Italian, except these.
        std::set<int> special = translationRowSet ({ { 108, 108 }, { 110, 110 }, { 125, 125 }, { 157, 158 }, { 169, 169 }, { 303, 303 },
                                                     { 103, 103 }, { 132, 133 }, { 137, 137 }, { 153, 153 }, { 155, 156 },
                                                     { 35, 35 }, { 159, 159 }, { 51, 53 }, { 55, 59 }, { 345, 345 }, { 484, 484 },
                                                     { 344, 344 }, { 396, 396 }, { 313, 313 } });
        // Rows in `special` are left out here and get their languages from the calls below. Those
        // that no call names, such as 108 or 303, must be empty in every translated column.
        for (int row = 0; row <= 504; ++row)
            if (special.count (row) == 0)
                add ({ { row, row } }, allButItalian);

        // English alone: a translation appearing in one of these rows makes the test fail until
        // the row is moved to another call.
        add ({ { 103, 103 }, { 132, 133 }, { 137, 137 } }, { english });
        add ({ { 153, 153 }, { 155, 156 } }, { english, simplifiedChinese, traditionalChinese });
        add ({ { 35, 35 } }, { english, french, spanish });
        add ({ { 159, 159 } }, { english, german, french, spanish });
        add ({ { 51, 53 }, { 55, 59 }, { 345, 345 }, { 484, 484 } }, { english, simplifiedChinese, traditionalChinese, french, spanish });
        add ({ { 344, 344 }, { 396, 396 } }, { english, simplifiedChinese, traditionalChinese, german, spanish });
        add ({ { 313, 313 } }, { english, simplifiedChinese, traditionalChinese, german, french });

        // Rows 505-1009.
        add ({ { 505, 593 }, { 604, 629 }, { 642, 654 }, { 656, 656 }, { 659, 660 }, { 664, 673 }, { 675, 711 }, { 997, 997 } }, allButItalian);
        // No French or Spanish here, so those two cells must be empty, not filled with the English
        // text.
        add ({ { 712, 721 }, { 723, 756 }, { 758, 788 }, { 796, 807 }, { 811, 812 }, { 816, 817 }, { 819, 824 }, { 828, 840 } },
             { english, simplifiedChinese, traditionalChinese, german });
        add ({ { 595, 596 }, { 630, 641 }, { 655, 655 }, { 657, 658 }, { 661, 663 }, { 674, 674 }, { 955, 956 } },
             { english, simplifiedChinese, traditionalChinese, french, spanish });
        add ({ { 597, 602 }, { 789, 795 }, { 825, 827 }, { 841, 842 }, { 844, 950 }, { 952, 953 }, { 960, 994 }, { 998, 1002 } },
             { english, simplifiedChinese, traditionalChinese });
        // Rows between 505 and 1009 that no call names, such as 843 or 1009, must be empty in the
        // translated columns.
        add ({ { 603, 603 }, { 722, 722 }, { 954, 954 }, { 957, 959 }, { 995, 996 } }, { english });
        add ({ { 757, 757 } }, { english, simplifiedChinese, german });
        add ({ { 594, 594 } }, { english, simplifiedChinese, german, french, spanish });
        // Both rows were already given the other six languages above; this adds the seventh column
        // to them.
        add ({ { 569, 569 }, { 997, 997 } }, { italian });
        add ({ { 1007, 1008 } }, { english, simplifiedChinese, traditionalChinese, german, italian, french, spanish });

        // Rows whose Chinese cells repeat the English text. Both Chinese columns share the list,
        // so a row translated in just one of them needs two separate sets.
        const auto chineseEnglish = translationRowSet ({ { 116, 117 }, { 186, 186 }, { 295, 295 }, { 334, 336 }, { 451, 452 },
                                                         { 551, 551 }, { 686, 686 }, { 984, 984 } });
        t.english[simplifiedChinese] = chineseEnglish;
        t.english[traditionalChinese] = chineseEnglish;
        // A listed row must equal its English text exactly, so translating such a cell fails the
        // test until its row is taken out. The sets count only for rows that withText also names,
        // since emptiness is tested first.
        t.english[german] = translationRowSet ({
            { 6, 6 }, { 25, 26 }, { 40, 40 }, { 62, 62 }, { 73, 73 }, { 77, 77 }, { 79, 79 }, { 91, 91 }, { 112, 114 }, { 116, 117 },
            { 128, 129 }, { 142, 142 }, { 146, 146 }, { 154, 154 }, { 160, 161 }, { 171, 171 }, { 186, 186 }, { 191, 192 }, { 199, 200 },
            { 204, 204 }, { 226, 227 }, { 232, 232 }, { 270, 270 }, { 288, 289 }, { 293, 294 }, { 318, 319 }, { 332, 336 }, { 346, 346 },
            { 351, 352 }, { 363, 365 }, { 371, 371 }, { 379, 381 }, { 392, 392 }, { 401, 401 }, { 411, 412 }, { 428, 428 }, { 430, 430 },
            { 432, 437 }, { 442, 442 }, { 444, 445 }, { 451, 457 }, { 461, 461 }, { 467, 469 }, { 471, 472 }, { 474, 476 }, { 478, 478 },
            { 481, 483 }, { 485, 486 }, { 491, 496 }, { 502, 504 },
            { 506, 506 }, { 529, 529 }, { 532, 532 }, { 537, 539 }, { 541, 541 }, { 548, 553 }, { 561, 562 }, { 564, 564 }, { 582, 582 },
            { 587, 587 }, { 593, 593 }, { 606, 606 }, { 608, 610 }, { 622, 622 }, { 626, 626 }, { 646, 646 }, { 664, 664 }, { 667, 667 },
            { 686, 686 }, { 692, 692 }, { 702, 708 }, { 726, 728 }, { 740, 740 }, { 759, 759 }, { 770, 771 }, { 775, 775 }, { 782, 782 },
            { 788, 788 }, { 798, 799 }, { 801, 802 }, { 806, 806 }, { 820, 820 }, { 824, 824 }, { 833, 836 }, { 839, 840 } });
        t.english[french] = translationRowSet ({
            { 25, 26 }, { 40, 40 }, { 91, 91 }, { 112, 113 }, { 115, 117 }, { 151, 151 }, { 166, 166 }, { 171, 171 }, { 186, 186 },
            { 232, 232 }, { 234, 235 }, { 270, 272 }, { 288, 288 }, { 319, 319 }, { 333, 333 }, { 336, 336 }, { 346, 346 }, { 348, 349 },
            { 351, 352 }, { 375, 375 }, { 381, 381 }, { 398, 398 }, { 405, 405 }, { 412, 412 }, { 430, 430 }, { 451, 452 }, { 455, 457 },
            { 474, 475 }, { 547, 547 }, { 551, 551 }, { 559, 559 }, { 572, 572 }, { 578, 578 }, { 582, 582 }, { 686, 686 } });
        t.english[spanish] = translationRowSet ({
            { 25, 26 }, { 73, 73 }, { 82, 82 }, { 113, 113 }, { 116, 117 }, { 160, 160 }, { 186, 186 }, { 214, 214 }, { 232, 232 },
            { 234, 235 }, { 332, 336 }, { 346, 346 }, { 351, 351 }, { 451, 452 }, { 455, 457 }, { 478, 478 },
            { 551, 551 }, { 556, 556 }, { 607, 607 }, { 686, 686 }, { 692, 692 } });

        // Rows listed here are excused from the equality with English and from the loss and length
        // checks, but still need text where withText says so. Rows 334 and 335 are in the Chinese
        // lists above too, yet of 334 to 336 only 336 is held to the English text there.
        const auto given = translationRowSet ({ { 334, 335 }, { 346, 346 }, { 533, 533 }, { 569, 569 }, { 624, 624 }, { 654, 654 },
                                                { 675, 675 }, { 723, 723 }, { 726, 727 }, { 731, 731 }, { 741, 741 }, { 757, 757 },
                                                { 778, 778 }, { 825, 826 }, { 828, 828 }, { 837, 838 } });
        for (int language = 1; language < languageCount; ++language)
            t.givenExactly[language] = given;
        // Row 160 also stands in the German and Spanish lists of English texts; being listed here
        // takes precedence, so its text may differ from the English one.
        for (int language : { german, french, spanish })
            t.givenExactly[language].insert (160);

        // Product names in every language, and words spelled as in English.
        for (int language = 1; language < languageCount; ++language)
            t.identicalAllowed[language] = { 583, 997 };
        // The assignment in the loop above replaces the whole set, so single rows have to be
        // inserted after it.
        for (int language : { german, french, spanish })
            t.identicalAllowed[language].insert (330); // "Audio"
        t.identicalAllowed[french].insert (168);       // "Interface "

        // The network-condition choices grade a network instead of naming seconds.
        t.numbersChanged = { 265, 266, 267, 268 };
        return t;
    }

    /** A table whose every row holds text in every column but Italian, except the listed empty cells. */
    TranslationTable translationTableWithEmptyCells (const char* name, int rows, const juce::String* cells,
                                                     const std::map<int, TranslationRows>& emptyCells)
    {
        TranslationTable t;
        t.name = name;
        t.rows = rows;
        t.cells = cells;

        // Italian is skipped, which leaves its set empty and thereby demands that every Italian
        // cell of the table be empty.
        for (int language = 0; language < languageCount; ++language)
        {
            if (language == italian)
                continue;

            // A language without an entry in the map has no empty cells, so all its rows need
            // text. The count() comes first because at() throws for a missing key.
            const auto empty = emptyCells.count (language) > 0 ? translationRowSet (emptyCells.at (language)) : std::set<int>();
            for (int row = 0; row < rows; ++row)
                if (empty.count (row) == 0)
                    t.withText[language].insert (row);
        }

        return t;
    }

    TranslationTable translationMessageTable()
    {
        // Used for the English column. The lists of the other languages are not joined with it and
        // have to repeat these rows: a row left out there would be expected to hold a translation
        // without an English text, which ends the test.
        const TranslationRows emptyEverywhere { { 171, 171 }, { 212, 212 }, { 219, 219 }, { 297, 297 }, { 367, 370 }, { 374, 380 }, { 438, 438 } };
        const TranslationRows chinese { { 23, 23 }, { 171, 171 }, { 202, 204 }, { 212, 212 }, { 217, 217 }, { 219, 219 }, { 297, 297 },
                                        { 367, 370 }, { 374, 380 }, { 397, 397 }, { 438, 438 } };

        // The row count comes from the table's own class, so rows added at its end are expected to
        // hold text in every column but Italian until they are listed here.
        auto t = translationTableWithEmptyCells ("message", XLiteral::C_numberOfRows, XLiteral::C_Literal, {
            { english, emptyEverywhere },
            { simplifiedChinese, chinese },
            { traditionalChinese, chinese },
            { german, { { 23, 23 }, { 171, 171 }, { 201, 204 }, { 212, 212 }, { 219, 219 }, { 221, 221 }, { 228, 231 }, { 233, 233 },
                        { 235, 235 }, { 259, 259 }, { 290, 290 }, { 297, 297 }, { 312, 313 }, { 315, 315 }, { 360, 361 }, { 367, 370 },
                        { 374, 380 }, { 401, 495 } } },
            { french, { { 171, 171 }, { 201, 204 }, { 212, 212 }, { 219, 219 }, { 221, 221 }, { 254, 254 }, { 281, 495 } } },
            { spanish, { { 171, 171 }, { 201, 204 }, { 212, 212 }, { 219, 219 }, { 221, 221 }, { 281, 495 } } } });

        for (int language = 1; language < languageCount; ++language)
        {
            // An empty cell is tested before this list is looked at. Row 217 is thus still
            // required to be empty in both Chinese columns, and row 414 in German, French and
            // Spanish.
            t.givenExactly[language] = { 0, 12, 15, 217, 414 };
            t.identicalAllowed[language] = { 61 }; // "Quelto Darevivo"
        }

        return t;
    }

    TranslationTable translationTooltipTable()
    {
        // English has no entry, so all 237 rows count as filled there. Row 38 shows how columns
        // differ: Simplified Chinese and German need a text, Traditional Chinese must have none.
        auto t = translationTableWithEmptyCells ("tooltip", 237, XTooltips::C_Tooltips, {
            { simplifiedChinese, { { 221, 236 } } },
            { traditionalChinese, { { 38, 38 }, { 221, 236 } } },
            { german, { { 72, 72 }, { 115, 115 }, { 118, 118 }, { 143, 144 }, { 157, 159 }, { 163, 166 }, { 170, 170 }, { 179, 179 },
                        { 194, 236 } } },
            { french, { { 34, 236 } } },
            { spanish, { { 34, 236 } } } });

        // This table names no rows as English and none as allowed to match it, so a filled cell
        // outside this list that equals its English text is reported as left untranslated.
        for (int language = 1; language < languageCount; ++language)
            t.givenExactly[language] = { 0, 27, 38, 72, 221 };

        return t;
    }

    // Built anew for each test that asks. The copies in the vector share the pointers to the
    // cells, so texts are read when a test looks at them.
    std::vector<TranslationTable> translationTables()
    {
        std::vector<TranslationTable> tables;
        tables.push_back (translationLabelTable());
        tables.push_back (translationMessageTable());
        tables.push_back (translationTooltipTable());
        return tables;
    }

    //==============================================================================
    bool translationIsQuote (juce::juce_wchar c)
    {
        // Straight, curly, low, angle and corner quotes count alike, so a translation may use the
        // marks of its own language. CharPointer_UTF8 is needed because a plain char pointer is
        // taken as ASCII by juce::String.
        return juce::String (juce::CharPointer_UTF8 ("\"\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\x9e\xc2\xab\xc2\xbb\xe3\x80\x8c\xe3\x80\x8d")).containsChar (c);
    }

    // Steps through whole characters, not bytes, so a quote of three UTF-8 bytes is seen once. The
    // predicate is a plain function pointer and cannot carry state.
    int translationCount (const juce::String& text, bool (*pred) (juce::juce_wchar))
    {
        int n = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (pred (*p))
                ++n;
        return n;
    }

    /** printf-style markers in order of appearance. */
    juce::StringArray translationFormatMarkers (const juce::String& text)
    {
        juce::StringArray markers;
        // Working on UTF-8 bytes is enough: every byte of a character beyond ASCII is 0x80 or more
        // and cannot be mistaken for a percent sign, a digit or a letter.
        const auto s = text.toStdString();

        for (size_t i = 0; i < s.size(); ++i)
        {
            if (s[i] != '%')
                continue;

            // Passes over flags, width, precision and length in the order printf wants them. For
            // "%-5.2f", j moves over "-", "5" and ".2" to the "f", and the whole marker is kept.
            // Each step tests j against the size first, as a text may end in the middle of a
            // marker.
            auto j = i + 1;
            while (j < s.size() && std::string ("-+ #0").find (s[j]) != std::string::npos) ++j;
            while (j < s.size() && std::isdigit ((unsigned char) s[j])) ++j;
            if (j < s.size() && s[j] == '.')
                for (++j; j < s.size() && std::isdigit ((unsigned char) s[j]); ++j) {}
            while (j < s.size() && (s[j] == 'l' || s[j] == 'h')) ++j;

            // A percent sign that leads to no conversion letter adds nothing. The marker is kept
            // in full, so "%d" turned into "%ld" counts as a difference.
            if (j < s.size() && std::string ("diouxXeEfgGcsp").find (s[j]) != std::string::npos)
                markers.add (juce::String (s.substr (i, j - i + 1)));
        }

        return markers;
    }

    /** Runs of digits; in English, ordinals such as the "3" of "3rd" are words and do not count. */
    std::vector<juce::String> translationNumbers (const juce::String& text, bool skipOrdinals)
    {
        std::vector<juce::String> numbers;
        const auto s = text.toStdString();

        // The header has no increment: either branch below must move i on, by one byte or past the
        // whole run of digits.
        for (size_t i = 0; i < s.size();)
        {
            if (! std::isdigit ((unsigned char) s[i])) { ++i; continue; }

            auto j = i;
            while (j < s.size() && std::isdigit ((unsigned char) s[j])) ++j;
            // When the digits end the text, j equals the size; substr accepts that position and
            // gives an empty suffix.
            const auto suffix = s.substr (j, 2);
            const bool ordinal = suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th";

            // "50ms" keeps "50", because "ms" is no ordinal ending, while "3rd" is dropped. A
            // decimal splits in two: "1.5" gives "1" and "5", the same as "1,5", so either decimal
            // sign passes.
            if (! (skipOrdinals && ordinal))
                numbers.push_back (juce::String (s.substr (i, j - i)));
            i = j;
        }

        // Sorted so that a translation may name the numbers in another order. They are compared as
        // text, so "05" and "5" differ.
        std::sort (numbers.begin(), numbers.end());
        return numbers;
    }

    /** Occurrences of a word not glued to other ASCII letters (or, with `digitsGlue`, digits). */
    int translationOccurrences (const juce::String& text, const juce::String& word, bool digitsGlue)
    {
        // Characters beyond ASCII do not glue, because Chinese sets no blanks around a name: "DSP"
        // directly followed by a Chinese character still counts. Names are counted with digitsGlue
        // and units without it, so the "ms" of "50ms" is found.
        auto glued = [digitsGlue] (juce::juce_wchar c)
        {
            return (c < 128 && juce::CharacterFunctions::isLetter (c)) || (digitsGlue && c >= '0' && c <= '9');
        };

        int n = 0;
        // The search is case-sensitive and goes on one character after each hit, whether or not
        // that hit counted.
        for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + 1, word))
        {
            const bool before = at > 0 && glued (text[at - 1]);
            const bool after = at + word.length() < text.length() && glued (text[at + word.length()]);
            if (! before && ! after)
                ++n;
        }
        return n;
    }

    /** The blanks, line breaks, colons and equals signs at the ends of a text, and the quotes there
        that open or close a value code joins on (a quote after a blank at the end, before one at the
        start). A blank before a closing colon and the full-width colon are typography. */
    std::pair<juce::String, juce::String> translationEdges (const juce::String& text, const juce::String& englishText)
    {
        // Whether a quote belongs to the edge is decided by the English text alone, so that the
        // English text and its translation are cut by the same rule.
        const auto trimmedStart = englishText.trimStart();
        const auto trimmedEnd = englishText.trimEnd();
        const bool quoteAtStart = trimmedStart.startsWithChar ('"')
                               && (trimmedStart.length() == 1 || juce::CharacterFunctions::isWhitespace (trimmedStart[1]));
        // In `Device "` a blank stands before the quote, so code joins a value on and the quote
        // belongs to the edge. In `Start "Network View"` a letter stands there, the quote closes a
        // pair, and the translation may use other marks. The length is tested first because a lone
        // quote has no character before it.
        const bool quoteAtEnd = trimmedEnd.endsWithChar ('"')
                             && (trimmedEnd.length() == 1 || juce::String (" \n\t:").containsChar (trimmedEnd[trimmedEnd.length() - 2])
                                 || trimmedEnd[trimmedEnd.length() - 2] == 0xff1a);

        const juce::String headChars = juce::String (" \n\t") + (quoteAtStart ? "\"" : "");
        const juce::String tailChars = juce::String (" \n\t:=") + (quoteAtEnd ? "\"" : "") + juce::String::charToString (0xff1a);

        int head = 0;
        while (head < text.length() && headChars.containsChar (text[head]))
            ++head;

        int tail = text.length();
        // Runs from the end by itself, without regard to `head`: a text made up of blanks alone
        // comes back whole as both edges.
        while (tail > 0 && tailChars.containsChar (text[tail - 1]))
            --tail;

        // Brings colons to one form before comparing. "Projet : " ends in " : ", which becomes ":
        // " and matches "Project: ", while "Projekt:" has lost the blank after the colon and does
        // not.
        auto ending = text.substring (tail).replaceCharacter (0xff1a, ':');
        // One pass takes away a single blank before each colon, so the loop repeats until none is
        // left.
        while (ending.contains (" :"))
            ending = ending.replace (" :", ":");

        return { text.substring (0, head), ending };
    }

    /** Web addresses in a text, without a full stop that ends the sentence. */
    juce::StringArray translationWebAddresses (const juce::String& text)
    {
        juce::StringArray addresses;
        for (int at = text.indexOf ("http"); at >= 0; at = text.indexOf (at + 1, "http"))
        {
            auto address = text.substring (at).upToFirstOccurrenceOf (" ", false, false)
                               .upToFirstOccurrenceOf ("\n", false, false);
            // Any number of closing stops is cut off, so that the address can be found in a
            // translation that goes on with other punctuation or ends without a stop.
            while (address.endsWithChar ('.'))
                address = address.dropLastCharacters (1);
            // "http" may turn up as a plain word; without "://" it is not taken as an address.
            if (address.contains ("://"))
                addresses.add (address);
        }
        return addresses;
    }

    /** Display width in columns: East Asian wide characters take two. */
    int translationWidth (const juce::String& text)
    {
        int width = 0;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            // The ranges cover Hangul, the CJK blocks and full-width forms. Ambiguous characters,
            // such as curly quotes, count as one column.
            const auto c = (uint32_t) *p;
            const bool wide = (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3)
                           || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60)
                           || (c >= 0xffe0 && c <= 0xffe6);
            width += wide ? 2 : 1;
        }
        return width;
    }

    // A name inside a longer word does not count: "ZYB" is not found in "ZYBTouch", so both need
    // an entry. Case matters too, hence "Kiv" and "KIV".
    const char* const translationProtectedNames[] = {
        "Dante", "Pelorand", "Varnel", "Brimcastel", "Quelto", "Darevivo", "Zudazev", "ZYB", "ZYBTouch", "Tavlin", "Vivavazo", "Lua",
        "DSP", "USB", "TCP", "UDP", "IP", "RS232", "RS485", "AutoCAD", "JPEG", "PNG", "DXF", "CAN", "BIOS", "DHCP", "DNS", "FIR",
        "AEC", "V6", "UCI", "CPU", "Ostrel", "Damri", "Tessaline", "PelZidadid", "Ferlin", "Kiv", "KIV", "OVK", "MV/MW", "Tolma",
        "Grebo", "Zenvari", "Brolix", "Quendra", "AES/EBU", "QVT-Control", "Excel", "XML", "Android", "MIPS", "ASCII", "LED",
        "Site Manager"
    };

    // "ms" is glued inside "msec", and "Hz" inside "kHz", so each form is listed by itself.
    // Shortening "msec" to "ms" therefore counts as a lost unit.
    const char* const translationUnits[] = { "ms", "msec", "usec", "mA", "MB", "Mbps", "dB", "Hz", "kHz" };

    /** What a translation of `englishText` lost of what must stay; empty when nothing. */
    juce::StringArray translationProblems (const TranslationTable& table, int row, const juce::String& englishText,
                                           const juce::String& text)
    {
        juce::StringArray problems;

        // A line feed passes here because line breaks are counted below. A tab passes only where
        // the English text has one as well.
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if ((*p < 0x20 && *p != '\n' && *p != '\t') || *p == 0x7f || (*p == '\t' && ! englishText.containsChar ('\t')))
                problems.addIfNotAlreadyThere ("a control character");

        // Order matters, since the arguments are passed by position: "%d of %s" turned into "%s
        // von %d" would hand each marker the wrong value.
        if (translationFormatMarkers (englishText) != translationFormatMarkers (text))
            problems.add ("format markers differ");

        if (englishText.retainCharacters ("\n").length() != text.retainCharacters ("\n").length())
            problems.add ("line-break count differs");

        // The English text is cut by its own rule as well, so both sides have had the same colon
        // clean-up before they are compared.
        const auto englishEdges = translationEdges (englishText, englishText);
        const auto edges = translationEdges (text, englishText);
        if (englishEdges.first != edges.first)
            problems.add ("start \"" + englishEdges.first + "\" became \"" + edges.first + "\"");
        if (englishEdges.second != edges.second)
            problems.add ("end \"" + englishEdges.second + "\" became \"" + edges.second + "\"");

        // Only a smaller number is a problem; a translation may add quotes. Names and units below
        // follow the same rule.
        if (translationCount (text, translationIsQuote) < translationCount (englishText, translationIsQuote))
            problems.add ("a quote is missing");

        // Ordinals are dropped on the English side alone. "3rd" asks for no number, so a
        // translation spells it out, and a digit "3" left in its text is reported.
        if (table.numbersChanged.count (row) == 0 && translationNumbers (englishText, true) != translationNumbers (text, false))
            problems.add ("numbers differ");

        for (const auto& address : translationWebAddresses (englishText))
            if (! text.contains (address))
                problems.add ("lost the address " + address);

        for (const auto* name : translationProtectedNames)
            if (translationOccurrences (text, name, true) < translationOccurrences (englishText, name, true))
                problems.add (juce::String ("lost the name ") + name);

        for (const auto* unit : translationUnits)
            if (translationOccurrences (text, unit, false) < translationOccurrences (englishText, unit, false))
                problems.add (juce::String ("lost the unit ") + unit);

        return problems;
    }

    std::string translationWhere (const TranslationTable& table, int row, int language)
    {
        return std::string (table.name) + " row " + std::to_string (row) + " " + translationLanguageNames[language];
    }
}

// A failed assertion in SetUp keeps the test body from running, so no test goes on to read tables
// that did not load.
class TextTableTranslationTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (XTextTables::XloadTextTables()); }

};

TEST_F (TextTableTranslationTest, FilesAreCleanUtf8WithoutStrayControlCharacters)
{
    using namespace TextTableTranslationCheck;

    for (const auto* file : { XTextTables::C_labelTableFile, XTextTables::C_messageTableFile, XTextTables::C_tooltipTableFile })
    {
        SCOPED_TRACE (file);
        // Reads the embedded bytes themselves, as escapes are already decoded in the loaded cells
        // and a stray raw character could no longer be told apart.
        const auto& data = XResourceLibrary::XgetResource (file);
        const auto* bytes = static_cast<const char*> (data.getData());
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (bytes, (int) data.getSize()));

        // Line breaks, tabs and blanks at the ends of a cell are escaped; only field tabs and line ends remain raw.
        for (size_t i = 0; i < data.getSize(); ++i)
        {
            // Without the cast, bytes from 0x80 up would be negative where char is signed and
            // would count as below 0x20. A carriage return is refused too, although the parser
            // accepts one before a line feed.
            const auto c = (unsigned char) bytes[i];
            ASSERT_FALSE ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) << "byte " << i;
        }
    }
}

TEST_F (TextTableTranslationTest, EveryLanguageColumnHoldsTextExactlyWhereTheTableSaysSo)
{
    using namespace TextTableTranslationCheck;

    for (const auto& table : translationTables())
    {
        for (int language = 1; language < languageCount; ++language)
        {
            for (int row = 0; row < table.rows; ++row)
            {
                const auto& text = table.cell (row, language);
                const auto& englishText = table.cell (row, english);
                const auto where = translationWhere (table, row, language);

                // Comes first, so that for a cell meant to be empty no other list matters.
                if (table.withText[language].count (row) == 0)
                {
                    EXPECT_TRUE (text.isEmpty()) << where << " must stay empty, holds \"" << text << "\"";
                    continue;
                }

                // Ends the whole test, not just this row, because the comparisons below mean
                // nothing without an English text.
                ASSERT_FALSE (englishText.isEmpty()) << where << ": a translated row needs its English text";
                EXPECT_FALSE (text.isEmpty()) << where << " has no translation";

                // Three outcomes for a filled cell: rows listed as English must match it, other
                // rows must differ from it, and rows in identicalAllowed or givenExactly may do
                // either.
                if (table.english[language].count (row) > 0 && table.givenExactly[language].count (row) == 0)
                {
                    EXPECT_EQ (text, englishText) << where << " must hold the English text";
                }
                else if (text == englishText)
                {
                    EXPECT_TRUE (table.identicalAllowed[language].count (row) > 0 || table.givenExactly[language].count (row) > 0)
                        << where << " is left in English: \"" << text << "\"";
                }
            }
        }
    }
}

TEST_F (TextTableTranslationTest, TranslationsKeepWhatCodeAndUsersRelyOn)
{
    using namespace TextTableTranslationCheck;

    for (const auto& table : translationTables())
    {
        for (int language = 1; language < languageCount; ++language)
        {
            for (int row = 0; row < table.rows; ++row)
            {
                const auto& text = table.cell (row, language);
                const auto& englishText = table.cell (row, english);

                // Whether empty or English cells are right is decided by the test above; here they
                // are passed over, as nothing was translated in them.
                if (text.isEmpty() || text == englishText || table.givenExactly[language].count (row) > 0)
                    continue;

                const auto problems = translationProblems (table, row, englishText, text);
                EXPECT_TRUE (problems.isEmpty()) << translationWhere (table, row, language) << ": " << problems.joinIntoString ("; ")
                                                 << "\n  English: \"" << englishText << "\"\n  text:    \"" << text << "\"";

                // Buttons, menu items, tabs and column titles must fit where the English text fits.
                const auto englishWidth = translationWidth (englishText);
                // The 24 counts characters of the English text, while the limit below is in
                // display columns. Longer texts and texts with line breaks are not limited.
                if (table.checkLength && englishText.length() <= 24 && ! englishText.containsChar ('\n')
                    && table.numbersChanged.count (row) == 0)
                {
                    // Short texts get eight extra columns, longer ones half as much again: width 4
                    // allows 12, width 16 allows 24 by either rule, and width 24 allows 36.
                    EXPECT_LE (translationWidth (text), std::max (englishWidth * 3 / 2, englishWidth + 8))
                        << translationWhere (table, row, language) << " is too long: \"" << text << "\"";
                }
            }
        }
    }
}

TEST_F (TextTableTranslationTest, TheCheckCatchesWhatATranslationMustNotLose)
{
    using namespace TextTableTranslationCheck;

    // The checks themselves, on texts of the tables' kinds.
    TranslationTable table;
    // The probe has no cells, so cell() must not be called on it; translationProblems reads just
    // its numbersChanged set, which is empty and leaves the number check on.
    table.name = "probe";

    // `problem` is a part of the expected message, so rewording a message in translationProblems
    // can break these cases.
    struct Case { const char* english; const char* text; const char* problem; };
    const Case cases[] = {
        { "Device \"", "Appareil ", "end" },
        { "\" is NOT ONLINE, will skip loading this device.", "Gerät ist offline.", "start" },
        { "Project: ", "Projekt:", "end" },
        { "Data Mem ", "Datenspeicher", "end" },
        { "Mac Addr. :", "MAC-Adresse", "end" },
        { "Line one\nline two", "Zeile eins, Zeile zwei", "line-break" },
        { "Value %d of %s", "Wert %s von %d", "format markers" },
        { "Timeout 50ms", "Zeitlimit 500 ms", "numbers" },
        { "Timeout (ms)", "Zeitlimit (Sek.)", "unit ms" },
        { "Load Dante config", "Konfiguration laden", "name Dante" },
        { "Press \"YES\" to go on", "Zum Fortfahren JA drücken", "quote" },
        { "Tab\there", "Tab\there\x01", "control" },
        { "\" from DSP device \"", "vom DSP-Ger\xc3\xa4t", "start" },
        { " see https://www.quelto.example/eula.", " siehe https://www.quelto.example.", "address" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.english);
        const auto problems = translationProblems (table, 0, juce::String::fromUTF8 (c.english), juce::String::fromUTF8 (c.text));
        // A text may have more than one problem: "vom DSP-Gerät" lost both its start and its end.
        // The problems are joined and searched for the one that the case is about.
        EXPECT_TRUE (problems.joinIntoString ("|").contains (c.problem)) << problems.joinIntoString ("|");
    }

    // Typography that is not a loss: a full-width colon, a French blank before the colon, curly
    // quotes around a pair, a closing quote that the text pairs itself, and "3rd" spelt out.
    const Case fine[] = {
        { "Mac Addr. :", "MAC \xe5\x9c\xb0\xe5\x9d\x80\xef\xbc\x9a", "" },
        { "Project: ", "Projet : ", "" },
        { "Start \"Network View\"", "\xe5\x95\x9f\xe5\x8b\x95\xe3\x80\x8c\xe7\xb6\xb2\xe8\xb7\xaf\xe6\xaa\xa2\xe8\xa6\x96\xe3\x80\x8d", "" },
        { "Change 3rd Party Control Object Name : \"", "Renommer l'objet de contr\xc3\xb4le tiers : \"", "" },
        { "Timeout (ms)", "\xe9\x80\xbe\xe6\x99\x82\xef\xbc\x88ms\xef\xbc\x89", "" },
    };

    // These must give no problem at all. In the last text the full-width brackets around "ms" are
    // not ASCII letters, so the unit still counts as a word of its own.
    for (const auto& c : fine)
    {
        SCOPED_TRACE (c.english);
        EXPECT_TRUE (translationProblems (table, 0, juce::String::fromUTF8 (c.english), juce::String::fromUTF8 (c.text)).isEmpty());
    }

    // Two Chinese characters take two columns each, as the length limit above assumes.
    EXPECT_EQ (translationWidth (juce::String::fromUTF8 ("\xe8\xa8\xad\xe5\xae\x9a")), 4);
    EXPECT_EQ (translationWidth ("Settings"), 8);
}
