/*
 * Builds the Dante routing view and keeps it in step with the units on the network. One device
 * container feeds the overview, the two name strips and the crosspoint grid, each an editor inside
 * its own scroll window. Unit events add or remove entries in the container; the entries are then
 * renumbered and the strips and the grid lay themselves out again. A dragged border resizes a
 * scroll window, whose report stores the new size and runs resized(). The container has to exist
 * before the editors and outlive them. Interface names arrive from the Dante hub, and the user's
 * choice leaves through the conmon processor, which answers in a callback.
 */
#include "gui/panels/XDanteConnectionViewPanel.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "model/core/XObjectFactory.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/proxies/QueltoDeviceProxy.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"

namespace
{
    // Rows for XLabelText::XgetLabel. The rows on the next line are looked up with
    // XLiteral::XgetLiteral instead, so a number can't move from one group to the other.
    constexpr int overviewHintRow = 177, overviewTitleRow = 180, transmittersRow = 181, receiversRow = 182, cornerHintRow = 184, noDeviceRow = 189;
    constexpr int interfaceLabelRow = 420, switchQuestionStartRow = 421, switchQuestionEndRow = 422, switchDoneRow = 423;
    // Stamped on each entry by xaddEntry. The view ID is the same number XDanteViewEditors.cpp
    // uses for its grid layers.
    constexpr QueltoObjectID detailDeviceObjectID = 702000, detailDeviceViewID = 420001;
    // Just wide enough for the resume button and the turned title, which are 20 pixels across.
    constexpr int collapsedWidth = 20;

    /** The 64-bit device ID a unit stands for (0 without a proxy). */
    juce::uint64 deviceIDOf (XPhysicalDevice* unit)
    {
        // A null unit is accepted as well, so XfindEntry can pass an entry's mappedUnit without
        // testing it first.
        auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
        return proxy != nullptr ? proxy->XgetDeviceIDNumber() : 0;
    }

    /** A scroll window over an editor this panel owns, reporting to the panel. */
    std::unique_ptr<XScrollWindow> scrollOver (juce::Component& editor, XScrollWindowListener& listener, bool scrollBars)
    {
        auto window = std::make_unique<XScrollWindow>();
        window->listeners.add (&listener);
        // False leaves ownership with the panel's unique_ptr; otherwise the viewport would delete
        // the editor too.
        window->setViewedComponent (&editor, false);

        // The name strips come here with false. As the last two arguments are false as well, the
        // wheel can't scroll a strip by itself and pull its names away from the grid.
        if (! scrollBars)
            window->setScrollBarsShown (false, false, false, false);

        return window;
    }

    /** Where a scroll window would put its content for a view position (the content never
        leaves the window's area empty). */
    juce::Point<int> contentPositionFor (const juce::Viewport& window, juce::Point<int> view)
    {
        auto* content = window.getViewedComponent();
        // Without content both sizes count as 0 and the result is { 0, 0 }.
        const int w = content != nullptr ? content->getWidth() : 0, h = content != nullptr ? content->getHeight() : 0;
        // Offsets are zero or negative. With 500 pixels visible, content 800 wide and a view x of
        // 400, the limit is 500 - 800 = -300, so the content goes to -300 and not -400. Content
        // narrower than the window stays at 0.
        return { juce::jmax (juce::jmin (0, window.getMaximumVisibleWidth() - w), juce::jmin (0, -view.x)),
                 juce::jmax (juce::jmin (0, window.getMaximumVisibleHeight() - h), juce::jmin (0, -view.y)) };
    }

    // Writes the label's fields directly. Rotation 0 is used for the caption along the top, 1 for
    // the captions that run down the side.
    void setUpRotatableLabel (XRotatableLabel& label, juce::Colour background, juce::Colour text, int rotation, const juce::String& caption)
    {
        label.backgroundColour = background;
        label.textColour = text;
        label.rotation = rotation;
        label.text = caption;
    }

