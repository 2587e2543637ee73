#include "gui/panels/XNetworkViewDisplay.h"
#include "services/XLiteral.h"

#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLabelText.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"

namespace
{
    constexpr int interfaceLineRow = 176;

    XNVDeviceGUIComponent* asTile (XBaseObject* object) { return dynamic_cast<XNVDeviceGUIComponent*> (object); }

    /** The tile a selection request is about, or null after logging what the handler skipped. */
    XNVDeviceGUIComponent* requestedTile (XBaseObject* object, const char* handler)
    {
        auto* tile = asTile (object);

        if (tile == nullptr)
            XLogger::Xlog (XLOG_ERROR, juce::String ("XNetworkViewDisplay::") + handler + ": Trying to handle non-GUI object. Skipped!");

        return tile;
    }
}

XNetworkViewDisplay::XNetworkViewDisplay()
{
    headerLabel = std::make_unique<juce::Label>();
    headerLabel->setText (XinterfaceLine (XSystemSetting::C_Singleton.localInterfaces), juce::dontSendNotification);
    headerLabel->setColour (juce::Label::textColourId, juce::Colours::grey);
    headerLabel->setFont (juce::Font (XLookAndFeel::C_fontSizeLarge));
    addAndMakeVisible (*headerLabel);

    auto* manager = XPhysicalDeviceManager::XgetInstance();
    manager->XaddDeviceAddedListener (this);
    manager->XaddDeviceRemovedListener (this);
}

XNetworkViewDisplay::~XNetworkViewDisplay()
{
    // No device event may reach the display once it is gone.
    if (auto* manager = XPhysicalDeviceManager::XgetInstanceIfExists())
    {
        manager->XremoveDeviceAddedListener (this);
        manager->XremoveDeviceRemovedListener (this);
    }

    stopTimer();
    selection.clear();
    displayListeners.clear();

    for (auto* tile : XgetTiles())
        xdetachTile (*tile);

    XclearContainer();
    headerLabel.reset();
}

juce::String XNetworkViewDisplay::XinterfaceLine (const juce::StringArray& interfaces)
{
    juce::String names;

    for (const auto& name : interfaces)
        names << "  [" << name << "]";

    return XLabelText::XgetLabel (interfaceLineRow) + (interfaces.isEmpty() ? juce::String ("No interface detected.") : names);
}

juce::Array<XNVDeviceGUIComponent*> XNetworkViewDisplay::XgetTiles() const
{
    juce::Array<XNVDeviceGUIComponent*> tiles;

    for (auto* child : children)
        if (auto* tile = asTile (child))
            tiles.add (tile);

    return tiles;
}

juce::uint64 XNetworkViewDisplay::XdeviceIDOf (XNVDeviceGUIComponent& tile)
{
    auto* unit = tile.XgetPhysicalDevice();
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
    return proxy != nullptr ? proxy->XgetDeviceIDNumber() : 0;
}

bool XNetworkViewDisplay::XremoveOfflineUnit (XNVDeviceGUIComponent& tile)
{
    // The name first: a removal that succeeds destroys the tile.
    const auto name = tile.XgetComponentName();

    if (XPhysicalDeviceManager::XgetInstance()->XremoveOfflinePhysicalDevice (XdeviceIDOf (tile)))
        return true;

    XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (30) + name);
    return false;
}

//==============================================================================
bool XNetworkViewDisplay::XaddChild (XBaseObject* object)
{
    auto* tile = asTile (object);

    if (tile == nullptr)
        return false;

    tile->XaddGUIComponentListener (this);
    tile->XaddTileListener (this);

    if (! XBaseContainer::XaddChild (tile))
        return false;

    addAndMakeVisible (tile);
    xlayoutChild();
    repaint();
    return true;
}

void XNetworkViewDisplay::XremoveChild (XBaseObject* object)
{
    auto* tile = asTile (object);

    if (tile == nullptr)
        return;

    tile->XsetSelectState (false);
    selection.removeAllInstancesOf (tile);
    xdetachTile (*tile);
    XBaseContainer::XremoveChild (tile);
    xlayoutChild();
    repaint();
}

void XNetworkViewDisplay::xdetachTile (XNVDeviceGUIComponent& tile)
{
    tile.XremoveGUIComponentListener (this);
    tile.XremoveTileListener (this);
    removeChildComponent (&tile);
}

//==============================================================================
void XNetworkViewDisplay::XdeviceAddedHandler (XComponent* component)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* unit = dynamic_cast<XPhysicalDevice*> (component);

    if (unit == nullptr)
        return;

    auto* made = XBaseObject::XcreateObject ((QueltoObjectID) unit->XgetNetworkViewGUIObjectID(), nullptr, unit);
    auto* tile = asTile (made);

    if (tile == nullptr)
    {
        delete made;
        return;
    }

    tile->XsetComponentSize (C_tileWidth, C_tileHeight);

    if (! XaddChild (tile))
        delete tile;
}

