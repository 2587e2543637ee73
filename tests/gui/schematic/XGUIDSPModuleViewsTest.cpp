/*
 * Drives the boxes that show DSP modules, I/O modules, cards, feedback and AW modules, and checks
 * their colours, popups, questions and file exchange. The fixture defines modules in XML, puts the
 * document into a project and opens a recording editor on it; a view is then found through its
 * model's component ID. A popup action ends as text in the editor's request list, as a change in
 * the model, or as a question put to boxes, whose answers are queued beforehand. The copy buffer,
 * the dialog listeners and the browse folder are static and are shared by the boxes, so tests set
 * or clear them before relying on them.
 */
#include "model/dsp/DSPFixtures.h"

#include "definitions/XAWDefinitions.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIDSPModuleComponent.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "model/dsp/XAWDSPModuleComponent.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XDSPIOModuleComponent.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "services/XSystemSetting.h"
#include "support/TestImages.h"
#include "support/TestMenus.h"

/** An editor that records the requests the boxes send it, and says whether a module's editor
    is open. */
class DSPViewRecordingEditor : public XBaseEditor
{
public:
    using XBaseEditor::XBaseEditor;

    // The overrides note the request and do nothing else. A box that asks to be deleted therefore
    // stays alive, and a test can send it further actions and compare the order of the requests.
    void XguiComponentDeleteRequestHandler() override     { requests.add ("delete"); }
    void XguiComponentCopyRequestHandler() override       { requests.add ("copy"); }
    void XguiComponentMoveToTopRequestHandler() override  { requests.add ("top"); }
    void XguiComponentMoveToBackRequestHandler() override { requests.add ("back"); }
    // The number is the preset's zero-based slot, not the number shown in the menu: slot 4 is
    // noted as "to preset 4", though the menu would label it (5).
    void XguiComponentCopyValueToPresetRequestHandler (unsigned short n) override { requests.add ("to preset " + juce::String (n)); }
    void XguiComponentRemovePresetRequestHandler (unsigned short n) override      { requests.add ("remove preset " + juce::String (n)); }
    void XguiComponentDestroyChildEditorRequestHandler (XBaseObject*) override    { requests.add ("close editor"); }
    void XguiComponentDoubleClickRequestHandler (XBaseObject*) override           { requests.add ("open editor"); }
    // Adds to the caller's answer instead of overwriting it: an opened that is already true stays
    // true, and editorOpen = false leaves it as it came.
    void XguiComponentCheckChildEditorOpenedHandler (XBaseObject*, bool& opened) override { opened = opened || editorOpen; }

    // Grows until a test clears it, so a later comparison also covers the requests noted earlier
    // in the same test.
    juce::StringArray requests;
    bool editorOpen = false;
};

// Gives each test a document inside a project, the module definitions and helpers to open the
// editor, select boxes and read popups. A test adds its modules, opens the editor and then looks
// up the views.
class XGUIDSPModuleViewsTest : public DSPFixtures::SchematicTest
{
protected:
    // These must match the ID attributes in the XML of SetUp, which are written out there as text
    // and do not follow a change made here.
    static constexpr QueltoObjectID firID = 20, exportID = 21, noPresetID = 22;

