#pragma once

#include "gui/panels/XPanelListener.h"
#include "gui/toolkit/XTitleBars.h"

#include <functional>
#include <memory>

/** A panel with a title bar over its content, telling its panel listeners what its title bar's
    buttons ask for. */
class XBaseTitleBarPanel : public juce::Component,
                           public XTitleBarListener
{
public:
    /** The panel with the given title bar (null: none). */
    explicit XBaseTitleBarPanel (std::unique_ptr<XTitleBar> bar);
    ~XBaseTitleBarPanel() override;

    void XaddPanelListener (XPanelListener* listener) { panelListeners.addIfNotAlreadyThere (listener); }
    void XremovePanelListener (XPanelListener* listener) { panelListeners.removeFirstMatchingValue (listener); }

    /** Sets the title and repaints it. */
    void XsetPanelName (const juce::String& name);
    juce::String XgetPanelName() const { return titleBar != nullptr ? titleBar->title : juce::String(); }

    /** Places the panel. */
    void XsetSizeAndPosition (int x, int y, int width, int height) { setBounds (x, y, width, height); }

    XTitleBar* XgetTitleBar() const noexcept { return titleBar.get(); }

    void resized() override;

    // XTitleBarListener: the close and save buttons go to the listeners; the rest is the panel's.
    void XtitleDragStartHandler() override {}
    void XtitleDragEndHandler() override {}
    void XtitleDragEventHandler (int, int) override {}
    void XtitleDoubleClickedHandler() override {}
    void XtitleSelectedHandler() override;
    void XtitleButtonActionHandler (int button) override;
    void XtitleComboBoxActionHandler (int) override {}
    void XtitleZoomScaleChangedHandler (double) override {}

    static constexpr int C_titleBarHeight = 24;

protected:
    /** The area below the title bar. */
    juce::Rectangle<int> xcontentArea() const;

    /** Calls each listener still listed while the panel lives. */
    void xtellListeners (const std::function<void (XPanelListener&)>& call);

    std::unique_ptr<XTitleBar> titleBar;
    juce::Array<XPanelListener*> panelListeners;
};
