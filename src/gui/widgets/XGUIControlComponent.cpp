/*
 * Gives control widgets their common behaviour: covers that catch the mouse in design mode, mark a
 * selection or block an offline control, the context menu, binding by drag and drop, and the
 * change between offline and online values. The control model owns the bindings and the range; the
 * widget caches what it draws with and refreshes it through xrefreshCachedValues. Mouse events on
 * a cover travel to its widget as thumb actions, and menu choices leave as requests to the
 * listeners. A drop is first checked, then merged binding by binding, and at the end the target
 * asks to be selected. Dialogs answer later through XmodalDialogResultCallback.
 */
#include "gui/widgets/XGUIControlComponent.h"

#include "definitions/XParameterDefinition.h"
#include "dialogs/XZidadid3rdPartyControlConfigDialog.h"
#include "dialogs/XZidadid3rdPartyDialog.h"
#include "dialogs/XZidadidGenericControlDialog.h"
#include "dialogs/XZidadidNativeControlStringDialog.h"
#include "gui/editors/XSelectableDisplay.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIPresetMenu.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"

namespace
{
    constexpr XLabelTextID copyRow = 87, deleteRow = 89, moveToTopRow = 438, moveToBackRow = 439, nativeControlStringRow = 659,
                           saveToPresetRow = 247, removeFromPresetRow = 242, change3rdPartyNameRow = 499,
                           remove3rdPartyNameRow = 500, create3rdPartyNameRow = 501, varnelTargetRow = 833,
                           varnelPrecisionRow = 834, thirdPartyTitleRow = 477, nativeControlStringTitleRow = 660,
                           detailConfigRow = 470, deviceConfigTitleRow = 427, clearControlRow = 283;
    constexpr int removeFailedLiteral = 153, bindingLimitLiteral = 358;

    /** Lua-driver and generic protocol numbers of a generic binding. */
    constexpr juce::int32 C_genericProtocolFirst = 2000000, C_luaProtocolFirst = 4000000, C_luaProtocolEnd = 6000000;

    XControlBaseComponent* controlOf (XBaseObject* view)
    {
        // A null entry or a view of another class gives null, which the drop code takes as a
        // refusal.
        auto* widget = dynamic_cast<XGUIControlComponent*> (view);
        return widget != nullptr ? widget->XgetControlModel() : nullptr;
    }

    /** A new binding of the class a kind keeps. */
    std::unique_ptr<XDSPParameterID> bindingOfKind (QueltoControlBindingType kind)
    {
        switch (kind)
        {
            case QUELTO_CONTROL_DSP:        return std::make_unique<XDSPQueltoParameterID>();
            case QUELTO_CONTROL_GENERIC:
            // Generic and Lua-driver bindings share one class, so the object alone does not tell
            // them apart; the control's bindingType does.
            case QUELTO_CONTROL_LUA_DRIVER: return std::make_unique<XDSPGenericParameterID>();
            case QUELTO_CONTROL_BRIMCASTEL: return std::make_unique<XDSPBrimcastelParameterID>();
            default:                        return nullptr;
        }
    }
}

//==============================================================================
juce::Colour XGUIControlComponent::XcolourOfName (const juce::String& name, juce::Colour fallback)
{
    // An empty name and a name that JUCE does not know both end in the fallback.
    return name.isEmpty() ? fallback : juce::Colours::findColourForName (name, fallback);
}

//==============================================================================
void XElementCovers::XshowCover (XGUISizableComponent& view, std::unique_ptr<XControlSelectThumb>& cover, QueltoControlThumbType type)
{
    // Built on first use and then kept, so the type counts for the first call alone. Each caller
    // therefore passes the same type with the same pointer.
    if (cover == nullptr)
        cover = std::make_unique<XControlSelectThumb> (type, &view);

    cover->XsetPaintSize (view.getWidth(), view.getHeight());
    // Needed because addChildComponent leaves the visible flag as it is; a cover added without
    // this would stay hidden.
    cover->setVisible (true);

    if (cover->getParentComponent() != &view)
        view.addChildComponent (*cover);

    cover->toFront (true);
}

void XElementCovers::XdetachCover (XGUISizableComponent& view, XControlSelectThumb* cover)
{
    // The cover is taken off the view but not deleted: its unique_ptr keeps it for the next
    // XshowCover. A cover that sits on no parent or on another one is left alone.
    if (cover != nullptr && cover->getParentComponent() == &view)
        view.removeChildComponent (cover);
}

bool XElementCovers::XapplyOperatingMode (XGUISizableComponent& view, std::unique_ptr<XControlSelectThumb>& designCover,
                                          QueltoGUIOperatingMode mode, bool editable)
{
    // An unchanged mode ends here, so the editable flag is taken over together with a change of
    // mode and not by itself.
    if (mode == view.operatingMode)
        return false;

    view.operatingMode = mode;
    view.editFlag = editable;

    if (mode == QUELTO_GUI_CONTROL_MODE)
        XdetachCover (view, designCover.get());
    else if (mode == QUELTO_GUI_DESIGN_MODE)
        XshowCover (view, designCover, SELECT_THUMB_DESIGN);

    return true;
}