    void SetUp() override
    {
        // Has to come first, since the lines below already use the document and the folder of the
        // base fixture.
        DSPFixtures::SchematicTest::SetUp();
        // Before this the palette reads as 0, and the pixel checks would compare the boxes with
        // transparent black.
        XGUIConstant::XinitializeConstant();
        // The FIR test loads coefficients into parameter 6 and a configuration file into parameter
        // 41, so both have to be declared here.
        DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"20\" NAME=\"FIR\" IS_MULTI_FREQUENCY=\"TRUE\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>"
                                       "<DSP_PARAMETER ID=\"6\" NAME=\"Taps\" VT=\"4\" DEFAULT=\"00\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                                       "<DSP_PARAMETER ID=\"41\" NAME=\"Config\" VT=\"4\" DEFAULT=\"00\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/></DEFINITION>");
        // SUPPORT_EXPORT_CONFIG is what brings the two parameter file items into the popup. Level
        // defaults to 3, so the values 9 and 1 that the file test writes differ from an untouched
        // module.
        DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"21\" NAME=\"Exported\" SUPPORT_EXPORT_CONFIG=\"TRUE\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
                                       "<DSP_PARAMETER ID=\"0\" NAME=\"Level\" VT=\"0\" DEFAULT=\"3\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/></DEFINITION>");
        DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"22\" NAME=\"Fixed\" NO_PRESET=\"TRUE\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");
        project = make<XProjectContainer> (130001);
        // The presets are reached through this link. Tests set it to null to play a document
        // outside a project, and put it back afterwards.
        document->parent = project.get();
        // The setting is one object for the whole process; pointing it at the test's folder gives
        // the file actions a known start that the export test can compare with.
        XSystemSetting::C_Singleton.browseFolder = folder.get();
    }

    // Takes things down in the reverse order of their use: the editor's views refer to the
    // document's models, and the document's parent is the project. The constants go after the
    // views that paint with them, and the base fixture last.
    void TearDown() override
    {
        editor.reset();
        document.reset();
        project.reset();
        XMouseMoveEventFilter::XdeleteInstance();
        XGUIConstant::XreleaseConstant();
        DSPFixtures::SchematicTest::TearDown();
    }

    // May be called again after modules were added. The new editor is built before the assignment
    // deletes the old one, and every view pointer taken from the old one is dead afterwards, so
    // views must be looked up again.
    void openEditor()
    {
        document->containerWidth = 2000;
        document->containerHeight = 1500;
        editor = std::make_unique<DSPViewRecordingEditor> (document.get());
        editor->setSize (2000, 1500);
        editor->XinstantiateContainerGUIComponent();
    }

    // Makes a module with one input and one output. The boxes are 120 wide, so the default x of
    // 100 ends at 220 and a second module at x 400 stays clear of the first.
    XDSPCompilableComponent* addDSPModule (QueltoObjectID id, int x = 100, int y = 100)
    {
        auto* module = addModule<XDSPCompilableComponent> (id, 1, 1);
        module->x = x;
        module->y = y;
        module->width = 120;
        module->height = 80;
        return module;
    }

    // Gives null when the editor has no view for the model and also when the view is of another
    // class, so a null check on the result tests the class as well.
    template <typename View = XGUIDSPModuleComponent>
    View* viewOf (XBaseObject* model) { return dynamic_cast<View*> (editor->XgetChildComponent (model->componentID)); }

    /** The box selected alone on the canvas. */
    void selectOnly (XGUIDSPModuleComponent* view)
    {
        // The request handler adds to the selection, as the popup test uses to get two boxes
        // selected, so the old selection has to be dropped first.
        editor->xdeSelectAll();
        editor->XguiComponentMultipleSelectRequestHandler (view);
    }

    // Builds the menu afresh on each call, so the text shows the state of the model, the selection
    // and the presets at that moment.
    static juce::StringArray popupOf (XGUIDSPModuleComponent& view)
    {
        juce::PopupMenu menu;
        // An EXPECT, because an ASSERT returns without a value and can't be used in a function
        // that returns one.
        EXPECT_TRUE (view.XpreparePopup (&menu));
        return TestMenus::describe (menu);
    }

    const juce::StringArray& shown() { return editor->requests; }

    // The document's parent is set from this object's plain pointer, so the project has to outlive
    // the document; TearDown resets them in that order.
    std::unique_ptr<XProjectContainer> project;
    std::unique_ptr<DSPViewRecordingEditor> editor;
};

// The box reads the module's validity while painting: the second picture changes colour without a
// refresh of the view in between.
TEST_F (XGUIDSPModuleViewsTest, TheBoxIsColouredByValidityAndMarksThirdPartyControl)
{
    using C = XGUIConstant;
    auto* module = addDSPModule (DSPFixtures::gainID);
    openEditor();
    auto* view = viewOf (module);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->minimumWidth, 100);
    EXPECT_EQ (view->maximumWidth, 300);
    EXPECT_EQ (view->maximumHeight, 400);
    EXPECT_EQ (view->ioPointNameColour, juce::Colour (juce::Colours::white));

    // In the 120 x 80 box this is the middle column, ten pixels above the lower edge. The disabled
    // colour has alpha 0xB2, so its pixel would not match if an opaque ground had been painted
    // below it.
    const juce::Point<int> body { 60, 70 };
    EXPECT_EQ (TestImages::paintedImageOf (*view).getPixelAt (body.x, body.y), C::C_dspModuleDefaultBaseColour);
    module->valid = false;
    EXPECT_EQ (TestImages::paintedImageOf (*view).getPixelAt (body.x, body.y), C::C_dspModuleDisabledBaseColour);

    // The marker: a red dot in a white ring, in design mode only.
    view->Xset3rdPartyControlHighlightState (true);
    auto marked = TestImages::paintedImageOf (*view);
    EXPECT_EQ (marked.getPixelAt (6, 6), juce::Colour (juce::Colours::red));
    // The highlight state stays set, so the dot can only be gone because of the mode.
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
    EXPECT_NE (TestImages::paintedImageOf (*view).getPixelAt (6, 6), juce::Colour (juce::Colours::red));

    // In control mode the popup offers nothing, and still answers true.
    EXPECT_TRUE (popupOf (*view).isEmpty());
}

