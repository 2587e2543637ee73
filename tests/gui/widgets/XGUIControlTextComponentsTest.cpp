#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlTextComponents.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/core/XObjectFactory.h"
#include "services/XLiteral.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "support/TestLockedFolder.h"

#include <gtest/gtest.h>

namespace
{
    /** A script editor on the gain module's level: offline into the module, or online into a
        recording proxy. */
    class XGUIControlScriptEditorTest : public WidgetFixtures::WidgetTest
    {
    protected:
        XGUIControlCTLTextEditorComponent* editorView (const juce::String& stored, bool online)
        {
            control = addControl<XControlCTLTextEditorComponent> (116006);
            bindGain (*control);
            control->dspValue = stored;

            if (! online)
            {
                control->dataValueMode = QUELTO_CONTROL_OFFLINE;
                control->xattachOfflineDSPModule (gain);
            }

            auto* view = place<XGUIControlCTLTextEditorComponent> (control, 10, 10, 420, 300);

            if (online)
                proxy = operateOnline (*view, *control);

            return view;
        }

        static bool submitPending (XGUIControlCTLTextEditorComponent& view)
        {
            const auto colour = view.submitButton.findColour (juce::TextButton::buttonColourId);
            EXPECT_EQ (view.submitButton.isEnabled(), view.codeModified);
            EXPECT_EQ (colour, view.codeModified ? juce::Colours::pink : juce::Colours::lightgrey);
            return view.codeModified;
        }

        juce::String moduleValueOf (XControlBaseComponent& c)
        {
            juce::var value;
            gain->XgetCurrentValues()->XgetValue ((juce::int32) c.XgetFirstParameter()->XgenerateParamKey(), value);
            return value.toString();
        }

        static void type (XGUIControlCTLTextEditorComponent& view, const juce::String& text)
        {
            view.document.insertText (view.document.getNumCharacters(), text);
        }

        XControlCTLTextEditorComponent* control = nullptr;
        PanelFixtures::PanelRecordingDSPProxy* proxy = nullptr;
    };
}

TEST_F (XGUIControlScriptEditorTest, DesigningStoresEveryEditInTheControlWithItsLineBreaksEscaped)
{
    // The stored form's backslash-r pairs are line breaks in the editor.
    auto* view = editorView ("a = 1\\r\nb = 2", false);
    EXPECT_EQ (view->document.getAllContent(), "a = 1\r\nb = 2");
    EXPECT_FALSE (submitPending (*view));

    // One typed character stores the whole text at once, CRs escaped again.
    type (*view, "\r\nc");
    EXPECT_EQ (control->dspValue.toString(), "a = 1\\r\nb = 2\\r\nc");
    EXPECT_EQ (moduleValueOf (*control), "a = 1\\r\nb = 2\\r\nc");
    EXPECT_FALSE (submitPending (*view));

    // A refresh from the control hands it nothing (no empty text on the way).
    control->xattachOfflineDSPModule (nullptr);
    clearLog();
    view->XobtainDataFromModel();
    view->XcontrolComponentValueChangedHandler (control);
    EXPECT_EQ (countLog ("XupdateNetworkDSPValue"), 0);
    EXPECT_EQ (view->document.getAllContent(), "a = 1\r\nb = 2\r\nc");
}

TEST_F (XGUIControlScriptEditorTest, OnlineEditsWaitForSubmitWhichSendsTheWholeTextOnce)
{
    // Going online refreshes the view from the control (delivered through the message queue).
    auto* view = editorView ("x", true);
    drainMessageQueue();
    EXPECT_EQ (view->document.getAllContent(), "x");
    EXPECT_FALSE (submitPending (*view));

    type (*view, "1");
    EXPECT_TRUE (submitPending (*view));
    type (*view, "\r\n2");
    EXPECT_TRUE (proxy->written.isEmpty());

    view->submitButton.triggerClick();
    drainMessageQueue();
    ASSERT_EQ (proxy->written.size(), 1);
    EXPECT_EQ (proxy->written[0].toString(), "x1\\r\n2");
    EXPECT_FALSE (submitPending (*view));

    // A value from the unit replaces the text and drops the pending state.
    type (*view, "3");
    EXPECT_TRUE (submitPending (*view));
    control->dspValue = "from unit";
    view->XcontrolComponentValueChangedHandler (control);
    EXPECT_EQ (view->document.getAllContent(), "from unit");
    EXPECT_FALSE (submitPending (*view));
    EXPECT_EQ (proxy->written.size(), 1);
}