void XElementCovers::XapplySelection (XGUISizableComponent& view, std::unique_ptr<XControlSelectThumb>& selectedCover, bool wasSelected,
                                      bool selected)
{
    // The earlier state comes from the caller, because by now the view's own flag already holds
    // the new one.
    if (selected == wasSelected)
        return;

    if (selected)
        XshowCover (view, selectedCover, SELECT_THUMB_SELECTED);
    else
        XdetachCover (view, selectedCover.get());
}

void XElementCovers::XaddElementItems (juce::PopupMenu& menu)
{
    menu.addSeparator();
    menu.addItem (C_copyItem, XLabelText::XgetLabel (copyRow));
    menu.addItem (C_deleteItem, XLabelText::XgetLabel (deleteRow));
    menu.addSeparator();
    menu.addItem (C_moveToTopItem, XLabelText::XgetLabel (moveToTopRow));
    menu.addItem (C_moveToBackItem, XLabelText::XgetLabel (moveToBackRow));
}

bool XElementCovers::XperformElementItem (XGUIComponent& view, int itemID)
{
    // The result tells whether the item was one of the four added by XaddElementItems.
    // XperformPopupAction goes on to its own items when it is false.
    switch (itemID)
    {
        case C_deleteItem:     view.xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentDeleteRequestHandler(); }); return true;
        case C_copyItem:       view.xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentCopyRequestHandler(); }); return true;
        case C_moveToTopItem:  view.xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentMoveToTopRequestHandler(); }); return true;
        case C_moveToBackItem: view.xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentMoveToBackRequestHandler(); }); return true;
        default:               return false;
    }
}

//==============================================================================
XControlSelectThumb::XControlSelectThumb (QueltoControlThumbType type, XGUISizableComponent* owner)
    : thumbType (type), parentView (owner)
{
    setSize (0, 0);
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);

    // A drawable lets clicks through by default; a cover takes them.
    setInterceptsMouseClicks (true, false);
}

void XControlSelectThumb::XsetPaintSize (int width, int height)
{
    // The component's real size is compared too, not just the stored one, since the bounds can
    // change without going through here.
    if (width == paintWidth && height == paintHeight && getWidth() == width && getHeight() == height)
        return;

    paintWidth = width;
    paintHeight = height;
    // A JUCE drawable fits its bounds to its shape when the shape changes, so the exact bounds are
    // set after the rectangle.
    setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> ((float) width, (float) height)));
    setBounds (0, 0, width, height);
}

juce::Colour XControlSelectThumb::XgetFillColour() const
{
    switch (thumbType)
    {
        // The drop highlight wins over the warning colour, and that over the plain editing colour.
        // A dangling binding thus looks like a normal drop target while a suitable drag is over
        // it.
        case SELECT_THUMB_DESIGN:   return allowDropHighlight ? XGUIConstant::C_controlAllowDropColour
                                         : xshowsBoundToNothing() ? XGUIConstant::C_controlBoundToNothingColour
                                                                  : XGUIConstant::C_controlEditingColour;
        case SELECT_THUMB_SELECTED: return XGUIConstant::C_controlSelectedColour;
        default:                    return XGUIConstant::C_controlOffLineColour;
    }
}

bool XControlSelectThumb::xshowsBoundToNothing() const
{
    auto* widget = dynamic_cast<XGUIControlComponent*> (parentView);
    auto* control = widget != nullptr ? widget->XgetControlModel() : nullptr;
    // A cover on something other than a control widget has no bindings to check and keeps its
    // ordinary colour.
    return control != nullptr && control->XhasDanglingBinding();
}

void XControlSelectThumb::paint (juce::Graphics& g)
{
    g.setColour (XgetFillColour());
    g.fillRect (0, 0, paintWidth, paintHeight);
}

void XControlSelectThumb::xpassAction (QueltoControlSelectThumbAction action, const juce::MouseEvent& e)
{
    // The offline cover only blocks the widget.
    if (thumbType != SELECT_THUMB_OFFLINE_COVER && parentView != nullptr)
        parentView->XperformControlThumbAction (action, e.getEventRelativeTo (parentView));
}

void XControlSelectThumb::mouseDown (const juce::MouseEvent& e)        { xpassAction (QUELTO_CONTROL_THUMB_PRESS, e); }
void XControlSelectThumb::mouseDrag (const juce::MouseEvent& e)        { xpassAction (QUELTO_CONTROL_THUMB_DRAG, e); }
void XControlSelectThumb::mouseUp (const juce::MouseEvent& e)          { xpassAction (QUELTO_CONTROL_THUMB_RELEASE, e); }
void XControlSelectThumb::mouseDoubleClick (const juce::MouseEvent& e) { xpassAction (QUELTO_CONTROL_THUMB_DOUBLE_CLICK, e); }

void XControlSelectThumb::xsetDropHighlight (bool on)
{
    if (allowDropHighlight == on)
        return;

    allowDropHighlight = on;
    repaint();
}