    // The listener tells the buttons apart by address, so the name plays no part in handling a
    // click.
    void setUpImageButton (juce::ImageButton& button, const juce::String& name, const juce::String& resource, juce::Button::Listener& listener)
    {
        const auto image = XGUIConstant::XloadImageResource (resource);
        button.setName (name);
        // One image serves the three states, dimmed to 0.8 under the mouse and when pressed. The
        // first false keeps the button from taking the image's own size; the image is scaled to
        // the button with its proportions kept.
        button.setImages (false, true, true, image, 1.0f, {}, image, 0.8f, {}, image, 0.8f, {});
        button.setSize (20, 20);
        button.addListener (&listener);
    }
}

//==============================================================================
XDanteConnectionViewPanel::XDanteConnectionViewPanel()
{
    // Made first, because each editor below is constructed with a pointer to it.
    devices = std::make_unique<XDanteConnectionDetailContainer>();

    overviewEditor = std::make_unique<XDanteOverviewEditor> (devices.get());
    overviewEditor->XinstantiateContainerGUIComponent();
    // A new tile order reaches the panel this way and is passed on to the strips and the grid.
    overviewEditor->XaddDanteConnectionPanelListener (this);
    overviewScroll = scrollOver (*overviewEditor, *this, true);
    addAndMakeVisible (*overviewScroll);

    setUpRotatableLabel (transmitterLabel, XGUIConstant::C_danteViewTransmitLabelBackgroundColour, XGUIConstant::C_danteViewTransmitLabelTextColour,
                         0, XLabelText::XgetLabel (transmittersRow));
    addAndMakeVisible (transmitterLabel);
    transmitterEditor = std::make_unique<XDanteHorTransmitterEditor> (devices.get());
    transmitterEditor->XinstantiateContainerGUIComponent();
    // No scroll bars here or on the receiver strip: XscrollPositionChangedHandler moves both with
    // the grid.
    transmitterScroll = scrollOver (*transmitterEditor, *this, false);
    addAndMakeVisible (*transmitterScroll);

    setUpRotatableLabel (receiverLabel, XGUIConstant::C_danteViewReceiveLabelBackgroundColour, XGUIConstant::C_danteViewReceiveLabelTextColour,
                         1, XLabelText::XgetLabel (receiversRow));
    addAndMakeVisible (receiverLabel);
    receiverEditor = std::make_unique<XDanteVerReceiverEditor> (devices.get());
    receiverEditor->XinstantiateContainerGUIComponent();
    receiverScroll = scrollOver (*receiverEditor, *this, false);
    addAndMakeVisible (*receiverScroll);

    gridEditor = std::make_unique<XDanteDetailConnectionEditor> (devices.get());
    gridEditor->XinstantiateContainerGUIComponent();
    gridScroll = scrollOver (*gridEditor, *this, true);
    addAndMakeVisible (*gridScroll);

    // The label columns are dragged at their inner edge, and stay inside the panel.
    receiverConstrainer.setMinimumSize (50, 10);
    // The width range of 50 to 600 is the one XDanteVerReceiverEditor clamps its band to. The
    // height limits are loose, since resized() decides the height.
    receiverConstrainer.setMaximumSize (600, 8192);
    // No window gets that large, so asking for this much to stay visible on each side means the
    // whole window must.
    receiverConstrainer.setMinimumOnscreenAmounts (0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF);
    receiverResizer = std::make_unique<juce::ResizableBorderComponent> (receiverScroll.get(), &receiverConstrainer);
    // The order is top, left, bottom, right: the right 3 pixels take the drag, and the rest of the
    // border component lets the mouse through to the strip.
    receiverResizer->setBorderThickness ({ 0, 0, 0, 3 });
    // It covers the same bounds as the scroll window and must be added after it; underneath, it
    // would not get the mouse.
    addAndMakeVisible (*receiverResizer);

    transmitterConstrainer.setMinimumSize (10, 50);
    transmitterConstrainer.setMaximumSize (8192, 600);
    transmitterConstrainer.setMinimumOnscreenAmounts (0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF);
    transmitterResizer = std::make_unique<juce::ResizableBorderComponent> (transmitterScroll.get(), &transmitterConstrainer);
    // The bottom 3 pixels, the edge towards the grid.
    transmitterResizer->setBorderThickness ({ 0, 0, 3, 0 });
    addAndMakeVisible (*transmitterResizer);

    for (auto* hint : { &overviewHint, &cornerHint })
    {
        hint->setColour (juce::Label::textColourId, juce::Colours::grey);
        hint->setFont (XLookAndFeel::C_fontSizeMedium);
        addAndMakeVisible (*hint);
    }

    // The panel starts without entries; the first xaddEntry changes the hints.
    xsetHints (false);

    // Registered after the container and the editors are made, because the handlers for these
    // events use them.
    if (auto* manager = XPhysicalDeviceManager::XgetInstance())
    {
        manager->XaddDeviceAddedListener (this);
        manager->XaddDeviceRemovedListener (this);
    }

    setUpImageButton (minimiseButton, "Minimize", "LeftArrowIcon_png", *this);
    addAndMakeVisible (minimiseButton);
    setUpImageButton (resumeButton, "Resume", "RightArrowIcon_png", *this);
    // Added without being shown, like overviewTitle below; buttonClicked shows both once the
    // column is collapsed.
    addChildComponent (resumeButton);

    setUpRotatableLabel (overviewTitle, XGUIConstant::C_danteViewTitleBackgroundColour, XGUIConstant::C_danteViewTitleTextColour, 1,
                         XLabelText::XgetLabel (overviewTitleRow));
    addChildComponent (overviewTitle);

    separator.setFill (juce::FillType (juce::Colours::transparentBlack));
    separator.setStrokeFill (juce::FillType (juce::Colours::grey));
    separator.setStrokeType (juce::PathStrokeType (2.0f));
    // The lines lie above the editors and must not take clicks meant for what is beneath them.
    separator.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (separator);

    interfaceBox.addListener (this);
    addAndMakeVisible (interfaceBox);

    interfaceLabel.setText (XLiteral::XgetLiteral (interfaceLabelRow), juce::dontSendNotification);
    interfaceLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    interfaceLabel.setJustificationType (juce::Justification::centredRight);
    interfaceLabel.setFont (XLookAndFeel::C_fontSizeMedium);
    addAndMakeVisible (interfaceLabel);

    // Comes last, when the parts that an interface report touches are set up.
    XDanteBase::XgetInstance().XaddCMMNetworkListener (this);
}