void XNetworkViewDisplay::XdeviceRemovedHandler (XComponent* component)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto* tile : XgetTiles())
        if (tile->XgetModel() == component)
            XremoveChild (tile);
}

void XNetworkViewDisplay::XdeviceDanteAddedHandler (XComponent*)
{
    startTimer (0);
}

void XNetworkViewDisplay::timerCallback()
{
    stopTimer();

    for (auto* tile : XgetTiles())
        tile->XrefreshGUIObject();
}

//==============================================================================
void XNetworkViewDisplay::xlayoutChild()
{
    const int w = availableWidth, h = availableHeight;
    int x = 20, rowTop = 35, nextRowTop = 20;

    for (auto* tile : XgetTiles())
    {
        const int tileWidth = tile->getWidth(), tileHeight = tile->getHeight();

        if (x + tileWidth + 20 > w - 25)
        {
            x = 20;
            rowTop = nextRowTop;
            nextRowTop = 0;
        }

        tile->XsetComponentPosition (x, rowTop);
        x += tileWidth + 15;
        nextRowTop = juce::jmax (nextRowTop, rowTop + tileHeight + 10);
    }

    // The narrower width leaves room for the scroll window's vertical bar.
    if (nextRowTop > h)
        setBounds (0, 0, w - 25, nextRowTop);
    else
        setBounds (0, 0, w - 5, h - 5);
}

void XNetworkViewDisplay::resized()
{
    if (headerLabel != nullptr)
        headerLabel->setBounds (20, 2, getWidth() - 120, 15);
}

//==============================================================================
void XNetworkViewDisplay::xtellListeners (const std::function<void (XNetworkViewDisplayListener&)>& call)
{
    XcallListenersLastFirst (displayListeners, call);
}

void XNetworkViewDisplay::xreportSelection()
{
    const bool anySelected = ! selection.isEmpty();
    xtellListeners ([anySelected] (XNetworkViewDisplayListener& l) { l.XupdateCreateButtonStateHandler (anySelected); });
}

void XNetworkViewDisplay::xclearSelection()
{
    for (auto* tile : selection)
        tile->XsetSelectState (false);

    selection.clear();
}

void XNetworkViewDisplay::XguiComponentSingleSelectRequestHandler (XBaseObject* view)
{
    auto* tile = asTile (view);

    if (tile != nullptr && ! selection.contains (tile))
    {
        xclearSelection();
        xreportSelection();
        tile->XsetSelectState (true);
        selection.add (tile);
    }

    xreportSelection();
}

void XNetworkViewDisplay::XguiComponentToggleSelectRequestHandler (XBaseObject* view)
{
    auto* tile = requestedTile (view, "XguiComponentToggleSelectRequestHandler");

    if (tile == nullptr)
        return;

    const bool selecting = ! selection.contains (tile);
    tile->XsetSelectState (selecting);

    if (selecting)
        selection.add (tile);
    else
        selection.removeAllInstancesOf (tile);

    xreportSelection();
}

void XNetworkViewDisplay::XguiComponentDeSelectRequestHandler (XBaseObject* view)
{
    auto* tile = requestedTile (view, "XguiComponentDeSelectRequestHandler");

    if (tile == nullptr)
        return;

    if (selection.contains (tile))
    {
        tile->XsetSelectState (false);
        selection.removeAllInstancesOf (tile);
    }

    xreportSelection();
}

void XNetworkViewDisplay::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    xclearSelection();
    xreportSelection();
}

//==============================================================================
void XNetworkViewDisplay::XnvComponentDeleteRequestHandler (XBaseObject* object)
{
    if (auto* tile = asTile (object); tile != nullptr && ! tile->XisDeviceOnline())
        XremoveOfflineUnit (*tile);

    xreportSelection();
}

void XNetworkViewDisplay::XnvComponentOpenControlRequestHandler (XBaseObject* device, int x, int y)
{
    xtellListeners ([=] (XNetworkViewDisplayListener& l) { l.XopenDSPDeviceControlRequestHandler (device, x, y); });
}

void XNetworkViewDisplay::XnvComponentSimpleDeviceOpenControlRequestHandler (XBaseObject* device, int x, int y)
{
    xtellListeners ([=] (XNetworkViewDisplayListener& l) { l.XopenSimpleDSPDeviceControlRequestHandler (device, x, y); });
}

void XNetworkViewDisplay::XnvComponentLocateDeviceRequestHandler (XBaseObject* device)
{
    for (auto* tile : XgetTiles())
        if (tile->XisDeviceOnline())
            tile->XsetDeviceFlashingState (device);
}
