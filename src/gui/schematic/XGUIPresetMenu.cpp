/*
 * Lists a container's named preset slots as a submenu, reduces its last offline preset to one
 * comparable ID, and opens the dialog that creates a preset.
 */
#include "gui/schematic/XGUIPresetMenu.h"

#include "dialogs/XZidadidNewPresetDialog.h"
#include "model/project/XProjectPresets.h"
#include "services/XLabelText.h"

void XGUIPresetMenu::XaddPresetSlotMenu (juce::PopupMenu& menu, const XProjectPresetContainer& presets, int slotCount, int titleRow,
                                         const std::function<bool (int slot)>& holdsPreset)
{
    constexpr XLabelTextID newPresetRow = 299;
    juce::PopupMenu slots;
    bool freeSlot = false;

    for (int n = 0; n < slotCount; ++n)
    {
        const auto& name = presets.XgetSlotName ((juce::uint16) n);

        if (name.isEmpty())
        {
            // An unnamed slot gets no row; one is enough to offer the new-preset row below.
            freeSlot = true;
            continue;
        }

        // The ID keeps the zero-based slot while the text counts from one: slot 4 becomes
        // C_firstPresetItem + 4, shown as "(5) - name". Skipped slots leave gaps in the IDs, and
        // holdsPreset, which must not be empty, decides the tick.
        slots.addItem (C_firstPresetItem + n, "(" + juce::String (n + 1) + ") - " + name, true, holdsPreset (n));
    }

    if (freeSlot)
    {
        slots.addSeparator();
        slots.addItem (C_newPresetItem, XLabelText::XgetLabel (newPresetRow));
    }

    menu.addSubMenu (XLabelText::XgetLabel (titleRow), slots);
}

int XGUIPresetMenu::XgetCurrentPreset (const XProjectPresetContainer& presets)
{
    // Whatever XisNoPreset accepts comes back as the single value C_noPresetID.
    return XProjectPreset::XisNoPreset (presets.lastOfflinePreset) ? (int) XProjectPreset::C_noPresetID : (int) presets.lastOfflinePreset;
}

void XGUIPresetMenu::XshowNewPresetDialog (XProjectPresetContainer& presets, int slotCount)
{
    constexpr XLabelTextID createNewPresetRow = 307, newPresetTopLineRow = 309;
    auto* dialog = XZidadidNewPresetDialog::XgetInstance();
    dialog->XsetupDialog (&presets, (unsigned int) slotCount, XLabelText::XgetLabel (newPresetTopLineRow));
    dialog->XshowDialog (XLabelText::XgetLabel (createNewPresetRow), true, true, C_newPresetDialog);
}