// Detaches from the senders before anything is taken apart. A null hub or manager means there is
// nothing to leave.
XDanteConnectionViewPanel::~XDanteConnectionViewPanel()
{
    // Nothing reaches the panel once it starts to go.
    if (auto* hub = XDanteBase::XgetInstanceIfExists())
        hub->XremoveCMMNetworkListener (this);

    if (auto* manager = XPhysicalDeviceManager::XgetInstanceIfExists())
    {
        manager->XremoveDeviceAddedListener (this);
        manager->XremoveDeviceRemovedListener (this);
    }

    // XdeviceDestroyedHandler drops units that have gone, so the pointers left here can be used.
    // Units without a Dante registration simply have nothing removed from that list.
    for (auto* unit : followedUnits)
    {
        unit->statusListeners.removeAllInstancesOf (this);
        unit->danteListeners.removeAllInstancesOf (this);
    }

    followedUnits.clear();
    overviewEditor->XremoveDanteConnectionPanelListener (this);

    for (auto* window : { overviewScroll.get(), transmitterScroll.get(), receiverScroll.get(), gridScroll.get() })
    {
        // Leaves the window before emptying it, so a size or scroll report caused by the removal
        // no longer reaches the panel.
        window->listeners.remove (this);
        window->setViewedComponent (nullptr, false);
    }

    // The editors go before the container: their views use its entries as models, and an overview
    // tile still calls its entry from its destructor to unregister.
    transmitterEditor.reset();
    receiverEditor.reset();
    gridEditor.reset();
    overviewEditor.reset();
    devices.reset();
    XMouseMoveEventFilter::XdeleteInstance();
}