TEST_F (XGUIControlScriptEditorTest, LoadingAFileReplacesTheTextAsOneEdit)
{
    const auto script = folder.child ("blink.lua");
    const char scriptBytes[] = "on = true\r\nprint(\"\xc3\xa9t\xc3\xa9\")";
    ASSERT_TRUE (script.replaceWithData (scriptBytes, sizeof (scriptBytes) - 1));
    const auto empty = folder.child ("empty.lua");
    ASSERT_TRUE (empty.create());
    const auto broken = folder.child ("broken.lua");
    ASSERT_TRUE (broken.replaceWithData ("ok\xff\xfe", 4));

    // Offline: stored at once, in the stored form.
    auto* view = editorView ("old", false);
    boxes.answer (1, script.getFullPathName());
    view->loadButton.triggerClick();
    drainMessageQueue();
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::openFile);
    EXPECT_EQ (boxes.requests[0].pattern, "*.lua");
    EXPECT_EQ (control->dspValue.toString(), juce::String (juce::CharPointer_UTF8 ("on = true\\r\nprint(\"\xc3\xa9t\xc3\xa9\")")));
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, folder.get());

    // Cancelled, empty or missing: nothing changes. Bytes that are not UTF-8 arrive replaced.
    for (auto answer : { juce::String(), empty.getFullPathName(), folder.child ("gone.lua").getFullPathName() })
    {
        boxes.answer (answer.isEmpty() ? 0 : 1, answer);
        view->loadButton.triggerClick();
        drainMessageQueue();
        EXPECT_TRUE (control->dspValue.toString().startsWith ("on = true")) << answer;
    }

    boxes.answer (1, broken.getFullPathName());
    view->loadButton.triggerClick();
    drainMessageQueue();
    EXPECT_EQ (control->dspValue.toString(), juce::String (juce::CharPointer_UTF8 ("ok\xef\xbf\xbd\xef\xbf\xbd")));

    // Online: the loaded text waits for Submit.
    auto* online = editorView ("old", true);
    boxes.answer (1, script.getFullPathName());
    online->loadButton.triggerClick();
    drainMessageQueue();
    EXPECT_TRUE (submitPending (*online));
    EXPECT_TRUE (proxy->written.isEmpty());
    EXPECT_EQ (control->dspValue.toString(), "old");
}

TEST_F (XGUIControlScriptEditorTest, SavingWritesTheTextAsItStandsAndAFailedSaveKeepsTheOldFile)
{
    auto* view = editorView ("line 1\\r\nline 2", false);
    const auto scripts = folder.child ("scripts");
    ASSERT_TRUE (scripts.createDirectory());
    const auto target = scripts.getChildFile ("saved.lua");
    ASSERT_TRUE (target.replaceWithData ("older and longer content", 24));

    boxes.answer (1, target.getFullPathName());
    view->saveButton.triggerClick();
    drainMessageQueue();
    EXPECT_EQ (boxes.requests.back().kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_TRUE (boxes.requests.back().warnAboutOverwriting);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (target.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "line 1\r\nline 2");
    EXPECT_EQ (control->dspValue.toString(), "line 1\\r\nline 2");

    // A folder that refuses new files: the save fails, says so, and the old file stays.
    auto locked = std::make_unique<TestLockedFolder::Locked> (scripts);
    ASSERT_TRUE (locked->locked());
    type (*view, "\r\nline 3");
    boxes.requests.clear();
    boxes.answer (1, target.getFullPathName());
    view->saveButton.triggerClick();
    drainMessageQueue();
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_TRUE (boxes.requests[1].message.contains (target.getFullPathName()));
    juce::MemoryBlock kept;
    ASSERT_TRUE (target.loadFileAsData (kept));
    EXPECT_EQ (kept.toString(), "line 1\r\nline 2");
    EXPECT_EQ (countLog ("xsaveToFile: cannot write"), 1);

    // The warning is the message table's, in the user's language.
    EXPECT_EQ (boxes.requests[1].message, "Error saving the script to \"" + target.getFullPathName() + "\".");
    const auto language = XLiteral::C_CurrentLanguage.load();
    XLiteral::C_CurrentLanguage = 3;
    boxes.requests.clear();
    boxes.answer (1, target.getFullPathName());
    view->saveButton.triggerClick();
    drainMessageQueue();
    XLiteral::C_CurrentLanguage = language;
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].message, juce::String (juce::CharPointer_UTF8 ("Fehler beim Speichern des Skripts in \xe2\x80\x9e"))
                                              + target.getFullPathName() + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x9c.")));
}

