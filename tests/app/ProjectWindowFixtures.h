#pragma once

// The project window as the tests drive it: a new project from the File menu, devices placed on
// its drawing, and the windows a double click on a block opens.

#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "definitions/XObjectDefinition.h"
#include "dialogs/XAsyncUserInputDialog.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XControlSchematicEditor.h"
#include "gui/editors/XFixedLayoutPanelEditors.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XControlPanel.h"
#include "gui/panels/XEditorPanel.h"
#include "gui/panels/XMultiPageEditorPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/panels/XProjectEditorPanel.h"
#include "gui/panels/XSiteManagerEditorPanel.h"
#include "gui/schematic/XGUISizableComponent.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XTreeItems.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "gui/widgets/XGUIControlTextComponents.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XTundrikControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/logic/XCTLIOModuleComponents.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectThirdPartyControl.h"
#include "services/XLabelText.h"

#include "support/units/SimulatedSite.h"

// The palette drag's helpers use the tree items above.
#include "app/support/HeldControlKey.h"
#include "gui/editors/PaletteDragWindow.h"
#include "support/RealPointer.h"

namespace ProjectWindowFixtures
{
    using AppFixtures::Mouse;
    using AppFixtures::StartedApplication;

    constexpr int newProjectLabel = 8, openProjectLabel = 9;
    constexpr QueltoObjectID varnelDSPID = 702100, levelModuleID = 5;   // a Varnel DSP device; "Level__0"
    constexpr const char* saveAsItem = "Save Project As";

    /** The program started for offline work (the test brings its own network), then a
        simulated site on it: the site and its units come once the program runs, and go before
        it ends. */
    inline void startOnSimulatedSite (StartedApplication& started, std::unique_ptr<SimulatedSite>& site)
    {
        started.boxes.answer (1);
        started.start();
        ASSERT_TRUE (started.waitForStartup());
        site = std::make_unique<SimulatedSite>();
        ASSERT_TRUE (site->started);
    }

