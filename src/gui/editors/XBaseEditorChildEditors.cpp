/*
 * Routes what happens to a view to the editor listeners, which are asked to open, close or report
 * child windows; no window is created here. The view is resolved to its model, the model's dynamic
 * type picks the request, and the request carries a component ID under which the same window can
 * later be closed. A new kind of child window therefore needs its open request and its close
 * request to use the same ID. The highlight methods at the end send no requests: they ask the
 * models behind the child views and set a mark on each module box or device block.
 */
#include "gui/editors/XBaseEditor.h"

#include "definitions/XObjectDefinition.h"
#include "gui/schematic/XGUIDSPModuleComponent.h"
#include "gui/views/XPelorandDeviceGUIComponent.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XDanteDevice.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XAWDSPModuleComponent.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectSchedules.h"
#include "model/project/XProjectWebServer.h"

#include <algorithm>

namespace
{
    /** The model of a sizable view, or null for anything else. */
    XComponent* viewModel (XBaseObject* object)
    {
        // A null object passes through the cast as null, so callers need only test the result.
        auto* view = dynamic_cast<XGUISizableComponent*> (object);
        return view != nullptr ? view->model : nullptr;
    }
}

//==============================================================================
void XBaseEditor::XguiComponentDoubleClickRequestHandler (XBaseObject* object)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* model = viewModel (object);

    if (model == nullptr)
        return;

    // A non-null model proves that the object is an XGUISizableComponent, so the unchecked cast
    // holds here and must stay below that test.
    const auto id = static_cast<XGUISizableComponent*> (object)->XgetComponentID();
    auto tell = [this] (const std::function<void (XEditorListener&)>& f) { xnotifyEditorListeners (f); };

    // Containers are settled completely in this branch, each path ending in a return, so a model
    // that is a container never reaches the card and module tests further down.
    if (auto* container = dynamic_cast<XBaseContainer*> (model))
    {
        if (auto* device = dynamic_cast<XBaseDevice*> (model);
            device != nullptr && (dynamic_cast<XDanteDevice*> (model) != nullptr || dynamic_cast<XGenericDevice*> (model) != nullptr))
        {
            // In design such a device's control pages are drawn in their page editors, beside the
            // panel palette; in operation they run in its control panel.
            const bool pages = std::any_of (container->children.begin(), container->children.end(),
                                            [] (XBaseObject* c) { return dynamic_cast<XVarnelControlPanelContainer*> (c) != nullptr; });

            // All three conditions must hold for the page editor. A read-only editor in design
            // mode, or a device without a control page, still gets the control panel request.
            if (guiOperatingMode == QUELTO_GUI_DESIGN_MODE && editingState && pages)
                tell ([id, container] (XEditorListener& l) { l.XeditContainerRequest (id, QUELTO_CONTAINER_COMPONENT_SELF, container, 0); });
            else
                tell ([id, device] (XEditorListener& l) { l.XeditDeviceControlContainerRequest (id, device); });

            return;
        }

        // A QVT device qualifies by its type alone, a Brimcastel device only while it reports a
        // fixed architecture; any other Brimcastel device goes on to the plain container request
        // below.
        auto* qvt = dynamic_cast<XVarnelQVTIODevice*> (model);
        auto* brimcastel = dynamic_cast<XBrimcastelDSPDevice*> (model);

        // A device with a fixed module set opens its parameter page, not its schematic.
        if (qvt != nullptr || (brimcastel != nullptr && brimcastel->XisDeviceFixedArchitecture()))
        {
            auto* device = qvt != nullptr ? static_cast<XVarnelDSPDevice*> (qvt) : static_cast<XVarnelDSPDevice*> (brimcastel);
            XDSPCompilableComponent *first = nullptr, *second = nullptr, *third = nullptr;
            device->XgetSystemModules (first, second, third);

            // Without a first system module there is nothing to show, and the double click ends
            // without a request; it does not fall back to the schematic.
            if (first != nullptr)
            {
                auto* base = static_cast<XBaseDevice*> (device);
                // The lambda captures this copy by reference, so it has to stay alive until every
                // listener has been called.
                auto name = device->name;
                tell ([id, base, &name, first] (XEditorListener& l) { l.XeditSimpleDSPDeviceParameterRequest (id, base, name, first); });
            }

            return;
        }

        tell ([id, container] (XEditorListener& l) { l.XeditContainerRequest (id, QUELTO_CONTAINER_COMPONENT_SELF, container, 0); });
        return;
    }

    if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (model))
    {
        auto* first = card->XgetHardwareComponent();
        auto* second = card->XgetSystemComponent();
        auto* third = card->XgetCPUComponent();

        // A card opens its window only when all three of its components exist; one missing
        // component makes the double click do nothing.
        if (first == nullptr || second == nullptr || third == nullptr)
            return;

        auto name = card->definition != nullptr ? card->definition->name : juce::String();
        const bool trigger = dynamic_cast<XDSPTriggerActionIOCardComponent*> (card) != nullptr;
        // A trigger card is edited through its CPU component where other cards use the hardware
        // component. The system component is the second argument in both cases.
        auto* a = trigger ? third : first;
        tell ([id, &name, card, a, second] (XEditorListener& l) { l.XeditDSPMicPreParameterRequest (id, name, card, a, second); });
        return;
    }

    // AW modules are tested first: here they are DSP modules too.
    if (auto* aw = dynamic_cast<XAWDSPModuleComponent*> (model))
        tell ([id, aw] (XEditorListener& l) { l.XeditAWDSPParameterRequest (id, aw); });
    else if (auto* module = dynamic_cast<XDSPModuleComponent*> (model))
        tell ([id, module] (XEditorListener& l) { l.XeditDSPParameterRequest (id, module); });
    else if (auto* block = dynamic_cast<XCTLModuleComponent*> (model))
        tell ([id, block] (XEditorListener& l) { l.XeditCTLParameterRequest (id, block); });
}

