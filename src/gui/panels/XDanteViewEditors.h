#pragma once

#include "gui/editors/XBaseEditor.h"
#include "gui/toolkit/XLabels.h"
#include "gui/views/XDanteDeviceGUIComponent.h"
#include "model/devices/XDanteDevice.h"

#include <memory>

class XPhysicalDevice;

/** Told by the Dante view's device column that the user moved a device to another place. */
class XDanteConnectionPanelListener
{
public:
    virtual ~XDanteConnectionPanelListener() = default;
    virtual void XdanteConnectionPanelComponentReorderedHandler() = 0;
};

/** What the channel grid and the label strips share, so that labels line up with rows and
    columns: one channel is 13 units (a 12-unit bar and a gap), and a device's block along one
    axis is 13 per channel + 23, at least 50, rounded up to a multiple of 10. */
struct XDanteViewGeometry
{
    static constexpr int C_pitch = 13;
    static constexpr int C_firstChannel = 10;

    static int XblockExtent (int channels)
    {
        const int extent = C_pitch * juce::jmax (0, channels) + 23;
        return extent < 51 ? 50 : (extent + 9) / 10 * 10;
    }
};

//==============================================================================
/** The device views of the Dante view: each follows one connection detail device and reads
    the channels and state of its live Dante unit. */
class XDanteViewDeviceComponent : public XDanteConnectionDetailDeviceGUIComponent
{
public:
    using XDanteConnectionDetailDeviceGUIComponent::XDanteConnectionDetailDeviceGUIComponent;

    /** The views take place and size from themselves and draw no device picture. */
    void XobjectInitialize() override;

    /** The views are not dragged around their canvas. */
    void mouseDrag (const juce::MouseEvent&) override {}

    XDanteConnectionDetailDevice* XgetDetailDevice() const;

    /** The device's live unit, or null. */
    XPhysicalDevice* XgetUnit() const;

    int XgetTransmitCount() const;
    int XgetReceiveCount() const;
};

/** A device's tile in the overview column: name, link state, speed and address of each Dante
    interface, clock state; the marker of the subscription lines; a drop target for reordering. */
class XDVDanteOverviewGUIComponent : public XDanteViewDeviceComponent,
                                     public XDanteDetailListener,
                                     public juce::DragAndDropTarget,
                                     public juce::DragAndDropContainer
{
public:
    explicit XDVDanteOverviewGUIComponent (XComponent* model);
    ~XDVDanteOverviewGUIComponent() override;

    void XobjectInitialize() override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void paint (juce::Graphics& g) override;
    void mouseDrag (const juce::MouseEvent& e) override;

    void XdanteDeviceDetailUpdatedHandler() override { repaint(); }

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;

    static constexpr int C_setupItem = 30;

    bool linkHighlight = false;
    bool dropAbove = false, dropBelow = false;
};

/** A device's layer of the channel grid: as large as the whole grid, it draws nothing but
    carries the device's receive rows and transmit columns, and covers the device's own block
    with a label. Clicks pass through it to the channel bars. */
class XDVDanteDetailGUIComponent : public XDanteViewDeviceComponent
{
public:
    explicit XDVDanteDetailGUIComponent (XComponent* model);
    ~XDVDanteDetailGUIComponent() override;

    void XobjectInitialize() override;
    void XinstantiateGUIChildObject() override;
    void XunInstantiateGUIChildObject() override;
    void paint (juce::Graphics& g) override;

    /** Where the device's first column and first row lie inside the layer. */
    void XsetBlockOrigin (int x0, int y0);

    std::unique_ptr<juce::Label> sameDeviceLabel;
};

/** A device's strip of channel names beside the grid: the device's name in a bar, one label
    per channel at the grid's pitch, and the channel pins along the edge facing the grid. */
class XDVDanteIOLabelGUIComponent : public XDanteViewDeviceComponent
{
public:
    XDVDanteIOLabelGUIComponent (XComponent* model, bool transmitter);
    ~XDVDanteIOLabelGUIComponent() override;

    void XobjectInitialize() override;
    void XinstantiateGUIChildObject() override;
    void XunInstantiateGUIChildObject() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The texts a channel row shows: its label when it has one, else its name. */
    juce::String XgetChannelText (int channel) const;

    const bool transmitter;
    std::unique_ptr<XRotatableLabel> nameLabel;
    std::unique_ptr<XRotatableLabelList> channelList;
    juce::StringArray channelNames, channelLabels;
    int channelCount = 0;

private:
    void xreadChannels();
};

class XDVDanteHorTransmitterGUIComponent : public XDVDanteIOLabelGUIComponent
{
public:
    explicit XDVDanteHorTransmitterGUIComponent (XComponent* model) : XDVDanteIOLabelGUIComponent (model, true) {}
};

