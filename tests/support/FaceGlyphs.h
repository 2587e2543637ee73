#pragma once

#include <juce_core/juce_core.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <utility>

/** Reads faces of font files with FreeType directly, apart from the program's own typefaces:
    a check of what they claim about a face. The faces stay open while the reader lives. */
class FaceGlyphs
{
public:
    FaceGlyphs()
    {
        if (FT_Init_FreeType (&library) != 0)
            library = nullptr;
    }

    ~FaceGlyphs()
    {
        for (auto& [key, face] : faces)
            if (face != nullptr)
                FT_Done_Face (face);

        if (library != nullptr)
            FT_Done_FreeType (library);
    }

    /** The face's family name; empty when the face does not open. */
    juce::String familyOf (const juce::File& file, int faceIndex)
    {
        auto* face = open (file, faceIndex);
        return face != nullptr ? juce::String (face->family_name) : juce::String();
    }

    /** Whether the face's Unicode character map gives the character a glyph of its own (not the
        missing-glyph shape, glyph 0). */
    bool holds (const juce::File& file, int faceIndex, juce::juce_wchar character)
    {
        auto* face = open (file, faceIndex);
        return face != nullptr && FT_Get_Char_Index (face, (FT_ULong) character) != 0;
    }

private:
    FT_Face open (const juce::File& file, int faceIndex)
    {
        const auto key = std::make_pair (file.getFullPathName(), faceIndex);

        if (const auto known = faces.find (key); known != faces.end())
            return known->second;

        FT_Face face = nullptr;

        if (library == nullptr || FT_New_Face (library, file.getFullPathName().toRawUTF8(), faceIndex, &face) != 0)
            face = nullptr;
        else if (FT_Select_Charmap (face, FT_ENCODING_UNICODE) != 0)
        {
            FT_Done_Face (face);
            face = nullptr;
        }

        return faces[key] = face;
    }

    FT_Library library = nullptr;
    std::map<std::pair<juce::String, int>, FT_Face> faces;

    JUCE_DECLARE_NON_COPYABLE (FaceGlyphs)
};