// Takes one box through the conditions that add, drop or disable popup items. The steps build on
// each other: each changes one thing from the state the step before it left.
TEST_F (XGUIDSPModuleViewsTest, ThePopupFollowsPresetsSelectionTheCopyBufferAndTheDefinition)
{
    auto* presets = project->XgetPresetContainer();
    ASSERT_NE (presets, nullptr);
    // Slots 0 and 2 are named and slot 1 is not. The menu shows only the named ones, with the item
    // ID 200 + slot and the label slot + 1, so slot 2 appears as "202 (3)".
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Morning", false));
    ASSERT_TRUE (presets->XaddProjectPresetData (2, "Evening", false));
    // The current preset is the one ticked in the submenu and the one the remove item refers to.
    presets->lastOfflinePreset = 0;

    auto* module = addDSPModule (DSPFixtures::gainID);
    auto* other = addDSPModule (DSPFixtures::gainID, 400);
    // Stores values for slot 0, which enables the remove item while slot 0 is current. Slot 2 gets
    // none, so the item goes off once slot 2 is current.
    ASSERT_TRUE (module->XsetCurrentValueToPreset (0));
    module->thirdPartyList = XDSP3rdPartyControlList::XcreateList (module, 0);

    // Three entries under different keys give the "(3 Items)" of the menu text; a repeated key
    // would replace an entry and lower the count.
    for (int key : { 1, 2, 3 })
    {
        auto config = std::make_unique<XDSP3rdPartyConfigData>();
        config->key = key;
        module->thirdPartyList->configs[key] = std::move (config);
    }

    openEditor();
    auto* view = viewOf (module);
    selectOnly (view);
    // The buffer is static and may still hold a copy from an earlier test, which could turn the
    // paste item on.
    XCompilableComponent::C_globalModuleParamCopyBuffer.moduleDefinitionName = {};

    // (A menu drops a separator in front of its first item.)
    const juce::StringArray expected {
        "[Save Module Values to Preset ...", "200 (1) - Morning (on)", "202 (3) - Evening", "-", "401 Create New Preset ...", "]",
        "80 Remove from Current Preset",
        "-", "81 Remove All 3rd Party Control Configuration - (3 Items)",
        "-", "82 Copy Parameters to Similar Module", "83 Paste Parameters from Similar Module (off)", "84 Reset Parameters to Default",
        "-", "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back"
    };
    // Compared as one text, so the order, the separators and the off marks all count, and a
    // failure shows both menus in full.
    EXPECT_EQ (popupOf (*view).joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Copied from a module of the same definition and shape: paste is offered; another band
    // count keeps it off.
    ASSERT_TRUE (other->XsetCurrentValueToParamCopyBuffer());
    EXPECT_TRUE (popupOf (*view).contains ("83 Paste Parameters from Similar Module"));
    // The definition name still matches after this; the different count alone has to switch paste
    // off.
    XCompilableComponent::C_globalModuleParamCopyBuffer.frequencyCount = 7;
    EXPECT_TRUE (popupOf (*view).contains ("83 Paste Parameters from Similar Module (off)"));

    // Two selected: the parameter items are off.
    editor->XguiComponentMultipleSelectRequestHandler (viewOf (other));
    const auto two = popupOf (*view);
    EXPECT_TRUE (two.contains ("82 Copy Parameters to Similar Module (off)"));
    EXPECT_TRUE (two.contains ("84 Reset Parameters to Default (off)"));

    // Another DSP family: no 3rd-party item; the current preset without values: remove is off.
    module->dspType = 1;
    // The view has to take over the new family from the model before the popup is built again.
    view->XobtainDataFromModel();
    presets->lastOfflinePreset = 2;
    const auto family = popupOf (*view);
    // Searches the joined text because contains on the list matches whole entries only, while here
    // no item may carry that ID, whatever its text.
    EXPECT_FALSE (family.joinIntoString ("|").contains ("81 "));
    EXPECT_TRUE (family.contains ("80 Remove from Current Preset (off)"));

    // Every slot of the family named: no new-preset item.
    module->dspType = 0;
    view->XobtainDataFromModel();

    // Fills the slots 0 to 69 of the family, skipping the two that already have names. The last
    // item is then 200 + 69 = 269, labelled (70), and an ID of 270 would mean a slot too many.
    for (int n = 0; n < 70; ++n)
        if (n != 0 && n != 2)
        {
            ASSERT_TRUE (presets->XaddProjectPresetData ((juce::uint16) n, "P" + juce::String (n), false));
        }

    const auto full = popupOf (*view);
    EXPECT_FALSE (full.contains ("401 Create New Preset ..."));
    EXPECT_TRUE (full.contains ("269 (70) - P69"));
    EXPECT_FALSE (full.joinIntoString ("|").contains ("270 "));

    // Outside a project, or with NO_PRESET: neither the submenu nor the remove item.
    document->parent = nullptr;
    // "Preset" occurs in both the submenu title and the remove item, so a single search covers the
    // two.
    EXPECT_FALSE (popupOf (*view).joinIntoString ("|").contains ("Preset"));
    document->parent = project.get();
    auto* fixed = addDSPModule (noPresetID, 100, 400);
    auto* exported = addDSPModule (exportID, 400, 400);
    // The two modules came after the first editor was opened, so it is opened anew; view belongs
    // to the old editor and must not be used from here on.
    openEditor();
    selectOnly (viewOf (fixed));
    EXPECT_FALSE (popupOf (*viewOf (fixed)).joinIntoString ("|").contains ("Preset"));

    // The definition offers parameter files.
    selectOnly (viewOf (exported));
    const auto files = popupOf (*viewOf (exported));
    EXPECT_TRUE (files.contains ("85 Export module config parameters to file ..."));
    EXPECT_TRUE (files.contains ("86 Import module config parameters from file ..."));
}

TEST_F (XGUIDSPModuleViewsTest, PopupActionsReachTheCanvasAndTheModule)
{
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (4, "Show", false));
    auto* module = addDSPModule (DSPFixtures::gainID);
    auto* other = addDSPModule (DSPFixtures::gainID, 400);
    openEditor();
    auto* view = viewOf (module);

    // 204 is the submenu item of slot 4, 200 + 4. The editor only records, so the box is still
    // there after the delete request.
    for (int id : { 40, 41, 42, 43, 204 })
        view->XperformPopupAction (id);

    EXPECT_EQ (shown(), (juce::StringArray { "delete", "copy", "top", "back", "to preset 4" }));

    // No current preset: removing does nothing; with one it is asked of the canvas.
    editor->requests.clear();
    // No preset is current yet. The later comparison finds a single entry, which shows that this
    // first call sent nothing.
    view->XperformPopupAction (80);
    project->XgetPresetContainer()->lastOfflinePreset = 4;
    view->XperformPopupAction (80);
    EXPECT_EQ (shown(), (juce::StringArray { "remove preset 4" }));

    // Parameters: copy from one module, paste into the other, reset to the defaults.
    module->XgetCurrentValues()->XsetValue (0, 0, 0, 0, juce::var (55));
    // The value 55 travels from module through the static copy buffer into other; both are gain
    // modules, so the paste is accepted.
    view->XperformPopupAction (82);
    viewOf (other)->XperformPopupAction (83);
    juce::var value;
    ASSERT_TRUE (other->XgetCurrentValues()->XgetValue (0, 0, 0, 0, value));
    EXPECT_EQ ((int) value, 55);
    // The reset brings back 0, which differs from the pasted 55, so the change is visible.
    viewOf (other)->XperformPopupAction (84);
    ASSERT_TRUE (other->XgetCurrentValues()->XgetValue (0, 0, 0, 0, value));
    EXPECT_EQ ((int) value, 0);

    // A failed copy or paste says so.
    boxes.requests.clear();
    // Without current values there is nothing to copy, which forces the failure branch.
    module->currentValues.reset();
    view->XperformPopupAction (82);
    // A definition name other than the target's makes the paste refuse, whatever the buffer still
    // holds.
    XCompilableComponent::C_globalModuleParamCopyBuffer.moduleDefinitionName = "Other";
    viewOf (other)->XperformPopupAction (83);
    // Stops here if a message is missing, before the entries are read by index.
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[0].message, "Error copying DSP module parameter value. Please try again.");
    EXPECT_EQ (boxes.requests[1].message, "Error trying to paste DSP module parameter value to module. Please try again.");
}

