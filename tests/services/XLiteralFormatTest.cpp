#include "services/XLiteral.h"
#include "services/XTextTables.h"

#include <gtest/gtest.h>

TEST (XLiteralFormat, PlaceHoldersAreFilledInOnePassSoAValueHoldingOneStaysAsItIs)
{
    ASSERT_TRUE (XTextTables::XloadTextTables());
    XTextTables::XsetCurrentLanguage (0);

    // A device named by the user "%3 Rack": its name is not taken for the third place holder.
    EXPECT_EQ (XLiteral::XformatLiteral (XMessageRow::presetsBeyondDevice, { "%3 Rack %2", "70", "71-80" }),
               "Device \"%3 Rack %2\" takes presets 1 to 70 only: the presets 71-80 stay in the project but are not loaded to it.");

    // Fewer values than place holders leave the others; a lone "%" stays.
    EXPECT_EQ (XLiteral::XformatLiteral (XMessageRow::nameTooManyBytes, { "32" }),
               "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has %2.");
    EXPECT_EQ (XLiteral::XformatLiteral (XMessageRow::nameTooManyBytes, { "100%", "%" }),
               "The name is too long: at most 100% bytes of UTF-8 can be stored, and this name has %.");
}
