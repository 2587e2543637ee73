#pragma once

#include "gui/editors/XEditorListener.h"
#include "gui/toolkit/XLabels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One of the two side panels of the main window (the component library on the left, the
    object property panel on the right): a title over its content, an inner edge the user drags
    (100 to 350 pixels wide), a button that collapses it to a 20-pixel strip showing the title
    upwards (the strip or its button expands it again), and in online mode a notice over the
    content. It tells its resize listeners, the last registered first, of every resize and
    every collapse or expansion; the listener sizes it. Message thread only. */
class XSidePanel : public XClickableLabelListener,
                   public juce::Component,
                   public juce::Button::Listener
{
public:
    /** The look of one of the two panels. */
    struct Look
    {
        QueltoTopLevelPanelType type;
        bool onLeft;                      // stands at the window's left edge, its inner edge on the right
        int titleRow, tooltipRow;
        juce::Colour titleBackground, titleText, disabledBackground;
    };

    explicit XSidePanel (const Look& look);
    ~XSidePanel() override;

    void XclickableLabelMouseUp (const juce::MouseEvent&) override { xminimizePanel (false); }
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Collapses (true) or expands the panel; the resize listeners hear of a change. */
    void xminimizePanel (bool minimise);

    /** 1 shows the online notice over the content (while expanded); any other mode takes it off. */
    virtual void XsetOnlineMode (int mode);

    void XaddResizeListener (XTopLevelPanelResizeListener* listener) { resizeListeners.addIfNotAlreadyThere (listener); }
    void XremoveResizeListener (XTopLevelPanelResizeListener* listener) { resizeListeners.removeFirstMatchingValue (listener); }

    static constexpr int C_minimumWidth = 100;
    static constexpr int C_maximumWidth = 350;
    static constexpr int C_stripWidth = 20;

    std::unique_ptr<juce::ResizableBorderComponent> resizer;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    juce::Label titleLabel;
    XRotatableLabel verticalTitle;
    XClickableLabel expandArea;
    juce::ImageButton collapseButton, expandButton;
    juce::Label onlineLabel;
    bool minimised = false;
    int onlineMode = 0;
    juce::Array<XTopLevelPanelResizeListener*> resizeListeners;

protected:
    /** Places the content below the title (the derived panel adds it behind the other parts). */
    virtual void xlayoutContent (juce::Rectangle<int> area) = 0;

private:
    void xtellResizeListeners();

    Look look;

    JUCE_DECLARE_NON_COPYABLE (XSidePanel)
};
