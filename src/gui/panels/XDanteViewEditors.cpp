/*
 * Draws the Dante canvases and turns gestures on them into changes of the model. When an entry
 * joins the shared container, each editor builds one view with that entry as its model, and each
 * layout walks the views by the entries' display order. Dropping one overview tile on another
 * renumbers the entries, lays the overview out and tells the panel, which has the strips and the
 * grid follow. The grid stacks one layer per device, with the channel blocks along the diagonal; a
 * connection request from a bar looks for the crossing bar in another layer and ends as a link on
 * the transmitting point.
 */
#include "gui/panels/XDanteViewEditors.h"

#include "dialogs/setup/XDanteDeviceSetupDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUISystemDanteConnectionDetail.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/core/RUZ.h"
#include "model/core/XObjectFactory.h"
#include "net/proxies/QueltoDeviceProxy.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "services/XLabelText.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <algorithm>
#include <map>

namespace
{
    // Each ID goes to the factory together with the view class that xaddDeviceView expects, so ID
    // and class must stay paired.
    constexpr QueltoObjectID overviewViewID = 420000, gridViewID = 420001, transmitterViewID = 420002, receiverViewID = 420003;
    // Compared as integers with the clock state and the servo state the unit reports; the tile's
    // paint() uses both.
    constexpr int masterClockState = 6, servoSync = 3;
    // Values of a point's direction; 1, the one between them, transmits.
    constexpr QueltoIOBehavior receiveDirection = 0, bothDirections = 2;

    /** The views of a canvas that show Dante devices, in child order. */
    juce::Array<XDanteViewDeviceComponent*> deviceViews (const XBaseContainer& canvas)
    {
        // Child order is not display order; XgetViewsInDisplayOrder sorts by the entries' numbers.
        juce::Array<XDanteViewDeviceComponent*> views;

        for (auto* child : canvas.children)
            if (auto* view = dynamic_cast<XDanteViewDeviceComponent*> (child))
                views.add (view);

        return views;
    }

    juce::String danteNameOf (XDanteViewDeviceComponent& view)
    {
        // A view without a unit gives an empty name.
        auto* unit = view.XgetUnit();
        return unit != nullptr ? unit->XgetDanteDeviceName() : juce::String();
    }
}

//==============================================================================
void XDanteViewDeviceComponent::XobjectInitialize()
{
    iconFlag = false;
    XDanteConnectionDetailDeviceGUIComponent::XobjectInitialize();
    // The editors place and size these views themselves. One entry has a view in each canvas, so
    // it could not hold a position that suits them all.
    positionFromModel = false;
    sizeFromModel = false;
    namedViewPaintStyle = 0;
}

XDanteConnectionDetailDevice* XDanteViewDeviceComponent::XgetDetailDevice() const
{
    // Null without a model or with a model of another type; the methods below pass that on as a
    // null unit or a count of 0.
    return dynamic_cast<XDanteConnectionDetailDevice*> (model);
}

XPhysicalDevice* XDanteViewDeviceComponent::XgetUnit() const
{
    auto* device = XgetDetailDevice();
    return device != nullptr ? device->mappedUnit : nullptr;
}

// Asks the unit on each call and keeps no copy, so two calls in a row may differ.
int XDanteViewDeviceComponent::XgetTransmitCount() const
{
    auto* unit = XgetUnit();
    return unit != nullptr ? unit->XgetDanteNumOfOutput() : 0;
}

int XDanteViewDeviceComponent::XgetReceiveCount() const
{
    auto* unit = XgetUnit();
    return unit != nullptr ? unit->XgetDanteNumOfInput() : 0;
}

//==============================================================================
XDVDanteOverviewGUIComponent::XDVDanteOverviewGUIComponent (XComponent* m)
    : XDanteViewDeviceComponent (m)
{
    // Undone in the destructor, which needs the entry to be alive still; the panel therefore
    // resets the overview editor before the container.
    if (auto* device = XgetDetailDevice())
        device->XaddDetailListener (this);
}

XDVDanteOverviewGUIComponent::~XDVDanteOverviewGUIComponent()
{
    if (auto* device = XgetDetailDevice())
        device->XremoveDetailListener (this);
}

void XDVDanteOverviewGUIComponent::XobjectInitialize()
{
    // No channel pins on a tile: none is made.
    inputLayoutMode = outputLayoutMode = 0;
    XDanteViewDeviceComponent::XobjectInitialize();

    // A starting size, set after the base has run. XDanteOverviewEditor::XchildAddedHandler then
    // makes the tile 270 by 120.
    leastWidth = minimumWidth = 100;
    leastHeight = minimumHeight = 70;
    maximumWidth = 300;
    maximumHeight = 800;
    width = 100;
    height = 70;
    baseColour = XGUIConstant::C_danteOverviewDeviceColour;
    borderColour = juce::Colours::transparentBlack;
}

bool XDVDanteOverviewGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    // The item ID is what XperformPopupAction tests for, so the two belong together.
    if (menu != nullptr)
        menu->addItem (C_setupItem, "Dante Device Setup");

    return true;
}

void XDVDanteOverviewGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID == C_setupItem && XgetDetailDevice() != nullptr)
        XDanteDeviceSetupDialog::XopenForDanteViewDevice (XgetDetailDevice());
}

