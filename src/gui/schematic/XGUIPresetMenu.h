#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class XProjectPresetContainer;

/** The preset part of the popup menus of module boxes and panel controls: a submenu with one
    item per named preset slot (ticked when the object already holds values for it) and, while a
    slot is free, "Create New Preset ..."; the preset the project currently applies; and the
    new-preset dialog whose answer names the slot to fill. */
namespace XGUIPresetMenu
{
    constexpr int C_firstPresetItem = 200, C_newPresetItem = 401;
    constexpr int C_newPresetDialog = 1;

    /** Slots offered: 70 on Pelorand DSP units (type 0), 200 on the others. */
    constexpr int XgetPresetSlotCount (int dspDeviceType) noexcept { return dspDeviceType == 0 ? 70 : 200; }

    /** Adds the submenu (title: label row) of slots 0..slotCount-1 to the menu. */
    void XaddPresetSlotMenu (juce::PopupMenu& menu, const XProjectPresetContainer& presets, int slotCount, int titleRow,
                             const std::function<bool (int slot)>& holdsPreset);

    /** The preset currently applied to the project (offline), or 1000 when none. */
    int XgetCurrentPreset (const XProjectPresetContainer& presets);

    /** Shows the new-preset dialog for the preset list; its result reaches the dialog-result
        listeners with C_newPresetDialog. */
    void XshowNewPresetDialog (XProjectPresetContainer& presets, int slotCount);
}