bool XControlSelectThumb::isInterestedInDragSource (const SourceDetails& details)
{
    auto* widget = dynamic_cast<XGUIControlComponent*> (parentView);
    auto* data = XDragAndDropData::XfromDescription (details.description);

    // Checked again in itemDropped. Returning false keeps JUCE from offering the drop to this
    // cover.
    if (thumbType != SELECT_THUMB_DESIGN || widget == nullptr || data == nullptr || ! widget->xcheckDropOkay (data))
        return false;

    // The question from JUCE also switches the highlight on; itemDragExit or itemDropped switches
    // it off again.
    xsetDropHighlight (true);
    return true;
}

void XControlSelectThumb::itemDropped (const SourceDetails& details)
{
    auto* widget = dynamic_cast<XGUIControlComponent*> (parentView);
    auto* data = XDragAndDropData::XfromDescription (details.description);

    // The payload is an untyped pointer and dragKind tells what it points to, so the kind is
    // tested before the cast below. The merge runs inside this condition, and a drop that fails
    // leaves the dragged widgets selected.
    if (thumbType == SELECT_THUMB_DESIGN && widget != nullptr && data != nullptr && widget->xcheckDropOkay (data)
        && widget->xperformDrop (data) && data->dragKind == XDragAndDropData::C_kindComponents && data->payload != nullptr)
    {
        // The dragged widgets leave the selection; the target has become it.
        const auto dragged = *static_cast<juce::Array<XBaseObject*>*> (data->payload);

        // Walks a copy of the list, so that a deselection which changes the payload's own array
        // cannot disturb the loop.
        for (auto* view : dragged)
            if (auto* source = dynamic_cast<XGUIControlComponent*> (view))
                source->XtriggerContainerDeSelect();
    }

    xsetDropHighlight (false);
}

void XControlSelectThumb::itemDragExit (const SourceDetails&)
{
    xsetDropHighlight (false);
}

//==============================================================================
void XControlComboBox::mouseDown (const juce::MouseEvent& e)
{
    // With Ctrl or Command held the press goes to the widget for selecting, and the list does not
    // open.
    if ((e.mods.isCtrlDown() || e.mods.isCommandDown()) && parentView != nullptr)
    {
        parentView->XperformControlThumbAction (QUELTO_CONTROL_THUMB_PRESS, e.getEventRelativeTo (parentView));
        return;
    }

    juce::ComboBox::mouseDown (e);
}

//==============================================================================
XGUIControlComponent::XGUIControlComponent (XComponent* m)
    : XGUIDragableComponent (m)
{
    leastWidth = leastHeight = 10;
    minimumWidth = minimumHeight = 10;
    maximumWidth = 1030;
    maximumHeight = 1000;

    // Registered for as long as the widget lives; the destructor removes it again, as the model
    // would otherwise call a deleted view.
    if (auto* control = XgetControlModel())
        control->XaddControlListener (this);
}

XGUIControlComponent::~XGUIControlComponent()
{
    // A dialog opened from this widget may still be waiting for its answer. Taking the widget off
    // the shared listener list keeps that answer from reaching a deleted object.
    XModalDialog::C_callbackListener.remove (this);

    if (auto* control = XgetControlModel())
        control->XremoveControlListener (this);

    selectedThumb.reset();
    designThumb.reset();
    offlineCover.reset();
}

XControlBaseComponent* XGUIControlComponent::XgetControlModel() const
{
    return dynamic_cast<XControlBaseComponent*> (model);
}

bool XGUIControlComponent::XisSwitchingButton (const XControlBaseComponent* control)
{
    auto* button = dynamic_cast<const XControlButtonComponent*> (control);

    if (button == nullptr)
        return false;

    switch (button->buttonType)
    {
        // These are the button types that change between two states; the rest, a null pointer and
        // controls of other classes give false.
        case 4: case 5: case 6: case 8: case 10: case 11: case 12: case 13: return true;
        default: return false;
    }
}

void XGUIControlComponent::xaddClearControlItem (juce::PopupMenu* menu)
{
    auto* control = XgetControlModel();

    if (menu == nullptr || control == nullptr || operatingMode == QUELTO_GUI_CONTROL_MODE)
        return;

    menu->addSeparator();
    // Shown in grey when the control has no bindings to clear.
    menu->addItem (C_clearControlItem, XLabelText::XgetLabel (clearControlRow), control->XgetParameterCount() > 0);
    menu->addSeparator();
}

bool XGUIControlComponent::xbindDroppedPreset (XDragAndDropData& data)
{
    auto* control = XgetControlModel();
    auto* preset = static_cast<XProjectPreset*> (data.payload);

    // The cast above reads nothing; the pointer is used as a preset only after dragKind has
    // confirmed it. A control that already has a binding refuses the preset.
    if (control == nullptr || preset == nullptr || data.dragKind != QUELTO_DRAG_PRESET || control->XgetParameterCount() > 0)
        return false;

    auto parameter = XControlBaseComponent::XnewPresetRecallParameter();

    // On success the control has taken the parameter, so the unique_ptr lets go of it below; on
    // failure the unique_ptr still owns and deletes it. Releasing before the call would leak a
    // refused parameter.
    if (! control->XaddDSPParameter (parameter.get()))
        return false;

    parameter.release();
    // The preset number becomes the value the control sends, which is what makes it recall this
    // preset.
    control->toAllDevices = true;
    control->actionValue = preset->presetID;
    return true;
}