// Follows a box through the static list of dialog listeners: it joins when the dialog opens and
// has to leave on an answer, on a cancel and on its own deletion.
TEST_F (XGUIDSPModuleViewsTest, TheNewPresetAnswerIsHeardOnceAndNeverByADeletedBox)
{
    auto* module = addDSPModule (DSPFixtures::gainID);
    openEditor();
    auto* view = viewOf (module);

    view->XperformPopupAction (401);
    ASSERT_TRUE (XModalDialog::C_callbackListener.contains (view));
    // Plays the end of the dialog by hand. The first argument is the chosen slot, and -1 means
    // cancelled.
    XModalDialog::XdialogExitCallback (7, 1);
    EXPECT_EQ (shown(), (juce::StringArray { "to preset 7" }));
    EXPECT_FALSE (XModalDialog::C_callbackListener.contains (view));

    // Cancelled: the box leaves the listeners, and a later answer is not its business.
    view->XperformPopupAction (401);
    XModalDialog::XdialogExitCallback (-1, 1);
    // The requests are not cleared in between, so the single "to preset 7" below shows that
    // neither the cancel nor this late answer reached the box.
    XModalDialog::XdialogExitCallback (9, 1);
    EXPECT_EQ (shown(), (juce::StringArray { "to preset 7" }));

    // Outside a project nothing is asked.
    document->parent = nullptr;
    view->XperformPopupAction (401);
    EXPECT_FALSE (XModalDialog::C_callbackListener.contains (view));
    document->parent = project.get();

    // A box deleted while its dialog is open is never called.
    view->XperformPopupAction (401);
    // Deleting the editor deletes its boxes, and view with them. The box has to leave the list at
    // that point, or the call below would reach a deleted object.
    editor.reset();
    EXPECT_EQ (XModalDialog::C_callbackListener.size(), 0);
    XModalDialog::XdialogExitCallback (3, 1);
}

