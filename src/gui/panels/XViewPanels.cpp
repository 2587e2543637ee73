#include "gui/panels/XViewPanels.h"

#include "gui/editors/XBaseEditor.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

namespace
{
    constexpr int danteViewTitleRow = 167;
    constexpr int interfaceLineRow = 176;
}

//==============================================================================
XNetworkViewPanel::XNetworkViewPanel()
    : XBaseTitleBarPanel (nullptr, 3)
{
    XLogger::Xlog (XLOG_INFO, "XNetworkViewPanel->XNetworkViewPanel: not available yet");
    interfaceLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (interfaceLabel);
}

XNetworkViewPanel::~XNetworkViewPanel() = default;

juce::String XNetworkViewPanel::XinterfaceLine (const juce::StringArray& addresses)
{
    auto line = XLabelText::XgetLabel (interfaceLineRow);

    if (addresses.isEmpty())
        return line + "No interface detected.";

    for (const auto& address : addresses)
        line << "  [" << address << "]";

    return line;
}

void XNetworkViewPanel::resized()
{
    XBaseTitleBarPanel::resized();
    interfaceLabel.setBounds (getLocalBounds().removeFromTop (24).reduced (4, 0));
}

//==============================================================================
XDanteConnectionViewPanel::XDanteConnectionViewPanel()
    : XBaseTitleBarPanel (nullptr, 0)
{
    XsetPanelName (XLabelText::XgetLabel (danteViewTitleRow));
    XLogger::Xlog (XLOG_INFO, "XDanteConnectionViewPanel->XDanteConnectionViewPanel: not available yet");
}

XDanteConnectionViewPanel::~XDanteConnectionViewPanel() = default;

//==============================================================================
XProjectEditorPanel::XProjectEditorPanel()
    : XEditorPanel (nullptr, 1)
{
}

XProjectEditorPanel::~XProjectEditorPanel() = default;

void XProjectEditorPanel::xgoOnline (bool goOnline, bool)
{
    if (goOnline)
    {
        XLogger::Xlog (XLOG_INFO, "XProjectEditorPanel->xgoOnline: not available yet");
        return;
    }

    online = false;
    XgetProjectTitleBar()->XsetOnlineState (false);
}