TEST_F (XGUIControlScriptEditorTest, ANonControllableEditorShowsNoSubmitOrLoadAndStartsAtTheTop)
{
    control = addControl<XControlCTLTextEditorComponent> (116006);
    bindGain (*control);
    control->nonControllable = true;
    control->loadFromFile = false;
    auto* view = place<XGUIControlCTLTextEditorComponent> (control, 10, 10, 420, 300);
    EXPECT_FALSE (view->submitButton.isVisible());
    EXPECT_FALSE (view->loadButton.isVisible());
    EXPECT_FALSE (view->codeEditor->isEnabled());
    EXPECT_EQ (view->codeEditor->getBounds(), juce::Rectangle<int> (2, 2, 416, 295));

    // Without LOAD_FILE a resize leaves the buttons where they were.
    const auto before = view->submitButton.getBounds();
    view->setSize (500, 400);
    EXPECT_EQ (view->submitButton.getBounds(), before);
    EXPECT_EQ (view->codeEditor->getBounds(), juce::Rectangle<int> (2, 2, 496, 395));

    // A controllable one with LOAD_FILE: the row of buttons over the editor.
    auto* other = addControl<XControlCTLTextEditorComponent> (116006);
    bindGain (*other);
    auto* shown = place<XGUIControlCTLTextEditorComponent> (other, 10, 320, 420, 300);
    EXPECT_TRUE (shown->loadButton.isVisible());
    EXPECT_EQ (shown->loadButton.getBounds(), juce::Rectangle<int> (140, 2, 130, 30));
    EXPECT_EQ (shown->codeEditor->getBounds(), juce::Rectangle<int> (2, 37, 416, 261));
    EXPECT_EQ (shown->getWidth(), 420);
}

TEST_F (XGUIControlScriptEditorTest, TextBoxesShowTheValueAndSendTypedTextAsItStands)
{
    auto* box = addControl<XControlTextBoxComponent> (116004);
    ASSERT_NE (box, nullptr);
    bindGain (*box);
    box->dspValue = "Lobby";
    box->fontSize = 12;
    auto* view = place<XGUIControlTextBoxComponent> (box, 10, 10, 120, 30);
    proxy = operateOnline (*view, *box);
    EXPECT_EQ (view->label.getText(), "Lobby");
    EXPECT_EQ (view->label.getBounds(), view->getLocalBounds());
    EXPECT_TRUE (view->label.isEditableOnDoubleClick());

    // A committed text goes to the unit unchanged, and the label shows the control's value.
    view->label.setText (" Hall 2 ", juce::sendNotificationSync);
    ASSERT_EQ (proxy->written.size(), 1);
    EXPECT_EQ (proxy->written[0].toString(), " Hall 2 ");
    EXPECT_EQ (view->label.getText(), " Hall 2 ");

    // A value from the unit replaces the text; a non-controllable box cannot be edited.
    box->dspValue = "Foyer";
    view->XcontrolComponentValueChangedHandler (box);
    EXPECT_EQ (view->label.getText(), "Foyer");
    box->nonControllable = true;
    view->XobtainDataFromModel();
    EXPECT_FALSE (view->label.isEditableOnDoubleClick());

    // "Detail Config" for a generic binding of kind 3 and a super user only; never for others.
    const bool superUser = XSystemSetting::C_Singleton.superUser;
    XSystemSetting::C_Singleton.superUser = true;
    XPropertyDataList ownList;
    ASSERT_TRUE (view->XloadPropertyAttributes (ownList, true, false));
    EXPECT_FALSE (ownList.XgetPropertyData (XGUIControlComponent::C_detailConfigProperty).present);
    auto* generic = addControl<XControlTextBoxComponent> (116004);
    generic->bindingType = QUELTO_CONTROL_GENERIC;
    generic->parameters.add (new XDSPGenericParameterID());
    auto* genericView = place<XGUIControlTextBoxComponent> (generic, 10, 50, 120, 30);
    XPropertyDataList genericList;
    ASSERT_TRUE (genericView->XloadPropertyAttributes (genericList, true, false));
    EXPECT_TRUE (genericList.XgetPropertyData (XGUIControlComponent::C_detailConfigProperty).present);
    XSystemSetting::C_Singleton.superUser = superUser;
}

