/*
 * Puts one dial with a stub proxy through the dialog's XsetupDialog and reads back the fields of
 * the shared screen, C_nativeScreen. The stub builds its write text from the value it receives, so
 * an expected string such as "0a 40 " shows which value was asked for. Each test gets the dialog
 * from XgetInstance before it touches the screen, and repeats XsetupDialog whenever the dial
 * changes. Only the last test opens a window and uses the mouse.
 */
#include "dialogs/XZidadidNativeControlStringDialog.h"
#include "dialogs/support/DialogWindowDriver.h"
#include "model/panels/PanelFixtures.h"

// The native command strings of an online control: which sections show for a value the unit
// only reports, the strings taken from the control's proxy as a snapshot of its value, and the
// dialog in a real window.

namespace NativeStringTestSupport
{
    /** A proxy that answers the strings with the value it was given. */
    class StringProxy : public PanelFixtures::PanelRecordingDSPProxy
    {
    public:
        // The trailing space belongs to the text, and the tests compare it exactly: a value of -20
        // gives "0a -20 ".
        void XobtainDSPWriteCommandString (juce::var value, juce::String& text) override { text = "0a " + value.toString() + " "; }
        void XobtainDSPReadCommandString (juce::String& text) override { text = "0b 01 "; }
    };
}

using namespace NativeStringTestSupport;

class XZidadidNativeControlStringDialogTest : public PanelFixtures::PanelTest
{
protected:
    /** A dial on the gain module, online through a string proxy. */
    XControlBaseComponent* onlineDial()
    {
        auto* dial = addControl (112000);
        bindGain (*dial);
        auto* proxy = proxiesMade.add (new StringProxy());
        // The lambda ignores its argument and returns the same stub for every request. It passes a
        // raw pointer, and ownership stays with proxiesMade.
        recordInto (*dial, [proxy] (juce::int64) { return proxy; });
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns void and cannot stand in
        // a helper that returns a pointer.
        EXPECT_TRUE (dial->xremapAllDSPProxy());
        return dial;
    }

    void TearDown() override
    {
        // Teardown runs from user to used: the dialogs that were set up with the dial go first,
        // then the project, and last the stubs whose raw pointers were handed out.
        XBaseDialog::XdeleteAllDialogs();
        project.reset();
        proxiesMade.clear();
        PanelTest::TearDown();
    }

    juce::OwnedArray<StringProxy> proxiesMade;
};

TEST_F (XZidadidNativeControlStringDialogTest, SectionsShowByWhetherTheUnitOnlyReportsTheValue)
{
    auto* dial = onlineDial();
    // The comma expression calls XgetInstance for its side effect, drops the result and only then
    // reads the static screen pointer.
    auto* screen = (XZidadidNativeControlStringDialog::XgetInstance(), XZidadidNativeControlStringDialog::C_nativeScreen);

    // The layout adds up in steps of 90: a 90 high top part, then 90 for each section shown. Both
    // sections give 90 + 90 + 90 = 270 with read at 180; read alone moves up to 90 and gives 180.
    // The readTop of the last row is not compared, since its read is false.
    const struct
    {
        const char* name;
        bool control, reportedOnly;
        bool write, read;
        int readTop, height;
    } cases[] = {
        { "settable value", true, false, true, true, 180, 270 },
        { "value the unit only reports", true, true, false, true, 90, 180 },
        { "no control", false, false, false, false, 100, 90 },
    };

    for (const auto& c : cases)
    {
        dial->periodicBroadcast = c.reportedOnly;
        // The rows share one dial and one screen, so a later row also shows that a section from
        // the row before was taken away.
        XZidadidNativeControlStringDialog::XsetupDialog (c.control ? dial : nullptr);
        EXPECT_EQ (screen->writeShown, c.write) << c.name;
        EXPECT_EQ (screen->readShown, c.read) << c.name;
        // No window is open here, so the test combines the field's own visible flag with its
        // parent instead of using isShowing.
        EXPECT_EQ (screen->writeField.isVisible() && screen->writeField.getParentComponent() == screen, c.write) << c.name;
        EXPECT_EQ (screen->readField.isVisible() && screen->readField.getParentComponent() == screen, c.read) << c.name;
        EXPECT_EQ (screen->getHeight(), c.height) << c.name;

        if (c.read)
        {
            EXPECT_EQ (screen->readTop, c.readTop) << c.name;
            // The field starts 75 from the left and leaves 70 free on the right, 145 together.
            // With readTop at 90 its y is 110.
            EXPECT_EQ (screen->readField.getBounds(), juce::Rectangle<int> (75, c.readTop + 20, screen->getWidth() - 145, 40)) << c.name;
            EXPECT_EQ (screen->readField.getText(), "0b 01 ") << c.name;
            EXPECT_FALSE (screen->readField.isEnabled()) << c.name;
        }

        if (c.write)
        {
            EXPECT_EQ (screen->writeTop, 90) << c.name;
            EXPECT_FALSE (screen->writeField.isEnabled()) << c.name;
            EXPECT_TRUE (screen->writeField.isMultiLine()) << c.name;
        }
        else
        {
            // Checks the string itself, as a text left from the settable row could otherwise stay
            // behind the hidden field.
            EXPECT_TRUE (screen->writeString.isEmpty()) << c.name;
        }
    }
}