// Takes the unit's state afresh on each repaint, so a tile shows a change once it is repainted.
void XDVDanteOverviewGUIComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    auto* device = XgetDetailDevice();
    auto* unit = XgetUnit();
    const int interfaces = unit != nullptr ? unit->XgetDanteNumOfInterface() : 0;
    // With two interfaces on a tile 270 wide each column gets (270 - 71) / 2 = 99 pixels, and they
    // start at x 68 and 167. Counting at least one interface avoids a division by zero.
    const int column = (W - 71) / juce::jmax (interfaces, 1);

    // A side effect of painting: the entry remembers the online state last drawn. A unit without a
    // proxy counts as offline.
    if (device != nullptr && unit != nullptr)
        device->lastOnlineState = unit->XgetDeviceProxy() != nullptr && unit->XgetDeviceProxy()->XgetProxyOnlineStatus();

    g.setColour (baseColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) W, (float) H, 5.0f);

    if (! borderColour.isTransparent())
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) W - 1.0f, (float) H - 1.0f, 5.0f, 1.0f);
    }

    // The name box.
    g.setColour (XGUIConstant::C_danteOverviewNameBackgroundColour);
    g.fillRoundedRectangle (3.0f, 2.0f, (float) W - 6.0f, 30.0f, 5.0f);
    g.setColour (juce::Colours::grey);
    g.drawRoundedRectangle (3.0f, 2.0f, (float) W - 6.0f, 30.0f, 5.0f, 1.0f);
    g.setColour (XGUIConstant::C_danteNameTextColour);
    g.setFont (XLookAndFeel::C_fontSizeMedium);
    g.drawFittedText (device != nullptr ? device->name : juce::String(), 3, 4, W - 6, 30, juce::Justification::centred, 2);

    g.setColour (juce::Colours::lightgrey);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawText ("Link :", 3, 49, 60, 15, juce::Justification::centredRight, true);
    g.drawText ("IP Addr. :", 3, 64, 60, 15, juce::Justification::centredRight, true);
    g.drawText ("Clock :", 3, 79, 60, 15, juce::Justification::centredRight, true);

    bool master = false;

    // The count is 0 without a unit, which is why the body can use the unit untested.
    for (int i = 0; i < interfaces; ++i)
    {
        const int x = 68 + i * column;
        const bool online = unit->XgetDanteInterfaceOnline (i);
        g.setColour (juce::Colours::grey);
        g.drawText (i == 0 ? "Primary" : "Secondary", x, 32, column, 15, juce::Justification::centredLeft, true);
        g.setColour (juce::Colours::white);
        g.drawImageAt (online ? XGUIConstant::C_interfaceOnImageData : XGUIConstant::C_interfaceOffImageData, x, 49);

        // The speed is shown for a connected interface only.
        if (online)
            g.drawText (juce::String (unit->XgetDanteInterfaceSpeed (i)) + "Mbps", x + 30, 49, column, 15, juce::Justification::centredLeft, true);

        // Stays blank while no address is known.
        const auto ip = unit->XgetDanteDeviceIp (i);
        g.drawText (ip.has_value() ? XUtility::XconvertIpAddressToString (ip->data()) : juce::String(), x, 64, column, 15, juce::Justification::centredLeft, true);
        g.drawText (unit->XgetDanteDeviceClockStateName (i), x, 79, column, 15, juce::Justification::centredLeft, true);
        // One interface acting as master is enough for the whole device.
        master = master || (int) unit->XgetDanteDeviceClockState (i) == masterClockState;
    }

    // A clock master is in sync whatever its servo says.
    juce::String clockText;
    // Without a unit this stays false: no clock text and a yellow mark.
    bool inSync = false;

    if (master)
    {
        clockText = "SYNC";
        inSync = true;
    }
    else if (unit != nullptr)
    {
        clockText = unit->XgetDanteDeviceClockServoStateName();
        inSync = (int) unit->XgetDanteDeviceClockServoState() == servoSync;
    }

    g.setColour (juce::Colours::white);
    g.drawText (clockText, 83, 94, 55, 15, juce::Justification::centredLeft, true);

    if (unit != nullptr && unit->XgetDanteDeviceClockPreferredMaster())
    {
        g.drawImageAt (XGUIConstant::C_readyIconImageData, 138, 94);
        g.drawText ("Preferred Master", 143 + XGUIConstant::C_readyIconImageWidth, 94, 100, 15, juce::Justification::centredLeft, true);
    }

    g.setColour (inSync ? juce::Colours::lime : juce::Colours::yellow);
    g.fillRoundedRectangle (68.0f, 96.0f, 12.0f, 12.0f, 5.0f);

    if (selectState)
    {
        g.setColour (juce::Colours::red);
        g.drawRoundedRectangle (0.0f, 0.0f, (float) W, (float) H, 5.0f, 4.0f);
    }

    // The shape is shared by the tiles and held by pointer, so it may not be there yet.
    if (XGUIConstant::C_danteOverviewIOPath != nullptr)
    {
        // xshowSelectedDeviceLink sets this flag on the selected tile and on those linked with it.
        g.setColour (linkHighlight ? XGUIConstant::C_danteOverviewIOHighlightColour : XGUIConstant::C_danteOverviewIOColour);
        g.fillPath (*XGUIConstant::C_danteOverviewIOPath);
    }

    if (dropAbove || dropBelow)
    {
        g.setColour (juce::Colours::red);
        // A bar 10 pixels high marks where the tile would go. On a tile 120 high it starts at y 2
        // or at y 108.
        g.fillRoundedRectangle (2.0f, dropAbove ? 2.0f : (float) H - 12.0f, (float) W - 4.0f, 10.0f, 5.0f);
    }
}

// Runs for each movement while the button is held; the test for an active drag lets the first one
// start it and ignores the rest.
void XDVDanteOverviewGUIComponent::mouseDrag (const juce::MouseEvent& e)
{
    // The drag's image goes on the desktop: the drop is then looked for under the pointer in
    // the window. Held inside the dragged tile, it looked only inside that tile and never
    // reached another one.
    if (e.mods.isLeftButtonDown() && ! isDragAndDropActive())
        startDragging (juce::var (new XDragAndDropData (XDragAndDropData::C_kindDanteOverview, this)), this, juce::ScaledImage(), true);
}

