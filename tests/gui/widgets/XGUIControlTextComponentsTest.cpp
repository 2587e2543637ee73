#include "WidgetFixtures.h"

#include "gui/widgets/XGUIControlTextComponents.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlPresetComponents.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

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
    const auto target = folder.child ("saved.lua");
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

    // The staging name taken by a folder: the save fails, says so, and the old file stays.
    ASSERT_TRUE (folder.child ("temp_saved.lua").getChildFile ("occupied").create());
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