TEST_F (XZidadidNativeControlStringDialogTest, TheWriteStringIsASnapshotOfTheControlsValue)
{
    auto* dial = onlineDial();
    XZidadidNativeControlStringDialog::XgetInstance();
    auto* screen = XZidadidNativeControlStringDialog::C_nativeScreen;

    dial->dspValue = -20;
    XZidadidNativeControlStringDialog::XsetupDialog (dial);
    EXPECT_EQ (screen->writeField.getText(), "0a -20 ");

    // A later value shows only when the dialog is set up again.
    dial->dspValue = 40;
    EXPECT_EQ (screen->writeField.getText(), "0a -20 ");
    XZidadidNativeControlStringDialog::XsetupDialog (dial);
    EXPECT_EQ (screen->writeField.getText(), "0a 40 ");

    // Without a bound proxy both strings are empty.
    dial->xdetachAllDSPProxy();
    XZidadidNativeControlStringDialog::XsetupDialog (dial);
    EXPECT_EQ (screen->writeField.getText(), "");
    EXPECT_EQ (screen->readField.getText(), "");
}

TEST_F (XZidadidNativeControlStringDialogTest, ARealWindowShowsTheStringsAndOkClosesWithOne)
{
    DialogWindowDriver driver;
    RecordingResultListener listener;
    auto* dial = onlineDial();
    dial->dspValue = 7;

    auto* dialog = XZidadidNativeControlStringDialog::XgetInstance();
    XZidadidNativeControlStringDialog::XsetupDialog (dial);
    dialog->XshowDialog ("Control Object Native Control String", true, false, 6);
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);

    // The fields take no typing.
    auto& screen = *XZidadidNativeControlStringDialog::C_nativeScreen;
    driver.click (screen.writeField);
    EXPECT_EQ (screen.writeField.getText(), "0a 7 ");
    const auto image = screen.createComponentSnapshot (screen.getLocalBounds());
    // The sampled point is x 76 and y 90 + 21 + 30 = 141, counted from the write section's top at
    // 90.
    EXPECT_EQ (image.getPixelAt (76, 90 + 21 + 30).getARGB(), 0xff9a9a9au) << "the fields' grey";

    driver.click (dialog->okButton);
    ASSERT_TRUE (listener.waitForResult());
    // The 6 passed to XshowDialog comes back as the first number and Ok's 1 as the second.
    // Comparing the whole vector also shows that closing reported just once.
    EXPECT_EQ (listener.results, (std::vector<std::pair<int, int>> { { 6, 1 } }));
}