// Exports and imports through the popup, with success and failure on each side. The file's content
// before and after shows whether a failed action touched it.
TEST_F (XGUIDSPModuleViewsTest, ParameterFilesExportAtomicallyAndImportClosesTheEditor)
{
    auto* module = addDSPModule (exportID);
    openEditor();
    auto* view = viewOf (module);
    const auto subfolder = folder.get().getChildFile ("exports");
    ASSERT_TRUE (subfolder.createDirectory());
    const auto target = subfolder.getChildFile ("values.dspxml");
    // Existing content, so that the failed export has something it could destroy.
    ASSERT_TRUE (target.replaceWithText ("old"));

    // Cancelled: nothing happens and the folder stays.
    view->XperformPopupAction (85);
    // No answer was queued, and a question without one counts as cancelled.
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, folder.get());
    EXPECT_EQ (target.loadFileAsString(), "old");

    // A failing export keeps the old file (and the folder moves to the chosen one).
    module->XgetCurrentValues()->XsetValue (0, 0, 0, 0, juce::var (9));
    // Taking the values out of the module makes the export fail after the file was chosen. They
    // are kept here, with their 9, and put back for the good export.
    auto values = std::move (module->currentValues);
    boxes.requests.clear();
    boxes.answer (1, target.getFullPathName());
    view->XperformPopupAction (85);
    EXPECT_EQ (target.loadFileAsString(), "old");
    // The folder follows the choice of the file, not the success of the export.
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, subfolder);
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (boxes.requests[0].pattern, "*.dspxml");
    EXPECT_TRUE (boxes.requests[0].warnAboutOverwriting);
    EXPECT_EQ (boxes.requests[1].kind, XMessageBoxRequest::Kind::warning);

    // A good export replaces it and says where.
    module->currentValues = std::move (values);
    boxes.requests.clear();
    boxes.answer (1, target.getFullPathName());
    view->XperformPopupAction (85);
    EXPECT_TRUE (target.loadFileAsString().contains ("DSP_PARAMETER"));
    ASSERT_EQ (boxes.requests.size(), 2u);
    // The message names only the file, not its full path.
    EXPECT_EQ (boxes.requests[1].message, "Successfully exported DSP module parameters to values.dspxml");

    // Import: the module's editor closes first, also when the import then fails.
    module->XgetCurrentValues()->XsetValue (0, 0, 0, 0, juce::var (1));
    boxes.requests.clear();
    boxes.answer (1, target.getFullPathName());
    view->XperformPopupAction (86);
    // The module now holds 1 and the file 9, so the 9 read below can only come from the import.
    EXPECT_EQ (shown(), (juce::StringArray { "close editor" }));
    juce::var value;
    ASSERT_TRUE (module->XgetCurrentValues()->XgetValue (0, 0, 0, 0, value));
    EXPECT_EQ ((int) value, 9);
    EXPECT_EQ (boxes.requests.back().message, "Successfully imported DSP module parameters from file.");

    ASSERT_TRUE (target.replaceWithText ("<not a parameter file"));
    boxes.requests.clear();
    boxes.answer (1, target.getFullPathName());
    view->XperformPopupAction (86);
    // Two entries, one for each import: the editor is closed before the file is read, so a file
    // that can't be read closes it too.
    EXPECT_EQ (shown(), (juce::StringArray { "close editor", "close editor" }));
    EXPECT_EQ (boxes.requests.back().kind, XMessageBoxRequest::Kind::warning);
    // The failed import must leave the 9 of the good one in place.
    ASSERT_TRUE (module->XgetCurrentValues()->XgetValue (0, 0, 0, 0, value));
    EXPECT_EQ ((int) value, 9);
}

