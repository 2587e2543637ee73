// A Varnel DSP unit's current-value buffer (about 1 MiB, 20,000 targets) applied to the DSP
// proxies: a repeat read (the proxies exist) against walking the same pairs and decoding their
// targets alone, in the same run; and the first read, which creates the proxies, at 5,000 and
// 20,000 targets, whose growth must stay close to linear.

#include "support/BenchReport.h"

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "services/XUtility.h"

#include <memory>
#include <vector>

namespace VarnelValueBench
{
    constexpr juce::uint64 C_unitID = 0x001C2A0D0001ull;

    /** target:value pairs of distinct parameters, each about 50 bytes. */
    std::vector<unsigned char> valueBuffer (int targets)
    {
        std::vector<unsigned char> buffer ((size_t) targets * 64 + 16);
        unsigned int position = 0;

        for (int i = 0; i < targets; ++i)
        {
            const auto target = "/DSP/PARAMETRIC_EQUALISER_BAND/" + juce::String (i / 64 + 1) + "/2/" + juce::String ((i / 8) % 8) + "/0/"
                              + juce::String (i % 8);
            XUtility::XaddNextTargetNumericDataToBuffer (buffer.data(), (unsigned int) buffer.size(), position, target, -1000 + i % 2000);
        }

        buffer.resize (position);
        return buffer;
    }

    std::unique_ptr<XVarnelDSPDeviceProxy> unitProxy()
    {
        auto* record = new XVarnelDeviceID();
        record->deviceID = C_unitID;
        return std::make_unique<XVarnelDSPDeviceProxy> (record);
    }

    /** Lets the unit's proxy and every DSP proxy go. */
    void release (std::unique_ptr<XVarnelDSPDeviceProxy>& unit)
    {
        unit.reset();
        XDSPProxyManager::XdeleteInstance();
    }

    const bool registered = []
    {
        const std::string repeat = "VarnelValueRepeat", first = "VarnelValueFirst";
        const std::string apply = "XVarnelDSPDeviceProxy::xapplyDeviceCurrentValueToDSPProxy";
        const std::string walk = "walk the pairs and decode their targets";

        const auto walkBody = [] (benchmark::State& state, int targets)
        {
            auto buffer = valueBuffer (targets);
            XDSPQueltoParameterID parameter;
            parameter.XsetDevicePhysicalID (C_unitID);
            parameter.XsetDSPType (QUELTO_DSP_VARNEL);
            int decoded = 0;

            for (auto _ : state)
            {
                unsigned int position = 0;
                unsigned char* target = nullptr;
                unsigned char* value = nullptr;
                unsigned int targetLength = 0, valueLength = 0;
                decoded = 0;

                while (XUtility::XobtainNextTargetDataPairFromBuffer (buffer.data(), (unsigned int) buffer.size(), position, target,
                                                                      targetLength, value, valueLength))
                {
                    if (parameter.XdecodeParameterFromControlString (XUtility::XdecodeUTF8 (target, targetLength)))
                    {
                        parameter.XregenerateProxyKey();
                        decoded += XUtility::XdecodeUTF8 (value, valueLength).isNotEmpty() ? 1 : 0;
                    }
                }
            }

            if (decoded != targets)
                state.SkipWithError ("the walk did not decode every target");

            BenchReport::setBytes (state, buffer.size());
        };

        BenchReport::add ({ repeat, apply, false, { 20000 }, [] (benchmark::State& state, int targets)
        {
            auto buffer = valueBuffer (targets);
            auto unit = unitProxy();
            unit->xapplyDeviceCurrentValueToDSPProxy (buffer.data(), (unsigned int) buffer.size());

            if (unit->XgetHeldDSPProxyCount() != targets)
                state.SkipWithError ("the first read did not make a proxy per target");

            for (auto _ : state)
                unit->xapplyDeviceCurrentValueToDSPProxy (buffer.data(), (unsigned int) buffer.size());

            BenchReport::setBytes (state, buffer.size());
            release (unit);
        } });

        BenchReport::add ({ repeat, walk, true, { 20000 }, walkBody });

        BenchReport::add ({ first, apply, false, { 5000, 20000 }, [] (benchmark::State& state, int targets)
        {
            auto buffer = valueBuffer (targets);

            for (auto _ : state)
            {
                auto unit = unitProxy();
                unit->xapplyDeviceCurrentValueToDSPProxy (buffer.data(), (unsigned int) buffer.size());

                state.PauseTiming();

                if (unit->XgetHeldDSPProxyCount() != targets)
                    state.SkipWithError ("the read did not make a proxy per target");

                release (unit);
                state.ResumeTiming();
            }

            BenchReport::setBytes (state, buffer.size());
        } });

        BenchReport::add ({ first, walk, true, { 5000, 20000 }, walkBody });

        BenchReport::atEnd ([] { XProxyProcessorPool::XdeleteInstance(); });
        BenchReport::target (repeat, apply, walk, 3.0);
        return BenchReport::target (first, apply, walk, 10.0, 1.1);
    }();
}