//==============================================================================
void XDanteConnectionViewPanel::resized()
{
    const int W = getWidth(), H = getHeight();
    // overviewWidth itself stays untouched while collapsed, which is how the column gets its old
    // width back.
    const int L = collapsed ? collapsedWidth : overviewWidth;
    const int R = receiverWidth, T = transmitterHeight;
    overviewHeight = H - 20;
    // The 15 is the depth of the caption beside the receiver names. With W 1000, L 320 and R 150
    // the grid starts at x 485, is 515 wide and so ends at the right edge.
    gridWidth = W - L - R - 15;
    gridHeight = H - T - 15;

    // Draws the right edge of the overview column, the line under the top bar, and the lower and
    // right sides of the corner between the two name strips.
    juce::Path lines;
    lines.startNewSubPath ((float) L, 0.0f);
    lines.lineTo ((float) L, (float) H);
    lines.startNewSubPath ((float) L, 20.0f);
    lines.lineTo ((float) W, 20.0f);
    lines.startNewSubPath ((float) L, (float) T + 35.0f);
    lines.lineTo ((float) (L + R + 15), (float) T + 35.0f);
    lines.startNewSubPath ((float) (L + R + 15), 20.0f);
    lines.lineTo ((float) (L + R + 15), (float) T + 35.0f);
    separator.setPath (lines);

    // Setting window bounds can call XscrollWindowResizedHandler. The sizes used here are the
    // stored ones, so the handler sees no change and the layout does not run in circles.
    overviewScroll->setBounds (0, 30, L, overviewHeight);
    transmitterLabel.setBounds (L + R + 15, 20, gridWidth, 15);
    transmitterScroll->setBounds (L + R + 15, 35, gridWidth, T);
    // The border has to match the window again after each layout, or its drag edge would stay at
    // the old place.
    transmitterResizer->setBounds (transmitterScroll->getBounds());
    transmitterEditor->XsetContainerSize (gridWidth, T);

    // Rotated labels get their bounds before the quarter turn.
    receiverLabel.setBounds (-(T + 35), L, gridHeight, 15);
    receiverScroll->setBounds (L + 15, T + 35, R, gridHeight);
    receiverResizer->setBounds (receiverScroll->getBounds());
    receiverEditor->XsetContainerSize (R, gridHeight);

    gridScroll->setBounds (L + R + 15, T + 35, gridWidth, gridHeight);
    cornerHint.setBounds (L, 20, R + 15, T + 15);
    minimiseButton.setBounds (L - 20, 0, 20, 20);
    resumeButton.setBounds (0, 0, 20, 20);
    overviewHint.setBounds (10, 2, overviewWidth - 10, 30);
    interfaceBox.setBounds (W - 153, 0, 150, 18);
    // The right-justified text ends at W - 160, 7 pixels before the box, which starts at W - 153.
    interfaceLabel.setBounds (W - gridWidth, 0, gridWidth - 160, 20);
    overviewTitle.setBounds (-20, 0, H, 20);
}

// The state is flipped before resized(), which takes the column width from it. A click that would
// change nothing returns without a layout.
void XDanteConnectionViewPanel::buttonClicked (juce::Button* button)
{
    if (button == &minimiseButton && ! collapsed)
        collapsed = true;
    else if (button == &resumeButton && collapsed)
        collapsed = false;
    else
        return;

    minimiseButton.setVisible (! collapsed);
    resumeButton.setVisible (collapsed);
    overviewTitle.setVisible (collapsed);
    overviewHint.setVisible (! collapsed);
    resized();
}

