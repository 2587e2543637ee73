/*
 * Holds three parallel tables of the drawable colours and finds a colour's RGB value from its
 * name. The tables share one index: the entries at position i in C_colourNameString, C_colourARGB
 * and C_colourID belong to the same colour, so adding, removing or moving an entry in one means
 * doing the same in the others and keeping C_colourCount in step. XgetDXFColourOfName walks the
 * names and reads the value at the position of the match. Nothing here writes to the tables.
 */
#include "services/XUtility.h"

// The colour names of drawable objects, in the order the colour editor offers them, with the
// RGB value each prints with in DXF drawings.

juce::String XUtility::C_defaultColourName = "DEFAULT";
// This name and C_defaultColourName repeat the first two entries of C_colourNameString, so a
// changed spelling has to be changed in both places.
juce::String XUtility::C_transparentColourName = "TransparentBlack";

// Position 113, for instance, holds Red, with the value 0xffff0000 and the ID 114. Too many
// entries do not compile, but too few leave empty strings at the end, which an empty name would
// then match. The strings are built at start-up, so a static initialiser in another source file
// cannot count on finding them filled.
juce::String XUtility::C_colourNameString[C_colourCount] = {
    "DEFAULT", "TransparentBlack",
    "AliceBlue", "AntiqueWhite", "Aqua", "Aquamarine", "Azure", "Beige",
    "Bisque", "Black", "BlanchedAlmond", "Blue", "BlueViolet", "Brown",
    "BurlyWood", "CadetBlue", "Chartreuse", "Chocolate", "Coral", "CornflowerBlue",
    "Cornsilk", "Crimson", "Cyan", "DarkBlue", "DarkCyan", "DarkGoldenRod",
    "DarkGrey", "DarkGreen", "DarkKhaki", "DarkMagenta", "DarkOliveGreen", "DarkOrange",
    "DarkOrchid", "DarkRed", "DarkSalmon", "DarkSeaGreen", "DarkSlateBlue", "DarkSlateGrey",
    "DarkTurquoise", "DarkViolet", "DeepPink", "DeepSkyBlue", "DimGrey", "DodgerBlue",
    "FireBrick", "FloralWhite", "ForestGreen", "Fuchsia", "Gainsboro", "Gold",
    "GoldenRod", "Grey", "Green", "GreenYellow", "HoneyDew", "HotPink",
    "IndianRed", "Indigo", "Ivory", "Khaki", "Lavender", "LavenderBlush",
    "LawnGreen", "LemonChiffon", "LightBlue", "LightCoral", "LightCyan", "LightGoldenRodYellow",
    "LightGrey", "LightGreen", "LightPink", "LightSalmon", "LightSeaGreen", "LightSkyBlue",
    "LightSlateGrey", "LightSteelBlue", "LightYellow", "Lime", "LimeGreen", "Linen",
    "Magenta", "Maroon", "MediumAquaMarine", "MediumBlue", "MediumOrchid", "MediumPurple",
    "MediumSeaGreen", "MediumSlateBlue", "MediumSpringGreen", "MediumTurquoise", "MediumVioletRed", "MidnightBlue",
    "MintCream", "MistyRose", "NavajoWhite", "Navy", "OldLace", "Olive",
    "OliveDrab", "Orange", "OrangeRed", "Orchid", "PaleGoldenRod", "PaleGreen",
    "PaleTurquoise", "PaleVioletRed", "PapayaWhip", "PeachPuff", "Peru", "Pink",
    "Plum", "PowderBlue", "Purple", "Red", "RosyBrown", "RoyalBlue",
    "SaddleBrown", "Salmon", "SandyBrown", "SeaGreen", "SeaShell", "Sienna",
    "Silver", "SkyBlue", "SlateBlue", "SlateGrey", "Snow", "SpringGreen",
    "SteelBlue", "Tan", "Teal", "Thistle", "Tomato", "Turquoise",
    "Violet", "Wheat", "White", "WhiteSmoke", "Yellow", "YellowGreen",
};

