#include "gui/panels/XBaseTitleBarPanel.h"

XBaseTitleBarPanel::XBaseTitleBarPanel (std::unique_ptr<XTitleBar> bar)
    : titleBar (std::move (bar))
{
    if (titleBar != nullptr)
    {
        titleBar->listeners.add (this);
        addAndMakeVisible (*titleBar);
    }
}

XBaseTitleBarPanel::~XBaseTitleBarPanel()
{
    if (titleBar != nullptr)
        titleBar->listeners.remove (this);
}

void XBaseTitleBarPanel::XsetPanelName (const juce::String& name)
{
    if (titleBar == nullptr)
        return;

    titleBar->title = name;
    titleBar->repaint();
}

juce::Rectangle<int> XBaseTitleBarPanel::xcontentArea() const
{
    return getLocalBounds().withTrimmedTop (titleBar != nullptr ? C_titleBarHeight : 0);
}

void XBaseTitleBarPanel::resized()
{
    if (titleBar != nullptr)
        titleBar->setBounds (getLocalBounds().withHeight (C_titleBarHeight));
}

void XBaseTitleBarPanel::xtellListeners (const std::function<void (XPanelListener&)>& call)
{
    // A listener may close (delete) the panel or leave the list during its call.
    juce::Component::SafePointer<XBaseTitleBarPanel> alive (this);

    for (auto* listener : juce::Array<XPanelListener*> (panelListeners))
    {
        if (alive == nullptr)
            return;

        if (panelListeners.contains (listener))
            call (*listener);
    }
}

void XBaseTitleBarPanel::XtitleSelectedHandler()
{
    xtellListeners ([this] (XPanelListener& l) { l.XpanelSelectedRequestHandler (this); });
}

void XBaseTitleBarPanel::XtitleButtonActionHandler (int button)
{
    if (button == QUELTO_TITLE_BUTTON_SAVE)
        xtellListeners ([this] (XPanelListener& l) { l.XpanelSaveHandler (this); });
    else if (button == QUELTO_TITLE_BUTTON_CLOSE)
        xtellListeners ([this] (XPanelListener& l) { l.XpanelCloseHandler (this); });
}
