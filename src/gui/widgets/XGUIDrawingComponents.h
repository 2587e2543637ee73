#pragma once

#include "gui/toolkit/XLabels.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "gui/widgets/XGUIDrawingWebBrowser.h"

#include <juce_gui_extra/juce_gui_extra.h>

/** What the views of a panel's drawing elements share: the design cover that takes every gesture
    while the panel is designed, the selected cover, the orange wash of a selected element in
    operation, and the element menu (copy, delete, move to top or back). Nothing is dropped on a
    drawing. */
class XGUIDrawingComponent : public XGUIDragableComponent
{
public:
    explicit XGUIDrawingComponent (XComponent* model);
    ~XGUIDrawingComponent() override;

    void XinstantiateGUIChildObject() override;
    void XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable) override;
    void XsetSelectState (bool selected) override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<XControlSelectThumb> designThumb;
    std::unique_ptr<XControlSelectThumb> selectedThumb;

protected:
    /** The orange wash over a selected element in operation. */
    void xpaintSelectedWash (juce::Graphics& g);
};

/** Drawings that only show something (shapes, pictures, labels). */
class XGUIDrawingInactiveComponent : public XGUIDrawingComponent
{
public:
    using XGUIDrawingComponent::XGUIDrawingComponent;
};

/** An ellipse, filled or outlined; an outlined one is hit only near its ring. */
class XGUIDrawingEllipseComponent : public XGUIDrawingInactiveComponent
{
public:
    explicit XGUIDrawingEllipseComponent (XComponent* model);

    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;

    juce::int32 lineThickness = 1;
    bool fillArea = false;
};

/** A rectangle, filled or outlined; an outlined one is hit only near its border. */
class XGUIDrawingRectangleComponent : public XGUIDrawingInactiveComponent
{
public:
    explicit XGUIDrawingRectangleComponent (XComponent* model);

    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;

    juce::int32 lineThickness = 1;
    bool fillArea = false;
};

/** A horizontal, vertical or diagonal line or arrow (sixteen types), hit only near the line. */
class XGUIDrawingLineComponent : public XGUIDrawingInactiveComponent
{
public:
    explicit XGUIDrawingLineComponent (XComponent* model);

    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;

    juce::int32 lineType = 1;
    juce::int32 lineThickness = 1;

private:
    void xreadLine();
};

/** A text on the panel, edited in place by a double click while the panel is designed (several
    lines; moving the focus away commits the text into the element). */
class XGUIDrawingLabelComponent : public XGUIDrawingInactiveComponent,
                                  public juce::Label::Listener
{
public:
    explicit XGUIDrawingLabelComponent (XComponent* model);
    ~XGUIDrawingLabelComponent() override;

    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void xeditMouseDoubleClick (const juce::MouseEvent& e) override;
    void labelTextChanged (juce::Label* label) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    XClickableLabel label;
};

/** A picture stretched over the element: the stored picture while it needs no reload, else the
    named file or built-in picture, else the blank placeholder. Its rendering is cached. */
class XGUIDrawingImageComponent : public XGUIDrawingInactiveComponent
{
public:
    explicit XGUIDrawingImageComponent (XComponent* model);

    void XobjectInitialize() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;

    /** The picture chain that image views, page buttons and panel buttons share: the stored
        bytes while no reload is due, else the named file or resource (kept in the element only
        when it decodes), else the blank placeholder picture. */
    static juce::Image XpictureOf (const juce::String& name, juce::MemoryBlock& data, bool& reload, bool chosenByUser);
};

/** Told by page and logout buttons when they are released (the run-time panel display). */
class XGUIDrawingPageButtonListener
{
public:
    virtual ~XGUIDrawingPageButtonListener() = default;
    virtual void XpageButtonPressedHandler (const juce::String& pageName) = 0;
    virtual void XpageLogoutPressedHandler() = 0;
    virtual void XpanelLogoutPressedHandler() = 0;
};

/** A button that asks the panel display to show a page: a caption or a picture, tinted while
    pressed; the release tells the listeners wherever the pointer then is. */
class XGUIDrawingPageButtonComponent : public XGUIDrawingComponent
{
public:
    explicit XGUIDrawingPageButtonComponent (XComponent* model);

    void XobjectInitialize() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void xcontrolMouseDown (const juce::MouseEvent& e) override;
    void xcontrolMouseUp (const juce::MouseEvent& e) override;

    void xprepareImageCache();

    bool pressed = false;
    juce::Array<XGUIDrawingPageButtonListener*> pageButtonListeners;
    juce::int32 buttonType = 0;

protected:
    /** Tells the listeners of a release, the last registered first (one may leave meanwhile). */
    virtual void xnotifyRelease();
    void xcallListeners (const std::function<void (XGUIDrawingPageButtonListener&)>& call);
};

/** Logs the operator out of the current page. */
class XGUIDrawingPageLogoutButtonComponent : public XGUIDrawingPageButtonComponent
{
public:
    using XGUIDrawingPageButtonComponent::XGUIDrawingPageButtonComponent;

protected:
    void xnotifyRelease() override;
};

/** Logs the operator out of the whole panel. */
class XGUIDrawingPanelLogoutButtonComponent : public XGUIDrawingPageButtonComponent
{
public:
    using XGUIDrawingPageButtonComponent::XGUIDrawingPageButtonComponent;

protected:
    void xnotifyRelease() override;
};

/** An embedded web page with an optional row of home, back, forward and reload buttons along
    the bottom. The live browser exists only while the settings allow embedded browsing (the
    start-up switches it off); otherwise the element shows its placeholder picture and caption,
    and its buttons do nothing. */
class XGUIDrawingWebBrowserComponent : public XGUIDrawingComponent,
                                       public juce::Button::Listener
{
public:
    explicit XGUIDrawingWebBrowserComponent (XComponent* model);
    ~XGUIDrawingWebBrowserComponent() override;

    void XobjectInitialize() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Left edge of the first navigation button and the step to the next, for a view W pixels
        wide placing n buttons: centred 45 pixels apart, or from the left edge with shrinking gaps. */
    static std::pair<int, int> XbuttonRow (int width, int count);

    juce::String homeURL;
    bool showMenuBar = false;
    bool showBackButton = false;
    bool showForwardButton = false;
    bool showReloadButton = false;
    std::unique_ptr<XGUIDrawingWebBrowser> browser; // retired, never deleted, when the view goes
    std::unique_ptr<juce::ImageButton> homeButton;
    std::unique_ptr<juce::ImageButton> backButton;
    std::unique_ptr<juce::ImageButton> forwardButton;
    std::unique_ptr<juce::ImageButton> reloadButton;

    static const juce::String C_caption;

private:
    void xfollowFlag (bool wanted, bool& flag, std::unique_ptr<juce::ImageButton>& button, const char* icon);
};
