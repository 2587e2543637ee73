#include "net/NetTestSupport.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteRefusals.h"
#include "services/XSystemSetting.h"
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
    const auto heading = XDanteRefusals::XheadingText();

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

TEST_F (XDanteRefusalsTest, ACollectionThatEndsBeforeANewerOneLeavesTheNewerOneWhole)
{
    const auto heading = XDanteRefusals::XheadingText();

    // A second push begun while the first one's collection lives replaces it: the first ends
    // after the second began. The second, then the plain telling, take the refusals after it.
    auto first = std::make_unique<XDanteRefusals::XCollection>();
    XDanteRefusals::XtellChannelRefused ("desk", 0, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_BY_DEVICE);
    auto second = std::make_unique<XDanteRefusals::XCollection>();
    first.reset();
    EXPECT_TRUE (shown().isEmpty()) << "the newest collection keeps what the first left";

    XDanteRefusals::XtellChannelRefused ("desk", 1, DANTE_CHANNEL_RX_MUTE, DANTE_REFUSED_NO_ANSWER);
    EXPECT_EQ (second->XtakeText(), heading + "\n\"desk\" Input 1, name: refused by the device\n\"desk\" Input 2, mute: the device did not answer");
    second.reset();

    XDanteRefusals::XtellChannelRefused ("desk", 2, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_NO_ANSWER);
    EXPECT_EQ (shown(), juce::StringArray (heading + "\n\"desk\" Input 3, name: the device did not answer"));

    // Three, the middle one ending first.
    XDanteRefusals::XCollection outer;
    {
        auto middle = std::make_unique<XDanteRefusals::XCollection>();
        XDanteRefusals::XCollection inner;
        middle.reset();
        XDanteRefusals::XtellChannelRefused ("desk", 3, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_NO_ANSWER);
        EXPECT_EQ (inner.XtakeText(), heading + "\n\"desk\" Input 4, name: the device did not answer");
    }

    XDanteRefusals::XtellChannelRefused ("desk", 4, DANTE_CHANNEL_RX_NAME, DANTE_REFUSED_NO_ANSWER);
    EXPECT_EQ (outer.XtakeText(), heading + "\n\"desk\" Input 5, name: the device did not answer");
    EXPECT_TRUE (shown().isEmpty());
}

TEST_F (XDanteRefusalsTest, EveryReasonAndTheHeadingComeFromTheMessageTableInTheCurrentLanguage)
{
    // English: the reasons a channel setting is refused for, each named.
    struct Case
    {
        QueltoDanteRefusal reason;
        const char* english;
    };

    const Case cases[] {
        { DANTE_REFUSED_NOT_SENT, "refused before it was sent" },
        { DANTE_REFUSED_BY_DEVICE, "refused by the device" },
        { DANTE_REFUSED_NO_ANSWER, "the device did not answer" },
        { DANTE_REFUSED_NO_CHANNEL, "the device has no such channel" },
        { DANTE_REFUSED_TABLE_FULL, "not sent: for 10 s all 100 Dante requests in progress waited for their answers" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (XDanteRefusals::XchannelLine ("amp", 299, DANTE_CHANNEL_TX_LABEL, c.reason), "\"amp\" Output 300, label: " + juce::String (c.english));

    EXPECT_EQ (XDanteRefusals::XchannelLine ("amp", 199, DANTE_CHANNEL_RX_NAME, juce::String ("why")), "\"amp\" Input 200, name: why");

    // German and Simplified Chinese: heading, setting and reason in the language, the device's
    // name as the network gave it (a place holder in it stays as it is).
    XSystemSetting::C_Singleton.language = 3;
    XSystemSetting::XapplyLanguageToTextTables();
    XDanteRefusals::XtellChannelRefused ("amp-%1", 4, DANTE_CHANNEL_RX_MUTE, DANTE_REFUSED_NO_ANSWER);
    XDanteRefusals::XtellRenameRefused ("amp", "amp-2", XDanteBase::XrenameUnknownDeviceText());
    const auto german = shown();
    XSystemSetting::C_Singleton.language = 1;
    XSystemSetting::XapplyLanguageToTextTables();
    const auto chinese = XDanteRefusals::XchannelLine ("amp", 4, DANTE_CHANNEL_TX_MUTE, DANTE_REFUSED_BY_DEVICE);
    const auto chineseHeading = XDanteRefusals::XheadingText();
    XSystemSetting::C_Singleton.language = 0;
    XSystemSetting::XapplyLanguageToTextTables();

    ASSERT_EQ (german.size(), 1);
    const juce::String germanText (juce::CharPointer_UTF8 ("Diese Dante-\xc3\x84nderungen wurden nicht vorgenommen; jedes Ger\xc3\xa4t beh\xc3\xa4lt seine eigene Einstellung:\n"
                                                           "\"amp-%1\" Eingang 5 (Stummschaltung): das Ger\xc3\xa4t hat nicht geantwortet\n"
                                                           "\"amp\" nicht in \"amp-2\" umbenannt: das Ger\xc3\xa4t ist im Netzwerk nicht bekannt"));
    EXPECT_EQ (german[0], germanText);
    EXPECT_EQ (chineseHeading, juce::String (juce::CharPointer_UTF8 ("\xe4\xbb\xa5\xe4\xb8\x8b Dante \xe6\x9b\xb4\xe6\x94\xb9\xe6\x9c\xaa\xe5\xae\x8c\xe6\x88\x90\xef\xbc\x9b"
                                                                      "\xe5\x90\x84\xe8\xae\xbe\xe5\xa4\x87\xe4\xbf\x9d\xe7\x95\x99\xe5\x85\xb6\xe5\x8e\x9f\xe6\x9c\x89\xe8\xae\xbe\xe7\xbd\xae\xef\xbc\x9a")));
    EXPECT_TRUE (chinese.endsWith (juce::String (juce::CharPointer_UTF8 ("\xe9\x9d\x99\xe9\x9f\xb3\xef\xbc\x9a\xe8\xa2\xab\xe8\xae\xbe\xe5\xa4\x87\xe6\x8b\x92\xe7\xbb\x9d")))) << chinese;
}