// Serves two kinds of sender. A view with a sizable model can send 0, 1, 2 and 5, which lead to a
// container of the device or of the project; 3 and 4 come with a control device passed directly
// instead of a view. An action that does not suit its sender sends nothing.
void XBaseEditor::XguiComponentSpecialActionRequestHandler (XBaseObject* object, QueltoGUIAction action)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* model = dynamic_cast<XSizableComponent*> (viewModel (object)))
    {
        const auto id = static_cast<XGUISizableComponent*> (object)->XgetComponentID();
        auto* project = XProjectContainer::XgetEnclosingProject (model);
        // Stays null until a case finds its container, which makes it the test for sending as
        // well. The ID, kind and hint start with the values for the clicked component, and a case
        // replaces only what differs.
        XBaseContainer* container = nullptr;
        juce::uint16 componentID = id;
        auto kind = QUELTO_CONTAINER_COMPONENT_SELF;
        int hint = 0;

        switch (action)
        {
            case 0:
                if (auto* brimcastel = dynamic_cast<XBrimcastelDSPDevice*> (model); brimcastel != nullptr && project != nullptr)
                {
                    // The web server container goes out under the device's own ID, and the kind
                    // HELD tells it apart from the device's own container, which a double click
                    // requests as SELF.
                    container = brimcastel->XgetWebServerContainer();
                    kind = QUELTO_CONTAINER_COMPONENT_HELD;
                }
                break;

            case 1:
                if (project != nullptr)
                {
                    container = project->XgetScheduler();
                    // The scheduler belongs to the project and not to the clicked component, so a
                    // fixed ID replaces the component's: the request is the same whichever view it
                    // came from. The control schematic below follows the same rule with its own
                    // ID.
                    componentID = C_schedulerComponentID;
                }
                break;

            case 2:
                if (project != nullptr)
                {
                    container = project->XgetControlSchematic();
                    componentID = C_controlSchematicComponentID;
                    hint = 1;
                }
                break;

            case 5:
                if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (model))
                {
                    // The device keeps ownership and only a plain pointer is passed on. A device
                    // without a controller leaves the container null, and no request follows.
                    container = dsp->canController.get();
                    kind = QUELTO_CONTAINER_COMPONENT_HELD;
                }
                break;

            default:
                break;
        }

        if (container != nullptr)
            xnotifyEditorListeners ([=] (XEditorListener& l) { l.XeditContainerRequest (componentID, kind, container, hint); });

        return;
    }

    // A Varnel DSP device block passes an associated control device chosen from its menu.
    auto* control = dynamic_cast<XVarnelControlDevice*> (object);

    if (control == nullptr)
        return;

    // Both actions request the same container but address it differently. For a control device
    // with ID 7 whose parent DSP device has ID 3, action 3 sends 7 with SELF and action 4 sends 3
    // with HELD. Action 4 sends nothing when the parent is no Varnel DSP device.
    if (action == 3)
    {
        auto* container = static_cast<XBaseContainer*> (control);
        const auto id = control->componentID;
        xnotifyEditorListeners ([id, container] (XEditorListener& l) { l.XeditContainerRequest (id, QUELTO_CONTAINER_COMPONENT_SELF, container, 0); });
    }
    else if (action == 4)
    {
        if (auto* dsp = dynamic_cast<const XVarnelDSPDevice*> (control->parent))
        {
            auto* container = static_cast<XBaseContainer*> (control);
            const auto id = dsp->componentID;
            xnotifyEditorListeners ([id, container] (XEditorListener& l) { l.XeditContainerRequest (id, QUELTO_CONTAINER_COMPONENT_HELD, container, 0); });
        }
    }
}