// Answers whether a drop is welcome and also moves the marker, since the pointer's position comes
// with the question. A tile refuses itself and drags of another kind.
bool XDVDanteOverviewGUIComponent::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (data == nullptr || data->dragKind != XDragAndDropData::C_kindDanteOverview || data->payload == nullptr || data->payload == this)
        return false;

    // On a tile 120 high, y 59 still counts as above and y 60 as below.
    const bool above = details.localPosition.y < getHeight() / 2;

    // The second test matters on entry, when both flags are false: for the lower half above is
    // false too and equals dropAbove, so the first test alone would show no marker.
    if (above != dropAbove || above == dropBelow)
    {
        dropAbove = above;
        dropBelow = ! above;
        repaint();
    }

    return true;
}

void XDVDanteOverviewGUIComponent::itemDragExit (const SourceDetails&)
{
    dropAbove = dropBelow = false;
    repaint();
}

void XDVDanteOverviewGUIComponent::itemDropped (const SourceDetails& details)
{
    // A drop sends no drag exit to clear the marker, so it is cleared here, also when the drop is
    // then refused.
    dropAbove = dropBelow = false;
    repaint();

    auto* data = XDragAndDropData::XfromDescription (details.description);

    if (data == nullptr || data->dragKind != XDragAndDropData::C_kindDanteOverview || data->payload == nullptr || data->payload == this)
        return;

    // The drag kind tells what the payload is, hence the plain cast.
    auto* source = static_cast<XDVDanteOverviewGUIComponent*> (data->payload);

    // Both tiles have to be in the same editor, as display orders from different canvases can't be
    // compared. The half is split as in isInterestedInDragSource, so the tile lands where the
    // marker was.
    if (auto* editor = dynamic_cast<XDanteOverviewEditor*> (getParentComponent()); editor != nullptr && editor->isParentOf (source))
        editor->xreorder (*source, *this, details.localPosition.y >= getHeight() / 2);
}

//==============================================================================
XDVDanteDetailGUIComponent::XDVDanteDetailGUIComponent (XComponent* m)
    : XDanteViewDeviceComponent (m)
{
    // Clicks reach the topmost channel bar under the pointer, whatever layer holds it.
    setInterceptsMouseClicks (false, true);
}

XDVDanteDetailGUIComponent::~XDVDanteDetailGUIComponent()
{
    if (sameDeviceLabel != nullptr)
        removeChildComponent (sameDeviceLabel.get());
}

void XDVDanteDetailGUIComponent::XobjectInitialize()
{
    // The channel bars are made while the base initialises, and take their kind (grid bar, not
    // label pin) from the layout at that moment: a bar made as a pin neither subscribes on a
    // press nor keeps its subscription squares.
    pointSizeMode = XGUISystemDanteConnectionDetailIO::C_grid;
    inputLayoutMode = outputLayoutMode = 5;
    // Only a starting value; xlayoutDetailChild gives the layer its own place through
    // XsetBlockOrigin.
    firstPointOffsetX = firstPointOffsetY = XDanteViewGeometry::C_firstChannel;
    XDanteViewDeviceComponent::XobjectInitialize();

    leastWidth = leastHeight = minimumWidth = minimumHeight = 50;
    width = height = 50;
    // No practical limit, because a layer covers the whole matrix and not just its own block.
    maximumWidth = maximumHeight = 99999999;
}

// Only stores the origin. The bars move when the layer's resized() runs next, so the caller has to
// bring that about.
void XDVDanteDetailGUIComponent::XsetBlockOrigin (int x0, int y0)
{
    firstPointOffsetX = x0;
    firstPointOffsetY = y0;
}

void XDVDanteDetailGUIComponent::XinstantiateGUIChildObject()
{
    // The method can run again without making a second label.
    if (sameDeviceLabel == nullptr)
    {
        sameDeviceLabel = std::make_unique<juce::Label> (juce::String(), XLabelText::XgetLabel (183));
        sameDeviceLabel->setColour (juce::Label::backgroundColourId, juce::Colour (0xff555555));
        sameDeviceLabel->setColour (juce::Label::textColourId, juce::Colour (0xff808080));
        sameDeviceLabel->setFont (juce::Font (10.0f));
        sameDeviceLabel->setJustificationType (juce::Justification::centred);
        sameDeviceLabel->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*sameDeviceLabel);
    }

    XDanteViewDeviceComponent::XinstantiateGUIChildObject();
    // The base has just made the channel bars, so the label is raised above them; false leaves the
    // keyboard focus alone.
    sameDeviceLabel->toFront (false);
}

// Resetting the label lets XinstantiateGUIChildObject build it anew.
void XDVDanteDetailGUIComponent::XunInstantiateGUIChildObject()
{
    if (sameDeviceLabel != nullptr)
    {
        removeChildComponent (sameDeviceLabel.get());
        sameDeviceLabel.reset();
    }

    XDanteViewDeviceComponent::XunInstantiateGUIChildObject();
}

// Draws nothing itself but places the label over the device's own block. The counts are read again
// here, so the block follows a changed channel count: 8 transmit and 4 receive channels give 8 by
// 4 pitches.
void XDVDanteDetailGUIComponent::paint (juce::Graphics&)
{
    // The device's own crosspoints: it cannot subscribe to itself.
    if (sameDeviceLabel != nullptr && XgetDetailDevice() != nullptr)
        sameDeviceLabel->setBounds (firstPointOffsetX, firstPointOffsetY, XDanteViewGeometry::C_pitch * XgetTransmitCount(),
                                    XDanteViewGeometry::C_pitch * XgetReceiveCount());
}

//==============================================================================
XDVDanteIOLabelGUIComponent::XDVDanteIOLabelGUIComponent (XComponent* m, bool isTransmitter)
    : XDanteViewDeviceComponent (m), transmitter (isTransmitter)
{
    // The strip takes no clicks itself, while its children, the pins, still can.
    setInterceptsMouseClicks (false, true);
}