class XDVDanteVerReceiverGUIComponent : public XDVDanteIOLabelGUIComponent
{
public:
    explicit XDVDanteVerReceiverGUIComponent (XComponent* model) : XDVDanteIOLabelGUIComponent (model, false) {}
};

//==============================================================================
/** The base of the Dante view's editors: their views follow the display order of the devices. */
class XDanteDevicePositionEditor : public XBaseEditor
{
public:
    explicit XDanteDevicePositionEditor (XBaseContainer* devices);

    void resized() override { xlayoutPanelChild(); }

    virtual void xlayoutPanelChild() {}

    /** The first device view whose unit has that Dante name (a view without a unit has the
        empty name); null when none has. */
    virtual XDanteViewDeviceComponent* xgetChildByName (const juce::String& name);

    /** The device views in display order: orders 0, 1, 2 ... up to the first order none has. */
    juce::Array<XDanteViewDeviceComponent*> XgetViewsInDisplayOrder() const;

protected:
    /** Makes, adds and prepares the view of a detail device (anything else gets none). */
    template <typename View>
    View* xaddDeviceView (XBaseObject* child, QueltoObjectID viewID);
};

/** The column of device tiles. Selecting a tile draws a bracket to every device it receives
    from and every device that receives from it; dropping a tile on another reorders the
    devices, and with them every editor of the Dante view. */
class XDanteOverviewEditor : public XDanteDevicePositionEditor
{
public:
    explicit XDanteOverviewEditor (XBaseContainer* devices);
    ~XDanteOverviewEditor() override;

    void XguiComponentDeSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentSingleSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentMultipleSelectRequestHandler (XBaseObject*) override {}
    void XguiComponentToggleSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentParentContainerRepaintRequestHandler() override;
    void XchildAddedHandler (XBaseObject* child) override;
    void XchildRemovedHandler (XBaseObject* child) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void xlayoutPanelChild() override;

    void XaddDanteConnectionPanelListener (XDanteConnectionPanelListener* listener) { panelListeners.addIfNotAlreadyThere (listener); }
    void XremoveDanteConnectionPanelListener (XDanteConnectionPanelListener* listener) { panelListeners.removeFirstMatchingValue (listener); }

    /** Redraws the brackets of the selected tile (none without a selection). */
    void xshowSelectedDeviceLink();

    /** Gives every tile and its device the same new order after a drop of source on target. */
    void xreorder (XDVDanteOverviewGUIComponent& source, XDVDanteOverviewGUIComponent& target, bool below);

    XDVDanteOverviewGUIComponent* selectedTile = nullptr;
    juce::OwnedArray<juce::DrawablePath> linkLines;
    juce::Array<XDanteConnectionPanelListener*> panelListeners;

private:
    void xclearSelection();
};

/** The transmitter strips above the grid (one column of names per device) and the receiver
    strips left of it (one row per receive channel). */
class XDanteHorTransmitterEditor : public XDanteDevicePositionEditor
{
public:
    explicit XDanteHorTransmitterEditor (XBaseContainer* devices) : XDanteDevicePositionEditor (devices) {}

    void XguiComponentParentContainerRepaintRequestHandler() override;
    void XchildAddedHandler (XBaseObject* child) override;
    void xlayoutPanelChild() override;
};

class XDanteVerReceiverEditor : public XDanteDevicePositionEditor
{
public:
    explicit XDanteVerReceiverEditor (XBaseContainer* devices) : XDanteDevicePositionEditor (devices) {}

    void XguiComponentParentContainerRepaintRequestHandler() override;
    void XchildAddedHandler (XBaseObject* child) override;
    void xlayoutPanelChild() override;
};

/** The crosspoint grid: one layer per device, all as large as the grid, each device owning a
    block of rows and a block of columns in display order. A channel bar asks it which channel
    of another device lies under the pointer. */
class XDanteDetailConnectionEditor : public XDanteDevicePositionEditor
{
public:
    explicit XDanteDetailConnectionEditor (XBaseContainer* devices) : XDanteDevicePositionEditor (devices) {}

    void XguiComponentDanteConnectionRequestHandler (XBaseObject* pin, int x, int y) override;
    void XguiComponentDanteLocateIOObjectRequestHandler (XBaseObject* pin, int x, int y, XBaseObject*& partner) override;
    void XguiComponentParentContainerRepaintRequestHandler() override;
    void XchildAddedHandler (XBaseObject* child) override;
    void resized() override { xlayoutDetailChild(); }

    void xlayoutDetailChild();

private:
    /** The channel of another device under the pointer: a transmit column at x for a receive
        pin, a receive row at y for a transmit pin. */
    XGUIIO* xfindPartner (XBaseObject* pin, int x, int y, const char* logText);
};
