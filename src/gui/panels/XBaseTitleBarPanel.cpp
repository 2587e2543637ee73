#include "gui/panels/XBaseTitleBarPanel.h"

#include "gui/schematic/XGUIConstant.h"
#include "model/core/XEditingAttributes.h"
#include "services/XLogger.h"

#include <cmath>

XBaseTitleBarPanel::XBaseTitleBarPanel (XBaseTitleBarPanel* parent, QueltoTitleBarTypes type)
    : titleBarType (type)
{
    xinitializePanel (parent);
}

XBaseTitleBarPanel::~XBaseTitleBarPanel()
{
    if (titleBar != nullptr)
        titleBar->listeners.remove (this);

    resizeBorder.reset();
    constrainer.reset();
    titleBar.reset();
    scrollWindow.reset();   // deletes the content component
    contentComponent = nullptr;
}

int XBaseTitleBarPanel::XtitleBarHeight (QueltoTitleBarTypes type)
{
    switch (type)
    {
        case 0: return 15;
        case 1:
        case 2: return 30;
        default: return 0;
    }
}

void XBaseTitleBarPanel::xinitializePanel (XBaseTitleBarPanel* parent)
{
    parentPanel = parent;
    isChild = parent != nullptr;

    contentComponent = new juce::Component();
    scrollWindow = std::make_unique<XScrollWindow>();
    scrollWindow->paintBackground = true;
    scrollWindow->backgroundColour = juce::Colour (XGUIConstant::C_editorBackColour);
    scrollWindow->setViewedComponent (contentComponent, true);
    addAndMakeVisible (*scrollWindow);

    xbuildTitleBar();

    if (isChild)
    {
        constrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
        constrainer->setMinimumSize (C_minimumWidth, C_minimumHeight);
        constrainer->setMinimumOnscreenAmounts (0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF, 0x0FFFFFFF);
        resizeBorder = std::make_unique<juce::ResizableBorderComponent> (this, constrainer.get());
        resizeBorder->setBorderThickness (juce::BorderSize<int> (3));
        addAndMakeVisible (*resizeBorder);
        XupdateMaximumPanelSize();
    }

    // The base form: derived panels are not built yet.
    XBaseTitleBarPanel::XshowPanel();
}

void XBaseTitleBarPanel::xbuildTitleBar()
{
    switch (titleBarType)
    {
        case 0:
            titleBar = std::make_unique<XTitleBar>();
            titleBar->backgroundColour = juce::Colour (XGUIConstant::C_editorTitleBarColour);
            titleBar->XshowButton (QUELTO_TITLE_BUTTON_CLOSE);

            if (isChild)
                titleBar->XshowButton (QUELTO_TITLE_BUTTON_MAXIMIZE);
            break;

        case 1:
            titleBar = std::make_unique<XProjectTitleBar>();
            break;

        case 2:
        {
            auto bar = std::make_unique<XLuaEditorTitleBar>();
            bar->XsetOnlineState (false);
            titleBar = std::move (bar);
            break;
        }

        default:
            return;
    }

    titleBar->listeners.add (this);
    addAndMakeVisible (*titleBar);
}

//==============================================================================
void XBaseTitleBarPanel::XaddPanelListener (XPanelListener* listener)
{
    if (listener != nullptr)
        panelListeners.addIfNotAlreadyThere (listener);
}

void XBaseTitleBarPanel::xtellListeners (const std::function<void (XPanelListener&)>& call)
{
    // A listener may delete the panel or take itself or others off the list during its call.
    juce::Component::SafePointer<juce::Component> alive (this);
    const auto listed = panelListeners;

    for (int i = listed.size(); --i >= 0;)
    {
        if (alive == nullptr)
            return;

        if (auto* listener = listed.getUnchecked (i); panelListeners.contains (listener))
            call (*listener);
    }
}

void XBaseTitleBarPanel::XsetPanelName (const juce::String& name)
{
    if (titleBar == nullptr)
        return;

    titleBar->title = name;
    titleBar->repaint();
}

//==============================================================================
void XBaseTitleBarPanel::XtitleDragStartHandler()
{
    if (! isChild || maximized || tiled)
        return;

    if (scrollWindow != nullptr)
        scrollWindow->setVisible (false);

    dragging = true;
    dragStart = normalBounds.getPosition();
}

void XBaseTitleBarPanel::XtitleDragEndHandler()
{
    if (! isChild || maximized || tiled)
        return;

    if (scrollWindow != nullptr)
        scrollWindow->setVisible (true);

    dragging = false;
    dragStart = {};
    repaint();
}