// A border drag changes the bounds of the scroll window itself; this picks up the one dimension
// the drag is meant for, stores it and lays the rest out around it. A changed height of the
// receiver window, for example, is ignored.
void XDanteConnectionViewPanel::XscrollWindowResizedHandler (juce::Viewport* viewport)
{
    // While collapsed the window is 20 wide. Without the collapsed test that would replace the
    // width to return to.
    if (viewport == overviewScroll.get() && ! collapsed && viewport->getWidth() != overviewWidth)
    {
        overviewWidth = viewport->getWidth();
        resized();
    }
    else if (viewport == receiverScroll.get() && viewport->getWidth() != receiverWidth)
    {
        // Stored before resized(), which applies it to the window again; the nested report then
        // finds equal widths and ends there.
        receiverWidth = viewport->getWidth();
        receiverEditor->XsetContainerSize (receiverWidth, viewport->getHeight());
        resized();
    }
    else if (viewport == transmitterScroll.get() && viewport->getHeight() != transmitterHeight)
    {
        transmitterHeight = viewport->getHeight();
        transmitterEditor->XsetContainerSize (viewport->getWidth(), transmitterHeight);
        resized();
    }
}

void XDanteConnectionViewPanel::XscrollPositionChangedHandler (juce::Viewport* viewport, int x, int y)
{
    // Moving the strips below may cause reports of their own, which stop here.
    if (viewport != gridScroll.get())
        return;

    // The names follow the grid: the receivers down, the transmitters across.
    receiverEditor->setTopLeftPosition (contentPositionFor (*receiverScroll, { 0, y }));
    // Each strip follows one axis. With the grid at view position 200, 90 the transmitters move to
    // x -200 and the receivers to y -90, as far as their content reaches.
    transmitterEditor->setTopLeftPosition (contentPositionFor (*transmitterScroll, { x, 0 }));
}

// Called by the overview after a drop and by xrenumber(). The new order is already in the shared
// entries, so each editor only has to lay out again.
void XDanteConnectionViewPanel::XdanteConnectionPanelComponentReorderedHandler()
{
    transmitterEditor->XguiComponentParentContainerRepaintRequestHandler();
    receiverEditor->XguiComponentParentContainerRepaintRequestHandler();
    gridEditor->XguiComponentParentContainerRepaintRequestHandler();
}

//==============================================================================
void XDanteConnectionViewPanel::xsetHints (bool anyDevice)
{
    overviewHint.setText (XLabelText::XgetLabel (anyDevice ? overviewHintRow : noDeviceRow), juce::dontSendNotification);
    cornerHint.setText (XLabelText::XgetLabel (anyDevice ? cornerHintRow : noDeviceRow), juce::dontSendNotification);
}

// Compares device IDs and not addresses, so another unit object with the same ID finds the entry
// too. Null, or a component that is not a physical device, gives null.
XDanteConnectionDetailDevice* XDanteConnectionViewPanel::XfindEntry (XComponent* unit) const
{
    auto* physical = dynamic_cast<XPhysicalDevice*> (unit);

    if (physical == nullptr)
        return nullptr;

    const auto id = deviceIDOf (physical);

    for (auto* child : devices->children)
    {
        // A null child ends the search.
        if (child == nullptr)
            break;

        // Reads through mappedUnit, so an entry must leave the container before its unit is gone;
        // XdeviceDestroyedHandler sees to that.
        if (auto* entry = dynamic_cast<XDanteConnectionDetailDevice*> (child); entry != nullptr && deviceIDOf (entry->mappedUnit) == id)
            return entry;
    }

    return nullptr;
}

void XDanteConnectionViewPanel::xaddEntry (XPhysicalDevice& unit, const juce::String& displayName)
{
    auto entry = std::make_unique<XDanteConnectionDetailDevice> (&unit);
    entry->objectID = detailDeviceObjectID;
    entry->parent = devices.get();
    entry->XobjectInitialize();
    entry->viewObjectID = detailDeviceViewID;

    int inputs = 0, outputs = 0;
    // Fills both counts by reference for the next call.
    entry->XupdateDanteIONamesFromPhysicalDevice (inputs, outputs);
    entry->XsetNumOfDanteInputOutput (-1, inputs, outputs);
    // This is the name the tiles and strips draw; displayName is kept separately in danteName.
    entry->XsetName (unit.XgetDanteDeviceName());
    entry->danteName = displayName;
    // From here on the container owns the entry. The editors build their views in answer to the
    // addition and read the name at once, so it must be set by now.
    devices->XaddChild (entry.release());
    xsetHints (true);
}

