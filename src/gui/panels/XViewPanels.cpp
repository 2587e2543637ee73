#include "gui/panels/XViewPanels.h"

#include "gui/editors/XBaseEditor.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

namespace
{
    constexpr int networkViewTitleRow = 0;
    constexpr int danteViewTitleRow = 167;
    constexpr int interfaceLineRow = 176;

    std::unique_ptr<XTitleBar> plainTitleBar (int labelRow)
    {
        auto bar = std::make_unique<XTitleBar>();
        bar->title = XLabelText::XgetLabel (labelRow);
        return bar;
    }
}

//==============================================================================
XNetworkViewPanel::XNetworkViewPanel()
    : XBaseTitleBarPanel (plainTitleBar (networkViewTitleRow))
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
    interfaceLabel.setBounds (xcontentArea().removeFromTop (24).reduced (4, 0));
}

//==============================================================================
XDanteConnectionViewPanel::XDanteConnectionViewPanel()
    : XBaseTitleBarPanel (plainTitleBar (danteViewTitleRow))
{
    XLogger::Xlog (XLOG_INFO, "XDanteConnectionViewPanel->XDanteConnectionViewPanel: not available yet");
}

XDanteConnectionViewPanel::~XDanteConnectionViewPanel() = default;

//==============================================================================
XProjectEditorPanel::XProjectEditorPanel()
    : XBaseTitleBarPanel (std::make_unique<XProjectTitleBar>())
{
    addAndMakeVisible (viewport);
}

XProjectEditorPanel::~XProjectEditorPanel()
{
    // The editor goes before the viewport that shows it.
    viewport.setViewedComponent (nullptr, false);
    editor.reset();
}

void XProjectEditorPanel::XsetEditor (XBaseEditor* newEditor)
{
    viewport.setViewedComponent (nullptr, false);
    editor.reset (newEditor);

    if (editor != nullptr)
        viewport.setViewedComponent (editor.get(), false);
}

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

void XProjectEditorPanel::resized()
{
    XBaseTitleBarPanel::resized();
    viewport.setBounds (xcontentArea());
}