//==============================================================================
namespace
{
    /** Control-logic value boxes on the gain module's level, operated online into a recording
        proxy; warnings are answered by the fixture's message boxes. */
    class XGUIControlValueBoxTest : public WidgetFixtures::WidgetTest
    {
    protected:
        struct Box
        {
            XControlCTLTextBoxComponent* control = nullptr;
            XGUIControlCTLTextBoxComponent* view = nullptr;
            PanelFixtures::PanelRecordingDSPProxy* proxy = nullptr;
        };

        Box box (int valueForm, int conversion, const juce::var& value, int longest = -1)
        {
            Box b;
            b.control = addControl<XControlCTLTextBoxComponent> (116005);
            EXPECT_NE (b.control, nullptr);
            bindGain (*b.control);
            b.control->valueForm = valueForm;
            b.control->hexConversion = conversion;
            b.control->longestText = longest;
            b.view = place<XGUIControlCTLTextBoxComponent> (b.control, 10, 10 + 30 * placed++, 160, 24);
            EXPECT_NE (b.view, nullptr);
            b.proxy = operateOnline (*b.view, *b.control);
            b.control->dspValue = value;
            b.view->XobtainDataFromModel();
            return b;
        }

        static juce::var bytes (std::initializer_list<juce::uint8> list)
        {
            juce::MemoryBlock block;

            for (auto byte : list)
                block.append (&byte, 1);

            return block;
        }

        /** Commits a text as the in-place editor does. */
        static void type (Box& b, const juce::String& text) { b.view->label.setText (text, juce::sendNotificationSync); }

        juce::String lastWarning() const { return boxes.requests.empty() ? juce::String() : boxes.requests.back().message; }

        int placed = 0;
    };
}