// Does not look up which window is open: a container gets every close request that may apply to
// it, a DSP or control module only the one for its parameter window. Listeners must therefore
// expect requests for windows that were never opened.
void XBaseEditor::XguiComponentDestroyChildEditorRequestHandler (XBaseObject* object)
{
    auto* model = viewModel (object);

    if (model == nullptr)
        return;

    const auto id = static_cast<XGUISizableComponent*> (object)->XgetComponentID();

    if (auto* container = dynamic_cast<XBaseContainer*> (model))
    {
        // Every window a container may have: its own and those of what it holds (the schematic
        // window takes its modules' windows along), its control pages, and the parameter window
        // of a device with a fixed module set.
        if (auto* device = dynamic_cast<XBaseDevice*> (model))
            xnotifyEditorListeners ([id, device] (XEditorListener& l) { l.XdestroyDeviceControlContainerRequest (id, device); });

        xnotifyEditorListeners ([id, container] (XEditorListener& l) { l.XdestroyContainerEditorRequest (id, container); });
        xnotifyEditorListeners ([id] (XEditorListener& l) { l.XdestroyDSPCTLParameterEditorRequest (id); });
    }
    else if (dynamic_cast<XDSPModuleComponent*> (model) != nullptr || dynamic_cast<XCTLModuleComponent*> (model) != nullptr)
    {
        xnotifyEditorListeners ([id] (XEditorListener& l) { l.XdestroyDSPCTLParameterEditorRequest (id); });
    }
}

// Must run while the view still has its model, because the first call chooses its close requests
// by the model's type. The removal notice needs only the ID, so a sizable view without a model is
// still reported.
void XBaseEditor::xcloseWindowsOfRemoved (XGUIComponent& view)
{
    XguiComponentDestroyChildEditorRequestHandler (&view);

    if (auto* sizable = dynamic_cast<XGUISizableComponent*> (&view))
    {
        const auto id = sizable->XgetComponentID();
        xnotifyEditorListeners ([id] (XEditorListener& l) { l.XeditComponentRemoveRequest (id); });
    }
}

