/*
 * Builds small projects in memory, copies devices or a single dial through the editors' own key
 * handling, pastes them and looks up which device and module the copied bindings name. The helpers
 * in the namespace put modules into a device's design and bound dials onto a page; the fixture
 * places devices, opens an editor on a second project and reports what a paste added. Where two
 * projects are involved, both are filled in the same order so that their component IDs coincide,
 * and that is asserted before the paste. The messages gathered in boxes are checked too: one for a
 * paste that leaves bindings without a target, none otherwise.
 */
#include "gui/editors/DocumentEditorFixtures.h"

#include "gui/editors/XControlPanelEditor.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/project/XProjectThirdPartyControl.h"
#include "model/project/XProjectWebServer.h"

using namespace DocumentEditorFixtures;

// Copied and pasted as the user does (select, Ctrl+C, Ctrl+V): what the copies are bound to
// follows the components pasted along, and in another project a binding is kept only where the
// component of its ID there is what it names.

namespace XReferencePasteFixtures
{
    // Each ID goes with one class in the XcreateOwned calls below: the controller with
    // XVarnelControlDevice, the site master with XPelorandSMDevice, the dial with
    // XControlBaseComponent. Change an ID and its class together.
    constexpr QueltoObjectID pasteControllerID = 701012, pasteSiteMasterID = 700070, pasteDialID = 112000;

    // The first schematic container directly below a device, or null when it has none; deeper
    // levels are not searched.
    XSchematicContainer* designOf (XBaseContainer& device)
    {
        for (auto* child : device.children)
            if (auto* found = dynamic_cast<XSchematicContainer*> (child))
                return found;

        return nullptr;
    }

    // Adds a module to a device's design; null when the device has no design, the factory makes
    // nothing or the design refuses the child. Component IDs depend on what was added before, so
    // the order of calls matters to the tests that compare IDs across projects.
    XDSPModuleComponent* addModule (XBaseContainer& device, QueltoObjectID id)
    {
        auto* design = designOf (device);
        auto made = design != nullptr ? XObjectFactory::XcreateOwned<XDSPModuleComponent> (id, design) : nullptr;

        if (made == nullptr)
            return nullptr;

        made->XreConstructIOPointsFromDefinition();
        // Taken before release(), which leaves made empty.
        auto* placed = made.get();
        return design->XaddChild (made.release()) ? placed : nullptr;
    }

    /** A dial on a page bound to channel 0 of a module of a device. */
    XControlBaseComponent* addDial (XBaseContainer& page, juce::uint16 device, XDSPModuleComponent& module)
    {
        auto made = XObjectFactory::XcreateOwned<XControlBaseComponent> (pasteDialID, page.XgetContainerObject());
        made->bindingType = QUELTO_CONTROL_DSP;
        made->x = made->y = 40;
        auto parameter = std::make_unique<XDSPQueltoParameterID>();
        parameter->XsetDSPType (QUELTO_DSP_VARNEL);
        parameter->XsetDeviceProjectPermID (device);
        // The binding holds the module's ID and also its definition name. An ID alone can belong
        // to a different module in another project; the name is what lets a paste tell the two
        // apart.
        parameter->XsetModulePermID (module.componentID);
        parameter->XsetModuleDefinitionName (module.XgetModuleDefinitionName());

        // If the dial refuses the parameter, made still owns the dial and destroys it on return.
        if (! made->XaddDSPParameter (parameter.release()))
            return nullptr;

        auto* placed = made.get();
        return page.XaddChild (made.release()) ? placed : nullptr;
    }
}

using namespace XReferencePasteFixtures;

class XReferencePasteTest : public DocumentEditorTest
{
protected:
    // Creates a device of a given class with its default children, name and position, and adds it
    // to a project; null on failure. The first device placed in a fresh project gets the same
    // component ID in each project here, which the cross-project tests assert.
    template <typename Device>
    Device* place (XProjectContainer& into, QueltoObjectID id, const juce::String& deviceName, juce::Point<int> at)
    {
        auto made = XObjectFactory::XcreateOwned<Device> (id, &into);

        if (made == nullptr)
            return nullptr;

        // The helpers create no design or panel page themselves: addModule and the tests'
        // XgetPanelPages().getFirst() use what the device has by now.
        made->XcreateDefaultChild();
        made->XsetName (deviceName);
        made->x = at.x;
        made->y = at.y;
        auto* placed = made.get();
        return into.XaddChild (made.release()) ? placed : nullptr;
    }

