// What a DSP device's compile tells about the project it could not put into the unit whole: each
// kind once, as a warning line of the compile's message, naming the device and what is left out.

#include "model/devices/XPelorandDSPDevice.h"

#include "ids/images/XDSPPelorandPreset.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "services/XLiteral.h"

namespace
{
    /** "12 \"Name\"": a preset as the user counts it, with its name. */
    juce::String presetTitle (const XProjectPresetContainer* list, int slot)
    {
        const auto number = juce::String (slot + 1);
        return list != nullptr ? number + " \"" + list->XgetSlotName ((juce::uint16) slot) + "\"" : number;
    }

    void warn (QueltoResultStatus& status, juce::String& message, const juce::String& line)
    {
        XraiseStatus (status, QUELTO_RESULT_WARNING);
        message << line << "\n";
    }
}

juce::String XPelorandDSPDevice::XpresetNumbersText (const juce::SortedSet<int>& slots)
{
    juce::StringArray runs;

    for (int i = 0; i < slots.size();)
    {
        int last = i;

        while (last + 1 < slots.size() && slots[last + 1] == slots[last] + 1)
            ++last;

        runs.add (last == i ? juce::String (slots[i] + 1) : juce::String (slots[i] + 1) + "-" + juce::String (slots[last] + 1));
        i = last + 1;
    }

    return runs.joinIntoString (", ");
}

void XPelorandDSPDevice::XtellWhatTheImagesCut (const juce::String& deviceName, const XDSPQueltoPreset& presets,
                                                const XDSPQuelto3rdPartyControlConfig& config, const XProjectPresetContainer* presetList,
                                                QueltoResultStatus& status, juce::String& message)
{
    if (const auto& values = presets.XgetValuesLeftOut(); ! values.empty())
    {
        juce::StringArray bytes, decimals;

        for (const auto& value : values)
            (value.hasDecimals ? decimals : bytes).add (value.what + " (" + XpresetNumbersText (value.slots) + ")");

        if (! bytes.isEmpty())
            warn (status, message, XLiteral::XformatLiteral (XMessageRow::presetValuesLeftOut, { deviceName, bytes.joinIntoString ("; ") }));

        if (! decimals.isEmpty())
            warn (status, message, XLiteral::XformatLiteral (XMessageRow::presetDecimalValuesLeftOut, { deviceName, decimals.joinIntoString ("; ") }));
    }

    if (const auto& slots = presets.XgetNamesCut(); ! slots.isEmpty())
    {
        juce::StringArray items;

        for (auto slot : slots)
            items.add (presetTitle (presetList, slot));

        warn (status, message, XLiteral::XformatLiteral (XMessageRow::presetNamesCut,
                                                         { deviceName, juce::String (XDSPQueltoPreset::C_nameSize), items.joinIntoString (", ") }));
    }

    if (const auto& names = config.XgetNamesCut(); ! names.isEmpty())
    {
        juce::StringArray items;

        for (const auto& name : names)
            items.add ("\"" + name + "\"");

        warn (status, message, XLiteral::XformatLiteral (XMessageRow::thirdPartyNamesCut,
                                                         { deviceName, juce::String (XDSPQuelto3rdPartyControlConfig::C_nameBytes),
                                                           items.joinIntoString (", ") }));
    }
}

void XPelorandDSPDevice::XtellPresetTooFull (const juce::String& deviceName, const XDSPQueltoPreset& presets,
                                             const XProjectPresetContainer* presetList, juce::String& message)
{
    if (dynamic_cast<const XDSPPelorandPreset*> (&presets) == nullptr || presets.XgetSlotsFull().isEmpty())
        return;

    message << XLiteral::XformatLiteral (XMessageRow::presetTooManyValues,
                                         { deviceName, presetTitle (presetList, presets.XgetSlotsFull().getFirst()),
                                           juce::String (XDSPPelorandPreset::C_maxValues) })
            << "\n";
}

void XPelorandDSPDevice::XtellPresetsBeyondTheUnit (const juce::String& deviceName, const XProjectPresetContainer& presetList,
                                                    QueltoResultStatus& status, juce::String& message)
{
    juce::SortedSet<int> beyond;

    for (int slot = (int) XDSPPelorandPreset::C_slotCount; slot < (int) XProjectPreset::C_slotCount; ++slot)
        if (presetList.XgetSlotName ((juce::uint16) slot).isNotEmpty() && presetList.XgetProjectPreset ((juce::uint16) slot) != nullptr)
            beyond.add (slot);

    if (! beyond.isEmpty())
        warn (status, message, XLiteral::XformatLiteral (XMessageRow::presetsBeyondDevice,
                                                         { deviceName, juce::String (XDSPPelorandPreset::C_slotCount), XpresetNumbersText (beyond) }));
}

juce::StringArray XPelorandDSPDevice::XdevicesTakingFirstPresetsOnly (const XProjectContainer& project)
{
    juce::StringArray names;

    for (auto* child : project.children)
    {
        if (auto* pelorand = dynamic_cast<XPelorandDSPDevice*> (child))
            names.add (pelorand->name);
        else if (auto* console = dynamic_cast<XPelZidadidDevice*> (child); console != nullptr && console->XisDSPDevice())
            names.add (console->name);
    }

    return names;
}

juce::String XPelorandDSPDevice::XpresetBeyondDevicesText (const XProjectContainer& project, int slot)
{
    if (slot < (int) XDSPPelorandPreset::C_slotCount)
        return {};

    const auto names = XdevicesTakingFirstPresetsOnly (project);

    if (names.isEmpty())
        return {};

    juce::StringArray quoted;

    for (const auto& name : names)
        quoted.add ("\"" + name + "\"");

    return XLiteral::XformatLiteral (XMessageRow::presetBeyondDevices,
                                     { juce::String (slot + 1), juce::String (XDSPPelorandPreset::C_slotCount), quoted.joinIntoString (", ") });
}