XDVDanteIOLabelGUIComponent::~XDVDanteIOLabelGUIComponent()
{
    for (auto* child : { static_cast<juce::Component*> (nameLabel.get()), static_cast<juce::Component*> (channelList.get()) })
        if (child != nullptr)
            removeChildComponent (child);
}

void XDVDanteIOLabelGUIComponent::XobjectInitialize()
{
    // Set before the base makes the pins, which take their kind and size from it.
    pointSizeMode = transmitter ? XGUISystemDanteConnectionDetailIO::C_transmitLabel : XGUISystemDanteConnectionDetailIO::C_receiveLabel;

    // Transmit pins along the bottom edge, receive pins down the right edge.
    inputLayoutMode = transmitter ? 0 : 4;
    // Mode 0 makes no pins, so a transmitter strip has outputs only and a receiver strip inputs
    // only.
    outputLayoutMode = transmitter ? 2 : 0;
    // Along the strip the first channel has the same offset as in a grid block, which keeps names
    // and bars in line. Across it the offset is 3.
    firstPointOffsetX = transmitter ? XDanteViewGeometry::C_firstChannel : 3;
    firstPointOffsetY = transmitter ? 3 : XDanteViewGeometry::C_firstChannel;
    XDanteViewDeviceComponent::XobjectInitialize();

    leastWidth = leastHeight = minimumWidth = minimumHeight = 50;
    width = height = 50;
    // The same upper limit as in the panel's constrainers and in the band of the strip editors.
    maximumWidth = maximumHeight = 600;
    borderColour = juce::Colours::transparentBlack;
}

// Copies the channel count and texts from the unit. A count of 4 with 3 names gains one empty
// name, because the list reads as many strings as it has rows. Without a unit everything stays
// empty and the count is 0.
void XDVDanteIOLabelGUIComponent::xreadChannels()
{
    auto* unit = XgetUnit();
    // The list still holds pointers into these arrays, so whoever calls this has to set them again
    // before the list is painted, as both callers do.
    channelNames.clear();
    channelLabels.clear();
    channelCount = 0;

    if (unit == nullptr)
        return;

    if (transmitter)
    {
        channelCount = unit->XgetDanteNumOfOutput();
        // Names not available yet count as an empty list, which is filled up below.
        channelNames = unit->XgetDanteTransmitChannelNames().value_or (juce::StringArray());

        // Labels only while the count still is the one just read.
        if (unit->XgetDanteNumOfOutput() == channelCount)
            channelLabels = unit->XgetDanteTransmitChannelLabels().value_or (juce::StringArray());
    }
    else
    {
        channelCount = unit->XgetDanteNumOfInput();
        channelNames = unit->XgetDanteReceiveChannelNames().value_or (juce::StringArray());
    }

    // The list draws one row per channel: the arrays it reads cover every row.
    while (channelNames.size() < channelCount)
        channelNames.add ({});

    if (transmitter)
        while (channelLabels.size() < channelCount)
            channelLabels.add ({});
}

// A transmit channel named 01 with the label Kick gives Kick; with an empty label it gives 01. An
// index past the end gives an empty string, as a StringArray does.
juce::String XDVDanteIOLabelGUIComponent::XgetChannelText (int channel) const
{
    if (transmitter && channelLabels[channel].isNotEmpty())
        return channelLabels[channel];

    return channelNames[channel];
}

void XDVDanteIOLabelGUIComponent::XinstantiateGUIChildObject()
{
    // Without an entry there is nothing to name, and just the base does its part.
    if (XgetDetailDevice() != nullptr)
    {
        if (nameLabel == nullptr)
        {
            nameLabel = std::make_unique<XRotatableLabel> (XGUIConstant::C_danteNameBackgroundColour, XGUIConstant::C_danteNameTextColour);
            nameLabel->fontHeight = 12.0f;
            // The name runs along the strip and the channel rows across it, so the list below gets
            // the opposite rotation.
            nameLabel->rotation = transmitter ? 0 : 1;
            nameLabel->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (*nameLabel);
        }

        if (channelList == nullptr)
        {
            channelList = std::make_unique<XRotatableLabelList> (XGUIConstant::C_danteIOLabelBackgroundColour, XGUIConstant::C_danteIOLabelTextColour);
            channelList->rotation = transmitter ? 1 : 0;
            channelList->alignment = transmitter ? 1 : 2;
            // One row per grid pitch, so each name sits beside its bar.
            channelList->rowHeight = XDanteViewGeometry::C_pitch;
            channelList->fontHeight = (float) XDanteViewGeometry::C_pitch;
            channelList->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (*channelList);
        }

        nameLabel->text = XgetDetailDevice()->name;
        xreadChannels();
        channelList->rowCount = channelCount;
        // A bare pointer into channelNames, good until that array changes; it is set again after
        // each xreadChannels().
        channelList->rowNames = channelNames.strings.begin();
        // Null tells the list there are no labels to show in place of names; receivers have none.
        channelList->replacementNames = transmitter ? channelLabels.strings.begin() : nullptr;
    }

    XDanteViewDeviceComponent::XinstantiateGUIChildObject();
}

void XDVDanteIOLabelGUIComponent::XunInstantiateGUIChildObject()
{
    for (auto* child : { static_cast<juce::Component*> (nameLabel.get()), static_cast<juce::Component*> (channelList.get()) })
        if (child != nullptr)
            removeChildComponent (child);

    nameLabel.reset();
    channelList.reset();
    XDanteViewDeviceComponent::XunInstantiateGUIChildObject();
}

// Refreshes the children in place instead of building them again. Before
// XinstantiateGUIChildObject has run there is nothing to refresh.
void XDVDanteIOLabelGUIComponent::XobtainDataFromModel()
{
    if (nameLabel != nullptr && channelList != nullptr && XgetDetailDevice() != nullptr)
    {
        nameLabel->text = XgetDetailDevice()->name;
        xreadChannels();
        channelList->rowCount = channelCount;
        channelList->rowNames = channelNames.strings.begin();
        channelList->replacementNames = transmitter ? channelLabels.strings.begin() : nullptr;
        // The fields were written directly, so the repaints have to be asked for.
        nameLabel->repaint();
        channelList->repaint();
    }

    XDanteViewDeviceComponent::XobtainDataFromModel();
}

