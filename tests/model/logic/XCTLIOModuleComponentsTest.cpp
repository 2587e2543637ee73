#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

/** The bridges with a proxy of the test's own bound by the driver. */
class XCTLIOModuleComponentsTest : public LogicTest
{
protected:
    XCTLIOModuleComponent* bridge (QueltoObjectID id)
    {
        auto* b = block<XCTLIOModuleComponent> (id);
        wire (*b);
        return b;
    }

    bool openWithProxy()
    {
        proxy.XsetProxyOnlineStatus (true);
        return open (300, [this] (XCTLIOModuleComponent&) { return XDSPProxyHold (&proxy); });
    }

    LogicFixtures::RecordingProxy proxy;
};

TEST_F (XCTLIOModuleComponentsTest, LogicBridgeSendsTheRawRangeEndsAndFollowsTheDevice)
{
    auto* b = bridge (C_lin);
    b->dspMinimum = 0;
    b->dspMaximum = 1;
    ASSERT_TRUE (openWithProxy());
    EXPECT_EQ (b->XgetBoundProxy(), &proxy);

    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/255/0/0=1" }));
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray());
    ASSERT_EQ (proxy.sent.size(), 2);   // sent again; the proxy drops the equal value itself
    EXPECT_EQ ((int) proxy.sent[1], 1);

    proxy.report (5);
    EXPECT_EQ (pass(), juce::StringArray());   // still true: already valid and unchanged
    proxy.report (0);
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=0" }));
    EXPECT_FALSE ((bool) value (out (0)));

    // Without a bound proxy nothing is written or sent.
    driver.XcloseEvaluation();
    proxy.sent.clear();
    ASSERT_TRUE (open (300, [] (XCTLIOModuleComponent&) { return XDSPProxyHold(); }));
    EXPECT_EQ (pass ({ { in (0), false } }), juce::StringArray());
    EXPECT_TRUE (proxy.sent.isEmpty());
}

TEST_F (XCTLIOModuleComponentsTest, NumericBridgeMapsBetweenControlAndRawRanges)
{
    auto* b = dynamic_cast<XCTLNumericIOModuleComponent*> (bridge (C_nin));
    ASSERT_NE (b, nullptr);
    b->uiMinimum = 0.0;
    b->uiMaximum = 100.0;
    b->dspMinimum = 0;
    b->dspMaximum = 1000;
    ASSERT_TRUE (openWithProxy());

    EXPECT_EQ (pass ({ { in (0), 25.0 } }), juce::StringArray ({ "9/255/0/0=25" }));
    EXPECT_EQ ((int) proxy.sent.getLast(), 250);

    proxy.report (500);
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=50" }));
    EXPECT_DOUBLE_EQ ((double) value (out (0)), 50.0);
    EXPECT_EQ (pass(), juce::StringArray());

    // A range of zero width maps to the other range's minimum instead of dividing by zero.
    b->uiMaximum = b->uiMinimum = 7.0;
    EXPECT_EQ (b->XcontrolToRaw (99.0), 0);
    b->dspMaximum = b->dspMinimum = 3;
    EXPECT_EQ (b->XrawToControl (500), 7.0);
    b->dspMinimum = -2147483647;
    b->dspMaximum = 2147483647;
    b->uiMinimum = 0.0;
    b->uiMaximum = 1.0;
    EXPECT_EQ (b->XcontrolToRaw (1.0e9), 2147483647);

    // A value goes out as the decimal it reads as, and one read back goes out as it came in.
    b->uiMinimum = 0.0;
    b->uiMaximum = 10.0;
    b->dspMinimum = -100;
    b->dspMaximum = 0;

    for (int raw = -100; raw <= 0; ++raw)
    {
        EXPECT_EQ (b->XcontrolToRaw ((raw + 100) / 10.0), raw) << raw;
        EXPECT_EQ (b->XcontrolToRaw (b->XrawToControl (raw)), raw) << raw;
    }
}

