/*
 * Lets a control-panel page be built by dropping elements on it, and switches those elements
 * between an unbound design state and a bound control state. A drop enters through itemDropped,
 * which chooses a handler by drag kind; the handler makes a new object through the factory and
 * offers it to XdropOrPasteComponentToContainer, the last gate before the model container.
 * Ownership follows the answer of that gate: the unique_ptr lets go after true and otherwise
 * destroys the object. The stored guiOperatingMode is shared by the mode switch, XaddChild and
 * paint, so a view added later joins in the page's current mode.
 */
#include "gui/editors/XControlPanelEditor.h"

#include "definitions/XSimpleDefinitions.h"
#include "gui/editors/XControlPanelCanvas.h"
#include "gui/schematic/XGUIDragableComponent.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/core/XObjectFactory.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/project/XProjectPresets.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"

namespace
{
    // xdropPreset casts what the factory makes for this ID to XControlPresetButtonComponent and
    // places nothing when the cast fails, so the ID and that class have to stay paired.
    constexpr QueltoObjectID presetButtonID = 112012;

    /** A control element bound to the maker's Varnel-family DSP parameters (types 1 and 2). */
    bool isVarnelBound (XSizableComponent& element)
    {
        auto* control = dynamic_cast<XControlBaseComponent*> (&element);

        // The binding type is tested before the parameter: a control with any other binding type
        // is not Varnel-bound here, whatever its parameters are.
        if (control == nullptr || (control->bindingType != QUELTO_CONTROL_DSP && control->bindingType != QUELTO_CONTROL_BRIMCASTEL))
            return false;

        // The first parameter alone decides, also for a control with several. A parameter of
        // another class fails the cast and gives false.
        auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (control->XgetFirstParameter());
        return parameter != nullptr && (parameter->XgetDSPType() == QUELTO_DSP_VARNEL || parameter->XgetDSPType() == QUELTO_DSP_BRIMCASTEL);
    }

    /** The element's control definition when it carries one without the Varnel-only flag. */
    bool hasOpenControlDefinition (XBaseObject& element)
    {
        // An element without a definition, or with one that is not a control definition, gives
        // false. On a page without Varnel support it is therefore treated like a Varnel-only one,
        // not let through by default.
        auto* component = dynamic_cast<XComponent*> (&element);
        auto* definition = component != nullptr ? dynamic_cast<XControlDefinition*> (component->definition) : nullptr;
        return definition != nullptr && ! definition->varnelOnly;
    }

    juce::String definitionNameOf (XBaseObject& element)
    {
        // An element without a definition gives an empty name, so its line in the refusal message
        // shows the dash alone.
        auto* component = dynamic_cast<XComponent*> (&element);
        return component != nullptr && component->definition != nullptr ? component->definition->name : juce::String();
    }

    /** Literal rows of the panel editor's warnings and hint. */
    constexpr int unsupportedTypeRow = 226, notAddedRow = 227, noVarnelRow = 340, emptyPageHintRow = 349;
    const juce::String listItem = "\n\n    - ";
}

XControlPanelEditor::XControlPanelEditor (XBaseContainer* container)
    : XBaseEditor (container)
{
    // The handler reads the page through modelContainer, so it can run only after the base
    // constructor. Called from a constructor, the virtual function resolves to this class's own
    // version.
    if (auto* page = dynamic_cast<XControlPanelContainer*> (container))
        XcontainerBackgroundChangedHandler (page->backgroundColourName, page->backgroundImageName);

    zoomable = true;
    varnelSubscribed = false;
}

XControlPanelEditor::~XControlPanelEditor()
{
    backgroundImage = {};
}

bool XControlPanelEditor::xsupportsVarnel() const
{
    // A container that is not a control-panel page counts as supporting Varnel; a real page is
    // judged by its parent.
    auto* page = dynamic_cast<XControlPanelContainer*> (modelContainer);
    return page == nullptr || XControlPanelContainer::XisSupportVarnelControlElement (const_cast<XBaseObject*> (page->parent));
}

//==============================================================================
void XControlPanelEditor::XsetEditingState (bool editable)
{
    // Editing and operating exclude each other: leaving the editing state puts the page into
    // control mode and so binds its controls again.
    XBaseEditor::XsetEditingState (editable);
    XsetGUIContainerMode (editable ? QUELTO_GUI_DESIGN_MODE : QUELTO_GUI_CONTROL_MODE);
}