void XGUIControlComponent::xrefreshCachedValues()
{
    auto* control = XgetControlModel();

    if (control == nullptr)
        return;

    control->XgetEffectiveRange (minRawValue, maxRawValue, stepRawValue);
    actionValue = control->actionValue;
    // An attached offline state locks the widget just as the control's own flag does.
    nonControllable = control->nonControllable ? true : control->offlineAttached;
}

void XGUIControlComponent::XobjectInitialize()
{
    // The cached values are refreshed before the base runs, so whatever it calls already sees the
    // current range and lock.
    xrefreshCachedValues();
    XGUIDragableComponent::XobjectInitialize();
    textHeight = 0;
    lastShownValue = C_noValueShown;
}

void XGUIControlComponent::XobtainDataFromModel()
{
    xrefreshCachedValues();
    XGUIDragableComponent::XobtainDataFromModel();
}

void XGUIControlComponent::XinstantiateGUIChildObject()
{
    auto* control = XgetControlModel();

    if (control == nullptr)
        return;

    // In design mode the design cover takes the mouse. Otherwise an online control whose device is
    // unavailable or disabled starts under the offline cover, by the same test that
    // XconnectOnlineDSPProxyMode uses to report its status.
    if (operatingMode == QUELTO_GUI_DESIGN_MODE)
        xshowThumb (designThumb, SELECT_THUMB_DESIGN);
    else if (control->dataValueMode == QUELTO_CONTROL_ONLINE && (! control->onlineAvailable || control->onlineDisable))
        xshowThumb (offlineCover, SELECT_THUMB_OFFLINE_COVER);

    // A control bound to what the project no longer holds says so from the start.
    if (control->XhasDanglingBinding())
        setTooltip (control->XgetShownTooltip());

    XobtainDataFromModel();
    // Comes last: if the size changes, JUCE calls resized, which fits the covers made above to the
    // final size.
    setBounds (x, y, width, height);
}

//==============================================================================
// Covers.

void XGUIControlComponent::xshowThumb (std::unique_ptr<XControlSelectThumb>& thumb, QueltoControlThumbType type)
{
    XElementCovers::XshowCover (*this, thumb, type);
}

void XGUIControlComponent::xdetachThumb (XControlSelectThumb* thumb)
{
    XElementCovers::XdetachCover (*this, thumb);
}

void XGUIControlComponent::xregenerateControlThumb()
{
    // Children added later lie above the covers, so the covers are raised again. The selected
    // cover goes last and ends on top; false leaves the keyboard focus where it is.
    if (operatingMode == QUELTO_GUI_CONTROL_MODE)
    {
        if (offlineCover != nullptr && offlineCover->getParentComponent() == this)
            offlineCover->toFront (false);
    }
    else if (designThumb != nullptr && designThumb->getParentComponent() == this)
    {
        designThumb->toFront (false);
    }

    if (selectState && selectedThumb != nullptr && selectedThumb->getParentComponent() == this)
        selectedThumb->toFront (false);
}

void XGUIControlComponent::XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable)
{
    XElementCovers::XapplyOperatingMode (*this, designThumb, mode, editable);
}

void XGUIControlComponent::XsetSelectState (bool selected)
{
    // Remembered before the base overwrites selectState, because XapplySelection acts on the
    // difference between the two.
    const bool was = selectState;
    XGUIDragableComponent::XsetSelectState (selected);
    XElementCovers::XapplySelection (*this, selectedThumb, was, selected);
}

void XGUIControlComponent::XsetPresetHighlightState (bool highlighted)
{
    if (operatingMode == QUELTO_GUI_CONTROL_MODE)
        XGUIDragableComponent::XsetPresetHighlightState (highlighted);
}

void XGUIControlComponent::XcontrolComponentBindingChangedHandler (XBaseObject*)
{
    if (auto* control = XgetControlModel())
        setTooltip (control->XgetShownTooltip());

    // The design cover's colour depends on whether a binding dangles, so it is drawn again along
    // with the new tooltip.
    if (designThumb != nullptr)
        designThumb->repaint();
}

void XGUIControlComponent::XcontrolComponentOnlineStatusChangedHandler (XBaseObject*, bool online)
{
    if (online)
        xdetachThumb (offlineCover.get());
    else
        xshowThumb (offlineCover, SELECT_THUMB_OFFLINE_COVER);
}

void XGUIControlComponent::XcontrolComponentValueChangedHandler (XBaseObject*)
{
    // A widget on a hidden page skips the repaint; JUCE paints it with the current value when the
    // page is shown.
    if (isShowing())
        repaint();
}

