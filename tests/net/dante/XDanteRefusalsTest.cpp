#include "net/NetTestSupport.h"
#include "net/dante/XDanteRefusals.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

/** What the Dante commands did not carry out, told to the user: once per turn of the message
    loop, or kept for a design push while it runs. */
class XDanteRefusalsTest : public NetFixture
{
protected:
    /** The warnings shown since the last call. */
    juce::StringArray shown()
    {
        drainMessageQueue();
        const auto texts = boxes.messages();
        boxes.requests.clear();
        return texts;
    }

    TestMessageBoxes boxes;
};

TEST_F (XDanteRefusalsTest, WhatOneTurnRefusesIsToldInOneWarningUnlessAPushKeepsIt)
{
    const auto& heading = XDanteRefusals::C_heading;

    // A mute of every transmit channel refused at once: one warning, each channel once.
    for (int round = 0; round < 2; ++round)
        for (int channel = 0; channel < 3; ++channel)
            XDanteRefusals::XtellChannelRefused ("amp", channel, DANTE_CHANNEL_TX_MUTE, DANTE_REFUSED_NOT_SENT);

    XDanteRefusals::XtellRenameRefused ("amp", "Amp-", "the Dante stack refused the name");
    EXPECT_TRUE (boxes.requests.empty()) << "told when the loop turns";
    EXPECT_EQ (shown(), juce::StringArray (heading + "\n\"amp\" Output 1, mute: refused before it was sent\n\"amp\" Output 2, mute: refused before it "
                                           "was sent\n\"amp\" Output 3, mute: refused before it was sent\n\"amp\" not renamed to \"Amp-\": the Dante "
                                           "stack refused the name"));
    ASSERT_EQ (boxes.requests.size(), 0u);

    // The lines name the side of each setting, channels counted from 1.
    struct Case
    {
        QueltoDanteChannelSetting setting;
        QueltoDanteRefusal reason;
        const char* line;
    };

    const Case cases[] = {
        { DANTE_CHANNEL_TX_LABEL, DANTE_REFUSED_BY_DEVICE, "\"amp\" Output 8, label: refused by the device" },
        { DANTE_CHANNEL_TX_ENABLE, DANTE_REFUSED_NO_ANSWER, "\"amp\" Output 8, enable: the device did not answer" },
        { DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_NOT_SENT, "\"amp\" Input 8, name: refused before it was sent" },
        { DANTE_CHANNEL_RX_MUTE, DANTE_REFUSED_BY_DEVICE, "\"amp\" Input 8, mute: refused by the device" },
        { DANTE_CHANNEL_RX_CONNECTION, DANTE_REFUSED_NO_ANSWER, "\"amp\" Input 8, subscription: the device did not answer" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XDanteRefusals::XchannelLine ("amp", 7, c.setting, c.reason), c.line);

    // While a push runs, its collection keeps them; what it takes is not told again, what it
    // leaves is told when it ends.
    {
        XDanteRefusals::XCollection push;
        XDanteRefusals::XtellChannelRefused ("desk", 0, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_BY_DEVICE);
        EXPECT_TRUE (shown().isEmpty());
        EXPECT_EQ (push.XtakeText(), heading + "\n\"desk\" Input 1, name: refused by the device");
        EXPECT_EQ (push.XtakeText(), juce::String());
        XDanteRefusals::XtellChannelRefused ("desk", 1, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_NO_ANSWER);
        EXPECT_TRUE (shown().isEmpty());
    }

    EXPECT_EQ (shown(), juce::StringArray (heading + "\n\"desk\" Input 2, name: the device did not answer"));

    // After the push, refusals are told on their own again.
    XDanteRefusals::XtellChannelRefused ("desk", 2, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_NO_ANSWER);
    EXPECT_EQ (shown(), juce::StringArray (heading + "\n\"desk\" Input 3, name: the device did not answer"));
}