void XControlPanelEditor::XsetGUIContainerMode (QueltoGUIOperatingMode mode)
{
    // Stored before the loop, because XaddChild and paint read it later for new views and for the
    // background colour.
    guiOperatingMode = mode;

    for (int i = 0; i < children.size(); ++i)
    {
        auto* view = dynamic_cast<XGUIComponent*> (children[i]);

        if (view == nullptr)
            continue;

        // Views without a control model get the mode as well; just the binding work further down
        // is limited to controls.
        view->XsetGUIOperatingMode (mode, supportDragAndDrop);

        auto* controlView = dynamic_cast<XGUIControlComponent*> (view);
        auto* control = controlView != nullptr ? controlView->XgetControlModel() : nullptr;

        if (control == nullptr)
            continue;

        // The controls let go of the offline module and the proxies before 0 is written. In the
        // other order the 0 would be given to a control that is still bound.
        if (mode == QUELTO_GUI_DESIGN_MODE)
        {
            // In design every control shows 0 and is bound to nothing.
            control->xdetachOfflineDSPModule();
            control->xdetachAllDSPProxy();
            juce::var zero (0);
            control->xupdateObjectDSPValue (zero);
        }
        else if (mode == QUELTO_GUI_CONTROL_MODE)
        {
            // Old bindings are dropped first, so the remap starts from an unbound control even
            // when control mode is set twice in a row. The tooltip is refreshed after the remap
            // and before the view copies the shown text.
            control->xdetachOfflineDSPModule();
            control->xdetachAllDSPProxy();
            control->xremapAllDSPProxy();
            control->xupdateToolTips();
            // A control counts as online when it is available and not disabled; the disable flag
            // wins over availability.
            control->XnotifyOnlineStatus (control->onlineAvailable && ! control->onlineDisable);
            controlView->setTooltip (control->XgetShownTooltip());
        }
    }

    repaint();
}

bool XControlPanelEditor::XaddChild (XBaseObject* child)
{
    // A child refused by the base class gets no mode and causes no repaint.
    if (! XBaseEditor::XaddChild (child))
        return false;

    // A new view starts in the page's current mode. This sets the mode of the view alone; the
    // detaching and remapping of XsetGUIContainerMode is not repeated here.
    if (auto* view = dynamic_cast<XGUIControlComponent*> (child))
        view->XsetGUIOperatingMode (guiOperatingMode, supportDragAndDrop);

    // The first element takes the empty-page hint away.
    if (modelContainer != nullptr && modelContainer->children.size() == 1)
        repaint();

    return true;
}

void XControlPanelEditor::XremoveChild (XBaseObject* child)
{
    XBaseEditor::XremoveChild (child);

    // Removing the last element needs a repaint of the page, because paint draws the hint only
    // while the model has no children.
    if (modelContainer != nullptr && modelContainer->children.isEmpty())
        repaint();
}

//==============================================================================
void XControlPanelEditor::XcontainerBackgroundChangedHandler (const juce::String& colourName, const juce::String&)
{
    if (auto* page = dynamic_cast<XControlPanelContainer*> (modelContainer))
    {
        if (page->backgroundImageName.isNotEmpty())
        {
            // A picture that fails to load leaves the earlier one and its size in place. Only an
            // empty image name clears them.
            if (juce::Image decoded; XControlPanelCanvas::XloadBackgroundImage (*page, decoded))
            {
                backgroundImage = decoded;
                backgroundImageWidth = backgroundImage.getWidth();
                backgroundImageHeight = backgroundImage.getHeight();
            }
        }
        else
        {
            backgroundImage = {};
            backgroundImageWidth = backgroundImageHeight = 0;
        }
    }

    // Read after the picture was loaded or cleared, since the colour call and the tile choice both
    // depend on whether a picture is held now. After a failed load the earlier picture still
    // counts.
    const bool imageHeld = backgroundImage.isValid();
    const bool realColour = XControlPanelCanvas::XapplyBackgroundColour (*this, colourName, imageHeld);

    // The dark editor tile under a picture or a real colour, the normal one otherwise.
    blackTileBackground = showBackgroundColour ? realColour : imageHeld;
    repaint();
}