void XGUIControlComponent::resized()
{
    auto* control = XgetControlModel();

    if (control == nullptr)
        return;

    // Covers that are detached at the moment are sized as well, so they fit when they come back.
    for (auto* thumb : { offlineCover.get(), designThumb.get(), selectedThumb.get() })
        if (thumb != nullptr)
            thumb->XsetPaintSize (getWidth(), getHeight());

    // One and a half times the font size, cut to a whole number: a size of 11 gives 16.
    textHeight = (juce::int32) (control->fontSize * 1.5);
}

void XGUIControlComponent::paint (juce::Graphics& g)
{
    XGUIDragableComponent::paint (g);

    // The marks below belong to control mode; in the other modes the covers show the state. The
    // selection is a half-transparent orange over the area being painted, and the highlight a red
    // dot with a white ring in the top left corner.
    if (operatingMode != QUELTO_GUI_CONTROL_MODE)
        return;

    if (selectState)
    {
        g.setColour (juce::Colour (0x80FFA500));
        g.fillRect (g.getClipBounds());
    }

    if (thirdPartyControlHighlight)
    {
        g.setColour (juce::Colours::white);
        g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.0f);
        g.setColour (juce::Colour (0xFFFF0000));
        g.fillEllipse (3.0f, 3.0f, 6.0f, 6.0f);
    }
}

bool XGUIControlComponent::xisOnlySelected() const
{
    auto* canvas = dynamic_cast<XSelectableDisplay*> (getParentComponent());
    // Compares the count alone, not which component is selected. A widget whose parent is not a
    // selectable display gets false.
    return canvas != nullptr && canvas->selectedComponents.size() == 1;
}

//==============================================================================
// Popup menu.

bool XGUIControlComponent::XpreparePopup (juce::PopupMenu* menu)
{
    auto* control = XgetControlModel();

    if (menu == nullptr || control == nullptr)
        return true;

    // Three menus exclude one another: element items outside control mode, the native control
    // string for an online control with a single binding, and the preset and naming items for an
    // offline one.
    if (operatingMode != QUELTO_GUI_CONTROL_MODE)
    {
        if (editFlag && ! control->nonEditable)
            XElementCovers::XaddElementItems (*menu);

        return true;
    }

    if (control->dataValueMode == QUELTO_CONTROL_ONLINE)
    {
        if (control->bindingType == QUELTO_CONTROL_DSP && control->XgetParameterCount() == 1 && xisOnlySelected())
            menu->addItem (C_nativeControlStringItem, XLabelText::XgetLabel (nativeControlStringRow));

        return true;
    }

    xaddOfflineItems (*menu, *control);
    xadd3rdPartyItems (*menu, *control);
    return true;
}

void XGUIControlComponent::xaddOfflineItems (juce::PopupMenu& menu, XControlBaseComponent& control)
{
    const auto kind = control.bindingType;
    auto* project = dynamic_cast<XProjectContainer*> (control.XgetDSPComponentProjectObject());
    auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

    // Values go into presets just for DSP and Brimcastel bindings whose definition is known and
    // allows presets. A control that broadcasts periodically gets no preset items.
    if (control.periodicBroadcast || (kind != QUELTO_CONTROL_DSP && kind != QUELTO_CONTROL_BRIMCASTEL)
        || control.definitionCache == nullptr || control.definitionCache->noPreset || presets == nullptr)
        return;

    auto* first = dynamic_cast<XDSPQueltoParameterID*> (control.XgetFirstParameter());
    // A first binding on a PELORAND device limits the menu to 70 slots; other devices, and a first
    // binding of another class, get 200.
    const int slots = first != nullptr && first->XgetDSPType() == QUELTO_DSP_PELORAND ? 70 : 200;

    XGUIPresetMenu::XaddPresetSlotMenu (menu, *presets, slots, saveToPresetRow,
                                        [&control] (int slot) { return control.XhasPresetDefined ((juce::uint16) slot); });

    const int current = XGUIPresetMenu::XgetCurrentPreset (*presets);
    // Grey when no preset is current or when this control has no value in it.
    menu.addItem (C_removeFromCurrentPresetItem, XLabelText::XgetLabel (removeFromPresetRow),
                  current != XProjectPreset::C_noPresetID && control.XhasPresetDefined ((juce::uint16) current));
    menu.addSeparator();
}

