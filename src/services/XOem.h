#pragma once

#include "services/QueltoServiceTypes.h"

#include <juce_core/juce_core.h>

/** The edition table: every brand-specific text and address, one entry per edition,
    selected by the current edition. Static data only. */
class XOem
{
public:
    static constexpr int C_oemCount = QUELTO_OEM_COUNT;
    static constexpr int C_languageCount = 7;
    static constexpr int C_labelRows = 4;
    static constexpr int C_literalRows = 5;

    /** The running edition; 0 until the main controller fixes it at start-up. */
    static QueltoOemID C_CurrentOEM;

    /** Edition names, also their keys in file headers and in edition lists. */
    static juce::String C_oemName[C_oemCount];

    /** [row * 12 + edition]: row 0 USB firmware-recovery submenu title, row 1 system (BIOS)
        update submenu title; rows 2 and 3 are not used. */
    static juce::String C_oemLabel[C_labelRows * C_oemCount];

    /** [row * 12 + edition]: row 1 copyright line, row 2 product title; rows 0, 3, 4 unused. */
    static juce::String C_oemLiteral[C_literalRows * C_oemCount];

    /** Embedded PNG resource with the edition's logo; empty for none. */
    static juce::String C_oemImageName[C_oemCount];

    /** [edition * 7 + language]: address of the zip package holding the help document. */
    static juce::String C_oemHelpURLZIPName[C_oemCount * C_languageCount];

    /** [edition * 7 + language]: help document path relative to the application data folder. */
    static juce::String C_oemHelpFileLocalName[C_oemCount * C_languageCount];

    /** The four lists the version checker fetches. */
    static juce::URL C_oemZidadidVersionCheckURL[C_oemCount];
    static juce::URL C_oemZidadidFirmwareDetailURL[C_oemCount];
    static juce::URL C_oemZidadidTemplateDetailURL[C_oemCount];
    static juce::URL C_oemZidadidLuaDriverDetailURL[C_oemCount];

    /** The current edition as an index that is always inside the tables. */
    static int XcurrentIndex() noexcept;
};
