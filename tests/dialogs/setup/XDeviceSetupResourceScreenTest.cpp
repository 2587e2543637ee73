#include "dialogs/setup/SetupVarnelUnitFixture.h"
#include "dialogs/setup/XDeviceSetupResourceScreen.h"

#include <gtest/gtest.h>

// The Resource Usage tab on a simulated Varnel DSP unit: binding reads the unit's figures once and
// shows them as reported; units of other kinds, and units offline, get no read.

namespace
{
class XDeviceSetupResourceScreenTest
    : public SetupScreenFixture<XVarnelDSPDeviceProxy, XVarnelDSPPhysicalDevice, XDeviceSetupResourceScreen>
{
protected:
    XDeviceSetupResourceScreenTest() : SetupScreenFixture (0x001C2A0D0003ull, "GENERIC_VARNEL_DSP", "GENERIC_VARNEL_DSP") {}

    juce::StringArray shown() const
    {
        juce::StringArray texts;

        for (auto& l : screen.valueLabels)
            texts.add (l.getText());

        return texts;
    }
};

TEST_F (XDeviceSetupResourceScreenTest, BindingReadsTheFiguresOnceAndShowsThemAsReported)
{
    const char* targets[] = { "/CPU/DMDA/Used/1", "/CPU/DMDA/Used/2", "/CPU/PMDA/Used/1", "/CPU/PMDA/Used/2",
                              "/CPU/ExtMem/Used/1", "/CPU/ExtMem/Used/2", "/CPU/Temperature", "/CPU/DspErr/Write" };
    const char* values[] = { "35", "0", "71", "12", "2048", "-1", "-5", "3" };

    for (int i = 0; i < 8; ++i)
        unit->setValue (targets[i], values[i]);

    screen.setSize (576, 10);
    screen.XactivateScreen (device.get());
    EXPECT_EQ (screen.getHeight(), 310);

    // The read's status-flag event brings the figures; the temperature carries its "C".
    ASSERT_TRUE (pumpUntil ([&] { return shown()[6] == "-5C"; }));
    EXPECT_EQ (shown(), juce::StringArray ({ "35", "0", "71", "12", "2048", "-1", "-5C", "3" }));
    EXPECT_EQ (screen.valueLabels[1].getX(), 410); // core 2 at (576 - 245) / 2 + 245
    EXPECT_EQ (screen.valueLabels[0].getBounds(), juce::Rectangle<int> (245, 185, 100, 18));
    EXPECT_EQ (screen.valueLabels[6].getBounds(), juce::Rectangle<int> (245, 30, 100, 18));

    const auto lines = sent();
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (auto& l) { return l.find ("/CPU/Temperature") != std::string::npos; }), 1);
}

TEST_F (XDeviceSetupResourceScreenTest, OtherUnitsAndOfflineUnitsGetNoRead)
{
    // A unit of another kind: the red line, no labels, nothing asked.
    XPelorandPhysicalDevice other (proxy.get());
    screen.XactivateScreen (&other);
    EXPECT_FALSE (screen.XisValid());
    EXPECT_FALSE (screen.valueLabels[0].isVisible());
    screen.XdeviceStatusFlagChangedHandler (&other); // only repaints

    // Offline: the figures last stored, no read.
    setRecord ([] (XVarnelDeviceID& r) { r.resourceUsage[6] = 47; r.resourceUsage[0] = 35; });
    proxy->XsetProxyOnlineStatus (false);
    screen.XactivateScreen (device.get());
    EXPECT_TRUE (screen.XisValid());
    EXPECT_EQ (screen.valueLabels[6].getText(), "47C");
    EXPECT_EQ (screen.valueLabels[0].getText(), "35");
    screen.XdeActivateScreen();

    drainMessageQueue();
    EXPECT_TRUE (nothingSentOf ("Get"));

    // A Varnel DSP unit without a proxy shows zeros.
    XVarnelDSPPhysicalDevice bare;
    screen.XactivateScreen (&bare);
    EXPECT_EQ (screen.valueLabels[6].getText(), "0C");
    screen.XdeActivateScreen();
}
}
