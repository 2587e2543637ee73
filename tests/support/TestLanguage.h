#pragma once

#include "services/XTextTables.h"

/** The text tables speak a language (0 English, 1 Simplified Chinese, ... 4 Italian) for the
    object's life, English again after. */
class ScopedLanguage
{
public:
    explicit ScopedLanguage (int language = 0) { set (language); }
    ~ScopedLanguage() { XTextTables::XsetCurrentLanguage (0); }

    ScopedLanguage (const ScopedLanguage&) = delete;
    ScopedLanguage& operator= (const ScopedLanguage&) = delete;

    void set (int language) { XTextTables::XsetCurrentLanguage (language); }

    static constexpr int english = 0, simplifiedChinese = 1, italian = 4;
};