    /** A new project made from the File menu, shown in the project view. */
    inline void startWithNewProject (StartedApplication& started)
    {
        started.boxes.answer (1);
        started.start();
        ASSERT_TRUE (started.waitForStartup());
        juce::String failure;
        ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { XLabelText::XgetLabel (newProjectLabel) }, failure)) << failure;
        ASSERT_TRUE (pumpUntil ([&] { auto* p = started.controller().projectEditorPanel.get(); return p != nullptr && p->isShowing(); }));
    }

    /** The view of a model object on a canvas, once the canvas built it. */
    inline XGUISizableComponent* viewOf (XBaseEditor& canvas, const XBaseObject* model)
    {
        for (auto* child : canvas.children)
            if (auto* view = dynamic_cast<XGUISizableComponent*> (child); view != nullptr && view->model == model)
                return view;

        return nullptr;
    }

    /** The view of a model object once it shows on the canvas, or null. */
    inline XGUISizableComponent* shownViewOf (XBaseEditor& canvas, const XBaseObject* model)
    {
        XGUISizableComponent* view = nullptr;
        return pumpUntil ([&] { return (view = viewOf (canvas, model)) != nullptr && view->isShowing(); }) ? view : nullptr;
    }

    /** A device of the kind with its default children, placed on the project's drawing. */
    template <typename Device>
    Device* placeOnProject (XProjectContainer& project, QueltoObjectID id, const juce::String& name, juce::Point<int> at = { 60, 60 })
    {
        auto made = XObjectFactory::XcreateOwned<Device> (id, &project);

        if (made == nullptr || ! made->XcreateDefaultChild())
            return nullptr;

        made->XsetName (name);
        made->x = at.x;
        made->y = at.y;
        auto* device = made.get();
        return project.XaddChild (made.release()) ? device : nullptr;
    }

    /** A key as the window system hands it to the window: it goes to the component holding
        the keyboard focus. */
    inline void pressKey (juce::Component& window, const juce::KeyPress& key)
    {
        ASSERT_NE (window.getPeer(), nullptr);
        window.getPeer()->handleKeyPress (key);
        drainMessageQueue();
    }

    /** A point of a view that none of its shown children covers (a block's buttons take clicks of their own). */
    inline juce::Point<int> freePointOf (juce::Component& target)
    {
        const auto bounds = target.getLocalBounds();
        const juce::Point<int> candidates[] = { bounds.getCentre(), { bounds.getCentreX(), bounds.getHeight() / 4 },
                                                { bounds.getCentreX(), 8 }, { 8, 8 } };

        for (auto point : candidates)
        {
            bool covered = false;

            for (auto* child : target.getChildren())
                covered = covered || (child->isVisible() && child->getBounds().contains (point));

            if (! covered)
                return point;
        }

        return bounds.getCentre();
    }

    /** A double click on a free point of a view. */
    inline void doubleClick (Mouse& mouse, juce::Component& target)
    {
        mouse.doubleClick (target, freePointOf (target));
    }

    /** The window a double click on the block of a container opens inside the panel, or null. */
    inline XEditorPanel* openByDoubleClick (Mouse& mouse, XEditorPanel& panel, XSizableComponent& container)
    {
        auto* block = shownViewOf (*panel.editor, &container);

        if (block == nullptr)
            return nullptr;

        doubleClick (mouse, *block);
        const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, container.componentID);

        if (! pumpUntil ([&] { return panel.childEditorPanels.contains (key); }))
            return nullptr;

        return panel.childEditorPanels[key];
    }

    /** A new project from the File menu with a Varnel DSP device, "Rack", on its drawing. */
    inline void startWithRack (StartedApplication& started, XVarnelDSPDevice*& device)
    {
        ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
        device = placeOnProject<XVarnelDSPDevice> (*started.controller().projectContainer, varnelDSPID, "Rack");
        ASSERT_NE (device, nullptr);
    }

    /** The parameter window a double click on a box opens inside the panel (a module's in a
        schematic's window, a block's in the control logic's), once it shows; null otherwise. */
    inline XControlPanel* openParameterWindow (Mouse& mouse, XEditorPanel& panel, XSizableComponent& component)
    {
        auto* box = shownViewOf (*panel.editor, &component);

        if (box == nullptr)
            return nullptr;

        doubleClick (mouse, *box);
        const auto id = component.componentID;

        if (! pumpUntil ([&] { return panel.childControlPanels.contains (id) && panel.childControlPanels[id]->isShowing(); }))
            return nullptr;

        return panel.childControlPanels[id];
    }

    /** Saves the project under a file from the File menu; the chooser is given the file. */
    inline void saveProjectAs (StartedApplication& started, const juce::File& file)
    {
        file.deleteFile();
        started.boxes.answer (1, file.getFullPathName());
        juce::String failure;
        ASSERT_TRUE (AppFixtures::chooseFromMenuBar (started.window(), 0, { saveAsItem }, failure)) << failure;
        ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile() && ! started.controller().projectContainer->modified; }));
    }

    /** Answers the name dialog (a page's, say) as the user does: a name typed over the
        proposed one, then its Ok button; other boxes go to the test's queue. */
    struct NameTyping : XMessageBoxResponder
    {
        NameTyping (TestMessageBoxes& queueToUse, const juce::String& typed)
            : queue (queueToUse), text (typed), previous (XMessageBox::XsetResponder (this)) {}
        ~NameTyping() override { XMessageBox::XsetResponder (previous); }

        int XrespondToBox (const XMessageBoxRequest& request, juce::String& reply) override
        {
            auto* dialog = dynamic_cast<XAsyncUserInputDialog*> (request.content);

            if (request.kind != XMessageBoxRequest::Kind::dialog || dialog == nullptr)
                return queue.XrespondToBox (request, reply);

            ++dialogs;
            dialog->textBox.setText (text, juce::sendNotification);
            dialog->buttonClicked (&dialog->okButton);
            return XAsyncUserInputDialog::C_confirmed;
        }

        TestMessageBoxes& queue;
        juce::String text;
        XMessageBoxResponder* previous;
        int dialogs = 0;
    };

    /** What an independent reader (xmllint) finds in a file for an XPath expression. */
    inline juce::String xpathOf (const juce::File& file, const juce::String& expression)
    {
        juce::ChildProcess xmllint;

        if (! xmllint.start (juce::StringArray { "xmllint", "--xpath", expression, file.getFullPathName() }))
            return "<xmllint did not start>";

        return xmllint.readAllProcessOutput().trim();
    }

    /** The first leaf under an item that fits (its branches opened), or null. */
    inline XTreeLeafItem* leafWhere (juce::TreeViewItem& item, const std::function<bool (XTreeLeafItem&)>& fits)
    {
        if (auto* leaf = dynamic_cast<XTreeLeafItem*> (&item); leaf != nullptr && fits (*leaf))
            return leaf;

        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            if (auto* found = leafWhere (*item.getSubItem (i), fits))
            {
                item.setOpen (true);
                return found;
            }
        }

        return nullptr;
    }

    /** Waits until the image of a finished drag has faded out: the framework keeps it on the
        desktop while it fades, and one still there when the program ends outlives the window
        system's connection. */
    inline bool settleDragImage()
    {
        return pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); });
    }

    /** Drags a leaf of the palette's shown tree onto a point of an editor with the window
        system's own pointer, once the leaf stays put (the tree lays out its opened branches late
        under load), and waits until done() holds. False, with the step that failed, when the
        palette shows no such leaf, the program never showed a step of the drag or done() never
        held. */
    inline bool dragFromPalette (const std::function<XTreeLeafItem*()>& findLeaf, juce::Component& target, juce::Point<int> local,
                                 const std::function<bool()>& done)
    {
        auto* editor = dynamic_cast<XBaseEditor*> (&target);

        if (editor == nullptr)
        {
            ADD_FAILURE() << "the drop target is no editor";
            return false;
        }

        const auto failed = PaletteDragWindow::dragSettledLeafOnto (*XComponentSelectionPanel::XgetInstance()->selectionDisplay,
                                                                    findLeaf, *editor, local);

        if (failed.isNotEmpty())
        {
            ADD_FAILURE() << failed;
            return false;
        }

        return pumpUntil (done, 10000) && settleDragImage();
    }

    /** The shown tree's first leaf that fits, or null. */
    inline XTreeLeafItem* paletteLeafWhere (const std::function<bool (XTreeLeafItem&)>& fits)
    {
        auto* root = XComponentSelectionPanel::XgetInstance()->selectionDisplay->treeView.getRootItem();
        return root != nullptr ? leafWhere (*root, fits) : nullptr;
    }

    /** The shown tree's leaf of a definition, or null. */
    inline XTreeLeafItem* paletteLeafOf (QueltoObjectID id)
    {
        return paletteLeafWhere ([id] (XTreeLeafItem& leaf)
        {
            auto* definition = leaf.dragKind != QUELTO_DRAG_PRESET ? static_cast<XObjectDefinition*> (leaf.payload) : nullptr;
            return definition != nullptr && definition->ID == (juce::uint32) id;
        });
    }

    /** The palette's tree kind. */
    inline QueltoSelectionPanelTreeItems paletteKind()
    {
        return XComponentSelectionPanel::XgetInstance()->selectionDisplay->currentKind;
    }

    using DropPointWatch = PaletteDragWindow::DropPointWatch;

    /** A drag with Ctrl held (it takes a control out of a module's window) from a point of a
        component to a point of an editor, with the window system's own pointer and keyboard as
        a hand does it. It goes on at each step only once the program shows it: the press heard,
        the drag running, the editor hearing the drag at the drop point; then the release, and
        the finished drag let go. False, with the failed step reported, when a step never came. */
    inline bool dragWithCtrl (juce::Component& from, juce::Point<int> fromLocal, XBaseEditor& to, juce::Point<int> toLocal)
    {
        HeldControlKey ctrl;
        RealPointer pointer;

        if (! ctrl.isHeld() || ! pointer.isAvailable())
        {
            ADD_FAILURE() << "the window system offers no input-test extension";
            return false;
        }

        // The drag runs in the editor the view lies on, or in the view itself off an editor.
        auto* view = dynamic_cast<XGUISizableComponent*> (&from);
        auto* container = view != nullptr && view->XgetGUIEditor() != nullptr ? view->XgetGUIEditor()
                                                                              : dynamic_cast<juce::DragAndDropContainer*> (&from);
        DropPointWatch watch (to, toLocal);
        const auto failed = pointer.drag (from.localPointToGlobal (fromLocal), [&] { return to.localPointToGlobal (toLocal); },
                                          [container] { return container != nullptr && container->isDragAndDropActive(); },
                                          [&watch] { return watch.holds(); });

        if (failed.isNotEmpty())
        {
            ADD_FAILURE() << failed;
            return false;
        }

        // The finished drag is let go by the framework's timer a little later; until then the
        // next drag from the same control would not start.
        settleDragImage();
        return pumpUntil ([container] { return ! container->isDragAndDropActive(); });
    }


    constexpr QueltoObjectID roomControllerID = 701046;
    constexpr QueltoObjectID rangeBlockID = 800301, udpSenderBlockID = 800005, scriptBlockID = 800800;
    constexpr QueltoObjectID siteMasterID = 700070, numericIOBlock = 800001, danteWithPageID = 900002;
    constexpr QueltoObjectID pageButtonID = 112016, labelID = 112100, thirdPartyButtonID = 115000, presetButtonID = 112012;
    constexpr int ledColourRow = 212;

    /** The first DSP schematic of a device. */
    inline XSchematicContainer* schematicOf (XBaseContainer& device)
    {
        for (auto* child : device.children)
            if (auto* found = dynamic_cast<XSchematicContainer*> (child))
                return found;

        return nullptr;
    }

    /** A control-logic block of the definition on the schematic at a place. */
    inline XCTLModuleComponent* addBlock (XControlSchematicContainer& logic, QueltoObjectID id, juce::Point<int> at)
    {
        auto block = XObjectFactory::XcreateOwned<XCTLModuleComponent> (id, &logic);

        if (block == nullptr)
            return nullptr;

        block->XreConstructIOPointsFromDefinition();
        block->x = at.x;
        block->y = at.y;
        auto* placed = block.get();
        return logic.XaddChild (block.release()) ? placed : nullptr;
    }

    /** A block's current value of a parameter; void when it has none. */
    inline juce::var currentValue (XCompilableComponent& block, int moduleType, int channel, int aux, int parameter)
    {
        juce::var value;

        if (auto* values = block.XgetCurrentValues())
            values->XgetValue ((juce::uint8) moduleType, (juce::uint8) channel, (juce::uint8) aux, (juce::uint8) parameter, value);

        return value;
    }

    /** The views of a kind in a parameter window. */
    template <typename View>
    inline juce::Array<View*> viewsOf (XControlPanel& window)
    {
        juce::Array<View*> views;

        if (window.display != nullptr)
            for (auto* child : window.display->children)
                if (auto* view = dynamic_cast<View*> (child))
                    views.add (view);

        return views;
    }

    /** The value box of a parameter in a parameter window. */
    inline XGUIControlCTLTextBoxComponent* valueBoxOf (XControlPanel& window, int parameter)
    {
        for (auto* view : viewsOf<XGUIControlCTLTextBoxComponent> (window))
            if (auto* control = dynamic_cast<XControlBaseComponent*> (view->XgetModel());
                control != nullptr && control->XgetFirstParameter() != nullptr && control->XgetFirstParameter()->XgetDSPParamID() == parameter)
                return view;

        return nullptr;
    }

    /** A double click on a value box's text opens its editor; the text is typed and Return ends it. */
    inline void typeInto (Mouse& mouse, juce::Label& label, const juce::String& text)
    {
        mouse.doubleClick (label, label.getLocalBounds().getCentre());
        juce::TextEditor* editor = nullptr;
        ASSERT_TRUE (pumpUntil ([&] { return (editor = label.getCurrentTextEditor()) != nullptr && editor->isShowing(); }));
        editor->selectAll();
        editor->insertTextAtCaret (text);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        drainMessageQueue();
    }

    /** A module of the definition in the device's schematic. */
    inline XDSPModuleComponent* addModule (XBaseContainer& device, QueltoObjectID id)
    {
        auto* schematic = schematicOf (device);
        auto made = schematic != nullptr ? XObjectFactory::XcreateOwned<XDSPModuleComponent> (id, schematic) : nullptr;

        if (made == nullptr)
            return nullptr;

        // Its points and current values, as a drop from the palette makes them.
        made->XreConstructIOPointsFromDefinition();
        made->x = 40;
        made->y = 60;
        auto* module = made.get();
        return schematic->XaddChild (made.release()) ? module : nullptr;
    }

    /** A level module in the device's schematic. */
    inline XDSPModuleComponent* addLevel (XBaseContainer& device) { return addModule (device, levelModuleID); }
}