void XGUIControlComponent::xadd3rdPartyItems (juce::PopupMenu& menu, XControlBaseComponent& control)
{
    const auto kind = control.bindingType;
    auto* first = dynamic_cast<XDSPQueltoParameterID*> (control.XgetFirstParameter());

    // A name describes one parameter, so the control must have exactly one binding and a data type
    // to configure, and a single component must be selected.
    if ((kind != QUELTO_CONTROL_DSP && kind != QUELTO_CONTROL_BRIMCASTEL) || control.XgetParameterCount() != 1 || first == nullptr
        || first->XgetProcessType() == VARNEL_PROCESS_CTL || control.Xget3rdPartyConfigDataType() == 0 || ! xisOnlySelected())
        return;

    juce::String name;

    if (control.Xhas3rdPartyConfigDefined() && control.Xget3rdPartyConfigName (name))
    {
        // The closing quote is added here, so the label text itself has to bring everything that
        // stands before the name.
        menu.addItem (C_change3rdPartyNameItem, XLabelText::XgetLabel (change3rdPartyNameRow) + name + "\"");
        menu.addItem (C_remove3rdPartyNameItem, XLabelText::XgetLabel (remove3rdPartyNameRow));
    }
    else
    {
        menu.addItem (C_create3rdPartyNameItem, XLabelText::XgetLabel (create3rdPartyNameRow));
        menu.addItem (C_remove3rdPartyNameItem, XLabelText::XgetLabel (remove3rdPartyNameRow), false);
    }

    const auto type = control.XgetDSPDeviceType();

    if (type == QUELTO_DSP_VARNEL || type == QUELTO_DSP_BRIMCASTEL)
    {
        menu.addItem (C_varnelTargetItem, XLabelText::XgetLabel (varnelTargetRow) + " : " + control.Xget3rdPartyVarnelControlTargetString());
        menu.addItem (C_varnelPrecisionItem, XLabelText::XgetLabel (varnelPrecisionRow) + " : " + control.Xget3rdPartyVarnelControlPrecision());
    }
}

void XGUIControlComponent::xmarkProjectModified (XControlBaseComponent& control)
{
    if (auto* project = control.XgetDSPComponentProjectObject())
    {
        // The state is set before the message goes out, so listeners that look at the project find
        // it modified.
        project->XpropagateChildModifiedState (true);
        project->sendChangeMessage();
    }
}

void XGUIControlComponent::XperformPopupAction (int itemID)
{
    auto* control = XgetControlModel();

    if (control == nullptr)
    {
        XGUIDragableComponent::XperformPopupAction (itemID);
        return;
    }

    // The item number carries the slot: the first preset item plus 12 means preset 12. The range
    // covers 200 slots, and it is tested first because these numbers are not cases of the switch
    // below.
    if (itemID >= XGUIPresetMenu::C_firstPresetItem && itemID < XGUIPresetMenu::C_firstPresetItem + 200)
    {
        const auto preset = (unsigned short) (itemID - XGUIPresetMenu::C_firstPresetItem);
        xsendRequest ([preset] (XGUIComponentListener& l) { l.XguiComponentCopyValueToPresetRequestHandler (preset); });
        xmarkProjectModified (*control);
        return;
    }

    if (XElementCovers::XperformElementItem (*this, itemID))
        return;

    switch (itemID)
    {
        case C_removeFromCurrentPresetItem:
        {
            auto* project = dynamic_cast<XProjectContainer*> (control->XgetDSPComponentProjectObject());
            auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;
            // Looked up again at the moment of choice, since the menu stores no preset number. A
            // missing project or preset container counts as no current preset.
            const int current = presets != nullptr ? XGUIPresetMenu::XgetCurrentPreset (*presets) : (int) XProjectPreset::C_noPresetID;

            if (current == XProjectPreset::C_noPresetID)
                return;

            xsendRequest ([current] (XGUIComponentListener& l) { l.XguiComponentRemovePresetRequestHandler ((unsigned short) current); });
            xmarkProjectModified (*control);
            return;
        }

        case C_create3rdPartyNameItem:
        case C_change3rdPartyNameItem:
        {
            // The listener is added and the control handed over before the dialog opens. Both
            // items share one dialog and differ in the dialog number passed on.
            XModalDialog::XaddDialogResultListener (this);
            XZidadid3rdPartyControlConfigDialog::XsetupDialog (control);
            XZidadid3rdPartyControlConfigDialog::XgetInstance()->XshowDialog (
                XLabelText::XgetLabel (thirdPartyTitleRow), true, true,
                itemID == C_create3rdPartyNameItem ? C_create3rdPartyNameDialog : C_change3rdPartyNameDialog);
            return;
        }

        case C_remove3rdPartyNameItem:
            if (! control->Xremove3rdPartyConfigRequest())
                XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (removeFailedLiteral));

            return;

        case C_nativeControlStringItem:
            XZidadidNativeControlStringDialog::XsetupDialog (control);
            XZidadidNativeControlStringDialog::XgetInstance()->XshowDialog (XLabelText::XgetLabel (nativeControlStringTitleRow), true, false,
                                                                            C_nativeControlStringDialog);
            return;

        case C_varnelTargetItem:
        case C_varnelPrecisionItem:
            return;

        case XGUIPresetMenu::C_newPresetItem:
        {
            auto* project = dynamic_cast<XProjectContainer*> (control->XgetDSPComponentProjectObject());
            auto* presets = project != nullptr ? project->XgetPresetContainer() : nullptr;

            if (presets == nullptr)
                return;

            // The chosen slot comes back through XmodalDialogResultCallback, which sends the copy
            // request.
            XModalDialog::XaddDialogResultListener (this);
            XGUIPresetMenu::XshowNewPresetDialog (*presets, XGUIPresetMenu::XgetPresetSlotCount (control->XgetDSPDeviceType()));
            return;
        }

        default:
            XGUIDragableComponent::XperformPopupAction (itemID);
            return;
    }
}