void XBaseTitleBarPanel::XtitleDragEventHandler (int dx, int dy)
{
    if (! isChild || maximized || tiled)
        return;

    const int top = XchildTop (parentPanel != nullptr ? parentPanel->titleBarType : titleBarType);

    // Integer division snaps toward zero: 19 moves 10, -19 moves -10.
    int x = dragStart.x + dx / 10 * 10;
    int y = dragStart.y + dy / 10 * 10;

    if (x < 0)
        x = 0;
    else if (x + normalBounds.getWidth() > maximumWidth + 2)
        x = maximumWidth + 2 - normalBounds.getWidth();

    if (y < top)
        y = top;
    else if (y + normalBounds.getHeight() > top + maximumHeight)
        y = top + maximumHeight - normalBounds.getHeight();

    normalBounds.setPosition (x, y);
    setBounds (normalBounds);

    if (editingAttributes != nullptr && operatingMode == QUELTO_GUI_DESIGN_MODE
        && (editingAttributes->x != x || editingAttributes->y != y))
    {
        editingAttributes->x = x;
        editingAttributes->y = y;
        XsetContentModified();
    }
}

void XBaseTitleBarPanel::XtitleSelectedHandler()
{
    XsetSelectState (true);
}

void XBaseTitleBarPanel::XtitleButtonActionHandler (int button)
{
    switch (button)
    {
        case QUELTO_TITLE_BUTTON_CLOSE:
        {
            // The close may delete this panel with its title bar, whose click is still on the
            // stack: it is delivered once the click has returned.
            juce::Component::SafePointer<XBaseTitleBarPanel> panel (this);
            juce::MessageManager::callAsync ([panel]
            {
                if (panel != nullptr)
                    panel->xtellListeners ([p = panel.getComponent()] (XPanelListener& l) { l.XpanelCloseHandler (p); });
            });
            break;
        }

        case QUELTO_TITLE_BUTTON_SAVE:
            xtellListeners ([this] (XPanelListener& l) { l.XpanelSaveHandler (this); });
            break;

        case QUELTO_TITLE_BUTTON_MAXIMIZE: xmaximize(); break;
        case QUELTO_TITLE_BUTTON_RESUME: xrestore(); break;

        default:
            XLogger::Xlog (XLOG_ERROR, "XBaseTitleBarPanel::XtitleButtonActionHandler: Unexpected title bar button ID:" + juce::String (button));
            break;
    }
}

void XBaseTitleBarPanel::XtitleZoomScaleChangedHandler (double scale)
{
    XsetContentZoomScale ((float) scale);
}

//==============================================================================
void XBaseTitleBarPanel::XshowPanel()
{
    if (! hidden)
        return;

    setVisible (true);
    hidden = false;
    XsetSelectState (true);
}

void XBaseTitleBarPanel::XhidePanel()
{
    if (hidden)
        return;

    setVisible (false);
    hidden = true;

    if (maximized)
        xrestore();
}

void XBaseTitleBarPanel::XsetSelectState (bool selectIt)
{
    selected = selectIt;

    if (selectIt)
        toFront (true);

    if (titleBar != nullptr)
    {
        titleBar->selected = selectIt;
        titleBar->repaint();
    }
}

void XBaseTitleBarPanel::XsetPanelSelected (XBaseTitleBarPanel* panel)
{
    XsetSelectState (panel == this);
}

void XBaseTitleBarPanel::XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter)
{
    operatingMode = mode;
    mappedDeviceID = deviceID;
    genericParameter = parameter;

    if (titleBar != nullptr)
    {
        titleBar->backgroundColour = juce::Colour (mode != QUELTO_GUI_DESIGN_MODE ? XGUIConstant::C_editorOnlineTitleBarColour
                                                                                  : XGUIConstant::C_editorTitleBarColour);
        titleBar->repaint();
    }
}

void XBaseTitleBarPanel::XsetContentZoomScale (float scale)
{
    if (titleBar != nullptr)
        titleBar->XsetSliderScale (scale);

    if (editingAttributes == nullptr || operatingMode != QUELTO_GUI_DESIGN_MODE)
        return;

    // Steps under 1 % (in single precision) are neither kept nor reported.
    if (std::abs (((float) editingAttributes->scale - scale) * 100.0f) >= 1.0f)
    {
        editingAttributes->scale = scale;
        XsetContentModified();
    }
}

