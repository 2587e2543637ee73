/*
 * Checks that a name's size limit is measured in UTF-8 bytes, not characters, and that a refusal
 * states both limit and size in each language tried.
 */
#include "services/XNameByteLimit.h"
#include "services/XLiteral.h"
#include "services/XTextTables.h"

#include <gtest/gtest.h>

TEST (XNameByteLimit, CountsBytesAndNamesTheLimitAndTheSizeInEveryLanguage)
{
    ASSERT_TRUE (XTextTables::XloadTextTables());

    // 32 characters, 36 bytes: fits a count of characters, not the field.
    const auto german = juce::String::fromUTF8 ("Lautst\xc3\xa4rke_B\xc3\xbchne_S\xc3\xbc" "d_Au\xc3\x9f" "en_Ch_01");
    // The ä, ü, ü and ß take two bytes each, so 32 characters make 28 + 4 * 2 = 36 bytes. The
    // literal is split before "d" and "en" because d and e are hex digits and would extend the
    // escape.
    ASSERT_EQ (german.length(), 32);
    EXPECT_EQ (XNameByteLimit::XbytesOf (german), 36);
    EXPECT_FALSE (XNameByteLimit::Xfits (german, 32));
    EXPECT_TRUE (XNameByteLimit::Xfits (german, 36));
    EXPECT_TRUE (XNameByteLimit::Xfits (juce::String::repeatedString ("a", 32), 32));

    juce::String refusal;
    EXPECT_TRUE (XNameByteLimit::Xcheck ("Stage", 32, refusal));
    EXPECT_TRUE (refusal.isEmpty());

    for (int language : { 0, 1, 2, 3, 5, 6 })
    {
        XTextTables::XsetCurrentLanguage (language);
        // Cleared so that text left from the previous language cannot satisfy the checks below.
        refusal = {};
        EXPECT_FALSE (XNameByteLimit::Xcheck (german, 32, refusal));
        // A remaining "%" would mean a placeholder was not filled in.
        EXPECT_TRUE (refusal.contains ("32") && refusal.contains ("36") && ! refusal.contains ("%")) << language << ": " << refusal;
        EXPECT_EQ (refusal == XNameByteLimit::XrefusalText (german, 32), true);
    }

    // The language is set globally, so without this later tests in the same process would start in
    // language 6.
    XTextTables::XsetCurrentLanguage (0);
}