void XGUIControlComponent::XmodalDialogResultCallback (int dialogID, int result)
{
    // One result per dialog opened here.
    XModalDialog::C_callbackListener.remove (this);

    // For a new preset the result is the slot itself, 0 to 199, and a number outside that range is
    // ignored. For the two device dialogs 0 is the result that marks the parents of the control as
    // modified.
    if (dialogID == C_newPresetDialog && result >= 0 && result <= 199)
    {
        const auto preset = (unsigned short) result;
        xsendRequest ([preset] (XGUIComponentListener& l) { l.XguiComponentCopyValueToPresetRequestHandler (preset); });
    }
    else if ((dialogID == C_3rdPartyDeviceDialog || dialogID == C_genericControlDialog) && result == 0)
    {
        if (auto* control = XgetControlModel())
            control->XpropagateParentModifiedState (true);
    }
}

//==============================================================================
// Dropping parameter bindings.

bool XGUIControlComponent::xcheckDropOkay (XDragAndDropData* data)
{
    auto* control = XgetControlModel();

    if (control == nullptr || data == nullptr || data->dragKind != XDragAndDropData::C_kindComponents || data->payload == nullptr
        || control->nonControllable)
        return false;

    for (auto* entry : *static_cast<juce::Array<XBaseObject*>*> (data->payload))
    {
        auto* source = controlOf (entry);

        if (source == nullptr)
            return false;

        // Compared when both sides have bindings, and then by their first ones. An unbound target
        // takes bindings of any type, and one unsuitable widget refuses the whole drop.
        if (control->XgetParameterCount() > 0 && source->XgetParameterCount() > 0
            && ! control->XgetFirstParameter()->XisSimilarModuleParamType (source->XgetFirstParameter()))
            return false;
    }

    return true;
}

bool XGUIControlComponent::xmergeBindings (XControlBaseComponent& target, XBaseObject* entry, bool& limitReached)
{
    auto* source = controlOf (entry);

    if (source == nullptr)
        return false;

    // A control holds at most 32 bindings (its action list has 32 rows): the count is looked at
    // before each binding is added, so a widget of several bindings cannot take it past 32.
    const auto warnLimit = [&limitReached]
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (bindingLimitLiteral));
        limitReached = true;
    };

    // A full target warns and still returns true; limitReached is what makes xperformDrop stop
    // without reading the remaining widgets.
    if (target.XgetParameterCount() >= C_maxBindings)
    {
        warnLimit();
        return true;
    }

    const auto kind = target.bindingType;

    if (kind != QUELTO_CONTROL_DSP && kind != QUELTO_CONTROL_GENERIC && kind != QUELTO_CONTROL_LUA_DRIVER && kind != QUELTO_CONTROL_BRIMCASTEL)
        return false;

    // Counted before the loop: duplicates are looked for among the bindings the target had before
    // this widget. With none, the kind follows the class of each incoming binding instead.
    const int existing = target.XgetParameterCount();
    bool added = false;

    for (auto* binding : source->parameters)
    {
        if (binding == nullptr)
            continue;

        auto newKind = kind;

        if (existing > 0)
        {
            bool known = false;

            for (int i = 0; i < existing && ! known; ++i)
                known = target.parameters[i]->XisTheSame (binding);

            // A duplicate does not count as added. If a widget brings nothing but duplicates the
            // method returns false, and xperformDrop ends there.
            if (known)
                continue;
        }
        else if (dynamic_cast<XDSPQueltoParameterID*> (binding) != nullptr)
        {
            newKind = QUELTO_CONTROL_DSP;
        }
        else if (dynamic_cast<XDSPBrimcastelParameterID*> (binding) != nullptr)
        {
            newKind = QUELTO_CONTROL_BRIMCASTEL;
        }
        else if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (binding))
        {
            // The protocol number separates the two kinds of the shared class: 4500000 makes a
            // Lua-driver binding and 2500000 a generic one. A number outside both ranges leaves
            // the target's kind as it was.
            if (generic->PROTOCOL >= C_luaProtocolFirst && generic->PROTOCOL < C_luaProtocolEnd)
                newKind = QUELTO_CONTROL_LUA_DRIVER;
            else if (generic->PROTOCOL >= C_genericProtocolFirst && generic->PROTOCOL < C_luaProtocolFirst)
                newKind = QUELTO_CONTROL_GENERIC;
        }
        else
        {
            // A binding of another class counts as taken without being kept.
            added = true;
            continue;
        }

        auto copy = bindingOfKind (newKind);

        if (copy == nullptr)
            continue;

        // Tested for each binding: a target with 30 that receives five new ones takes two, warns
        // at the third and stops at 32. The copy not added is deleted with its unique_ptr.
        if (target.XgetParameterCount() >= C_maxBindings)
        {
            warnLimit();
            break;
        }

        target.bindingType = newKind;
        copy->XcopyFromIDObject (binding);
        // The order matters: the key is made from the copied contents, so the copy is filled
        // first, and the key is taken before release leaves the pointer empty.
        target.parameterKeys.insert (copy->XregenerateParamKey());
        target.parameters.add (copy.release());
        added = true;
    }

    // The cached definition follows the first binding, which may have just been added to an empty
    // control.
    if (auto* first = target.XgetFirstParameter())
        target.xobtainDSPParameterCache (first);
    else
        XLogger::Xlog (XLOG_ERROR, "XControlBaseComponent::XupdateDSPParameterCache: Parameter ID not found");

    target.XpropagateParentModifiedState (true);
    return added;
}