// With the transparent border set by XobjectInitialize nothing is drawn.
void XDVDanteIOLabelGUIComponent::paint (juce::Graphics& g)
{
    if (! borderColour.isTransparent())
    {
        g.setColour (borderColour);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 5.0f, 1.0f);
    }
}

void XDVDanteIOLabelGUIComponent::resized()
{
    XDanteViewDeviceComponent::resized();
    const int W = getWidth(), H = getHeight();
    // Uses the count from the last xreadChannels(), so the list is exactly as long as its rows.
    const int extent = XDanteViewGeometry::C_pitch * channelCount;

    // Rotated children get their bounds before the quarter turn.
    if (nameLabel != nullptr)
        nameLabel->setBounds (transmitter ? juce::Rectangle<int> (1, 1, W - 2, 29) : juce::Rectangle<int> (-1, 1, H - 2, 29));

    // The list lies between the name and the pins. On a receiver strip 150 wide it starts at x 30
    // and is 97 wide, so it ends at 127 and leaves 23 pixels at the pin edge. The transmitter
    // strip has the same margins, measured down its height.
    if (channelList != nullptr)
        channelList->setBounds (transmitter ? juce::Rectangle<int> (-30, XDanteViewGeometry::C_firstChannel, H - 53, extent)
                                            : juce::Rectangle<int> (30, XDanteViewGeometry::C_firstChannel, W - 53, extent));
}

//==============================================================================
XDanteDevicePositionEditor::XDanteDevicePositionEditor (XBaseContainer* devices)
    : XBaseEditor (devices)
{
}

// Sorts by the entry's number, not the view's own, so the canvases agree as soon as the entries
// are renumbered. If two entries share a number, the first one found is kept.
juce::Array<XDanteViewDeviceComponent*> XDanteDevicePositionEditor::XgetViewsInDisplayOrder() const
{
    std::map<int, XDanteViewDeviceComponent*> byOrder;

    for (auto* view : deviceViews (*this))
        if (view->model != nullptr)
            byOrder.emplace (view->model->displayOrder, view);

    juce::Array<XDanteViewDeviceComponent*> ordered;

    // Stops at the first missing number: orders 0, 1 and 3 give two views. Whoever removes or
    // moves entries must therefore renumber them without gaps from 0.
    for (int order = 0;; ++order)
    {
        auto found = byOrder.find (order);

        if (found == byOrder.end())
            break;

        ordered.add (found->second);
    }

    return ordered;
}

// Returns the first view whose unit has this Dante name. An empty name would match a view without
// a unit, so callers test for that beforehand.
XDanteViewDeviceComponent* XDanteDevicePositionEditor::xgetChildByName (const juce::String& name)
{
    for (auto* view : deviceViews (*this))
        if (danteNameOf (*view) == name)
            return view;

    return nullptr;
}

// Shared by the four editors. Null means that no view was added, either because the child is not a
// Dante entry or because making or adding the view failed.
template <typename View>
View* XDanteDevicePositionEditor::xaddDeviceView (XBaseObject* child, QueltoObjectID viewID)
{
    auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (child);

    if (device == nullptr)
        return nullptr;

    // Built by the factory like every other view: the device is the view's model.
    auto made = XObjectFactory::XcreateOwned<View> (viewID, static_cast<XComponent*> (this), static_cast<XBaseObject*> (device));

    if (made == nullptr)
        return nullptr;

    auto* view = made.release();
    // The view carries its device's ID. The grid names both ends of a new link by the IDs of its
    // layers, so they must be the device's own.
    view->XBaseObject::componentID = device->componentID;
    view->displayOrder = device->displayOrder;

    if (! XaddChild (view))
    {
        // Ownership passes only with a successful XaddChild; a refused view is still ours to
        // delete.
        delete view;
        return nullptr;
    }

    return view;
}

//==============================================================================
XDanteOverviewEditor::XDanteOverviewEditor (XBaseContainer* devices)
    : XDanteDevicePositionEditor (devices)
{
}

XDanteOverviewEditor::~XDanteOverviewEditor()
{
    for (auto* line : linkLines)
        removeChildComponent (line);

    linkLines.clear();
}

void XDanteOverviewEditor::XchildAddedHandler (XBaseObject* child)
{
    if (auto* tile = xaddDeviceView<XDVDanteOverviewGUIComponent> (child, overviewViewID))
    {
        // Sized before the layout, which takes each tile's height to place the next one.
        tile->XsetComponentSize (270, 120);
        tile->XinstantiateGUIChildObject();
        xlayoutPanelChild();
    }
}

void XDanteOverviewEditor::XchildRemovedHandler (XBaseObject* child)
{
    // Done before the base handler, while the tile still exists; afterwards selectedTile would
    // point to a view that may be gone.
    if (selectedTile != nullptr && selectedTile->model == child)
        xclearSelection();

    XDanteDevicePositionEditor::XchildRemovedHandler (child);
    // Runs once the tile is out, so the others close up and no bracket leads to it.
    xlayoutPanelChild();
}

void XDanteOverviewEditor::xlayoutPanelChild()
{
    // Two tiles 120 high go to y 10 and y 150, and the canvas becomes 290 high: 20 pixels follow
    // each tile.
    int y = 10;

    for (auto* view : XgetViewsInDisplayOrder())
    {
        view->XsetComponentPosition (5, y);
        y += view->getHeight() + 20;
    }

    if (y != getHeight())
        XsetContainerSize (320, y);

    // Brackets are drawn from tile positions, so they are rebuilt after each layout, even if the
    // selection is the same.
    xshowSelectedDeviceLink();
}

