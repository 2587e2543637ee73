#pragma once

#include "ids/XDSP3rdPartyParameterID.h"
#include "model/panels/XControlBaseComponent.h"

#include <memory>

namespace ThirdPartyDialogTestSupport
{
    /** A TCP text parameter: "VOL=0042" then CR, the value in bytes 5 to 8, read as "GET VOL"
        with the reply "VOL=nnnn". */
    inline void configure (XDSP3rdPartyParameterID& p)
    {
        bool changed = false;
        p.XsetEndByteType (X3RDPARTY_END_CR, changed);
        p.XsetWriteRawString ("VOL=0042", changed);
        p.XsetReadEnable (true, changed);
        p.XsetReadRawString ("GET VOL", changed);
        p.XsetReadResultRawString ("VOL=0000", changed);
        p.XsetReadResultValueField (5, 4);
        p.XsetValueFormat (X3RDPARTY_VALUE_DECIMAL_TEXT);
        p.WRITE_VALUE_START = 5;
        p.WRITE_VALUE_LENGTH = 4;
        p.DSP_MIN = 0;
        p.DSP_MAX = 100;
        p.IP = "127.0.0.1";
        p.PORT = 5000;
    }

    /** A control of the given class bound to such a parameter. */
    template <typename Control>
    std::unique_ptr<Control> boundControl()
    {
        auto control = std::make_unique<Control>();
        control->bindingType = QUELTO_CONTROL_3RD_PARTY;
        auto* parameter = new XDSP3rdPartyParameterID();
        configure (*parameter);
        control->parameters.add (parameter);
        return control;
    }

    inline XDSP3rdPartyParameterID& parameterOf (XControlBaseComponent& control)
    {
        return *dynamic_cast<XDSP3rdPartyParameterID*> (control.XgetFirstParameter());
    }

    /** The parameter's element as it would be saved. */
    inline juce::String savedForm (XDSP3rdPartyParameterID& p)
    {
        juce::MemoryOutputStream out;
        p.XupdateDSPParamXML (&out);
        return out.toString();
    }

    inline int selectedIds (const juce::ComboBox& box)
    {
        return box.getSelectedId();
    }

    inline juce::Array<int> itemIds (const juce::ComboBox& box)
    {
        juce::Array<int> ids;

        for (int i = 0; i < box.getNumItems(); ++i)
            ids.add (box.getItemId (i));

        return ids;
    }
}
