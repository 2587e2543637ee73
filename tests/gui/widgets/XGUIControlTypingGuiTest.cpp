#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlDialComponent.h"
#include "gui/widgets/XGUIControlTextComponents.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlPresetComponents.h"

#include <gtest/gtest.h>

// Values typed into the value labels of a dial and both text boxes in a real window, operated
// online, while the unit's answers and periodic reads go on arriving: none of them closes the
// editor a double click opened or loses what is being typed; Return sends the typed text and
// Escape shows the value that came meanwhile.

namespace
{
    class XGUIControlTypingGuiTest : public WidgetFixtures::WidgetWindowTest
    {
    protected:
        /** A value the unit reports for a control, as it reaches the control through its proxy. */
        static void report (XControlBaseComponent& control, PanelFixtures::PanelRecordingDSPProxy& proxy, const juce::var& value)
        {
            juce::var reported (value);
            proxy.XsetProxyOnlineStatus (true);
            proxy.XupdateUIObject (reported);
            proxy.XsetValueValid();
            control.changeListenerCallback (&proxy);
        }

        /** A double click on the middle of a label, through the window's peer. */
        void doubleClick (juce::Label& label)
        {
            const auto at = window->getLocalPoint (&label, label.getLocalBounds().getCentre());
            time += 1000; // apart from the last click
            mouse (at, {});

            for (int i = 0; i < 2; ++i)
            {
                mouse (at, WidgetFixtures::leftButton);
                mouse (at, {});
            }

            drainMessageQueue();
        }
    };
}

TEST_F (XGUIControlTypingGuiTest, AValueArrivingWhileTheUserTypesLeavesTheTypingAloneAndShowsOnceItEnds)
{
    // A dial on parameter 1 (-100.0..100.0 dB in tenths), a text box and a whole-number value box.
    auto* dial = addControl<XControlDialComponent> (112000);
    ASSERT_NE (dial, nullptr);
    bindTest (*dial, 1);
    dial->dialType = 2;
    dial->fontSize = 10;
    auto* dialView = place<XGUIControlDialComponent> (dial, 10, 10, 80, 120);
    auto* dialProxy = operateOnline (*dialView, *dial);
    dial->XupdateNetworkDSPValue (0);

    auto* text = addControl<XControlTextBoxComponent> (116004);
    ASSERT_NE (text, nullptr);
    bindGain (*text);
    text->dspValue = "Lobby";
    auto* textView = place<XGUIControlTextBoxComponent> (text, 120, 10, 120, 30);
    auto* textProxy = operateOnline (*textView, *text);

    auto* number = addControl<XControlCTLTextBoxComponent> (116005);
    ASSERT_NE (number, nullptr);
    bindGain (*number);
    number->valueForm = 1;
    auto* numberView = place<XGUIControlCTLTextBoxComponent> (number, 120, 60, 160, 24);
    auto* numberProxy = operateOnline (*numberView, *number);
    number->dspValue = 1;
    numberView->XobtainDataFromModel();

    ASSERT_NO_FATAL_FAILURE (showWindow());

    struct Case
    {
        const char* name;
        XControlBaseComponent& control;
        PanelFixtures::PanelRecordingDSPProxy& proxy;
        juce::Label& label;
        juce::var arriving;
        juce::String typed, sent;
        std::function<juce::String()> shown;   // what the label shows once the arrived value is taken
    };
    const Case cases[] = {
        { "dial", *dial, *dialProxy, *dialView->valueLabel, -250, "-3", "-30", [dial] { return dial->XgetDisplayString(); } },
        { "text box", *text, *textProxy, textView->label, "Foyer", "Hall", "Hall", [] { return juce::String ("Foyer"); } },
        { "value box", *number, *numberProxy, numberView->label, 7, "12", "12", [] { return juce::String ("7"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.proxy.written.clear();

        // Typed after a double click; a value arrives before Return.
        doubleClick (c.label);
        auto* editor = c.label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << "the double click opened no editor";
        editor->selectAll();
        editor->insertTextAtCaret (c.typed);
        report (c.control, c.proxy, c.arriving);
        drainMessageQueue();
        ASSERT_EQ (c.label.getCurrentTextEditor(), editor) << "the arriving value closed the editor";
        EXPECT_EQ (editor->getText(), c.typed);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        drainMessageQueue();
        ASSERT_EQ (c.proxy.written.size(), 1);
        EXPECT_EQ (c.proxy.written[0].toString(), c.sent);

        // Typing given up with Escape: the value that arrived meanwhile shows, nothing is sent.
        c.proxy.written.clear();
        doubleClick (c.label);
        editor = c.label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << "the double click opened no editor";
        editor->selectAll();
        editor->insertTextAtCaret ("99");
        report (c.control, c.proxy, c.arriving);
        drainMessageQueue();
        ASSERT_EQ (c.label.getCurrentTextEditor(), editor) << "the arriving value closed the editor";
        editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_TRUE (pumpUntil ([&] { return ! c.label.isBeingEdited() && c.label.getText() == c.shown(); }))
            << c.label.getText() << " instead of " << c.shown();
        EXPECT_TRUE (c.proxy.written.isEmpty());
    }
}