// The band count sets how many coefficients a FIR module takes: 128 at 1, 1024 at 7 and 4096 at
// 12. The test goes one over the limit, then exactly to it, then to band counts outside the table.
TEST_F (XGUIDSPModuleViewsTest, FIRCoefficientsLoadUpToTheTapTableAndOtherBandCountsAreRefused)
{
    auto* module = addDSPModule (firID);
    module->XsetBandCount (7);
    openEditor();
    auto* view = viewOf (module);
    const auto file = folder.get().getChildFile ("taps.txt");
    // Writes count coefficients as comma-separated text and reports whether the file was written.
    auto writeTaps = [&file] (int count)
    {
        juce::StringArray values;

        for (int i = 0; i < count; ++i)
            values.add ("0.5");

        return file.replaceWithText (values.joinIntoString (","));
    };

    juce::var before;
    ASSERT_TRUE (module->XgetCurrentValues()->XgetValue (0, 255, 0, 6, before) || module->XgetCurrentValues()->XgetValue (0, 0, 0, 6, before));

    // Finds parameter 6 by the low byte of the value's key and counts its coefficients at 4 bytes
    // each: 4096 bytes are 1024 taps. A parameter without binary data gives -1.
    auto taps = [module]
    {
        for (const auto& entry : module->XgetCurrentValues()->XgetValues())
            if ((entry.first & 0xFF) == 6)
                if (auto* block = entry.second->XgetValue().getBinaryData())
                    return (int) block->getSize() / 4;

        return -1;
    };

    // Kept as the reference for the refused import, whatever the count is at this point.
    const int initial = taps();

    // Band 7 takes at most 1024: the question says so; 1025 fail with the loader's message.
    juce::var action;
    ASSERT_TRUE (writeTaps (1025));
    // Answers are used up in the order they are queued: this one accepts the question, the next
    // one picks the file.
    boxes.answer (1);
    boxes.answer (1, file.getFullPathName());
    // True means the view dealt with the property, not that the import worked; the failure shows
    // only in the third box.
    EXPECT_TRUE (view->XupdatePropertyAttributes (181, action));
    ASSERT_EQ (boxes.requests.size(), 3u);
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("To reload the coefficient for the FIR filter with max 1024"));
    EXPECT_TRUE (boxes.requests[0].message.endsWith ("Do you want to proceed?"));
    EXPECT_EQ (boxes.requests[1].title, "Select the coefficient file");
    EXPECT_EQ (boxes.requests[2].kind, XMessageBoxRequest::Kind::warning);
    // One coefficient too many refuses the whole file; the first 1024 are not taken over.
    EXPECT_EQ (taps(), initial);

    ASSERT_TRUE (writeTaps (1024));
    boxes.requests.clear();
    boxes.answer (1);
    boxes.answer (1, file.getFullPathName());
    EXPECT_TRUE (view->XupdatePropertyAttributes (181, action));
    EXPECT_EQ (boxes.requests.back().message, "Imported coefficient data to FIR Filter. Number of Taps imported : 1024");
    EXPECT_EQ (taps(), 1024);

    // Cancelling the question asks for no file.
    boxes.requests.clear();
    // With no answer queued the question counts as cancelled, and the file chooser must not
    // follow.
    EXPECT_TRUE (view->XupdatePropertyAttributes (181, action));
    EXPECT_EQ (boxes.requests.size(), 1u);

    // Band counts outside the tap table: nothing asked, logged.
    for (int bands : { 0, 13 })
    {
        // 0 and 13 lie just below and just above the table's range of 1 to 12.
        module->XsetBandCount (bands);
        boxes.requests.clear();
        EXPECT_TRUE (view->XupdatePropertyAttributes (181, action));
        EXPECT_TRUE (boxes.requests.empty()) << bands;
        // The band count is part of the text, so each pass finds its own message exactly once.
        EXPECT_EQ (countLog ("FIR band count out of range: " + juce::String (bands)), 1);
    }

    EXPECT_EQ (XGUIDSPModuleComponent::XgetMaximumFIRCoefficientCount (1), 128);
    EXPECT_EQ (XGUIDSPModuleComponent::XgetMaximumFIRCoefficientCount (12), 4096);

    // The AEC configuration: the file's bytes become parameter 41.
    ASSERT_TRUE (file.replaceWithText ("cfg"));
    boxes.requests.clear();
    boxes.answer (1);
    boxes.answer (1, file.getFullPathName());
    // The module still has the band count 13 from the loop, so this import does not depend on the
    // tap table.
    EXPECT_TRUE (view->XupdatePropertyAttributes (211, action));
    EXPECT_EQ (boxes.requests[0].message, "Please select the config file for ADI AEC.");
    EXPECT_EQ (boxes.requests.back().message, "Imported config file successfully.");

    // A property the model does not know is not the view's either.
    juce::var nothing;
    EXPECT_FALSE (view->XupdatePropertyAttributes (9999, nothing));
}

// The shape really changes both times, from 1 to 2 and from 2 to 3 inputs. Only the answer about
// the open editor differs, so that alone decides whether the request is sent.
TEST_F (XGUIDSPModuleViewsTest, ANewShapeReopensAnOpenEditor)
{
    auto* module = addDSPModule (DSPFixtures::gainID);
    openEditor();
    auto* view = viewOf (module);

    juce::var two (2);
    ASSERT_TRUE (view->XupdatePropertyAttributes (XGUIDSPModuleComponent::C_inputCountProperty, two));
    EXPECT_TRUE (shown().isEmpty());

    editor->editorOpen = true;
    juce::var three (3);
    ASSERT_TRUE (view->XupdatePropertyAttributes (XGUIDSPModuleComponent::C_inputCountProperty, three));
    EXPECT_EQ (shown(), (juce::StringArray { "open editor" }));
}

