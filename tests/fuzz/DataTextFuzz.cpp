// Fuzzes the readers of number texts that users bring from other programs: an FIR coefficient
// file as a spreadsheet or an editor writes it. A refusal hands over nothing; what is taken is
// finite. (The message table stands empty here, so the refusals' texts are not judged.)
#include "services/XUtility.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<float> values;
    juce::String error;

    if (XUtility::XreadFIRCoefficients (data, size, values, error))
    {
        for (const auto value : values)
            if (! std::isfinite (value))
                __builtin_trap();
    }
    else if (! values.empty())
    {
        __builtin_trap();
    }

    return 0;
}
