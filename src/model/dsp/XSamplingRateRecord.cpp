#include "model/dsp/XSamplingRateRecord.h"

#include "model/dsp/XSchematicContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"

namespace
{
    constexpr XLabelTextID samplingRateLabel = 200;   // the sheet's name of the rate's row

    juce::String rateName (juce::int32 rate)
    {
        return juce::isPositiveAndBelow (rate, 3) ? XSystemSetting::C_samplingRateName[rate] : juce::String (rate);
    }
}

XSamplingRateRecord::XSamplingRateRecord (XSchematicContainer& changed, juce::int32 rateBefore, juce::int32 rateAfter)
    : design (&changed), before (rateBefore), after (rateAfter)
{
}

void XSamplingRateRecord::XrestoreAfterUndo (juce::StringArray& notRestored)
{
    auto* schematic = dynamic_cast<XSchematicContainer*> (design.get());

    if (schematic == nullptr)
        return;

    if (schematic->samplingRate != after)
    {
        // The row's name without the colon the sheet puts after it (a full-width one in Chinese).
        const juce::String rowEnd (juce::CharPointer_UTF8 (" :\xef\xbc\x9a"));
        auto* owner = dynamic_cast<const XNamedComponent*> (schematic->parent);
        notRestored.add (XLiteral::XformatLiteral (XMessageRow::undoCardSettingKept,
                                                   { XLabelText::XgetLabel (samplingRateLabel).trimCharactersAtEnd (rowEnd),
                                                     owner != nullptr ? owner->name : schematic->name, rateName (schematic->samplingRate) }));
        return;
    }

    schematic->XapplySamplingRate (before);

    // The modules' marks follow the rate, silently: an undo shows nothing but what it could not do.
    if (auto* device = dynamic_cast<XBaseDevice*> (const_cast<XBaseObject*> (schematic->parent)))
    {
        juce::String ignored;
        schematic->XreValidateDSPModule (device->XgetDevicePhysicalProcessorName(), ignored);
    }
}
