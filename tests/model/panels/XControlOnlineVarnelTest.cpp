// Controls online against a simulated Varnel unit on loopback: the value a dial is set to goes
// out through the shared DSP proxy as the unit's "Set", and what the unit reports (pushed for a
// subscribed target, or read back) moves every control bound to the same parameter.

#include "ids/XDSPQueltoParameterID.h"
#include "model/panels/PanelFixtures.h"
#include "model/panels/XControlBaseComponent.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/VarnelDSPUnitFixture.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XDSPQueltoProxy.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "support/TestDefinitions.h"

namespace
{
    constexpr QueltoObjectID dialID = 112009;

    /** The gain module's "Gain" (-80.0 .. 12.0 dB, one decimal) on the unit, module 7, channel 1,
        of the module type given (1: the unit pushes the values of subscribed targets). */
    XDSPQueltoParameterID* gainOn (juce::uint64 unitID, int moduleType)
    {
        auto* parameter = new XDSPQueltoParameterID();
        parameter->XsetDevicePhysicalID (unitID);
        parameter->XsetDSPType (QUELTO_DSP_VARNEL);
        parameter->XsetModuleDefinitionName (juce::String ("Level__0"));
        parameter->XsetModulePermID (7);
        parameter->XsetDSPModType ((juce::uint8) moduleType);
        parameter->XsetDSPChannelID (1);
        parameter->XsetDSPAuxID (0);
        parameter->XsetDSPParamID (0);
        parameter->XregenerateProxyKey();
        parameter->XregenerateParamKey();
        return parameter;
    }
}

class XControlOnlineVarnelTest : public VarnelDSPUnitFixture
{
protected:
    XControlOnlineVarnelTest() : VarnelDSPUnitFixture (0x001C2A0C0D01ull) {}

    void TearDown() override
    {
        for (auto& control : controls)
            control->XremoveControlListener (&views);

        controls.clear();
        VarnelDSPUnitFixture::TearDown();
    }

    /** A dial bound to the unit's gain, online with the proxy the manager hands it. */
    XControlBaseComponent& boundDial (int moduleType)
    {
        auto dial = XObjectFactory::XcreateOwned<XControlBaseComponent> (dialID, nullptr);
        EXPECT_NE (dial, nullptr);
        dial->bindingType = QUELTO_CONTROL_DSP;
        EXPECT_TRUE (dial->XaddDSPParameter (gainOn (unit->deviceID, moduleType)));
        EXPECT_TRUE (dial->xremapAllDSPProxy());
        dial->XaddControlListener (&views);
        controls.push_back (std::move (dial));
        return *controls.back();
    }

    /** The value the unit holds for the control's target, "" when it was never set. */
    std::string unitValue (XControlBaseComponent& control)
    {
        auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (control.parameters.getFirst());
        return parameter != nullptr ? unit->value (parameter->XgetControlString().toStdString()) : std::string();
    }

    /** The words the unit's control port received, keep-alives and identity requests aside. */
    std::vector<std::string> controlWords()
    {
        std::vector<std::string> words;

        for (auto& r : unit->received())
            if (r.channel == "control" && r.message.word != "KeepAlive" && r.message.word != "DevInfo")
                words.push_back (r.message.word);

        return words;
    }

    PanelFixtures::ControlViewRecorder views;
    std::vector<std::unique_ptr<XControlBaseComponent>> controls;
};

TEST_F (XControlOnlineVarnelTest, ADialsValueReachesTheUnitAndItsPushedReportMovesTheOtherControl)
{
    auto& dial = boundDial (1);
    auto& second = boundDial (1);

    // Both controls hold the one proxy of the unit's parameter and subscribe through it once.
    ASSERT_EQ (dial.proxies.size(), 1);
    EXPECT_EQ (dial.proxies[0], second.proxies[0]);
    EXPECT_EQ (dial.proxies[0]->XgetUseCount(), 2);
    EXPECT_TRUE (dial.periodicBroadcast);
    dial.XsubscribeVarnelDSPValueUpdate (true);
    second.XsubscribeVarnelDSPValueUpdate (true);
    const auto target = dynamic_cast<XDSPQueltoParameterID*> (dial.parameters[0])->XgetControlString().toStdString();
    EXPECT_EQ (target, "/DSP/Level__0/7/1/1/0/0");
    ASSERT_TRUE (pumpUntil ([&] { return unit->subscriptions() == std::vector<std::string> { target }; }));

    // The user turns the dial to -10.5 dB: the unit is set to the raw value.
    dial.XupdateNetworkDSPValue (-105);
    ASSERT_TRUE (pumpUntil ([&] { return unitValue (dial) == "-105"; }));
    EXPECT_EQ (controlWords(), std::vector<std::string> { "Set" });

    // Once the write has ended, the unit reports another value on its own: the second control
    // shows it and tells its views (a report that comes while a write is under way is dropped:
    // the user's value is on its way).
    ASSERT_TRUE (pumpUntil ([&] { return dial.proxies[0]->XgetProxyState() == XDSPProxy::C_stateIdle; }));
    const int changesBefore = views.valueChanges;
    unit->setValue (target, "-250");
    ASSERT_TRUE (pumpUntil ([&] { return second.displayRawValue == -250 && dial.displayRawValue == -250; }));
    EXPECT_GT (views.valueChanges, changesBefore);
    EXPECT_EQ ((int) second.dspValue, -250);

    // Both controls let go: the unit stops pushing.
    dial.XsubscribeVarnelDSPValueUpdate (false);
    second.XsubscribeVarnelDSPValueUpdate (false);
    ASSERT_TRUE (pumpUntil ([&] { return unit->subscriptions().empty(); }));
}

TEST_F (XControlOnlineVarnelTest, AValueChangedOnTheUnitIsReadBackIntoEveryControl)
{
    // A gain the unit does not push: a control asks for it, both show what the unit holds.
    auto& dial = boundDial (0);
    auto& second = boundDial (0);
    EXPECT_FALSE (dial.periodicBroadcast);
    dial.XupdateNetworkDSPValue (40);
    ASSERT_TRUE (pumpUntil ([&] { return unitValue (dial) == "40"; }));

    const auto target = dynamic_cast<XDSPQueltoParameterID*> (dial.parameters[0])->XgetControlString().toStdString();
    ASSERT_TRUE (pumpUntil ([&] { return dial.proxies[0]->XgetProxyState() == XDSPProxy::C_stateIdle; }));
    unit->setValue (target, "-600");
    dial.proxies[0]->XreadProxyDSPValueFromNetwork();
    ASSERT_TRUE (pumpUntil ([&] { return second.displayRawValue == -600 && dial.displayRawValue == -600; }));
    EXPECT_TRUE (unit->subscriptions().empty());

    auto words = controlWords();
    EXPECT_EQ (words, (std::vector<std::string> { "Set", "Get" }));
}
