/*
 * Reads a parameter from its XML element, derives its display format and choice texts from range,
 * step and precision, and turns raw device integers into text or rounded numbers. The DSP variant
 * loads the common part first and then adds its own fields. The conversions use only fields that
 * XloadXML sets, so loading comes first.
 */
#include "definitions/XParameterDefinition.h"

#include "services/XCLocale.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <cmath>

const std::array<juce::String, 257> XParameterDefinition::C_stringMapName = []
{
    std::array<juce::String, 257> names;

    for (size_t n = 0; n < names.size(); ++n)
        names[n] = "STR_" + juce::String ((int) n);

    return names;
}();

// The index is the code stored in duplicatePolicy, so the order must not change.
const juce::String XParameterDefinition::C_policyString[6] = { "NONE", "MODULE", "CHANNEL", "AUX", "AUX_CHNL0", "CHANNEL_AUX" };

XParameterDefinition::XParameterDefinition()
{
    zeroIDAllowed = true;
}

XParameterDefinition::~XParameterDefinition()
{
    for (juce::HashMap<juce::int64, juce::String*>::Iterator it (stringMap); it.next();)
        delete it.getValue();
}

juce::uint32 XParameterDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XObjectDefinition::XloadXML (element);

    // ID 0 is valid here, so a result of 0 does not show a failure; the element itself is tested
    // before it is read.
    if (element == nullptr)
        return result;

    valueType = XXMLUtility::XreadInt (element, "VT");

    const auto defaultText = XXMLUtility::XreadText (element, "DEFAULT");
    defaultValue = 0;
    XUtility::XconvertStringToVarDataValue (defaultValue, (QueltoValueDataType) valueType, defaultText);

    // A boolean default written as TRUE means true, as every flag of these files does.
    if (valueType == 1 && defaultText == "TRUE")
        defaultValue = true;

    rawMaximum = XXMLUtility::XreadInt (element, "D_MAX", 1);
    rawMinimum = XXMLUtility::XreadInt (element, "D_MIN", 0);
    rawStep = XXMLUtility::XreadInt (element, "D_STEP", 1);
    unit = XXMLUtility::XreadText (element, "UNIT");
    precision = (juce::uint16) XXMLUtility::XreadInt (element, "PRECISION");
    noRead = XXMLUtility::XreadFlag (element, "NOREAD");
    mapString = XXMLUtility::XreadFlag (element, "MAP_STR");
    moduleType = (juce::uint8) XXMLUtility::XreadInt (element, "MODTYPE");
    nonCurrentValue = XXMLUtility::XreadFlag (element, "NON_CURRENT_VALUE_PARAM");
    noPreset = XXMLUtility::XreadFlag (element, "NO_PRESET");

    valueTexts.clear();
    valueIDs.clear();

    if (mapString)
    {
        // The STR_n texts found in one walk of the attributes: a look-up for each of the 257
        // names would compare most of them against every attribute of the element.
        constexpr int lastText = (int) C_stringMapName.size() - 1;
        std::array<juce::String, C_stringMapName.size()> texts;

        XXMLUtility::XforEachAttribute (*element, [&texts] (const char* name, const juce::String& value)
        {
            if (const auto n = XXMLUtility::XnumberAfterPrefix (name, "STR_", lastText); n >= 0)
                texts[(size_t) n] = value;
        });

        for (int n = 0; n <= lastText; ++n)
        {
            const auto& text = texts[(size_t) n];

            // The map owns raw strings and is not cleared on a reload: the first text for n stays,
            // and overwriting the entry would leak it.
            if (text.isNotEmpty() && ! stringMap.contains (n))
                stringMap.set (n, new juce::String (text));

            // Values without a text still add an empty one, which keeps both lists in step. The ID
            // is the raw value plus 1, so raw 0 has ID 1.
            if (rawMinimum <= n && n <= rawMaximum)
            {
                valueTexts.add (text);
                valueIDs.add (n + 1);
            }
        }
    }
    else if (rawStep != 0 && rawMinimum >= 0 && precision == 0 && rawMaximum >= rawMinimum
             && ((juce::int64) rawMaximum - rawMinimum) / rawStep <= 19)
    {
        // A range of 0 to 95 in steps of 5 gives 19 and so 20 entries; 0 to 100 gives 20 and gets
        // no list. The 64-bit counter can step past a maximum near the 32-bit limit without
        // wrapping.
        for (juce::int64 v = rawMinimum; v <= rawMaximum; v += rawStep)
        {
            valueTexts.add (juce::String (v));
            valueIDs.add ((juce::int32) (v + 1));
        }
    }

    duplicatePolicy = 0;
    const auto policy = XXMLUtility::XreadText (element, "DUPLICATE_POLICY");

    // Starts at 1 because NONE, an absent attribute and an unknown text all keep code 0.
    for (int code = 1; code < 6; ++code)
    {
        if (policy == C_policyString[code])
        {
            duplicatePolicy = code;
            break;
        }
    }

    if (displayFormat.isEmpty())
    {
        int decimals = 0;

        for (int k = 0; k <= (int) precision; ++k)
        {
            // Finds the smallest power of ten above the step, since finer digits would not change
            // from one step to the next. With precision 2, a step of 1 stops at k = 1 and gives 2
            // decimals, a step of 10 stops at k = 2 and gives 1, and a step of 100 finds none and
            // gives 0.
            if (std::pow (10.0, k) > (double) rawStep)
            {
                decimals = juce::jmin ((int) precision - k + 1, (int) precision);
                break;
            }
        }

        static const char* const formats[] = { "%.0f", "%.1f", "%.2f", "%.3f" };
        displayDecimals = (decimals >= 1 && decimals <= 3) ? decimals : 0;
        displayFormat = formats[displayDecimals];
    }

    return result;
}