// Laid out as 0xAARRGGBB with the alpha byte ff throughout, even for TransparentBlack, which
// stands as white just like DEFAULT. Some names share a value (Aqua and Cyan, Fuchsia and
// Magenta), so a value does not lead back to a single name.
const juce::uint32 XUtility::C_colourARGB[C_colourCount] = {
    0xffffffff, 0xffffffff,
    0xfff0f8ff, 0xfffaebd7, 0xff00ffff, 0xff7fffd4, 0xfff0ffff, 0xfff5f5dc,
    0xffffe4c4, 0xff000000, 0xffffebcd, 0xff0000ff, 0xff8a2be2, 0xffa52a2a,
    0xffdeb887, 0xff5f9ea0, 0xff7fff00, 0xffd2691e, 0xffff7f50, 0xff6495ed,
    0xfffff8dc, 0xffdc143c, 0xff00ffff, 0xff00008b, 0xff008b8b, 0xffb8860b,
    0xffa9a9a9, 0xff006400, 0xffbdb76b, 0xff8b008b, 0xff556b2f, 0xffff8c00,
    0xff9932cc, 0xff8b0000, 0xffe9967a, 0xff8fbc8f, 0xff483d8b, 0xff2f4f4f,
    0xff00ced1, 0xff9400d3, 0xffff1493, 0xff00bfff, 0xff696969, 0xff1e90ff,
    0xffb22222, 0xfffffaf0, 0xff228b22, 0xffff00ff, 0xffdcdcdc, 0xffffd700,
    0xffdaa520, 0xff808080, 0xff008000, 0xffadff2f, 0xfff0fff0, 0xffff69b4,
    0xffcd5c5c, 0xff4b0082, 0xfffffff0, 0xfff0e68c, 0xffe6e6fa, 0xfffff0f5,
    0xff7cfc00, 0xfffffacd, 0xffadd8e6, 0xfff08080, 0xffe0ffff, 0xfffafad2,
    0xffd3d3d3, 0xff90ee90, 0xffffb6c1, 0xffffa07a, 0xff20b2aa, 0xff87cefa,
    0xff778899, 0xffb0c4de, 0xffffffe0, 0xff00ff00, 0xff32cd32, 0xfffaf0e6,
    0xffff00ff, 0xff800000, 0xff66cdaa, 0xff0000cd, 0xffba55d3, 0xff9370db,
    0xff3cb371, 0xff7b68ee, 0xff00fa9a, 0xff48d1cc, 0xffc71585, 0xff191970,
    0xfff5fffa, 0xffffe4e1, 0xffffdead, 0xff000080, 0xfffdf5e6, 0xff808000,
    0xff6b8e23, 0xffffa500, 0xffff4500, 0xffda70d6, 0xffeee8aa, 0xff98fb98,
    0xffafeeee, 0xffdb7093, 0xffffefd5, 0xffffdab9, 0xffcd853f, 0xffffc0cb,
    0xffdda0dd, 0xffb0e0e6, 0xff800080, 0xffff0000, 0xffbc8f8f, 0xff4169e1,
    0xff8b4513, 0xfffa8072, 0xfff4a460, 0xff2e8b57, 0xfffff5ee, 0xffa0522d,
    0xffc0c0c0, 0xff87ceeb, 0xff6a5acd, 0xff708090, 0xfffffafa, 0xff00ff7f,
    0xff4682b4, 0xffd2b48c, 0xff008080, 0xffd8bfd8, 0xffff6347, 0xff40e0d0,
    0xffee82ee, 0xfff5deb3, 0xffffffff, 0xfff5f5f5, 0xffffff00, 0xff9acd32,
};

// Each ID is the entry's position plus one, so 0 belongs to no colour.
const int XUtility::C_colourID[C_colourCount] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
    51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74,
    75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98,
    99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117,
    118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136,
    137, 138, 139, 140
};

// Ignores case and drops the alpha byte: "red" finds Red and gives 0x00ff0000.
juce::uint32 XUtility::XgetDXFColourOfName (const juce::String& name)
{
    // The first match wins, so a name repeated further down the list would never be reached.
    for (int i = 0; i < C_colourCount; ++i)
        if (name.equalsIgnoreCase (C_colourNameString[i]))
            return C_colourARGB[i] & 0x00ffffffu;

    // An unknown or empty name gives white, the same result as DEFAULT, so a caller cannot tell
    // the two apart.
    return 0x00ffffffu;
}