void XControlPanelEditor::paint (juce::Graphics& g)
{
    // A picture takes the place of the colour. The colour itself is filled in design mode only and
    // is left out when printing.
    if (backgroundImage.isValid())
    {
        // The whole picture is stretched to the editor's current size, so its proportions follow
        // the page and not the file.
        g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(), 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
    }
    else if (showBackgroundColour && guiOperatingMode == QUELTO_GUI_DESIGN_MODE && ! printMode)
    {
        g.setColour (backgroundColour);
        g.fillRect (g.getClipBounds());
    }

    XBaseEditor::paint (g);

    // Drawn after the base class so that the hint lies on top of the background and of what the
    // base paints.
    if (modelContainer != nullptr && modelContainer->children.isEmpty())
    {
        g.setColour (juce::Colours::grey);
        g.setFont (XLookAndFeel::C_fontSizeTitle);
        g.drawFittedText (XLiteral::XgetLiteral (emptyPageHintRow), 10, 10, getWidth(), getHeight(), juce::Justification::topLeft, 10, 0.0f);
    }
}

//==============================================================================
bool XControlPanelEditor::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    // The toolkit asks this while the drag hovers. Only the state of the editor and the drag kind
    // count here; whether the page may hold the element is decided at the drop, where a refusal
    // can be explained.
    if (! editingState || ! supportDragAndDrop || data == nullptr)
        return false;

    switch (data->dragKind)
    {
        // These kinds have to match the cases in itemDropped: a kind accepted here but absent
        // there would be dropped without effect.
        case QUELTO_DRAG_CONTROL:
        case QUELTO_DRAG_VIEWS:
        case QUELTO_DRAG_3RD_PARTY_CONTROL:
        case QUELTO_DRAG_GENERIC_CONTROL:
        case QUELTO_DRAG_LUA_GENERIC_CONTROL:
        case QUELTO_DRAG_PRESET:
            return true;
        default:
            return false;
    }
}

