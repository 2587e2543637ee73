/*
 * Runs the network view's button row and the display beneath it. The buttons share one click
 * handler, which picks a private action by the address of the button. XsetDisplay hands the
 * display to the scroll window, and resized tells it how much room it has. The project, removal
 * and clock actions work from the display's tiles or its selection, so they do nothing until a
 * display is set; the search and the refresh need none.
 */
#include "gui/panels/XViewPanels.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XZidadidWanDeviceDialog.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConstant.h"
#include "ids/XDeviceID.h"
#include "net/protocols/XPelorandService.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"
#include "services/XUtility.h"

namespace
{
    // Each number is good only for the getter it is passed to: XLabelText, XTooltips and XLiteral
    // each look up their own rows.
    constexpr int createLabelRow = 172, removeLabelRow = 347, syncLabelRow = 764, searchLabelRow = 929;
    constexpr int createTooltipRow = 5, removeTooltipRow = 6, syncTooltipRow = 42, searchTooltipRow = 218, refreshTooltipRow = 23;
    constexpr int removeOfflineQuestionRow = 115, updateClockRow = 259, proceedRow = 36, clockDiffersRow = 397, rebootWarningRow = 398;
}

//==============================================================================
XNetworkViewPanel::XNetworkViewPanel()
    : XBaseTitleBarPanel (nullptr, 3)
{
    // The elements of the loop's list are const, yet a reference member still lets the loop change
    // the panel's own button.
    struct Row
    {
        juce::TextButton& button;
        int label, tooltip;
    };

    for (auto& row : { Row { createButton, createLabelRow, createTooltipRow }, Row { removeOfflineButton, removeLabelRow, removeTooltipRow },
                       Row { syncClockButton, syncLabelRow, syncTooltipRow }, Row { searchRemoteButton, searchLabelRow, searchTooltipRow } })
    {
        row.button.setButtonText (XLabelText::XgetLabel (row.label));
        row.button.setTooltip (XTooltips::XgetTooltip (row.tooltip));
        row.button.addListener (this);
        addAndMakeVisible (row.button);
    }

    // No tile is selected at first; XupdateCreateButtonStateHandler switches the button with the
    // selection from then on.
    createButton.setEnabled (false);
    removeOfflineButton.setColour (juce::TextButton::buttonColourId, juce::Colours::pink);

    // Without the image the refresh button is neither shown nor listened to, and the rest of the
    // panel works as usual.
    if (const auto image = XGUIConstant::XloadImageResource ("RefreshButton_png"); image.isValid())
    {
        // One image serves all three states: 70 % opaque at rest and while pressed, fully opaque
        // under the mouse. The first false keeps the image from setting the button's size, which
        // resized() decides.
        refreshButton.setImages (false, true, true, image, 0.7f, {}, image, 1.0f, {}, image, 0.7f, {});
        refreshButton.setTooltip (XTooltips::XgetTooltip (refreshTooltipRow));
        refreshButton.addListener (this);
        addAndMakeVisible (refreshButton);
    }
}

// The display is still alive here, since the inherited scroll window that owns it goes later, with
// the base class. It has to forget this panel now, or it could call a listener that no longer
// exists.
XNetworkViewPanel::~XNetworkViewPanel()
{
    xdestroyDevicePanels();

    if (display != nullptr)
        display->XremoveListener (this);

    listeners.clear();
}

void XNetworkViewPanel::XsetDisplay (XNetworkViewDisplay* newDisplay)
{
    // Must come before setViewedComponent, which deletes the display it showed before, because
    // that one was handed over with true as the second argument.
    if (display != nullptr)
        display->XremoveListener (this);

    display = newDisplay;

    if (display == nullptr || scrollWindow == nullptr)
        return;

    display->XaddListener (this);
    scrollWindow->setViewedComponent (display, true);
    contentComponent = display;
    resized();
}

