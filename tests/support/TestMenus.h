#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace TestMenus
{
    /** A popup menu as lines: "id text" with "(off)" for a disabled and "(on)" for a ticked item,
        "-" for a separator and "[text" ... "]" around a submenu. */
    inline juce::StringArray describe (const juce::PopupMenu& menu)
    {
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                lines.add ("-");
            else if (item.subMenu != nullptr)
            {
                lines.add ("[" + item.text);
                lines.addArray (describe (*item.subMenu));
                lines.add ("]");
            }
            else
                lines.add (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (on)" : ""));
        }

        return lines;
    }
}