    /** A project editor of another project, as the factory builds it. */
    XProjectEditor* editorOf (XProjectContainer& of)
    {
        auto made = XBaseContainer::XcreateEditorObject (220000, &of, &of);
        auto* editor = dynamic_cast<XProjectEditor*> (made.get());
        // The list takes the editor over as its last element, which the loop over the cases relies
        // on when it calls removeLast(). The typed pointer was taken before release().
        editors.add (made.release());
        editor->setSize (of.containerWidth, of.containerHeight);
        return editor;
    }

    /** Selects the blocks of the components in an editor and copies them. */
    static void copy (XProjectEditor& editor, std::initializer_list<XBaseObject*> components)
    {
        // Multiple selection adds to what is selected, so an earlier selection would be copied
        // along.
        editor.xdeSelectAll();

        for (auto* component : components)
            editor.XguiComponentMultipleSelectRequestHandler (editor.XgetChildComponent (component->componentID));

        editor.keyPressed (EditorFixtures::key ('c', EditorFixtures::command));
    }

    /** Pastes into an editor; the components the paste added. */
    static juce::Array<XBaseObject*> paste (XBaseEditor& editor)
    {
        // A copy of the child list, not a reference, so that it still shows the state before the
        // paste. Additions are then found by pointer, and come back in the container's child
        // order, which callers index by.
        const auto before = editor.modelContainer->children;
        editor.keyPressed (EditorFixtures::key ('v', EditorFixtures::command));
        drainMessageQueue();
        // Panel editors are passed in here as well as project editors, hence the cast. A listening
        // editor is taken off the shared list because it may be destroyed before a dialog the
        // paste opened has ended.
        if (auto* listener = dynamic_cast<XModalDialogResultListener*> (&editor))
            XModalDialog::C_callbackListener.remove (listener);

        juce::Array<XBaseObject*> added;

        for (auto* child : editor.modelContainer->children)
            if (! before.contains (child))
                added.add (child);

        return added;
    }

    // Collects messages over the whole test; clear its requests first where only the messages of
    // one step should count.
    TestMessageBoxes boxes;
};