void XNetworkViewPanel::resized()
{
    XBaseTitleBarPanel::resized();
    const int w = getWidth();

    if (display != nullptr)
    {
        display->availableWidth = w;
        display->availableHeight = getHeight();
        display->xlayoutChild();
    }

    // Placed from the right edge without gaps: at width 1000 the buttons start at 538, 668, 768,
    // 868 and 968, and the last ends at 998.
    createButton.setBounds (w - 462, 2, 130, 30);
    syncClockButton.setBounds (w - 332, 2, 100, 30);
    searchRemoteButton.setBounds (w - 232, 2, 100, 30);
    removeOfflineButton.setBounds (w - 132, 2, 100, 30);
    refreshButton.setBounds (w - 32, 2, 30, 30);

    for (auto* panel : deviceEditorPanels)
        panel->XupdateMaximumPanelSize();
}

void XNetworkViewPanel::buttonClicked (juce::Button* button)
{
    if (button == &createButton)
        xcreateProject();
    else if (button == &removeOfflineButton)
        xremoveOfflineUnits();
    else if (button == &syncClockButton)
        xsyncClocks();
    else if (button == &searchRemoteButton)
        XZidadidWanDeviceDialog::XgetInstance()->XopenDialog();
    else if (button == &refreshButton)
        xrefresh();
}

void XNetworkViewPanel::xcreateProject()
{
    if (display == nullptr || display->selection.isEmpty())
        return;

    juce::Array<juce::int64> deviceIDs;

    // The cast keeps all 64 bits: an ID with its top bit set looks negative in this list and casts
    // back to the same ID.
    for (auto* tile : display->selection)
        deviceIDs.add ((juce::int64) XNetworkViewDisplay::XdeviceIDOf (*tile));

    XcallListenersLastFirst (listeners, [&deviceIDs] (XNetworkViewPanelListener& l) { l.XcreateNewProjectHandler (deviceIDs); });
}

void XNetworkViewPanel::xremoveOfflineUnits()
{
    // The null test comes first, so no question is asked without a display. One yes covers all the
    // offline tiles.
    if (display == nullptr || ! XMessageBox::XshowYesCancelMessage (XLiteral::XgetLiteral (removeOfflineQuestionRow)))
        return;

    // A removal destroys its own tile only: the others of the copy stay valid.
    for (auto* tile : display->XgetTiles())
        if (! tile->XisDeviceOnline())
            XNetworkViewDisplay::XremoveOfflineUnit (*tile);
}

void XNetworkViewPanel::xsyncClocks()
{
    // Called anew for each message, so a question shows the time at which it is asked, not the
    // time the run began.
    const auto now = [] { return XUtility::XgetCurrentTimeStampUpToSecond(); };

    // Cancelling this first question leaves all the units untouched; a yes only starts the loop,
    // which asks again for each unit concerned.
    if (display == nullptr
        || ! XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (updateClockRow) + "All Devices" + " -> " + now() + XLiteral::XgetLiteral (proceedRow)))
        return;

    // A bit mask: flags of 0x06 give 0x02 in the test below and the unit qualifies, while 0x04
    // gives 0 and it is passed over.
    constexpr juce::uint32 clockDiffers = 0x02;

    for (auto* tile : display->XgetTiles())
    {
        // Each step yields null once an earlier one has failed, so the single test below also
        // rejects tiles of other kinds of device. The snapshot is held for the whole pass, so the
        // flag tested and the name shown come from the same record.
        auto* unit = dynamic_cast<XPelorandPhysicalDevice*> (tile->XgetPhysicalDevice());
        auto* proxy = unit != nullptr ? dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy()) : nullptr;
        auto* definition = proxy != nullptr ? proxy->XgetDeviceDefinitionCache() : nullptr;
        const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;

        if (definition == nullptr || ! definition->CHECK_CLOCK || ! proxy->XgetProxyOnlineStatus() || record == nullptr
            || (record->localStatusFlags & clockDiffers) == 0)
            continue;

        // Cancel skips this unit only; the loop goes on with the next tile.
        if (! XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (clockDiffersRow) + record->deviceName + " -> " + now()
                                                 + XLiteral::XgetLiteral (rebootWarningRow)))
            continue;

        // The clock goes out before the reset; the other way round, it would be sent to a unit
        // already told to restart.
        proxy->XprocessRemoteCommand (0, C_proxyCommandSyncClock, {});
        proxy->XprocessRemoteCommand (0, C_proxyCommandReset, {});
    }
}

void XNetworkViewPanel::xrefresh()
{
    if (! XSystemSetting::C_Singleton.noNetworkInterface)
        XPelorandService::XsendDeviceInfoRequest();
}