// A unit called Rack with the Dante name DN1 gives Rack, a line break, then (DN1). Without a proxy
// or a record the first line is empty.
juce::String XDanteConnectionViewPanel::xmakerUnitDisplayName (XPhysicalDevice& unit)
{
    auto* proxy = unit.XgetDeviceProxy();
    const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;
    return (record != nullptr ? record->deviceName : juce::String()) + "\n(" + unit.XgetDanteDeviceName() + ")";
}

// Closes the gap a removed entry leaves. The editors collect their views from order 0 up and stop
// at the first missing number, so after a removal from the middle the later devices would not be
// laid out.
void XDanteConnectionViewPanel::xrenumber()
{
    devices->XreArrangeChildDisplayOrder();
    XdanteConnectionPanelComponentReorderedHandler();
}

// Takes Dante devices and units with a Dante module. An offline unit is followed but gets no
// entry; its later online report leads back here.
void XDanteConnectionViewPanel::XdeviceAddedHandler (XComponent* component)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (component);

    if (unit == nullptr)
        return;

    if (auto* dante = dynamic_cast<XDantePhysicalDevice*> (unit))
    {
        if (dante->XisUnitOnline())
            xaddEntry (*dante, dante->XgetDanteDeviceName());

        // This handler runs again when a unit returns, hence the check against a second
        // registration.
        dante->danteListeners.addIfNotAlreadyThere (this);
        dante->statusListeners.addIfNotAlreadyThere (this);
    }
    else if (unit->XgetDanteAuxDeviceProxy() != nullptr)
    {
        if (unit->XisUnitOnline())
            xaddEntry (*unit, xmakerUnitDisplayName (*unit));

        unit->statusListeners.addIfNotAlreadyThere (this);
    }
    else
    {
        // A unit without a Dante side is not followed. If its module turns up later,
        // XdeviceDanteAddedHandler takes it in.
        return;
    }

    // Goes together with the listener registrations above; the destructor uses this list to undo
    // them.
    followedUnits.addIfNotAlreadyThere (unit);
    xrenumber();
}

void XDanteConnectionViewPanel::XdeviceDanteAddedHandler (XComponent* component)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (component);

    // Dante devices proper come in through XdeviceAddedHandler; this one is for other units whose
    // Dante proxy is now there.
    if (unit == nullptr || dynamic_cast<XDantePhysicalDevice*> (unit) != nullptr || unit->XgetDanteAuxDeviceProxy() == nullptr)
        return;

    // A unit already shown keeps its one entry.
    if (XfindEntry (unit) == nullptr)
        xaddEntry (*unit, xmakerUnitDisplayName (*unit));

    unit->statusListeners.addIfNotAlreadyThere (this);
    followedUnits.addIfNotAlreadyThere (unit);
    xrenumber();
}

// The callers renumber afterwards and don't touch the entry again.
void XDanteConnectionViewPanel::xremoveEntry (XDanteConnectionDetailDevice& entry)
{
    devices->XremoveChild (&entry);
}

void XDanteConnectionViewPanel::XdeviceRemovedHandler (XComponent* component)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (component);

    if (unit == nullptr)
        return;

    if (auto* entry = XfindEntry (unit))
        xremoveEntry (*entry);

    unit->statusListeners.removeAllInstancesOf (this);
    unit->danteListeners.removeAllInstancesOf (this);
    followedUnits.removeAllInstancesOf (unit);

    // Comes after the removal, so that the last device to go brings back the hints for an empty
    // view.
    if (devices->children.isEmpty())
        xsetHints (false);

    xrenumber();
}