// Clears the highlight on each tile, since the linked ones were lit as well. The brackets stay
// until xshowSelectedDeviceLink runs, which the callers bring about next.
void XDanteOverviewEditor::xclearSelection()
{
    if (selectedTile != nullptr)
        selectedTile->XsetSelectState (false);

    selectedTile = nullptr;

    for (auto* view : deviceViews (*this))
    {
        if (auto* tile = dynamic_cast<XDVDanteOverviewGUIComponent*> (view))
        {
            tile->linkHighlight = false;
            tile->repaint();
        }
    }
}

void XDanteOverviewEditor::XguiComponentSingleSelectRequestHandler (XBaseObject* view)
{
    XDanteDevicePositionEditor::XguiComponentSingleSelectRequestHandler (view);

    // Selecting the selected tile again keeps its brackets as they are.
    if (view == selectedTile && selectedTile != nullptr)
        return;

    if (selectedTile != nullptr)
    {
        selectedTile->XsetSelectState (false);
        selectedTile->linkHighlight = false;
        selectedTile->repaint();
    }

    // A view that is not an overview tile leaves nothing selected, and the call at the end then
    // just removes the brackets.
    selectedTile = dynamic_cast<XDVDanteOverviewGUIComponent*> (view);

    if (selectedTile != nullptr)
        selectedTile->XsetSelectState (true);

    xshowSelectedDeviceLink();
}

// Toggling a tile that is not selected works as a single selection, so at most one tile is
// selected at a time.
void XDanteOverviewEditor::XguiComponentToggleSelectRequestHandler (XBaseObject* view)
{
    if (view != selectedTile || selectedTile == nullptr)
    {
        XguiComponentSingleSelectRequestHandler (view);
        return;
    }

    XDanteDevicePositionEditor::XguiComponentToggleSelectRequestHandler (view);
    xclearSelection();
    xshowSelectedDeviceLink();
}

void XDanteOverviewEditor::XguiComponentDeSelectRequestHandler (XBaseObject* view)
{
    XDanteDevicePositionEditor::XguiComponentDeSelectRequestHandler (view);

    if (view != nullptr && view == selectedTile)
        xclearSelection();
    else
        XLogger::Xlog (XLOG_ERROR, "XDanteOverviewEditor::XguiComponentDeSelectRequestHandler: Trying to handle non selected object. Skipped!");

    // With the selection cleared, this removes the old brackets.
    xshowSelectedDeviceLink();
}

void XDanteOverviewEditor::mouseUp (const juce::MouseEvent& e)
{
    XDanteDevicePositionEditor::mouseUp (e);
    xupdatePropertyEditor (editingState);
    grabKeyboardFocus();

    // A left click on the background ends the selection and its brackets.
    if (! e.mods.isPopupMenu() && selectedTile != nullptr && e.eventComponent == this)
        XguiComponentDeSelectRequestHandler (selectedTile);
}

void XDanteOverviewEditor::XguiComponentParentContainerRepaintRequestHandler()
{
    xlayoutPanelChild();
    repaint();
    // On to the panel, whose handler has the strips and the grid laid out in the new order. This
    // editor's own layout is done first.
    XcallListenersLastFirst (panelListeners, [] (XDanteConnectionPanelListener& l) { l.XdanteConnectionPanelComponentReorderedHandler(); });
}

// Collects the tiles linked with the selected one in either direction, lights them and draws a
// bracket to each. With no selection it only removes the old brackets.
void XDanteOverviewEditor::xshowSelectedDeviceLink()
{
    for (auto* line : linkLines)
        removeChildComponent (line);

    linkLines.clear();

    if (selectedTile == nullptr)
        return;

    juce::Array<XDVDanteOverviewGUIComponent*> related;
    auto* unit = selectedTile->XgetUnit();

    // Keeps the device part of a connection name and drops the channel, because brackets join
    // devices and not channels.
    auto splitDevice = [] (const juce::String& connection)
    {
        juce::String device, channel;
        XUtility::XbreakDanteConnectionName (connection, device, channel);
        return device;
    };

    // Whom the selected device receives from.
    if (unit != nullptr)
    {
        // Several channels may come from one sender; the check on adding keeps that to a single
        // bracket. Senders without a tile here are passed over.
        for (int j = 0; j < unit->XgetDanteNumOfInput(); ++j)
        {
            const auto source = splitDevice (unit->XgetDanteReceiveConnectionName (j));

            if (source.isNotEmpty())
                if (auto* tile = dynamic_cast<XDVDanteOverviewGUIComponent*> (xgetChildByName (source)))
                    related.addIfNotAlreadyThere (tile);
        }
    }

    // Who receives from it.
    const auto ownName = unit != nullptr ? unit->XgetDanteDeviceName() : juce::String();

    // Looks from the other side, at what each remaining device receives. It also puts out
    // highlights left by an earlier selection; tiles found above are skipped, as they are lit
    // below.
    for (auto* view : deviceViews (*this))
    {
        auto* tile = dynamic_cast<XDVDanteOverviewGUIComponent*> (view);

        if (tile == nullptr || tile == selectedTile || related.contains (tile))
            continue;

        tile->linkHighlight = false;
        tile->repaint();

        if (auto* other = tile->XgetUnit())
        {
            for (int j = 0; j < other->XgetDanteNumOfInput(); ++j)
            {
                const auto source = splitDevice (other->XgetDanteReceiveConnectionName (j));

                if (source.isNotEmpty() && source == ownName)
                {
                    related.add (tile);
                    // One subscribed channel is enough.
                    break;
                }
            }
        }
    }

    selectedTile->linkHighlight = true;
    selectedTile->repaint();
    const auto from = selectedTile->getPosition();

    for (auto* tile : related)
    {
        tile->linkHighlight = true;
        tile->repaint();
        const auto to = tile->getPosition();

        // From a tile at 5, 10 to one at 5, 150 the path runs 271, 60 to 290, 60, down to 290, 200
        // and back to 271, 200. It starts just inside the right edge of a tile 270 wide and stays
        // within the canvas width of 320.
        juce::Path bracket;
        bracket.startNewSubPath ((float) from.x + 266.0f, (float) from.y + 50.0f);
        bracket.lineTo ((float) from.x + 285.0f, (float) from.y + 50.0f);
        bracket.lineTo ((float) to.x + 285.0f, (float) to.y + 50.0f);
        bracket.lineTo ((float) to.x + 266.0f, (float) to.y + 50.0f);

        auto* line = linkLines.add (new juce::DrawablePath());
        line->setPath (bracket.createPathWithRoundedCorners (10.0f));
        line->setFill (juce::FillType (juce::Colours::transparentBlack));
        line->setStrokeFill (juce::FillType (XGUIConstant::C_danteOverviewLinkColour));
        line->setStrokeType (juce::PathStrokeType (1.0f));
        // A bracket that took clicks would keep mouseUp from seeing them as clicks on the
        // background.
        line->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (line);
    }
}

