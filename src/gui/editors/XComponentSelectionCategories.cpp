/*
 * Holds the category table as three parallel arrays, plus the exclusion lists and the default open
 * state of the maker tree. The row index ties a key to its label and its order, so a row must be
 * added, moved or removed in all three arrays, with C_categoryCount kept in step.
 */
#include "gui/editors/XComponentSelectionDisplay.h"

// The category keys that definitions carry in CAT1 and CAT2, the label-table row that names
// each and the display order of its branch. CONFERENCING stands twice: which row a definition
// gets follows the lookup's scan (xlookUpCategories).
const juce::String XComponentSelectionDisplay::C_categories[C_categoryCount] = {
    "Quelto", "Ferlin", "VARNEL", "V6", "QUELTO_IO", "PELORAND",
    "KIV", "TOLMA", "GREBO", "QUELTO_MV", "PROCESSOR", "AUDIO_PROCESSOR",
    "VIDEO_PROCESSOR", "DANTE_INTERFACE", "NETWORK_ENDPOINT", "MIXING_DEVICE", "AMPLIFIER", "MIC",
    "SPEAKER", "MEDIA_CENTER", "CONTROL", "USER_INTERFACE", "NETWORK", "CONFERENCING",
    "SPECIAL_PURPOSE", "LEGACY", "SIGNALS", "AUDIO_METERS", "DELAYS", "EQUALIZERS",
    "FILTERS", "MIXERS", "DYNAMICS", "GENERATORS", "CONFERENCING", "LOGICS",
    "CONTROLS", "DSP_CONCEPT", "SLIDERS", "TOGGLES", "METERS", "DIALS",
    "3RD_PARTY_CONTROL", "CTL_NETWORKIO", "CTL_LOGICS", "CTL_PERCENTS", "CTL_NUMERICS", "CTL_BINARYS",
    "CTL_CONVERTORS", "CTL_FEEDBACK", "CTL_UI", "CTL_SCRIPT", "USER_DEFINED", "DRAWING_ELEMENTS",
    "IMAGE_ELEMENTS", "OTHERS", "HIDDEN"
};

// MIXING_DEVICE and MIXERS share label row 64, so under one parent they fall into a single branch,
// which keeps the order of whichever was placed first.
const int XComponentSelectionDisplay::C_categoriesLabels[C_categoryCount] = {
    583, 997, 86, 852, 819, 41, 996, 45, 49, 460, 575, 724,
    725, 576, 982, 64, 577, 578, 579, 582, 50, 981, 580, 872,
    581, 983, 63, 65, 62, 66, 67, 64, 68, 69, 960, 70,
    73, 995, 74, 75, 76, 77, 426, 103, 789, 790, 791, 792,
    793, 795, 794, 874, 173, 411, 871, 72, 60
};

// Lower numbers come first; keys outside the table get 900 and so land between CTL_UI at 408 and
// CTL_SCRIPT at 1000.
const int XComponentSelectionDisplay::C_categoriesDisplayOrder[C_categoryCount] = {
    10, 11, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
    122, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211,
    212, 300, 301, 302, 303, 304, 400, 401, 402, 403, 404, 405,
    406, 407, 408, 1000, 1001, 1002, 1003, 1004, 0
};

juce::StringArray XComponentSelectionDisplay::C_excludeDeviceCategory;
juce::StringArray XComponentSelectionDisplay::C_emptyCategory;
// Paths are matched against the shown branch names.
const juce::String XComponentSelectionDisplay::C_defaultMakerTreeState = "(Devices->Quelto)(Devices)(Other System Components)";