TEST_F (XCTLIOModuleComponentsTest, BinaryBridgeSendsBytesAndRepeatsWhatTheDeviceHolds)
{
    bridge (C_bin);
    ASSERT_TRUE (openWithProxy());
    EXPECT_EQ (pass ({ { in (0), bytesValue ("01ab") } }), juce::StringArray ({ "9/255/0/0=01ab" }));
    ASSERT_EQ (proxy.sent.size(), 1);
    EXPECT_EQ (proxy.sent[0].getBinaryData()->getSize(), 2u);

    proxy.report (bytesValue ("ff"));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=ff" }));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=ff" }));

    // An offline proxy is not written to.
    proxy.XsetProxyOnlineStatus (false);
    EXPECT_EQ (pass ({ { in (0), bytesValue ("02") } }), juce::StringArray ({ "9/255/0/0=02" }));
    EXPECT_EQ (proxy.sent.size(), 1);
}

TEST_F (XCTLIOModuleComponentsTest, NumericBridgeSendsAValueReadBackAsItCame)
{
    auto* b = dynamic_cast<XCTLNumericIOModuleComponent*> (bridge (C_nin));
    ASSERT_NE (b, nullptr);

    // Over every raw value of each range, also where the control value's decimal does not end
    // (1 of 0..3 over 0..1 is 0.3333333333333333): a value read back goes out as it came.
    struct Range { double uiMinimum, uiMaximum; int dspMinimum, dspMaximum; };
    const Range ranges[] = {
        { 0.0, 100.0, 0, 255 }, { 0.0, 1.0, 0, 3 }, { -1.0, 1.0, 0, 255 }, { 0.0, 0.3, 0, 7 }, { -80.0, 12.0, 0, 1023 },
        { 0.0, 7.0, 0, 65535 }, { 0.0, 1.0, -32768, 32767 }, { 20.0, 20000.0, 0, 1000 }, { 0.0, 100.0, 0, 1000 },
        { -12.5, 12.5, -100, 100 }, { 0.0, 10.0, -100, 0 }, { 10.0, 0.0, 0, 255 },
    };

    for (const auto& r : ranges)
    {
        b->uiMinimum = r.uiMinimum;
        b->uiMaximum = r.uiMaximum;
        b->dspMinimum = r.dspMinimum;
        b->dspMaximum = r.dspMaximum;
        int cameBack = 0;

        for (int raw = r.dspMinimum; raw <= r.dspMaximum; ++raw)
            cameBack += b->XcontrolToRaw (b->XrawToControl (raw)) == raw ? 1 : 0;

        EXPECT_EQ (cameBack, r.dspMaximum - r.dspMinimum + 1) << r.uiMinimum << ".." << r.uiMaximum << " over " << r.dspMinimum << ".." << r.dspMaximum;
    }

    // Typed decimals still go out as the decimals they are, cut beyond the raw scale.
    b->uiMinimum = 0.0;
    b->uiMaximum = 10.0;
    b->dspMinimum = 0;
    b->dspMaximum = 100;
    EXPECT_EQ (b->XcontrolToRaw (2.3), 23);
    EXPECT_EQ (b->XcontrolToRaw (2.35), 23);
    EXPECT_EQ (b->XcontrolToRaw (-0.05), 0);

    // Just beyond the ends a value lands on the end, although the neighbour outside the device's
    // range has it as its way back (4 of 0..3 over 0..1 reads as 1.3333333333333333, whose
    // decimal maps to 3.99...).
    b->uiMaximum = 1.0;
    b->dspMaximum = 3;
    EXPECT_EQ (b->XcontrolToRaw (b->XrawToControl (4)), 3);
    EXPECT_EQ (b->XcontrolToRaw (b->XrawToControl (-1)), 0);

    // The device's value is sent back at each pass as it was: cut one lower, 11 walked down to 7.
    b->uiMaximum = 100.0;
    b->dspMaximum = 255;
    ASSERT_TRUE (openWithProxy());

    for (int pass = 0; pass < 5; ++pass)
    {
        proxy.report (proxy.sent.isEmpty() ? 11 : (int) proxy.sent.getLast());
        this->pass();
        ASSERT_FALSE (proxy.sent.isEmpty());
        EXPECT_EQ ((int) proxy.sent.getLast(), 11) << "pass " << pass;
    }
}