// Moves source directly above or below target. With A 0, B 1, C 2, dropping C on the upper half of
// A gives place 0: A and B move to 1 and 2, and C takes 0. Dropping A on the lower half of C gives
// place 3, and renumbering makes it B 0, C 1, A 2.
void XDanteOverviewEditor::xreorder (XDVDanteOverviewGUIComponent& source, XDVDanteOverviewGUIComponent& target, bool below)
{
    auto views = deviceViews (*this);
    const int n = views.size();
    const int place = target.displayOrder + (below ? 1 : 0);

    // Writes the number to the view and to the entry. The other canvases read the entry's, so
    // without it only this editor would know the new order.
    auto setOrder = [] (XDanteViewDeviceComponent& view, int order)
    {
        view.displayOrder = order;

        if (view.model != nullptr)
            view.model->displayOrder = order;
    };

    // Make room at the place, then renumber 0 .. n - 1 in the new order.
    for (auto* view : views)
        if (view != &source && view->displayOrder >= place)
            setOrder (*view, view->displayOrder + 1);

    setOrder (source, place);
    std::stable_sort (views.begin(), views.end(), [] (const XDanteViewDeviceComponent* a, const XDanteViewDeviceComponent* b)
                      { return a->displayOrder < b->displayOrder; });

    // Closes the gap where source was, which XgetViewsInDisplayOrder would otherwise stop at.
    for (int i = 0; i < n; ++i)
        setOrder (*views[i], i);

    // This editor and the shared container both keep the last number in use, and both must match
    // the new numbering.
    highestDisplayOrder = n - 1;

    if (auto* devices = modelContainer)
        devices->highestDisplayOrder = n - 1;

    // Sent only after the numbers are final, because the layouts it sets off read them.
    target.xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentParentContainerRepaintRequestHandler(); });
}

//==============================================================================
void XDanteHorTransmitterEditor::XchildAddedHandler (XBaseObject* child)
{
    // A null strip means nothing was added, so the layout stays as it is.
    if (auto* strip = xaddDeviceView<XDVDanteHorTransmitterGUIComponent> (child, transmitterViewID))
    {
        strip->XinstantiateGUIChildObject();
        xlayoutPanelChild();
    }
}

void XDanteHorTransmitterEditor::XguiComponentParentContainerRepaintRequestHandler()
{
    xlayoutPanelChild();
    repaint();
}

void XDanteHorTransmitterEditor::xlayoutPanelChild()
{
    // The strip depth is the editor's own height, which the panel sets from its transmitter
    // window, held between 50 and 600.
    const int band = juce::jlimit (50, 600, getHeight());
    int x = 0;

    for (auto* strip : XgetViewsInDisplayOrder())
    {
        strip->XsetComponentPosition (x, 0);
        strip->XsetComponentSize (juce::jmax (strip->getWidth(), strip->minimumWidth), juce::jmax (band, strip->minimumHeight));
        // Uses the width after sizing, which may have been raised to the minimum. Strips 200 and
        // 120 wide go to x 0 and 200.
        x += strip->getWidth();
    }

    // Leaves 20 pixels after the last strip: strips 320 wide in total give an editor of 340.
    if (x + 20 != getWidth())
        setSize (x + 20, band);
}

void XDanteVerReceiverEditor::XchildAddedHandler (XBaseObject* child)
{
    if (auto* strip = xaddDeviceView<XDVDanteVerReceiverGUIComponent> (child, receiverViewID))
    {
        strip->XinstantiateGUIChildObject();
        xlayoutPanelChild();
    }
}

void XDanteVerReceiverEditor::XguiComponentParentContainerRepaintRequestHandler()
{
    xlayoutPanelChild();
    repaint();
}

// The transmitter layout with the axes exchanged: the depth is the editor's width, the strips are
// stacked downwards and 20 pixels follow the last one.
void XDanteVerReceiverEditor::xlayoutPanelChild()
{
    const int band = juce::jlimit (50, 600, getWidth());
    int y = 0;

    for (auto* strip : XgetViewsInDisplayOrder())
    {
        strip->XsetComponentPosition (0, y);
        strip->XsetComponentSize (juce::jmax (band, strip->minimumWidth), juce::jmax (strip->getHeight(), strip->minimumHeight));
        y += strip->getHeight();
    }

    if (y + 20 != getHeight())
        setSize (band, y + 20);
}

//==============================================================================
void XDanteDetailConnectionEditor::XchildAddedHandler (XBaseObject* child)
{
    if (auto* layer = xaddDeviceView<XDVDanteDetailGUIComponent> (child, gridViewID))
    {
        layer->XsetComponentPosition (0, 0);
        // A provisional size; the layout two lines below gives the layer the full matrix.
        layer->XsetComponentSize (270, 120);
        layer->XinstantiateGUIChildObject();
        xlayoutDetailChild();
    }
}