void XBaseEditor::XguiComponentCheckChildEditorOpenedHandler (XBaseObject* object, bool& opened)
{
    // Set before any early return, so a view that is no module, or a request no listener answers,
    // reads as closed.
    opened = false;
    auto* model = viewModel (object);

    if (dynamic_cast<XDSPModuleComponent*> (model) == nullptr && dynamic_cast<XCTLModuleComponent*> (model) == nullptr)
        return;

    const auto id = static_cast<XGUISizableComponent*> (object)->XgetComponentID();
    // The flag travels by reference through all listeners, and the caller sees what they leave in
    // it.
    xnotifyEditorListeners ([id, &opened] (XEditorListener& l) { l.XcheckDSPCTLParameterEditorOpenedRequest (id, opened); });
}

//==============================================================================
void XBaseEditor::XsetEditorComponentPresetHighlightState (juce::uint16 presetID)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const bool any = presetID != XProjectPreset::C_noPresetID;

    // Each module box and device block is set on or off in every pass, so marks left by an earlier
    // preset disappear without a separate clearing step.
    for (auto* child : children)
    {
        if (auto* box = dynamic_cast<XGUIDSPModuleComponent*> (child))
        {
            auto* module = dynamic_cast<XDSPModuleComponent*> (box->model);
            // The slot count is tested before the lookup, so XgetPreset only receives numbers
            // below it. A box whose model is no DSP module is unmarked.
            box->XsetPresetHighlightState (module != nullptr && any && presetID < XModulePreset::C_presetSlotCount
                                           && module->XgetPreset (presetID) != nullptr);
        }
        else if (auto* block = dynamic_cast<XPelorandDeviceGUIComponent*> (child))
        {
            // With the number that stands for no preset the device is not asked at all, and the
            // block is simply unmarked.
            block->XsetPresetHighlightState (any && xdeviceOfBlock (*block, [presetID] (XDSPBaseDevice& d) { return d.XhasPresetDefined (presetID); }));
        }
    }
}

// The type of the block decides which type its model must have. A missing model or one of another
// type leaves the device null, and the answer is false without calling ask, so callers can use the
// result directly as a highlight state. Blocks of neither DSP kind get there by a cast from the
// family type to its DSP base, which yields null for a device without that base.
bool XBaseEditor::xdeviceOfBlock (XPelorandDeviceGUIComponent& block, const std::function<bool (XDSPBaseDevice&)>& ask)
{
    // The Varnel DSP block is asked before the family's DSP block, which it derives from.
    auto* model = block.XgetModel();
    XDSPBaseDevice* device = nullptr;

    if (dynamic_cast<XVarnelDSPDeviceGUIComponent*> (&block) != nullptr)
        device = dynamic_cast<XVarnelDSPDevice*> (model);
    else if (dynamic_cast<XPelorandDSPDeviceGUIComponent*> (&block) != nullptr)
        device = dynamic_cast<XPelorandDSPDevice*> (model);
    else if (auto* family = dynamic_cast<XPelZidadidDevice*> (model))
        device = dynamic_cast<XDSPBaseDevice*> (family);

    return device != nullptr && ask (*device);
}

void XBaseEditor::XsetEditorComponent3rdPartyControlConfigHighlightState()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* child : children)
    {
        if (auto* box = dynamic_cast<XGUIDSPModuleComponent*> (child))
        {
            auto* module = dynamic_cast<XDSPModuleComponent*> (box->model);
            // The list may be absent, and an existing but empty list does not count: the mark
            // needs at least one configuration.
            box->Xset3rdPartyControlHighlightState (module != nullptr && module->thirdPartyList != nullptr && module->thirdPartyList->XgetConfigCount() > 0);
        }
        else if (auto* block = dynamic_cast<XPelorandDeviceGUIComponent*> (child))
        {
            block->Xset3rdPartyControlHighlightState (xdeviceOfBlock (*block, [] (XDSPBaseDevice& d) { return d.Xhas3rdPartyConfigDefined(); }));
        }
    }
}
