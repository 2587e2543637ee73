#pragma once

#include "gui/panels/XDanteViewEditors.h"
#include "gui/toolkit/XScrollWindow.h"
#include "model/project/XDanteConnectionDetailContainer.h"
#include "net/dante/XDanteListeners.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "net/units/XPhysicalDeviceManager.h"

/** The Dante view: every Dante device online, Dante devices of other makers and the Dante
    modules of the maker's units alike, as one routing matrix. A collapsible column of device
    tiles on the left, transmitter names along the top, receiver names down the side and the
    crosspoint grid between them; the name strips scroll with the grid and their depth is
    dragged at their inner edge. The panel keeps its device container in step with the units
    that come, go, go offline and come back, and lets the user choose the computer's network
    interface of the local Dante service. Message thread only: the Dante integration posts its
    interface reports to it. */
class XDanteConnectionViewPanel : public XBaseContainer,
                                  public XDanteConnectionPanelListener,
                                  public XPhysicalDeviceListener,
                                  public XPhysicalDeviceStatusListener,
                                  public XPhysicalDanteDeviceStatusListener,
                                  public XScrollWindowListener,
                                  public XDanteCMMNetworkListener,
                                  public juce::Component,
                                  public juce::DragAndDropContainer,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener
{
public:
    XDanteConnectionViewPanel();
    ~XDanteConnectionViewPanel() override;

    void XdanteConnectionPanelComponentReorderedHandler() override;

    // XPhysicalDeviceListener
    void XdeviceAddedHandler (XComponent* unit) override;
    void XdeviceRemovedHandler (XComponent* unit) override;
    void XdeviceDanteAddedHandler (XComponent* unit) override;

    void XdeviceOnlineStatusChangedHandler (XComponent* unit, bool online) override;
    void XdeviceDanteDeviceOnlineStatusChangedHandler (XComponent* unit, bool online) override;

    /** A followed unit going away (also when nobody announced its removal) takes its entry along. */
    void XdeviceDestroyedHandler (XComponent* unit) override;

    void XscrollWindowResizedHandler (juce::Viewport* viewport) override;
    void XscrollPositionChangedHandler (juce::Viewport* viewport, int x, int y) override;

    void XdanteCMMCurrentPrimaryInterfaceUpdated (const juce::String& name) override;
    void XdanteCMMAvailableNetworkInterfaceUpdated (const juce::StringArray& names) override;

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** The entry of the container that stands for the unit (same device ID), or null. */
    XDanteConnectionDetailDevice* XfindEntry (XComponent* unit) const;

    std::unique_ptr<XDanteConnectionDetailContainer> devices;
    std::unique_ptr<XScrollWindow> overviewScroll;
    std::unique_ptr<XDanteOverviewEditor> overviewEditor;
    juce::Label overviewHint, interfaceLabel, cornerHint;
    XRotatableLabel overviewTitle, transmitterLabel, receiverLabel;
    juce::ComboBox interfaceBox;
    juce::ComponentBoundsConstrainer transmitterConstrainer, receiverConstrainer;
    std::unique_ptr<XScrollWindow> transmitterScroll, receiverScroll, gridScroll;
    std::unique_ptr<juce::ResizableBorderComponent> transmitterResizer, receiverResizer;
    std::unique_ptr<XDanteHorTransmitterEditor> transmitterEditor;
    std::unique_ptr<XDanteVerReceiverEditor> receiverEditor;
    std::unique_ptr<XDanteDetailConnectionEditor> gridEditor;
    juce::DrawablePath separator;
    juce::ImageButton minimiseButton, resumeButton;

    bool collapsed = false;
    int overviewWidth = 320, overviewHeight = 0;
    int transmitterHeight = 150, receiverWidth = 150;
    int gridWidth = 0, gridHeight = 0;

private:
    /** Adds an entry for the unit with its Dante name and the name it is shown with. */
    void xaddEntry (XPhysicalDevice& unit, const juce::String& displayName);

    /** The name a maker's unit with a Dante module is shown with: its own and its module's. */
    static juce::String xmakerUnitDisplayName (XPhysicalDevice& unit);

    /** Renumbers the entries 0 .. n - 1 in their order (new ones last) and lays the view out. */
    void xrenumber();

    void xsetHints (bool anyDevice);

    /** Puts the interface box back on the local Dante service's current interface. */
    void xshowCurrentInterface();
    void xremoveEntry (XDanteConnectionDetailDevice& entry);

    /** The units this panel listens to, so that it leaves them when it goes. */
    juce::Array<XPhysicalDevice*> followedUnits;

    JUCE_DECLARE_NON_COPYABLE (XDanteConnectionViewPanel)
};