// Reached through the panel after a reorder or a change of devices; the links are placed again
// along with the layers.
void XDanteDetailConnectionEditor::XguiComponentParentContainerRepaintRequestHandler()
{
    xlayoutDetailChild();
    repaint();
}

// Works in two passes, as the size of the matrix is known only after the blocks are added up. With
// block extents of 100 by 60 and 40 by 80, the second block starts 100 to the right of and 60
// below the first, and the canvas becomes 140 by 140.
void XDanteDetailConnectionEditor::xlayoutDetailChild()
{
    const auto layers = XgetViewsInDisplayOrder();
    int columns = 0, rows = 0;

    for (auto* view : layers)
    {
        if (auto* layer = dynamic_cast<XDVDanteDetailGUIComponent*> (view))
        {
            // Both offsets advance together, which puts the blocks on the diagonal; the areas
            // beside them are the crosspoints between different devices.
            layer->XsetBlockOrigin (columns + XDanteViewGeometry::C_firstChannel, rows + XDanteViewGeometry::C_firstChannel);
            columns += XDanteViewGeometry::XblockExtent (layer->XgetTransmitCount());
            rows += XDanteViewGeometry::XblockExtent (layer->XgetReceiveCount());
        }
    }

    for (auto* layer : layers)
    {
        // Each layer spans the whole matrix, so the bars of one device can cross those of the
        // others.
        layer->setBounds (0, 0, juce::jmax (columns, layer->minimumWidth), juce::jmax (rows, layer->minimumHeight));
        // setBounds changes the component alone; the view's own width and height are brought in
        // line by hand.
        layer->width = layer->getWidth();
        layer->height = layer->getHeight();
        // Called explicitly, because setBounds does not do it when the size stays the same. After
        // two devices swap places the total is unchanged, yet their bars have to move.
        layer->resized();
        layer->repaint();
    }

    setSize (columns, rows);

    // Every subscription square follows its bars.
    for (auto* layer : layers)
        if (auto* box = dynamic_cast<XGUIConnectivityComponent*> (layer))
            for (auto* points : { &box->inputPoints, &box->outputPoints })
                for (auto* point : *points)
                    if (point != nullptr)
                        for (auto* link : point->outputLinks)
                            if (auto* view = dynamic_cast<juce::Component*> (link))
                                view->resized();
}

// Finds the channel of another device that crosses the given one at this position, or null.
// Something other than a channel bar is logged with the caller's text.
XGUIIO* XDanteDetailConnectionEditor::xfindPartner (XBaseObject* pin, int x, int y, const char* logText)
{
    auto* channel = dynamic_cast<XGUISystemDanteConnectionDetailIO*> (pin);

    if (channel == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, logText);
        return nullptr;
    }

    auto* point = dynamic_cast<RUZ*> (channel->model);

    // Direction 0 receives, 1 transmits; a point that does both has no partner.
    if (point == nullptr || point->direction == bothDirections)
        return nullptr;

    const bool receive = point->direction == receiveDirection;
    // The bar's parent is its device's layer, which the search leaves out: a device is not linked
    // to itself.
    auto* own = channel->getParentComponent();

    for (auto* view : XgetViewsInDisplayOrder())
    {
        if (view == own)
            continue;

        // Receive channels are rows and transmit channels columns, so x alone picks the partner of
        // a row and y the partner of a column; the other coordinate is passed as 0. The first
        // layer in display order with a hit wins.
        auto* found = receive ? view->XgetOutputPointAtPosition (x - view->getX(), 0) : view->XgetInputPointAtPosition (y - view->getY(), 0);

        if (found != nullptr)
            return found;
    }

    return nullptr;
}

void XDanteDetailConnectionEditor::XguiComponentDanteLocateIOObjectRequestHandler (XBaseObject* pin, int x, int y, XBaseObject*& partner)
{
    // The partner is set to null if none is found, so the caller gets a defined value either way.
    partner = xfindPartner (pin, x, y, "XDanteDetailConnectionEditor::XguiComponentDanteLocateIOObjectRequestHandler: invalid IO object. Skipped!");
}

// Makes a link between the given bar and the one crossing it at this position. Nothing happens if
// there is no partner or if one of the ends has no point or no layer.
void XDanteDetailConnectionEditor::XguiComponentDanteConnectionRequestHandler (XBaseObject* pin, int x, int y)
{
    auto* partner = xfindPartner (pin, x, y, "XDanteDetailConnectionEditor::XguiComponentDanteConnectionRequestHandler: invalid IO object. Skipped!");
    auto* channel = dynamic_cast<XGUIIO*> (pin);

    if (partner == nullptr || channel == nullptr)
        return;

    auto* pinPoint = dynamic_cast<RUZ*> (channel->model);
    const bool receive = pinPoint != nullptr && pinPoint->direction == receiveDirection;
    // The request may start at either end; here the two are sorted into sender and receiver.
    auto* transmit = receive ? partner : channel;
    auto* receiveView = receive ? channel : partner;
    auto* transmitPoint = dynamic_cast<RUZ*> (transmit->model);
    auto* receivePoint = dynamic_cast<RUZ*> (receiveView->model);
    // The parents are the device layers, which carry their devices' component IDs.
    auto* transmitter = dynamic_cast<XGUIComponent*> (transmit->getParentComponent());
    auto* receiver = dynamic_cast<XGUIComponent*> (receiveView->getParentComponent());

    if (transmitPoint == nullptr || receivePoint == nullptr || transmitter == nullptr || receiver == nullptr)
        return;

    // The link is made on the transmitting point whichever end was used, so both ways give the
    // same link.
    transmitPoint->XcreateNewOutputLink (transmitter->XgetComponentID(), transmitPoint->pointNumber, receiver->XgetComponentID(),
                                         receivePoint->pointNumber);
}