//==============================================================================
void XBaseTitleBarPanel::XdisplaySelectedRequest (XBaseContainer*)
{
    xtellListeners ([this] (XPanelListener& l) { l.XpanelSelectedRequestHandler (this); });
}

void XBaseTitleBarPanel::XdisplayPresetModifiedRequest (unsigned short presetID)
{
    xtellListeners ([presetID] (XPanelListener& l) { l.XpanelPresetModifiedRequestHandler (presetID); });
}

void XBaseTitleBarPanel::XdisplayZoomChangeRequest (float delta)
{
    if (titleBar != nullptr)
        titleBar->XsetSliderScale (titleBar->zoomScale + delta);
}

//==============================================================================
juce::Rectangle<int> XBaseTitleBarPanel::xcurrentFrame() const
{
    if (maximized)
        return { 0, 0, maximumWidth, maximumHeight };

    if (tiled)
        return { 0, 0, tileWidth, tileHeight };

    return { 0, 0, normalBounds.getWidth(), normalBounds.getHeight() };
}

void XBaseTitleBarPanel::paint (juce::Graphics& g)
{
    if (dragging)
    {
        g.setColour (juce::Colours::pink.withAlpha ((juce::uint8) 0xB2));
        g.fillRect (g.getClipBounds());
    }

    g.setColour (juce::Colours::darkgrey);
    g.drawRect (xcurrentFrame(), 2);
}

void XBaseTitleBarPanel::resized()
{
    // The new bounds are the normal bounds before they are pulled inside the maximum size: pulled
    // from the former ones, a top-level panel that its owner resizes (the main window laying out
    // its views) snapped back to the size it had first, 120 x 50 when the window was still empty.
    if (! maximized && ! tiled)
        normalBounds = getBounds();

    XupdateMaximumPanelSize();

    const auto bounds = getBounds();

    const int h = XtitleBarHeight (titleBarType);
    const int w = bounds.getWidth(), ht = bounds.getHeight();

    if (scrollWindow != nullptr)
        scrollWindow->setBounds (contentLeftInset + 2, h + contentTopInset, w - contentLeftInset - 4, ht - (h + contentTopInset) - 2);

    if (titleBar != nullptr)
        titleBar->setBounds (2, 2, w - 4, h);

    if (resizeBorder != nullptr)
        resizeBorder->setBounds (0, 0, w, ht);

    if (editingAttributes != nullptr && operatingMode == QUELTO_GUI_DESIGN_MODE)
    {
        editingAttributes->width = normalBounds.getWidth();
        editingAttributes->height = normalBounds.getHeight();
    }
}

void XBaseTitleBarPanel::XupdateMaximumPanelSize()
{
    int top = 20;

    if (isChild && parentPanel != nullptr)
    {
        const auto space = parentPanel->xcurrentFrame();
        const int parentBar = XtitleBarHeight (parentPanel->titleBarType);
        maximumWidth = space.getWidth() - 4;
        maximumHeight = space.getHeight() - parentBar - 4;
        top = parentBar;
    }
    else if (auto* parent = getParentComponent())
    {
        maximumWidth = parent->getWidth() - 4;
        maximumHeight = parent->getHeight();
        top = XtitleBarHeight (titleBarType);
    }

    if (maximized)
    {
        setBounds (getX(), getY(), maximumWidth, maximumHeight);
        return;
    }

    const int width = juce::jmax (C_minimumWidth, juce::jmin (normalBounds.getWidth(), maximumWidth));
    const int height = juce::jmax (C_minimumHeight, juce::jmin (normalBounds.getHeight(), maximumHeight));
    int x = normalBounds.getX() + width <= maximumWidth ? normalBounds.getX() : maximumWidth - width;
    int y = normalBounds.getY() + height <= top + maximumHeight ? normalBounds.getY() : top + maximumHeight - height;
    x = juce::jmax (0, x);
    y = juce::jmax (0, y);

    const juce::Rectangle<int> fitted (x, y, width, height);

    if (fitted == normalBounds)
        return;

    normalBounds = fitted;
    setBounds (fitted);
}