void XDanteConnectionViewPanel::XdeviceOnlineStatusChangedHandler (XComponent* component, bool online)
{
    if (dynamic_cast<XPhysicalDevice*> (component) == nullptr)
        return;

    // Whether an entry exists stands for the last known state, so a repeated report changes
    // nothing.
    auto* entry = XfindEntry (component);

    if (entry != nullptr && ! online)
    {
        // Gone offline: it comes back, at the end of the order, when it is online again.
        xremoveEntry (*entry);
        xrenumber();
    }
    else if (entry == nullptr && online)
    {
        // Takes the full way in, because the kind of unit decides the name and the listeners.
        XdeviceAddedHandler (component);
    }
}

// Both kinds of report end in the same test; the second of two equal ones finds nothing left to
// do.
void XDanteConnectionViewPanel::XdeviceDanteDeviceOnlineStatusChangedHandler (XComponent* component, bool online)
{
    XdeviceOnlineStatusChangedHandler (component, online);
}

void XDanteConnectionViewPanel::XdeviceDestroyedHandler (XComponent* component)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (component);

    if (unit == nullptr || ! followedUnits.contains (unit))
        return;

    // Dropped before anything else, so the destructor can't reach a unit that no longer exists.
    followedUnits.removeAllInstancesOf (unit);

    // The search goes by device ID and may find an entry that already belongs to another unit
    // object for the same device. The address test keeps that entry.
    if (auto* entry = XfindEntry (unit); entry != nullptr && entry->mappedUnit == unit)
    {
        xremoveEntry (*entry);

        if (devices->children.isEmpty())
            xsetHints (false);

        xrenumber();
    }
}

//==============================================================================
void XDanteConnectionViewPanel::XdanteCMMAvailableNetworkInterfaceUpdated (const juce::StringArray& names)
{
    JUCE_ASSERT_MESSAGE_THREAD
    interfaceBox.clear (juce::dontSendNotification);

    // Item IDs start at 1 because a combo box uses 0 for no selection. The item index still equals
    // the position in names, and comboBoxChanged sends that index.
    for (int i = 0; i < names.size(); ++i)
        interfaceBox.addItem (names[i], i + 1);
}

// Selects the first item with this name without notifying, so comboBoxChanged does not ask the
// user. A name that is not in the list leaves the box as it is.
void XDanteConnectionViewPanel::XdanteCMMCurrentPrimaryInterfaceUpdated (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (int i = 0; i < interfaceBox.getNumItems(); ++i)
    {
        if (interfaceBox.getItemText (i) == name)
        {
            interfaceBox.setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
    }
}

void XDanteConnectionViewPanel::comboBoxChanged (juce::ComboBox*)
{
    // Index and name are read before the question opens. Should the list be refilled meanwhile,
    // the interface asked about and the index sent still belong together.
    const int index = interfaceBox.getSelectedItemIndex();
    const auto name = interfaceBox.getText();

    if (name.isNotEmpty()
        && XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (switchQuestionStartRow) + name + XLiteral::XgetLiteral (switchQuestionEndRow)))
    {
        // The choice is made on the Dante processing thread; the user hears of it once it is
        // sent (or the interface already was the chosen one), else of the failure, which the
        // processor logged. The panel may be gone by then.
        XDanteBase::XgetInstance();
        juce::Component::SafePointer<XDanteConnectionViewPanel> self (this);
        XDanteConmonProcessor::XgetInstance().XsetConmonManagerInterface (index, [self] (XDanteInterfaceChoice outcome)
        {
            // The message needs nothing from the panel, so self is not tested here.
            if (outcome != XDanteInterfaceChoice::refused)
            {
                XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (switchDoneRow));
                return;
            }

            XMessageBox::XshowWarningMessageAsync (XLiteral::XgetLiteral (XMessageRow::danteInterfaceNotSwitched));

            if (self != nullptr)
                self->xshowCurrentInterface();
        });
        // The box keeps showing the new choice while the answer is pending.
        return;
    }

    // Reached when the user declines or the box has no text: the selection returns to the
    // interface in use.
    xshowCurrentInterface();
}

void XDanteConnectionViewPanel::xshowCurrentInterface()
{
    XdanteCMMCurrentPrimaryInterfaceUpdated (XDanteConmonProcessor::XgetInstance().XgetCurrentPrimaryInterface());
}