TEST_F (XGUIControlValueBoxTest, TypedTextIsReadByTheValueTypeAndRefusedTextNeverReachesTheUnit)
{
    // What each typed text sends (nothing: "-"), and the warning it brings, if any.
    struct Case { int form; juce::String typed; juce::String sent; int literal; };
    const Case cases[] = {
        { 3, "12.39", "12.3", 0 },     { 3, "100", "100.0", 0 },   { 3, "100.01", "-", 393 },
        { 3, "-1", "-", 393 },         { 3, "abc", "-", 0 },       { 3, "0.05", "0.0", 0 },
        { 1, "12abc", "12", 0 },       { 1, " -7", "-7", 0 },      { 1, "abc", "-", 0 },
        { 1, "99999999999", "2147483647", 0 },                     { 1, "-", "-", 0 },
        { 2, "3.5e2", "350.0", 0 },    { 2, ".5", "0.5", 0 },      { 2, "x1", "-", 0 },
        { 2, "1e999", "-", 0 },
        { 5, "10.0.0.7", "10.0.0.7", 0 }, { 5, "192.168.1.256", "-", 394 }, { 5, "10.0.0", "-", 394 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("type " + juce::String (c.form) + " \"" + c.typed + "\"");
        auto b = box (c.form, 0, c.form == 5 ? juce::var ("10.0.0.1") : juce::var (1));
        const auto shown = b.view->label.getText();
        const auto warningsBefore = boxes.requests.size();
        clearLog();
        type (b, c.typed);

        if (c.sent == "-")
        {
            EXPECT_TRUE (b.proxy->written.isEmpty());
            EXPECT_EQ (b.view->label.getText(), shown) << "the refused text vanishes";
        }
        else
        {
            ASSERT_EQ (b.proxy->written.size(), 1);
            EXPECT_EQ (b.proxy->written[0].toString(), c.sent);
            EXPECT_EQ (b.proxy->written[0].isDouble(), c.form == 2 || c.form == 3);
        }

        if (c.literal != 0)
        {
            ASSERT_EQ (boxes.requests.size(), warningsBefore + 1);
            EXPECT_EQ (lastWarning(), XLiteral::XgetLiteral (c.literal));
        }
        else
        {
            EXPECT_EQ (boxes.requests.size(), warningsBefore);
        }

        // A text without a number is refused with a log line instead of sending 0.
        if (c.sent == "-" && c.literal == 0)
            EXPECT_EQ (countLog ("no number in"), 1);
    }
}

TEST_F (XGUIControlValueBoxTest, TextsAndBytesShowInHexOrASCIIByTheModeAndItsRules)
{
    // Bytes in ASCII mode: shown as text while clean; an unclean value shows hex at once, the
    // button follows at the next refresh from the model.
    auto ascii = box (4, 2, bytes ({ 0x48, 0x69 }));
    EXPECT_EQ (ascii.view->label.getText(), "Hi");
    EXPECT_EQ (ascii.view->modeButton.getButtonText(), "ASCII");
    EXPECT_TRUE (ascii.view->modeButton.isVisible());
    EXPECT_EQ (ascii.view->label.getBounds(), juce::Rectangle<int> (0, 0, 120, 24));
    EXPECT_EQ (ascii.view->modeButton.getBounds(), juce::Rectangle<int> (120, 1, 39, 22));
    ascii.control->dspValue = bytes ({ 0x48, 0x0a });
    ascii.view->XcontrolComponentValueChangedHandler (ascii.control);
    EXPECT_EQ (ascii.view->label.getText(), "48 0a");
    EXPECT_EQ (ascii.view->modeButton.getButtonText(), "ASCII");
    ascii.view->XobtainDataFromModel();
    EXPECT_EQ (ascii.view->modeButton.getButtonText(), "Hex");

    // ASCII only: unprintable bytes as full stops, no button, its strip kept.
    auto only = box (4, 3, bytes ({ 0x41, 0x0d, 0xc3 }));
    EXPECT_EQ (only.view->label.getText(), "A..");
    EXPECT_FALSE (only.view->modeButton.isVisible());
    EXPECT_EQ (only.view->label.getWidth(), 120);

    // No conversion: bytes in hex, texts plain, the label over the whole box.
    auto plain = box (4, 0, bytes ({ 0x01, 0xab }));
    EXPECT_EQ (plain.view->label.getText(), "01 ab");
    EXPECT_FALSE (plain.view->modeButton.isVisible());
    EXPECT_EQ (plain.view->label.getBounds(), juce::Rectangle<int> (0, 0, 160, 24));
    EXPECT_EQ (box (0, 0, "ABC").view->label.getText(), "ABC");

    // A text in hex mode shows its bytes; typed hex pairs send the text they spell.
    auto hexText = box (0, 1, "ABC");
    EXPECT_EQ (hexText.view->label.getText(), "41 42 43");
    type (hexText, "48 69");
    ASSERT_EQ (hexText.proxy->written.size(), 1);
    EXPECT_EQ (hexText.proxy->written[0].toString(), "Hi");
    EXPECT_EQ (hexText.view->label.getText(), "48 69");

    // Other types show their value in their form; an unknown type leaves the label alone.
    EXPECT_EQ (box (1, 1, 42).view->label.getText(), "42");
    EXPECT_EQ (box (3, 1, 12.5).view->label.getText(), "12.5");
    EXPECT_EQ (box (2, 1, 1234567.0).view->label.getText(), "1234567") << "every digit, not 1.23457e+06";
    EXPECT_EQ (box (5, 1, "10.0.0.1").view->label.getText(), "10.0.0.1");
    auto unknown = box (6, 1, "x");
    EXPECT_EQ (unknown.view->label.getText(), "");
}

TEST_F (XGUIControlValueBoxTest, TheModeButtonSwitchesOnlyToALineOfSevenBitText)
{
    // Bytes holding a byte above 0x7F stay in hex, with the warning.
    auto high = box (4, 1, bytes ({ 0x80, 0x41 }));
    EXPECT_TRUE (high.view->hexMode);
    high.view->modeButton.triggerClick();
    drainMessageQueue();
    EXPECT_TRUE (high.view->hexMode);
    EXPECT_EQ (lastWarning(), XLiteral::XgetLiteral (392));
    EXPECT_EQ (high.view->modeButton.getButtonText(), "Hex");

    // Clean bytes switch to ASCII and back; hex never refuses.
    auto clean = box (4, 1, bytes ({ 0x4f, 0x4b }));
    EXPECT_EQ (clean.view->label.getText(), "4f 4b");
    clean.view->buttonClicked (&clean.view->modeButton);
    EXPECT_FALSE (clean.view->hexMode);
    EXPECT_EQ (clean.view->label.getText(), "OK");
    EXPECT_EQ (clean.view->modeButton.getButtonText(), "ASCII");
    clean.view->buttonClicked (&clean.view->modeButton);
    EXPECT_TRUE (clean.view->hexMode);
    EXPECT_EQ (clean.view->label.getText(), "4f 4b");

    // A text value: its own bytes decide (plain 7-bit text switches, other text does not).
    auto text = box (0, 1, "Hi");
    text.view->buttonClicked (&text.view->modeButton);
    EXPECT_FALSE (text.view->hexMode);
    EXPECT_EQ (text.view->label.getText(), "Hi");
    const auto warnings = boxes.requests.size();
    auto accented = box (0, 1, juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")));
    EXPECT_EQ (accented.view->label.getText(), "63 61 66 c3 a9");
    accented.view->buttonClicked (&accented.view->modeButton);
    EXPECT_TRUE (accented.view->hexMode);
    EXPECT_EQ (boxes.requests.size(), warnings + 1);
}

TEST_F (XGUIControlValueBoxTest, TypedBytesAreHeldToTheLongestTextAndEqualBytesAreNotSentAgain)
{
    // Hex entry: the three bytes go once; the same bytes typed again are dropped by the control.
    auto hex = box (4, 1, bytes ({}));
    type (hex, "0a 1B ff");
    ASSERT_EQ (hex.proxy->written.size(), 1);
    ASSERT_NE (hex.proxy->written[0].getBinaryData(), nullptr);
    EXPECT_EQ (*hex.proxy->written[0].getBinaryData(), *bytes ({ 0x0a, 0x1b, 0xff }).getBinaryData());
    EXPECT_EQ (hex.view->label.getText(), "0a 1b ff");
    type (hex, "0A 1B FF");
    EXPECT_EQ (hex.proxy->written.size(), 1);

    // ASCII entry with at most 32 characters: 33 bring the warning naming 32, 32 are sent.
    auto ascii = box (4, 2, bytes ({ 0x41 }), 32);
    const auto longest = juce::String::repeatedString ("x", 32);
    type (ascii, longest + "y");
    EXPECT_TRUE (ascii.proxy->written.isEmpty());
    EXPECT_EQ (lastWarning(), XLiteral::XgetLiteral (492) + "32 Characters");
    EXPECT_EQ (ascii.view->label.getText(), "A");
    type (ascii, longest);
    ASSERT_EQ (ascii.proxy->written.size(), 1);
    EXPECT_EQ (ascii.proxy->written[0].getBinaryData()->toString(), longest);

    // Texts are held to the same limit.
    auto text = box (0, 0, "a", 4);
    type (text, "hello");
    EXPECT_TRUE (text.proxy->written.isEmpty());
    type (text, "hell");
    ASSERT_EQ (text.proxy->written.size(), 1);

    // A non-controllable box cannot be edited; the factory builds the view for its ID.
    auto locked = box (1, 0, 5);
    locked.control->nonControllable = true;
    locked.view->XobtainDataFromModel();
    EXPECT_FALSE (locked.view->label.isEditableOnDoubleClick());
    EXPECT_TRUE (box (1, 0, 5).view->label.isEditableOnDoubleClick());
    auto built = XObjectFactory::XcreateOwned<XGUIControlCTLTextBoxComponent> (501318, nullptr, static_cast<XBaseObject*> (locked.control));
    EXPECT_NE (built, nullptr);
}