TEST_F (XGUIDSPModuleViewsTest, IOFeedbackAndAWBoxes)
{
    using C = XGUIConstant;
    // Defined only here, as no other test needs a physical I/O module. It has outputs only, so the
    // module is made with 0 inputs and 2 outputs.
    DSPFixtures::addDSPDefinition ("<DEFINITION ID=\"3\" NAME=\"Input\" IS_SIGNAL_SOURCE=\"TRUE\" IS_PHYSICAL_IO=\"TRUE\"><IO G_1_T_0_OUT=\"1\" OUT_1_TO_64=\"TRUE\"/></DEFINITION>");
    auto* io = addModule<XDSPIOModuleComponent> (3, 0, 2);
    io->width = 140;
    io->height = 90;
    auto* gain = addDSPModule (DSPFixtures::gainID, 400);
    openEditor();

    auto* ioView = viewOf<XGUIDSPIOModuleComponent> (io);
    ASSERT_NE (ioView, nullptr);
    EXPECT_FALSE (ioView->XallowDelete());
    EXPECT_FALSE (ioView->XallowCopy());
    selectOnly (ioView);
    const auto menu = popupOf (*ioView);
    // The box is selected, so the items are off because the box forbids copy and delete, not for
    // want of a selection.
    EXPECT_TRUE (menu.contains ("41 Copy (off)"));
    EXPECT_TRUE (menu.contains ("40 Delete (off)"));

    // No physical channel: the message colour; channels: lime; none while moving or on another family.
    EXPECT_TRUE (TestImages::hasColour (TestImages::paintedImageOf (*ioView), C::C_dspModuleBackgroundMessageColour));
    io->physicalOutputCount = 2;
    // The view keeps its own copy of the channel count, which the popup and painting code see only
    // after this refresh.
    ioView->XobtainDataFromModel();
    EXPECT_EQ (ioView->physicalOutputCount, 2);
    EXPECT_TRUE (TestImages::hasColour (TestImages::paintedImageOf (*ioView), juce::Colours::lime));
    // Changes nothing but the flag, with the two channels still set, so the missing lime comes
    // from the move alone.
    ioView->moving = true;
    EXPECT_FALSE (TestImages::hasColour (TestImages::paintedImageOf (*ioView), juce::Colours::lime));
    ioView->moving = false;
    io->dspType = 2;
    ioView->XobtainDataFromModel();
    EXPECT_FALSE (TestImages::hasColour (TestImages::paintedImageOf (*ioView), juce::Colours::lime));

    // The feedback box: a grey bar down the middle.
    auto feedback = std::unique_ptr<XGUIDSPFeedbackModuleComponent> (dynamic_cast<XGUIDSPFeedbackModuleComponent*> (
        XBaseObject::XcreateObject (500007, nullptr, gain)));
    // Made through the factory with the gain module as its model. This box belongs to the test and
    // not to the editor.
    ASSERT_NE (feedback, nullptr);
    feedback->setSize (120, 80);
    // x 60 is the middle of the 120 wide box.
    EXPECT_EQ (TestImages::paintedImageOf (*feedback).getPixelAt (60, 50), juce::Colour (juce::Colours::grey));

    // The AW box: dark orange whatever the validity, with its description and channel count.
    auto aw = make<XAWDSPModuleComponent> (4096, document.get());
    ASSERT_NE (aw, nullptr);
    // Lives on the stack and is destroyed before aw, which holds a plain pointer to it; that
    // pointer is set to null further down, before the test ends.
    XAWDSPModuleDefinition definition;
    definition.description = "Room combiner";
    aw->definition = &definition;
    aw->numChannels = 8;
    aw->valid = false;
    auto awView = std::unique_ptr<XGUIAWDSPModuleComponent> (dynamic_cast<XGUIAWDSPModuleComponent*> (
        XBaseObject::XcreateObject (500008, nullptr, aw.get())));
    ASSERT_NE (awView, nullptr);
    awView->XobtainDataFromModel();
    EXPECT_EQ (awView->XgetBoxText(), "Room combiner\nChannel: 8");
    awView->setSize (120, 80);
    // The module was marked invalid above, and the corner pixel still has to be dark orange.
    EXPECT_EQ (TestImages::paintedImageOf (*awView).getPixelAt (110, 75), juce::Colour (0xFFFF8C00));

    // Both counts have to read as 1: the text never shows fewer than one channel.
    for (int channels : { 0, 1 })
    {
        aw->numChannels = channels;
        awView->XobtainDataFromModel();
        EXPECT_EQ (awView->XgetBoxText(), "Room combiner\nChannel: 1");
    }

    // Without a definition the description is empty, but its line break stays, so the channel
    // count keeps its place on the second line.
    aw->definition = nullptr;
    awView->XobtainDataFromModel();
    EXPECT_EQ (awView->XgetBoxText(), "\nChannel: 1");
    awView.reset();
}