juce::String XParameterDefinition::XconvertRawValueToDisplayString (juce::int32 raw) const
{
    // The unsigned cast turns -1 into 4294967295, so one comparison limits raw to 0 to 256. A
    // value without a text is shown as a number.
    if ((juce::uint32) raw <= 256u && mapString)
        if (auto* text = stringMap[(juce::int64) raw])
            return *text;

    return XCLocale::Xformatted (displayFormat.toRawUTF8(), (double) raw / std::pow (10.0, (double) precision));
}

double XParameterDefinition::XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (juce::int32 raw) const
{
    const auto value = (double) raw / std::pow (10.0, (double) precision);

    // Half goes away from zero on both sides: 2.5 gives floor (3.0) = 3 and -2.5 gives ceil (-3.0)
    // = -3. With one decimal, -1.25 becomes -12.5, then -13, then -1.3.
    if (displayDecimals <= 0)
        return value < 0 ? std::ceil (value - 0.5) : std::floor (value + 0.5);

    const auto scale = std::pow (10.0, (double) displayDecimals);
    return value < 0 ? std::ceil (value * scale - 0.5) / scale : std::floor (value * scale + 0.5) / scale;
}

//==============================================================================
juce::uint32 XDSPParameterDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XParameterDefinition::XloadXML (element);

    if (element == nullptr)
        return result;

    micPreamp = XXMLUtility::XreadFlag (element, "MIC_PRE_PARAM");
    hardwareLogicOutput = XXMLUtility::XreadFlag (element, "HW_LOGIC_OUT_PARAM");
    usbControl = XXMLUtility::XreadFlag (element, "USB_CTL_PARAM");
    limit = XXMLUtility::XreadFlag (element, "LIMIT");

    const auto mini = XXMLUtility::XreadText (element, "MINI_CONTROL_TYPE");
    // Any other text, or none, gives 0.
    miniControlType = mini == "MINI_CONTROL_DIAL" ? 1 : mini == "MINI_CONTROL_BUTTON" ? 2 : mini == "MINI_CONTROL_DIAL_BUTTON" ? 3 : 0;

    thirdPartyType = (juce::uint8) XXMLUtility::XreadInt (element, "THIRD_TYPE");
    thirdPartyStringType = (juce::uint8) XXMLUtility::XreadInt (element, "THIRD_STRING_TYPE");
    thirdPartyToggle = XXMLUtility::XreadFlag (element, "THIRD_TOGGLE");
    thirdPartyIncrement = XXMLUtility::XreadFlag (element, "THIRD_INC");
    return result;
}