// Pastes one desk into three different projects. A matching ID is not enough to keep a binding:
// the device must be of the same model and the module of the same definition.
TEST_F (XReferencePasteTest, AControlPastedIntoAnotherProjectDrivesWhatHoldsItsIDThereOnlyWhenThatIsWhatItNames)
{
    // "Hall": "Hall DSP" (ID 1) with a gain and a mute, and "Desk" with a dial on each.
    auto* hallDSP = place<XVarnelDSPDevice> (*project, varnelDSPID, "Hall DSP", { 100, 100 });
    ASSERT_NE (hallDSP, nullptr);
    // Gain before mute: the loop adds its modules in the same order to give them the same two IDs.
    auto* gain = addModule (*hallDSP, gainModuleID);
    auto* mute = addModule (*hallDSP, muteModuleID);
    auto* desk = place<XVarnelControlDevice> (*project, pasteControllerID, "Desk", { 500, 100 });
    ASSERT_TRUE (gain != nullptr && mute != nullptr && desk != nullptr);
    auto* deskPage = desk->XgetPanelPages().getFirst();
    ASSERT_NE (addDial (*deskPage, hallDSP->componentID, *gain), nullptr);
    ASSERT_NE (addDial (*deskPage, hallDSP->componentID, *mute), nullptr);
    auto* hallEditor = openProject();
    ASSERT_NE (hallEditor, nullptr);
    // Copied once, before the loop: each case pastes the same clipboard content into a new
    // project.
    copy (*hallEditor, { desk });

    struct Case
    {
        const char* what;
        // Only compared with varnelDSPID. With another value, as in the last case, a
        // pasteControllerID panel is placed, whatever the number.
        QueltoObjectID model;            // Annex's device of Hall DSP's ID
        // A first of 0 means that no modules are added at all.
        QueltoObjectID first, second;    // the modules it holds at the gain's and the mute's IDs
        bool gainKept, muteKept;
    };

    const Case cases[] = {
        { "the same model, the same modules", varnelDSPID, gainModuleID, muteModuleID, true, true },
        { "the same model, a gain where the mute was", varnelDSPID, gainModuleID, gainModuleID, true, false },
        { "another model", 705000, 0, 0, false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto annex = make<XProjectContainer> (130001);
        // The two branches yield different pointer types, so both are cast to their common base
        // for the conditional to compile. A failed place stays null and is caught by the
        // assertion.
        auto* annexDSP = dynamic_cast<XBaseContainer*> (c.model == varnelDSPID ? (XBaseObject*) place<XVarnelDSPDevice> (*annex, c.model, "Annex DSP", { 100, 100 })
                                                                             : (XBaseObject*) place<XVarnelControlDevice> (*annex, pasteControllerID, "Annex panel", { 100, 100 }));
        ASSERT_NE (annexDSP, nullptr);
        ASSERT_EQ (annexDSP->XgetContainerObject()->componentID, hallDSP->componentID);

        if (c.first != 0)
        {
            // The modules take the IDs Hall's have.
            auto* a = addModule (*annexDSP, c.first);
            auto* b = addModule (*annexDSP, c.second);
            ASSERT_TRUE (a != nullptr && b != nullptr);
            // Without equal IDs a binding could be dropped merely because nothing was found, and
            // the case of a wrong module under the right ID would go untested.
            ASSERT_EQ (a->componentID, gain->componentID);
            ASSERT_EQ (b->componentID, mute->componentID);
        }

        boxes.requests.clear();
        auto pasted = paste (*editorOf (*annex));
        ASSERT_EQ (pasted.size(), 1);
        auto* copiedDesk = dynamic_cast<XVarnelControlDevice*> (pasted[0]);
        ASSERT_NE (copiedDesk, nullptr);
        auto& copiedPage = *copiedDesk->XgetPanelPages().getFirst();
        ASSERT_EQ (copiedPage.children.size(), 2);

        // True when the device and module IDs of the element's first parameter lead, within Annex,
        // to a module of the original's definition. It compares objectID, as the module itself is
        // a different object there.
        const auto drives = [&] (XBaseObject* element, XDSPModuleComponent& original)
        {
            auto* parameter = dynamic_cast<XControlBaseComponent*> (element)->parameters[0];
            auto* device = dynamic_cast<XBaseContainer*> (annex->XgetChildComponent (parameter->XgetDeviceProjectPermID()));
            auto* design = device != nullptr ? designOf (*device) : nullptr;
            auto* module = design != nullptr ? design->XgetChildComponent (parameter->XgetModulePermID()) : nullptr;
            return module != nullptr && module->objectID == original.objectID;
        };

        // True when those IDs lead to any module at all. In the second case a mute dial left bound
        // to Annex's gain would already fail drives, as expected, so only this check shows that
        // the binding was really dropped.
        const auto driven = [&] (XBaseObject* element)
        {
            auto* parameter = dynamic_cast<XControlBaseComponent*> (element)->parameters[0];
            auto* device = dynamic_cast<XBaseContainer*> (annex->XgetChildComponent (parameter->XgetDeviceProjectPermID()));
            auto* design = device != nullptr ? designOf (*device) : nullptr;
            return design != nullptr && design->XgetChildComponent (parameter->XgetModulePermID()) != nullptr;
        };

        // The page's children keep their order: the gain's dial is first, the mute's second.
        EXPECT_EQ (drives (copiedPage.children[0], *gain), c.gainKept);
        EXPECT_EQ (drives (copiedPage.children[1], *mute), c.muteKept);

        // A binding not kept names nothing there.
        if (! c.gainKept)
            EXPECT_FALSE (driven (copiedPage.children[0]));

        if (! c.muteKept)
            EXPECT_FALSE (driven (copiedPage.children[1]));

        // The number of dropped bindings does not multiply the messages: the three cases give 0, 1
        // and 2 dangling bindings, and expect 0, 1 and 1 messages.
        const int dangling = (c.gainKept ? 0 : 1) + (c.muteKept ? 0 : 1);
        EXPECT_EQ (boxes.messages().size(), dangling > 0 ? 1 : 0) << boxes.messages().joinIntoString ("\n");
        // The editor shows annex, which goes out of scope at the end of this pass, so it has to go
        // first.
        editors.removeLast();
    }
}

// Here the dial itself is copied between two page editors, without the desk around it, so the
// binding must be checked for a single element too.
TEST_F (XReferencePasteTest, ADialCopiedFromOnePageOntoAPageOfAnotherProjectDrivesNothingThere)
{
    auto* hallDSP = place<XVarnelDSPDevice> (*project, varnelDSPID, "Hall DSP", { 100, 100 });
    ASSERT_NE (hallDSP, nullptr);
    auto* gain = addModule (*hallDSP, gainModuleID);
    auto* desk = place<XVarnelControlDevice> (*project, pasteControllerID, "Desk", { 500, 100 });
    ASSERT_TRUE (gain != nullptr && desk != nullptr);
    auto* deskPage = desk->XgetPanelPages().getFirst();
    auto* dial = addDial (*deskPage, hallDSP->componentID, *gain);
    ASSERT_NE (dial, nullptr);

    // Annex's device of the same ID holds a mute where Hall's gain is.
    auto annex = make<XProjectContainer> (130001);
    // Same order as in Hall, DSP device first, so that its ID matches.
    auto* annexDSP = place<XVarnelDSPDevice> (*annex, varnelDSPID, "Annex DSP", { 100, 100 });
    auto* annexDesk = place<XVarnelControlDevice> (*annex, pasteControllerID, "Annex desk", { 500, 100 });
    ASSERT_TRUE (annexDSP != nullptr && annexDesk != nullptr);
    ASSERT_EQ (annexDSP->componentID, hallDSP->componentID);
    // The first module in its design, as the gain is in Hall's: same ID, different definition.
    auto* annexMute = addModule (*annexDSP, muteModuleID);
    ASSERT_NE (annexMute, nullptr);
    ASSERT_EQ (annexMute->componentID, gain->componentID);

    // Declared after annex, so both editors are destroyed before the project whose page one of
    // them shows.
    XControlPanelEditor hallPage (deskPage), annexPage (annexDesk->XgetPanelPages().getFirst());

    for (auto* editor : { &hallPage, &annexPage })
    {
        editor->setSize (800, 600);
        // Has to come before the selection below, which asks the editor for the dial's component.
        editor->XinstantiateContainerGUIComponent();
    }

    hallPage.XguiComponentSingleSelectRequestHandler (hallPage.XgetChildComponent (dial->componentID));
    hallPage.keyPressed (EditorFixtures::key ('c', EditorFixtures::command));
    auto pasted = paste (annexPage);
    ASSERT_EQ (pasted.size(), 1);
    auto* copy = dynamic_cast<XControlBaseComponent*> (pasted[0]);
    ASSERT_NE (copy, nullptr);

    const auto deviceID = copy->parameters[0]->XgetDeviceProjectPermID();
    const auto moduleID = copy->parameters[0]->XgetModulePermID();
    // Both IDs must match for the dial to reach the mute; changing either one is enough to break
    // the binding.
    const bool drivesMute = deviceID == annexDSP->componentID && moduleID == annexMute->componentID;
    EXPECT_FALSE (drivesMute) << "the dial copied from Hall moves Annex's mute";
    EXPECT_EQ (boxes.messages().size(), 1);
    drainMessageQueue();
}

// Four kinds of reference are covered: a 3rd-party entry, a dial on a web page, a graph's bindings
// and the DSP device's list of control devices. All must move from the original's IDs to those of
// the copies.
TEST_F (XReferencePasteTest, WhatIsCopiedTogetherIsBoundTogether)
{
    // "Room A SM" with a 3rd-party entry and a web-page dial on "Room A DSP", which serves
    // "Room A desk"; the three copied together.
    auto* dsp = place<XVarnelDSPDevice> (*project, varnelDSPID, "Room A DSP", { 100, 100 });
    auto* master = place<XPelorandSMDevice> (*project, pasteSiteMasterID, "Room A SM", { 500, 100 });
    auto* desk = place<XVarnelControlDevice> (*project, pasteControllerID, "Room A desk", { 900, 100 });
    ASSERT_TRUE (dsp != nullptr && master != nullptr && desk != nullptr);
    auto* gain = addModule (*dsp, gainModuleID);
    ASSERT_NE (gain, nullptr);
    // The association is kept on the DSP device, as a list of control device IDs, so it is the
    // DSP's copy that must be rewritten.
    dsp->XaddAssociatedControlDevice (desk);
    auto entry = XObjectFactory::XcreateOwned<XProjectThirdPartyControlComponent> (78105, master->XgetThirdPartyControlContainer());
    entry->XsetName ("RoomGain");
    // The entry's parameter is a member, filled in place, unlike those of dials and graphs, which
    // are allocated and handed over.
    entry->parameter.XsetDeviceProjectPermID (dsp->componentID);
    entry->parameter.XsetModulePermID (gain->componentID);
    entry->parameter.XsetModuleDefinitionName (gain->XgetModuleDefinitionName());
    ASSERT_TRUE (master->XgetThirdPartyControlContainer()->XaddChild (entry.release()));
    auto* webPage = dynamic_cast<XControlPanelWebContainer*> (master->XgetWebServerContainer()->children.getFirst());
    ASSERT_NE (webPage, nullptr);
    ASSERT_NE (addDial (*webPage, dsp->componentID, *gain), nullptr);

    // A graph on the desk's page: its first binding and its curve on the gain.
    auto* deskPage = desk->XgetPanelPages().getFirst();
    auto graphMade = XObjectFactory::XcreateOwned<XControlGraphComponent> (112010, deskPage);
    graphMade->bindingType = QUELTO_CONTROL_DSP;
    auto first = std::make_unique<XDSPQueltoParameterID>();
    first->XsetDeviceProjectPermID (dsp->componentID);
    first->XsetModulePermID (gain->componentID);
    first->XsetModuleDefinitionName (gain->XgetModuleDefinitionName());
    graphMade->XaddDSPParameter (first.release());
    // The curve is a second kind of binding, stored beside the parameters. It is given a module
    // but no device here; the device is set only on the first binding.
    auto curve = std::make_unique<XControlGraphID>();
    curve->moduleID = gain->componentID;
    curve->moduleDefinitionName = gain->XgetModuleDefinitionName();
    curve->paramID[XControlGraphID::C_gainSlot] = 0;
    curve->numOfBand = 1;
    graphMade->graphBindings[0] = std::move (curve);
    graphMade->XsetNumberOfFrequencyBand (1);
    ASSERT_TRUE (deskPage->XaddChild (graphMade.release()));

    auto* editor = openProject();
    copy (*editor, { dsp, master, desk });
    auto pasted = paste (*editor);
    // Child order is the order of placing: DSP, master, desk. Were it different, the casts below
    // would give null and the test would stop.
    ASSERT_EQ (pasted.size(), 3);
    auto* dspCopy = dynamic_cast<XVarnelDSPDevice*> (pasted[0]);
    auto* masterCopy = dynamic_cast<XPelorandSMDevice*> (pasted[1]);
    auto* deskCopy = dynamic_cast<XVarnelControlDevice*> (pasted[2]);
    ASSERT_TRUE (dspCopy != nullptr && masterCopy != nullptr && deskCopy != nullptr);

    auto* entryCopy = dynamic_cast<XProjectThirdPartyControlComponent*> (masterCopy->XgetThirdPartyControlContainer()->children.getFirst());
    ASSERT_NE (entryCopy, nullptr);
    EXPECT_EQ (entryCopy->parameter.XgetDeviceProjectPermID(), dspCopy->componentID) << "the copy's 3rd-party entry names the original";
    auto* webCopy = dynamic_cast<XControlPanelWebContainer*> (masterCopy->XgetWebServerContainer()->children.getFirst());
    ASSERT_TRUE (webCopy != nullptr && ! webCopy->children.isEmpty());
    EXPECT_EQ (dynamic_cast<XControlBaseComponent*> (webCopy->children[0])->parameters[0]->XgetDeviceProjectPermID(), dspCopy->componentID);

    // The copied graph's bands drive the copied device.
    auto* graphCopy = dynamic_cast<XControlGraphComponent*> (deskCopy->XgetPanelPages().getFirst()->children.getFirst());
    ASSERT_NE (graphCopy, nullptr);
    // Asserted first, since the next line reads element 0.
    ASSERT_FALSE (graphCopy->XgetBandBindings (0, 0).isEmpty());
    EXPECT_EQ (graphCopy->XgetBandBindings (0, 0)[0]->XgetDeviceProjectPermID(), dspCopy->componentID);

    // The copied DSP device serves the copied desk, the original still its own.
    EXPECT_TRUE (dspCopy->XgetAssociatedControlDeviceIDList().contains (deskCopy->componentID));
    // Checked in both directions: the copy must gain the new desk and lose the old one, while the
    // original's list stays as it was.
    EXPECT_FALSE (dspCopy->XgetAssociatedControlDeviceIDList().contains (desk->componentID));
    EXPECT_TRUE (dsp->XgetAssociatedControlDeviceIDList().contains (desk->componentID));
    // Each binding found its target among the copies, so there is nothing to report.
    EXPECT_TRUE (boxes.messages().isEmpty()) << boxes.messages().joinIntoString ("\n");
}