TEST_F (XGUIDSPModuleViewsTest, CardBoxesAreColouredLabelledAndExplainedByKind)
{
    using C = XGUIConstant;

    // One card with its settings on the left and the label, font height and colour expected from
    // them on the right.
    struct Case { QueltoObjectID id; int slot; juce::String nameOverride; bool input; int audioKind; juce::String text; float height; juce::Colour colour; };
    // A name override wins; otherwise slots 5 to 8 read S and the slot number, and the other kinds
    // carry a fixed name. Rows with the same ID differ in one setting that changes the colour:
    // 65526 by its audio kind, 65522 by being an input or an output card.
    const Case cases[] = {
        { 65527, 5,  {},         true,  0, "S5",              50.0f, C::C_dspModuleAnalogInputCardColour },
        { 65526, 6,  {},         false, 0, "S6",              50.0f, C::C_dspModuleAnalogOutputCardColour },
        { 65526, 7,  {},         false, 1, "S7",              50.0f, C::C_dspModuleAesEbuICardColour },
        { 65512, 8,  {},         false, 2, "S8",              50.0f, C::C_dspModuleUSBCardColour },
        { 65524, 31, {},         false, 0, "Dante",           30.0f, C::C_dspModuleDanteCardColour },
        { 65520, 32, {},         false, 0, "Action Trigger",  30.0f, C::C_dspModuleActionTriggerCardColour },
        { 65522, 33, {},         false, 0, "Network Logic",   20.0f, C::C_dspModuleLogicOutputCardColour },
        { 65522, 34, "Stage",    true,  0, "Stage",           30.0f, C::C_dspModuleLogicInputCardColour },
    };

    for (const auto& k : cases)
    {
        auto card = make<XDSPPhysicalIOCardComponent> (k.id, document.get());
        ASSERT_NE (card, nullptr) << k.id;
        // The settings go in before the view is made, since its label is checked straight after
        // creation without a refresh.
        card->slotNumber = k.slot;
        card->nameOverride = k.nameOverride;
        card->inputCard = k.input;
        card->audioCardKind = k.audioKind;
        card->valid = false;
        card->width = 120;
        card->height = 80;

        auto view = std::unique_ptr<XGUIDSPPhysicalIOCardComponent> (dynamic_cast<XGUIDSPPhysicalIOCardComponent*> (
            XBaseObject::XcreateObject (500002, nullptr, card.get())));
        ASSERT_NE (view, nullptr) << k.text;
        EXPECT_EQ (view->cardLabel.getText(), k.text);
        EXPECT_FLOAT_EQ (view->cardLabel.getFont().getHeight(), k.height) << k.text;
        EXPECT_FALSE (view->XallowDelete());
        EXPECT_FALSE (view->XallowCopy());

        // An invalid card keeps its card colour.
        view->setBounds (0, 0, 120, 80);
        // The label ends before x 115 and y 75 at the latest, so this pixel always shows the card
        // itself.
        EXPECT_EQ (TestImages::paintedImageOf (*view).getPixelAt (115, 75), k.colour) << k.text;
        // The label leaves 25 pixels free on one side and 5 on the other: an input card's runs
        // from 5 to 95, with the room on the right, an output card's from 25 to 115, with the room
        // on the left.
        EXPECT_EQ (view->cardLabel.getBounds(), juce::Rectangle<int> (k.input ? 5 : 25, 20, 90, 55)) << k.text;
        EXPECT_TRUE (view->getTooltip().startsWith ("This ")) << k.text;
    }

    // The rest of the colour table.
    XDSPRelayPhysicalOutputCardComponent relay;
    XDSPSerialPhysicalIOCardComponent serial;
    XDSPNetworkControlPhysicalIOCardComponent networkControl;
    XDSPAudioPhysicalIOCardComponent otherAudio;
    // Kind 5 is none of the kinds 0, 1 and 2 used in the table above, and falls back to the analog
    // input colour.
    otherAudio.audioCardKind = 5;
    XDSPCompilableComponent compilable;
    XDSPControlPhysicalIOCardComponent control;
    control.inputCard = true;
    // A null model is allowed and gives the general card colour.
    EXPECT_EQ (XGUIDSPPhysicalIOCardComponent::XgetCardColour (nullptr), C::C_dspModulePhysicalIOCardColour);
    EXPECT_EQ (XGUIDSPPhysicalIOCardComponent::XgetCardColour (&relay), C::C_dspModuleLogicOutputCardColour);
    EXPECT_EQ (XGUIDSPPhysicalIOCardComponent::XgetCardColour (&serial), C::C_dspModuleSerialCardColour);
    EXPECT_EQ (XGUIDSPPhysicalIOCardComponent::XgetCardColour (&networkControl), C::C_dspModuleDanteCardColour);
    EXPECT_EQ (XGUIDSPPhysicalIOCardComponent::XgetCardColour (&otherAudio), C::C_dspModuleAnalogInputCardColour);
    // A module that is no card at all gets the Dante colour, so this is the fallback for a model
    // of unknown kind, unlike the one for null.
    EXPECT_EQ (XGUIDSPPhysicalIOCardComponent::XgetCardColour (&compilable), C::C_dspModuleDanteCardColour);
    EXPECT_EQ (XGUIDSPPhysicalIOCardComponent::XgetCardColour (&control), C::C_dspModuleLogicInputCardColour);

    // Tooltips by kind: relay cards explain themselves as logic cards; serial cards have none.
    auto tooltipOf = [] (XComponent& model)
    {
        // The view lives only for this call; the tooltip is returned by value and stays valid
        // after it.
        XGUIDSPPhysicalIOCardComponent view (&model);
        return view.getTooltip();
    };

    EXPECT_TRUE (tooltipOf (relay).startsWith ("This module represent the physical logic I/O card."));
    EXPECT_TRUE (tooltipOf (networkControl).startsWith ("This module represent the physical network voltage I/O card."));
    EXPECT_TRUE (tooltipOf (control).contains ("\n\nNote: that each channel can only be connected to one and only one other channel."));
    EXPECT_TRUE (tooltipOf (serial).isEmpty());
    EXPECT_TRUE (tooltipOf (compilable).isEmpty());
}