bool XControlPanelEditor::XdropOrPasteComponentToContainer (XSizableComponent* component)
{
    if (component == nullptr || modelContainer == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPanelEditor::XdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    // The page's own rule is applied again here, whatever the drop handlers tested before, because
    // pasted elements come through this method too.
    if (! xsupportsVarnel())
    {
        // An element that is not an XDragableComponent skips this test and is judged by its
        // binding alone.
        if (dynamic_cast<XDragableComponent*> (component) != nullptr && ! hasOpenControlDefinition (*component))
            return false;

        // An open definition is not enough: a control of an allowed type may still be bound to a
        // Varnel-family parameter.
        if (isVarnelBound (*component))
            return false;
    }

    // Moved inside the page; no lower bound: an element larger than the page goes negative.
    xkeepOnPage (*component);
    // True means the container has taken the element. After false the caller still owns it and has
    // to destroy it.
    return modelContainer->XaddChild (component);
}

void XControlPanelEditor::xplaceAt (std::unique_ptr<XBaseObject> object, juce::Point<int> at)
{
    auto* element = dynamic_cast<XSizableComponent*> (object.get());

    // An object that cannot be positioned is destroyed when the unique_ptr goes out of scope.
    if (element == nullptr)
        return;

    // The position is set before the hand-over, because the gate corrects it to the page before it
    // adds the element.
    element->x = at.x;
    element->y = at.y;

    if (XdropOrPasteComponentToContainer (element))
        object.release();
}

void XControlPanelEditor::itemDropped (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    // The payload is tested here because the cases below dereference it; hovering does not test
    // it.
    if (! editingState || ! supportDragAndDrop || data == nullptr || data->payload == nullptr)
        return;

    // The drop point is snapped to the grid once, so all handlers start from the same grid
    // position.
    const juce::Point<int> at (xgrid (details.localPosition.x), xgrid (details.localPosition.y));
    // Paired with xendDrop at the end. The cases leave by break and not by return, so the pair
    // stays complete.
    xbeginDrop();

    switch (data->dragKind)
    {
        case QUELTO_DRAG_CONTROL:
        case QUELTO_DRAG_3RD_PARTY_CONTROL:
        case QUELTO_DRAG_GENERIC_CONTROL:
        case QUELTO_DRAG_LUA_GENERIC_CONTROL:
            // The payload's type follows from the drag kind alone. These static casts check
            // nothing, so each kind must carry exactly the type named in its case.
            xdropControl (data->dragKind, *static_cast<XObjectDefinition*> (data->payload), at);
            break;
        case QUELTO_DRAG_PRESET:
            xdropPreset (*static_cast<XProjectPreset*> (data->payload), at);
            break;
        case QUELTO_DRAG_VIEWS:
            xdropViews (*static_cast<juce::Array<XBaseObject*>*> (data->payload), at);
            break;
        default:
            break;
    }

    xendDrop();
}

void XControlPanelEditor::xdropControl (juce::int32 kind, XObjectDefinition& definition, juce::Point<int> at)
{
    // A plain control is refused only when the page lacks Varnel support and its definition is
    // Varnel-only. The third-party, generic and Lua kinds are refused on any page without that
    // support, whatever the definition says.
    const bool refused = kind == QUELTO_DRAG_CONTROL ? ! xsupportsVarnel() && dynamic_cast<XControlDefinition*> (&definition) != nullptr
                                                           && static_cast<XControlDefinition&> (definition).varnelOnly
                                                     : ! xsupportsVarnel();

    if (refused)
    {
        XComponent::xshowWarningMessage (XLiteral::XgetLiteral (unsupportedTypeRow) + listItem + definition.name);
        return;
    }

    auto object = XObjectFactory::XcreateOwned (definition.ID, modelContainer != nullptr ? modelContainer->XgetContainerObject() : nullptr);

    // An object that is not a control gets no binding but still goes on to xplaceAt.
    if (auto* control = dynamic_cast<XControlBaseComponent*> (object.get()))
    {
        if (kind == QUELTO_DRAG_3RD_PARTY_CONTROL)
        {
            control->bindingType = QUELTO_CONTROL_3RD_PARTY;
            auto* parameter = new XDSP3rdPartyParameterID();
            // The proxy key is renewed before the parameter key is generated. The key then goes
            // into parameterKeys next to the new entry in parameters, so that both hold the same
            // binding.
            parameter->XregenerateProxyKey();
            const auto key = parameter->XgenerateParamKey();
            control->parameters.add (parameter);
            control->parameterKeys.insert (key);
            control->xobtainDSPParameterCache (parameter);
        }
        else if (kind == QUELTO_DRAG_GENERIC_CONTROL)
        {
            control->XcreateInitialGenericControlParameter();
        }
        else if (kind == QUELTO_DRAG_LUA_GENERIC_CONTROL)
        {
            control->XcreateInitialLuaDriverControlParameter();
        }
    }

    xplaceAt (std::move (object), at);
}

void XControlPanelEditor::xdropPreset (XProjectPreset& preset, juce::Point<int> at)
{
    auto object = XObjectFactory::XcreateOwned (presetButtonID, modelContainer != nullptr ? modelContainer->XgetContainerObject() : nullptr);
    auto* button = dynamic_cast<XControlPresetButtonComponent*> (object.get());

    // Returning here destroys whatever the factory made, since the unique_ptr still owns it.
    if (button == nullptr)
        return;

    button->presetID = preset.presetID;
    button->XsetPresetName (preset.name);

    // Bound to the preset recall of every unit's processor.
    auto parameter = XControlBaseComponent::XnewPresetRecallParameter();

    // The parameter is released only when the button accepts it; otherwise it is destroyed at the
    // end of this method. The button is placed in both cases.
    if (button->XaddDSPParameter (parameter.get()))
        parameter.release();

    button->toAllDevices = true;
    xplaceAt (std::move (object), at);
}

void XControlPanelEditor::xdropViews (const juce::Array<XBaseObject*>& views, juce::Point<int> at)
{
    const bool varnel = xsupportsVarnel();

    // One Varnel-family control among the dragged views refuses the whole drop before anything is
    // copied. Other unsuitable elements are refused one by one further down.
    if (! varnel)
    {
        for (auto* entry : views)
        {
            auto* view = dynamic_cast<XGUIComponent*> (entry);
            auto* control = view != nullptr ? dynamic_cast<XControlBaseComponent*> (view->XgetModel()) : nullptr;

            if (control != nullptr && (control->XgetDSPDeviceType() == QUELTO_DSP_VARNEL || control->XgetDSPDeviceType() == QUELTO_DSP_BRIMCASTEL))
            {
                XComponent::xshowWarningMessage (XLiteral::XgetLiteral (noVarnelRow));
                return;
            }
        }
    }

    // The bounding box of the dragged elements, moved as one to the drop point (kept inside
    // the page when it fits), then each element clamped to the page on its own.
    int left = -1, top = -1, right = -1, bottom = -1;
    bool first = true;

    for (auto* entry : views)
    {
        auto* view = dynamic_cast<XGUIComponent*> (entry);
        auto* model = view != nullptr ? dynamic_cast<XDragableComponent*> (view->XgetModel()) : nullptr;

        if (model == nullptr)
            continue;

        // Left and top start from the first element, since the smaller of -1 and a normal position
        // would stay -1. Right and bottom can grow from -1 without that care.
        left = first ? model->x : juce::jmin (left, model->x);
        top = first ? model->y : juce::jmin (top, model->y);
        right = juce::jmax (right, model->x + model->width);
        bottom = juce::jmax (bottom, model->y + model->height);
        first = false;
    }

    const int W = modelContainer != nullptr ? modelContainer->containerWidth : 0;
    const int H = modelContainer != nullptr ? modelContainer->containerHeight : 0;
    const int boxWidth = right - left, boxHeight = bottom - top;
    // With W 800, a box from 100 to 300 dropped at 700 would end at 900, so newLeft becomes 600
    // and dx 500. A box 900 wide leaves W - boxWidth at -100, so the drop point stays and the
    // elements are clamped singly.
    const int newLeft = at.x + boxWidth > W && W - boxWidth > 0 ? W - boxWidth : at.x;
    const int newTop = at.y + boxHeight > H && H - boxHeight > 0 ? H - boxHeight : at.y;
    // One offset for all elements keeps their distances to each other until the single clamp
    // changes them.
    const int dx = newLeft - left, dy = newTop - top;
    juce::String refusals;

    for (auto* entry : views)
    {
        auto* view = dynamic_cast<XGUIComponent*> (entry);
        auto* model = view != nullptr ? dynamic_cast<XDragableComponent*> (view->XgetModel()) : nullptr;

        if (model != nullptr)
        {
            // Zero is applied first and the right and bottom edges after it, so the far edge wins:
            // an element 900 wide on a page of 800 ends at x -100.
            int x = juce::jmax (0, model->x + dx), y = juce::jmax (0, model->y + dy);

            if (x + model->width > W)
                x = W - model->width;

            if (y + model->height > H)
                y = H - model->height;

            // A refused element is only noted by name; the others are still placed, and one
            // message at the end lists the refusals.
            if (! varnel && ! hasOpenControlDefinition (*model))
            {
                if (refusals.isEmpty())
                    refusals = XLiteral::XgetLiteral (unsupportedTypeRow);

                refusals << listItem << definitionNameOf (*model) << "\n";
            }
            else
            {
                // The dragged views and their models stay where they are. The page gets a new
                // object of the same ID, filled from the model.
                auto copy = XObjectFactory::XcreateOwned (model->objectID, modelContainer != nullptr ? modelContainer->XgetContainerObject() : nullptr);

                if (auto* element = dynamic_cast<XSizableComponent*> (copy.get()))
                {
                    model->XobjectClone (element, true);
                    // Identity, order and position are set after the clone, so that they replace
                    // whatever the clone wrote.
                    element->componentID = 0;
                    element->displayOrder = -1;
                    element->x = xgrid (x);
                    element->y = xgrid (y);

                    if (XdropOrPasteComponentToContainer (element))
                        copy.release();
                }
            }
        }

        // Each dragged view that can be selected is deselected, also when its element was refused
        // or had no suitable model.
        if (auto* sizable = dynamic_cast<XGUISizableComponent*> (entry))
            sizable->XtriggerContainerDeSelect();
    }

    if (refusals.isNotEmpty())
        XComponent::xshowWarningMessage (refusals + "\n" + XLiteral::XgetLiteral (notAddedRow));
}

void XControlPanelEditor::XsetDisplayAssociatedDevice (juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    XControlPanelCanvas::XsetDisplayAssociatedDevice (*this, deviceID, parameter);
}

void XControlPanelEditor::XcheckEditorVarnelSubscriptionState (bool shown, bool online)
{
    // The flag is kept per editor and handed over with both conditions; the decision to subscribe
    // is made in the canvas function.
    XControlPanelCanvas::XcheckVarnelSubscriptionState (*this, varnelSubscribed, shown, online);
}