bool XGUIControlComponent::xperformDrop (XDragAndDropData* data)
{
    auto* control = XgetControlModel();

    if (control == nullptr || data == nullptr || data->payload == nullptr)
        return false;

    // The payload's kind is not tested here, so xcheckDropOkay must have accepted the data first.
    // The list is copied because the requests below may change the selection it came from.
    const auto dragged = *static_cast<juce::Array<XBaseObject*>*> (data->payload);

    for (auto* entry : dragged)
    {
        bool limitReached = false;

        // Stops at the first widget that adds nothing; bindings merged from the widgets before it
        // stay in the control.
        if (! xmergeBindings (*control, entry, limitReached))
            return false;

        if (limitReached)
            return true;
    }

    // The selection change is bracketed by a start and an end request, so the three have to stay
    // in this order.
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiStartSelectRequestHandler(); });
    xsendRequest ([this] (XGUIComponentListener& l) { l.XguiComponentSingleSelectRequestHandler (this); });
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiEndSelectRequestHandler(); });
    return true;
}

//==============================================================================
// Offline and online.

void XGUIControlComponent::XconnectOfflineDataValueMode()
{
    auto* control = XgetControlModel();

    if (control == nullptr)
        return;

    // The online proxies go before the mode changes and the offline module is attached. The status
    // is then reported as online although the values are offline, since that report is what takes
    // the offline cover off.
    control->xdetachAllDSPProxy();
    control->dataValueMode = QUELTO_CONTROL_OFFLINE;
    control->xattachOfflineDSPModule (nullptr);
    control->XcurrentValueUpdatedHandler (0, true);
    control->xupdateToolTips();
    control->XnotifyOnlineStatus (true);
    // Read after xupdateToolTips, which would otherwise leave the widget with the text of the
    // previous mode.
    setTooltip (control->XgetShownTooltip());
}

void XGUIControlComponent::XconnectOnlineDSPProxyMode (juce::int64 deviceID, XDeviceGenericParameterID* deviceAttributes)
{
    auto* control = XgetControlModel();

    if (control == nullptr)
        return;

    // The mirror of the offline change: the offline module is detached first, then the proxies are
    // mapped to the new device, and the status is reported last, when availability reflects that
    // device.
    control->xdetachOfflineDSPModule();
    control->dataValueMode = QUELTO_CONTROL_ONLINE;
    control->xremapAllDSPProxyToNewDevice (deviceID, deviceAttributes);
    control->xupdateToolTips();
    control->XnotifyOnlineStatus (control->onlineAvailable && ! control->onlineDisable);
    setTooltip (control->XgetShownTooltip());
}

//==============================================================================
// Property 146: the device configuration of a 3rd-party or generic binding.

bool XGUIControlComponent::xloadPropertiesWithDetailConfig (XPropertyDataList& list, bool editing, bool layout)
{
    auto* control = XgetControlModel();

    if (control == nullptr || ! control->XloadPropertyAttributes (list, editing, layout))
        return false;

    auto* first = control->XgetFirstParameter();
    const bool thirdParty = dynamic_cast<XDSP3rdPartyParameterID*> (first) != nullptr;
    // A generic binding gets the row for a super user and just for the generic kind; a Lua-driver
    // binding has the same class but is left out by its bindingType.
    const bool generic = dynamic_cast<XDSPGenericParameterID*> (first) != nullptr && control->bindingType == QUELTO_CONTROL_GENERIC
                         && XSystemSetting::C_Singleton.superUser;

    if (thirdParty || generic)
        list.XaddPropertyData (C_detailConfigProperty, false, XLabelText::XgetLabel (detailConfigRow));

    return true;
}

bool XGUIControlComponent::xupdatePropertiesWithDetailConfig (QueltoPropertyID property, juce::var& value)
{
    auto* control = XgetControlModel();

    if (control == nullptr)
        return false;

    // The control's own properties come first; what it does not handle is taken here if it is the
    // configuration row and refused otherwise.
    if (control->XupdatePropertyAttributes (property, value))
        return true;

    if (property != C_detailConfigProperty)
        return false;

    if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (control->XgetFirstParameter()))
    {
        // Registered before the dialog opens, so that a result of 0 reaches
        // XmodalDialogResultCallback. The true returned below means that the dialog was opened,
        // not that something was changed.
        XModalDialog::XaddDialogResultListener (this);
        XZidadidGenericControlDialog::XsetupDialog (control, generic);
        XZidadidGenericControlDialog::XgetInstance()->XshowDialog (XLabelText::XgetLabel (deviceConfigTitleRow), true, false,
                                                                   C_genericControlDialog);
        return true;
    }

    return XZidadid3rdPartyDialog::XopenForControl (control, this);
}