void XBaseTitleBarPanel::XsetSizeAndPosition (int x, int y, int width, int height)
{
    XupdateMaximumPanelSize();

    auto fit = [] (int& position, int& size, int maximum, int minimum)
    {
        if (position + size <= maximum)
            return;

        if (size < maximum)
        {
            position = maximum - size;
            return;
        }

        size = juce::jmax (maximum, minimum);
        position = maximum >= minimum ? 0 : maximum - minimum;
    };

    fit (x, width, maximumWidth, C_minimumWidth);
    fit (y, height, maximumHeight, C_minimumHeight);

    const juce::Rectangle<int> placed (x, y, width, height);

    // resized() writes the size into the editing attributes already: compare with the stored
    // place before it runs.
    const auto stored = editingAttributes != nullptr ? juce::Rectangle<int> (editingAttributes->x, editingAttributes->y,
                                                                             editingAttributes->width, editingAttributes->height)
                                                     : juce::Rectangle<int>();
    normalBounds = placed;

    if (maximized)
        setBounds (x, y, maximumWidth, maximumHeight);
    else
        setBounds (placed);

    normalBounds = placed;

    if (editingAttributes == nullptr || operatingMode != QUELTO_GUI_DESIGN_MODE)
        return;

    editingAttributes->x = x;
    editingAttributes->y = y;
    editingAttributes->width = width;
    editingAttributes->height = height;

    if (stored != placed)
        XsetContentModified();
}

//==============================================================================
void XBaseTitleBarPanel::xshowMaximizeButton (bool maximiseShown)
{
    if (titleBar == nullptr || parentPanel == nullptr)
        return;

    if (maximiseShown)
    {
        titleBar->XshowButton (QUELTO_TITLE_BUTTON_MAXIMIZE);
        titleBar->XhideButton (QUELTO_TITLE_BUTTON_RESUME);
    }
    else
    {
        titleBar->XhideButton (QUELTO_TITLE_BUTTON_MAXIMIZE);
        titleBar->XshowButton (QUELTO_TITLE_BUTTON_RESUME);
    }

    titleBar->resized();
}

void XBaseTitleBarPanel::xmaximize()
{
    const int top = XchildTop (parentPanel != nullptr ? parentPanel->titleBarType : titleBarType);
    maximized = true;
    xshowMaximizeButton (false);

    if (resizeBorder != nullptr)
        resizeBorder->setVisible (false);

    setBounds (2, top, maximumWidth, maximumHeight);
}

void XBaseTitleBarPanel::xrestore()
{
    maximized = false;
    xshowMaximizeButton (true);

    if (resizeBorder != nullptr)
        resizeBorder->setVisible (true);

    setBounds (normalBounds);
}

void XBaseTitleBarPanel::XrepositionTilePanel()
{
    if (! tiled)
        return;

    const int top = XchildTop (parentPanel != nullptr ? parentPanel->titleBarType : titleBarType);
    int w = 0, h = 0;

    switch (tileCount)
    {
        case 4: w = maximumWidth / 2; h = maximumHeight / 2; break;
        case 3: w = maximumWidth / 3; h = maximumHeight; break;
        case 2: w = maximumWidth / 2; h = maximumHeight; break;
        default: return;
    }

    int ox = 0, oy = 0;

    switch (tilePosition)
    {
        case 1: break;
        case 2: ox = w; break;
        case 3:
            if (tileCount == 4) oy = h;
            else if (tileCount == 3) ox = 2 * w;
            break;
        case 4: ox = w; oy = h; break;
        default: return;
    }

    tileWidth = w;
    tileHeight = h;
    setBounds (ox + 2, top + oy, w, h);
}

bool XBaseTitleBarPanel::XtilePanel (int count, int position)
{
    if (maximized)
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseTitleBarPanel::XtilePanel: Cannot go to tile mode when in maximized state");
        return false;
    }

    if (parentPanel == nullptr || titleBar == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseTitleBarPanel::XtilePanel: Cannot perform tile for top level");
        return false;
    }

    if (count < 2 || count > 4 || count < position)
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseTitleBarPanel::XtilePanel: Invalid tile position");
        return false;
    }

    tiled = true;
    tileCount = count;
    tilePosition = position;
    titleBar->XhideButton (QUELTO_TITLE_BUTTON_CLOSE);
    titleBar->XhideButton (QUELTO_TITLE_BUTTON_MAXIMIZE);
    titleBar->resized();

    if (resizeBorder != nullptr)
        resizeBorder->setVisible (false);

    XrepositionTilePanel();
    return true;
}

void XBaseTitleBarPanel::XuntilePanel()
{
    tiled = false;
    tileCount = tilePosition = 0;

    if (titleBar != nullptr && parentPanel != nullptr)
    {
        titleBar->XshowButton (QUELTO_TITLE_BUTTON_CLOSE);
        titleBar->XshowButton (QUELTO_TITLE_BUTTON_MAXIMIZE);
        titleBar->resized();
    }

    if (resizeBorder != nullptr)
        resizeBorder->setVisible (true);

    setBounds (normalBounds);
}
