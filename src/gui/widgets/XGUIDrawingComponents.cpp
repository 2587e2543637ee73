/*
 * Draws a panel's drawing elements and answers the mouse for them: ellipses, rectangles, lines,
 * labels, pictures, page and logout buttons, and an embedded web browser. XobtainDataFromModel
 * copies the model's fields into the view, and paint, hitTest and resized work mainly from those
 * copies, so a model change shows after a refresh. Each override calls its base version first, so
 * that the shared fields are current before its own are read. Edits and clicks travel the other
 * way: label text goes back into the model, and button releases go to registered listeners.
 * Pictures are cached as bytes in the model and decoded again on each refresh.
 */
#include "gui/widgets/XGUIDrawingComponents.h"

#include "gui/schematic/XGUIConstant.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XPanelImageFiles.h"
#include "resources/XResourceLibrary.h"
#include "services/XSystemSetting.h"

#include <cmath>
#include <optional>

namespace
{
    // The property ID under which labelTextChanged passes typed text to the model.
    constexpr QueltoPropertyID labelTextProperty = 33;

    // An exact comparison with two values, not a test of alpha: a fully transparent red counts as
    // visible here, and a label with that border colour still keeps its margin.
    bool isTransparent (juce::Colour c)
    {
        return c == juce::Colours::transparentBlack || c == juce::Colours::transparentWhite;
    }
}

//==============================================================================
XGUIDrawingComponent::XGUIDrawingComponent (XComponent* m)
    : XGUIDragableComponent (m)
{
    leastWidth = leastHeight = 10;
    minimumWidth = minimumHeight = 10;
    maximumWidth = maximumHeight = 2000;
}

XGUIDrawingComponent::~XGUIDrawingComponent()
{
    selectedThumb.reset();
    designThumb.reset();
}

void XGUIDrawingComponent::XinstantiateGUIChildObject()
{
    // With any other kind of model the view gets no cover, no data and no bounds.
    if (dynamic_cast<XDrawingComponent*> (model) == nullptr)
        return;

    if (operatingMode == QUELTO_GUI_DESIGN_MODE)
        XElementCovers::XshowCover (*this, designThumb, SELECT_THUMB_DESIGN);

    // The call is virtual and comes before setBounds, because setBounds can run resized(), and a
    // derived resized() relies on fields read here, as the browser's does on showMenuBar.
    XobtainDataFromModel();
    setBounds (x, y, width, height);
}

void XGUIDrawingComponent::XsetGUIOperatingMode (QueltoGUIOperatingMode mode, bool editable)
{
    XElementCovers::XapplyOperatingMode (*this, designThumb, mode, editable);
}

void XGUIDrawingComponent::XsetSelectState (bool selected)
{
    // Taken before the base call, which may change selectState; XapplySelection needs both the old
    // and the new state.
    const bool was = selectState;
    XGUIDragableComponent::XsetSelectState (selected);
    XElementCovers::XapplySelection (*this, selectedThumb, was, selected);
}

bool XGUIDrawingComponent::XpreparePopup (juce::PopupMenu* menu)
{
    auto* drawing = dynamic_cast<XDrawingComponent*> (model);

    // Items are added only outside operation, while editing is allowed and the model is not marked
    // nonEditable. The result is true even when nothing was added.
    if (menu != nullptr && drawing != nullptr && operatingMode != QUELTO_GUI_CONTROL_MODE && editFlag && ! drawing->nonEditable)
        XElementCovers::XaddElementItems (*menu);

    return true;
}

void XGUIDrawingComponent::XperformPopupAction (int itemID)
{
    // The shared element items get the first chance at the ID; only one they do not handle goes on
    // to XGUIComponent.
    if (! XElementCovers::XperformElementItem (*this, itemID))
        XGUIComponent::XperformPopupAction (itemID);
}

// Alpha 0x80 is 128 of 255, so about half of what was painted before shows through. The paint
// methods call this after the base paint and before their own picture or text, which therefore
// lies on top of the wash.
void XGUIDrawingComponent::xpaintSelectedWash (juce::Graphics& g)
{
    if (operatingMode == QUELTO_GUI_CONTROL_MODE && selectState)
        g.fillAll (juce::Colours::orange.withAlpha ((juce::uint8) 0x80));
}

void XGUIDrawingComponent::paint (juce::Graphics& g)
{
    XGUIDragableComponent::paint (g);
    xpaintSelectedWash (g);
}

void XGUIDrawingComponent::resized()
{
    // Either cover may be absent; the design cover, for one, is requested at creation only in
    // design mode. An override of resized() has to call this version, or the covers keep their old
    // paint size.
    for (auto* cover : { designThumb.get(), selectedThumb.get() })
        if (cover != nullptr)
            cover->XsetPaintSize (getWidth(), getHeight());
}

//==============================================================================
// Shapes: no body, border or wash of the base; an outlined shape lets clicks on its inside
// through to what lies beneath, and in operation no shape takes the mouse.

namespace
{
    /** The rule every shape applies before its own: nothing in operation, everything selected. */
    std::optional<bool> shapeHitFirst (const XGUIDrawingComponent& view)
    {
        // A miss lets the mouse event go to whatever lies beneath the shape.
        if (view.operatingMode == QUELTO_GUI_CONTROL_MODE)
            return false;

        // Once selected, even a thin outline can be grabbed anywhere within its bounds.
        if (view.selectState)
            return true;

        // No value means that the shape's own geometry decides. An optional holding false is still
        // an answer, so callers test for the presence of a value and then return it.
        return std::nullopt;
    }

    // Works for any model and view pair that has lineThickness and fillArea. The constructors call
    // it as well as the refresh, so hitTest and paint have the model's values from the start. A
    // model of another type leaves the view's values unchanged.
    template <typename Shape, typename View>
    void readShape (View& view)
    {
        if (auto* shape = dynamic_cast<Shape*> (view.model))
        {
            view.lineThickness = shape->lineThickness;
            view.fillArea = shape->fillArea;
        }
    }
}

XGUIDrawingEllipseComponent::XGUIDrawingEllipseComponent (XComponent* m)
    : XGUIDrawingInactiveComponent (m)
{
    readShape<XDrawingEllipseComponent> (*this);
}

void XGUIDrawingEllipseComponent::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();
    readShape<XDrawingEllipseComponent> (*this);
}

void XGUIDrawingEllipseComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight(), t = lineThickness;

    if (fillArea)
    {
        g.setColour (bodyColour);
        g.fillEllipse (0.0f, 0.0f, (float) W, (float) H);
    }

    // A stroke is centred on its path, so the path is moved inward by half the thickness. With t =
    // 6 the ellipse starts at 3 and is W - 6 wide, and the stroke covers 0 to 6, just inside the
    // bounds. Thicknesses below 4 start at 1.
    const int d = t / 2 >= 2 ? t / 2 : 1;
    g.setColour (borderColour);
    g.drawEllipse ((float) d, (float) d, (float) (W - t), (float) (H - t), (float) t);
}

bool XGUIDrawingEllipseComponent::hitTest (int px, int py)
{
    if (auto first = shapeHitFirst (*this))
        return *first;

    if (fillArea)
        return true;

    // The point squeezed onto a circle: hit on a ring three pixels wider, inward, than the outline.
    const int W = getWidth(), H = getHeight(), r = juce::jmin (W, H) / 2;
    // The longer axis is scaled down to the shorter one. With W = 200, H = 100 and thickness 2, r
    // is 50 and the ring lies between 45 and 50: the point (4, 50) gives dx = 4 * 100 / 200 - 50 =
    // -48 and dy = 0, a hit, while the centre gives 0, a miss. On the longer axis the band is thus
    // wider in real pixels. The jmax calls keep an empty component from dividing by zero.
    const int dx = W > H ? px * H / juce::jmax (1, W) - r : px - r;
    const int dy = W > H ? py - r : py * W / juce::jmax (1, H) - r;
    const double d = std::sqrt ((double) dx * dx + (double) dy * dy);
    return r - lineThickness - 3 < d && d < r;
}

XGUIDrawingRectangleComponent::XGUIDrawingRectangleComponent (XComponent* m)
    : XGUIDrawingInactiveComponent (m)
{
    readShape<XDrawingRectangleComponent> (*this);
}

void XGUIDrawingRectangleComponent::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();
    readShape<XDrawingRectangleComponent> (*this);
}

void XGUIDrawingRectangleComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight(), t = lineThickness;
    const auto clip = g.getClipBounds();

    if (fillArea)
    {
        g.setColour (bodyColour);
        // Only the area being repainted is filled, which is enough because the body is one flat
        // colour.
        g.fillRect (clip);
    }

    // The outline only when the repainted area reaches the border band.
    if (clip.getX() < t || clip.getRight() > W - t || clip.getY() < t || clip.getBottom() > H - t)
    {
        g.setColour (borderColour);
        g.drawRect (0, 0, W, H, t);
    }
}

bool XGUIDrawingRectangleComponent::hitTest (int px, int py)
{
    if (auto first = shapeHitFirst (*this))
        return *first;

    if (fillArea)
        return true;

    // The band reaches three pixels further in than the outline, so that thin lines are easy to
    // hit. With thickness 2, m is 5 and the left band covers 0 to 5. A rectangle no wider or no
    // higher than 2 * m is hit everywhere.
    const int m = lineThickness + 3, W = getWidth(), H = getHeight();
    return (px >= 0 && px <= m) || px >= W - m || (py >= 0 && py <= m) || py >= H - m;
}

XGUIDrawingLineComponent::XGUIDrawingLineComponent (XComponent* m)
    : XGUIDrawingInactiveComponent (m)
{
    xreadLine();
}

// The counterpart of readShape for lines, which carry a lineType in place of a fill flag. It too
// serves both the constructor and the refresh.
void XGUIDrawingLineComponent::xreadLine()
{
    if (auto* line = dynamic_cast<XDrawingLineComponent*> (model))
    {
        lineType = line->lineType;
        lineThickness = line->lineThickness;
    }
}

void XGUIDrawingLineComponent::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();
    xreadLine();
}

void XGUIDrawingLineComponent::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight(), t = (float) lineThickness;
    // Halved as integers, so that the line is drawn at the same centre that hitTest compares with.
    const float hW = (float) (getWidth() / 2), hH = (float) (getHeight() / 2);
    // The head has a fixed size for thin lines and grows with thick ones. The two rules meet at
    // thickness 5, where 2 * 5 and 4 * 5 give the same 10 by 20; thickness 8 gives 16 by 32.
    const float headWidth = lineThickness < 5 ? 10.0f : 2.0f * t, headLength = lineThickness < 5 ? 20.0f : 4.0f * t;
    g.setColour (borderColour);

    const auto line = [&g, t] (float x1, float y1, float x2, float y2) { g.drawLine (x1, y1, x2, y2, t); };
    const auto arrow = [&g, t, headWidth, headLength] (float x1, float y1, float x2, float y2)
    {
        g.drawArrow ({ x1, y1, x2, y2 }, t, headWidth, headLength);
    };

    // The types come in four groups of four: horizontal, vertical, rising diagonal and falling
    // diagonal. Within a group the order is plain line, arrow one way, arrow the other way, arrows
    // both ways. hitTest relies on the same grouping, so a new or moved type must be changed in
    // both places. A double arrow is two arrows drawn from the middle, since drawArrow puts a head
    // on one end only. An unknown type draws nothing.
    switch (lineType)
    {
        case 1:  line (0, hH, W, hH); break;
        case 2:  arrow (0, hH, W, hH); break;
        case 3:  arrow (W, hH, 0, hH); break;
        case 4:  arrow (W * 0.5f, hH, W, hH); arrow (W * 0.5f, hH, 0, hH); break;
        case 5:  line (hW, 0, hW, H); break;
        case 6:  arrow (hW, H, hW, 0); break;
        case 7:  arrow (hW, 0, hW, H); break;
        case 8:  arrow (hW, H * 0.5f, hW, 0); arrow (hW, H * 0.5f, hW, H); break;
        case 9:  line (0, H, W, 0); break;
        case 10: arrow (0, H, W, 0); break;
        case 11: arrow (W, 0, 0, H); break;
        case 12: arrow (W * 0.5f, H * 0.5f, W, 0); arrow (W * 0.5f, H * 0.5f, 0, H); break;
        case 13: line (0, 0, W, H); break;
        case 14: arrow (0, 0, W, H); break;
        case 15: arrow (W, H, 0, 0); break;
        case 16: arrow (W * 0.5f, H * 0.5f, W, H); arrow (W * 0.5f, H * 0.5f, 0, 0); break;
        default: break;
    }
}

bool XGUIDrawingLineComponent::hitTest (int px, int py)
{
    if (auto first = shapeHitFirst (*this))
        return *first;

    const int m = lineThickness + 3, W = juce::jmax (1, getWidth()), H = getHeight();
    // Both limits are exclusive: with m = 5 and a centre of 50, the values 46 to 54 are near.
    const auto near = [m] (int value, int centre) { return centre - m < value && value < centre + m; };

    if (lineType >= 1 && lineType <= 4)   return near (py, H / 2);
    if (lineType >= 5 && lineType <= 8)   return near (px, getWidth() / 2);
    // The height of the line at this px, compared with py. With W = 200 and H = 100, px = 50 gives
    // 100 - 50 * 100 / 200 = 75, so clicks around (50, 75) hit. The tolerance is measured
    // vertically, so it is narrower across a steep line. W is at least 1 here, which keeps the
    // division valid.
    if (lineType >= 9 && lineType <= 12)  return near (py, H - px * H / W);
    if (lineType >= 13 && lineType <= 16) return near (py, px * H / W);
    // An unknown type is hit anywhere in its bounds, so the element can still be picked although
    // it draws no line.
    return true;
}

//==============================================================================
XGUIDrawingLabelComponent::XGUIDrawingLabelComponent (XComponent* m)
    : XGUIDrawingInactiveComponent (m)
{
    label.multiLineEditing = true;
    // Clicks pass through the label to the element itself; editing starts from
    // xeditMouseDoubleClick instead.
    label.setInterceptsMouseClicks (false, false);
    label.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
    label.addListener (this);
    addAndMakeVisible (label);
}

XGUIDrawingLabelComponent::~XGUIDrawingLabelComponent()
{
    label.removeListener (this);
}

void XGUIDrawingLabelComponent::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();
    auto* drawing = dynamic_cast<XDrawingLabelComponent*> (model);

    if (drawing == nullptr)
        return;

    // Without a notification, because labelTextChanged would otherwise write the text straight
    // back into the model during a refresh.
    label.setText (drawing->labelText, juce::dontSendNotification);
    label.setColour (juce::Label::backgroundColourId, bodyColour);
    label.setColour (juce::Label::textColourId, textColour);
    // The limits keep a size of zero or less from reaching the font: 0 becomes 0.1.
    label.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, (float) drawing->fontSize)));

    if (label.getJustificationType() != juce::Justification::centred)
        label.setJustificationType (juce::Justification::centred);
}

void XGUIDrawingLabelComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIDragableComponent::paint (g);
    xpaintSelectedWash (g);
}

void XGUIDrawingLabelComponent::resized()
{
    XGUIDrawingInactiveComponent::resized();
    // A visible border gets two free pixels on every side, so the label's background does not
    // cover it: an element of 100 by 40 holds a label of 96 by 36. The width follows borderColour
    // as it stands at this moment, so a new colour alters it only when resized() next runs.
    label.setBounds (isTransparent (borderColour) ? getLocalBounds() : getLocalBounds().reduced (2));
}

void XGUIDrawingLabelComponent::xeditMouseDoubleClick (const juce::MouseEvent&)
{
    label.showEditor();
    // Raised above the covers while the text is edited; editorHidden lowers it again.
    label.toFront (true);
}

void XGUIDrawingLabelComponent::labelTextChanged (juce::Label* changed)
{
    if (changed == nullptr)
        return;

    if (auto* drawing = dynamic_cast<XDrawingLabelComponent*> (model))
    {
        // The text enters through the model's property update rather than by setting labelText
        // directly, so the model's own update code runs.
        juce::var text (changed->getText());
        drawing->XupdatePropertyAttributes (labelTextProperty, text);
    }
}

void XGUIDrawingLabelComponent::editorHidden (juce::Label*, juce::TextEditor&)
{
    // The covers take the mouse again.
    label.toBack();
}

//==============================================================================
namespace
{
    /** A picture from bytes; an empty picture when they do not decode. */
    juce::Image decode (const juce::MemoryBlock& data)
    {
        return data.isEmpty() ? juce::Image() : juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());
    }

    // The whole picture is stretched to w by h without keeping its proportions. An invalid picture
    // draws nothing.
    void drawStretched (juce::Graphics& g, const juce::Image& picture, int w, int h)
    {
        if (picture.isValid())
            g.drawImage (picture, 0, 0, w, h, 0, 0, picture.getWidth(), picture.getHeight());
    }
}

// The data and reload arguments belong to the caller's model and serve as its cache. Bytes already
// there are decoded without loading, unless a reload is pending. Otherwise the picture is loaded
// by name, and only a success replaces the bytes and clears the flag. After a failure the blank
// picture is returned, while the old bytes and the pending flag stay, so the next refresh tries
// again.
juce::Image XGUIDrawingImageComponent::XpictureOf (const juce::String& name, juce::MemoryBlock& data, bool& reload, bool chosenByUser)
{
    if (! data.isEmpty() && ! reload)
        return decode (data);

    if (name.isNotEmpty())
    {
        juce::MemoryBlock loaded;
        juce::String error;

        if (XPanelImageFiles::XloadImageByName (name, chosenByUser, loaded, error))
        {
            auto image = decode (loaded);

            // Decoding comes before the move, so bytes that are no picture never replace the ones
            // the model holds.
            if (image.isValid())
            {
                data = std::move (loaded);
                reload = false;
                return image;
            }
        }
    }

    return decode (XResourceLibrary::XgetNamedResource ("BlankImage_png"));
}

XGUIDrawingImageComponent::XGUIDrawingImageComponent (XComponent* m)
    : XGUIDrawingInactiveComponent (m)
{
    // The painted result is kept as an image, so the picture is not stretched again each time
    // something above it is redrawn. New content appears only after this component's own
    // repaint().
    setBufferedToImage (true);
}

void XGUIDrawingImageComponent::XobjectInitialize()
{
    XGUIDrawingInactiveComponent::XobjectInitialize();
    // Named with its class, so this version runs even if a derived class overrides it, and the
    // icon is ready once initialization ends.
    XGUIDrawingImageComponent::XobtainDataFromModel();
}

void XGUIDrawingImageComponent::XobtainDataFromModel()
{
    XGUIDrawingInactiveComponent::XobtainDataFromModel();

    if (auto* drawing = dynamic_cast<XDrawingImageComponent*> (model))
    {
        icon = XpictureOf (drawing->imageName, drawing->imageData, drawing->imageReloadPending, drawing->imageNameChosen);
        iconWidth = icon.getWidth();
        iconHeight = icon.getHeight();
    }
}

void XGUIDrawingImageComponent::paint (juce::Graphics& g)
{
    baseColour = juce::Colours::transparentBlack;
    XGUIDragableComponent::paint (g);
    xpaintSelectedWash (g);
    // Drawn after the wash, which therefore shows only through transparent parts of the picture.
    drawStretched (g, icon, getWidth(), getHeight());
}

//==============================================================================
XGUIDrawingPageButtonComponent::XGUIDrawingPageButtonComponent (XComponent* m)
    : XGUIDrawingComponent (m)
{
}

void XGUIDrawingPageButtonComponent::XobjectInitialize()
{
    pressed = false;
    XGUIDrawingComponent::XobjectInitialize();
    // For type 0, paint draws neither picture nor text.
    buttonType = 0;

    if (auto* button = dynamic_cast<XDrawingPageButtonComponent*> (model))
    {
        buttonType = button->buttonType;
        xprepareImageCache();
    }
}

void XGUIDrawingPageButtonComponent::xprepareImageCache()
{
    if (auto* button = dynamic_cast<XDrawingPageButtonComponent*> (model))
    {
        icon = XGUIDrawingImageComponent::XpictureOf (button->imageName, button->imageData, button->imageReloadPending, button->imageNameChosen);
        iconWidth = icon.getWidth();
        iconHeight = icon.getHeight();
    }
}

void XGUIDrawingPageButtonComponent::XobtainDataFromModel()
{
    XGUIDrawingComponent::XobtainDataFromModel();
    auto* button = dynamic_cast<XDrawingPageButtonComponent*> (model);

    if (button == nullptr)
        return;

    // Compared before the next line overwrites the old type. The picture is fetched on every
    // refresh, since it can change while the type stays the same.
    const bool retyped = button->buttonType != buttonType;
    buttonType = button->buttonType;
    xprepareImageCache();

    if (retyped)
    {
        resized();
        repaint();
    }
}

void XGUIDrawingPageButtonComponent::paint (juce::Graphics& g)
{
    // Only a text button (type 1) shows the body colour; a picture button (type 2) stands on a
    // transparent ground.
    baseColour = buttonType == 1 ? bodyColour : juce::Colours::transparentBlack;
    XGUIDragableComponent::paint (g);
    xpaintSelectedWash (g);
    auto* button = dynamic_cast<XDrawingPageButtonComponent*> (model);

    if (button == nullptr)
        return;

    if (buttonType == 2)
    {
        drawStretched (g, icon, getWidth(), getHeight());
    }
    else if (buttonType == 1)
    {
        g.setColour (textColour);
        g.setFont ((float) button->fontSize);
        // An empty label falls back to the page name: with no label and the page "Pumps", the
        // button reads "Pumps". The text may wrap to as many as five lines.
        g.drawFittedText (button->buttonLabel.isNotEmpty() ? button->buttonLabel : button->pageName, getLocalBounds(), juce::Justification::centred, 5);
    }

    // Painted last, so the pressed cover lies over both picture and text.
    if (pressed)
    {
        g.setColour (XGUIConstant::C_controlButtonPressedCoverColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }
}

void XGUIDrawingPageButtonComponent::xcontrolMouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void XGUIDrawingPageButtonComponent::xcontrolMouseUp (const juce::MouseEvent&)
{
    pressed = false;
    // The listeners run in the middle of this method, and repaint() follows. A listener must
    // therefore not delete the button within the call; it has to put that off until later.
    xnotifyRelease();
    repaint();
}

void XGUIDrawingPageButtonComponent::xcallListeners (const std::function<void (XGUIDrawingPageButtonListener&)>& call)
{
    // Runs from last to first and checks the index again, because a listener may remove itself or
    // others during its call. With three listeners, if the call for index 2 removes two of them,
    // index 1 is skipped and index 0 is still called.
    for (int i = pageButtonListeners.size(); --i >= 0;)
        if (i < pageButtonListeners.size())
            call (*pageButtonListeners.getUnchecked (i));
}

void XGUIDrawingPageButtonComponent::xnotifyRelease()
{
    // The page named at the release, not at the press.
    if (auto* button = dynamic_cast<XDrawingPageButtonComponent*> (model))
    {
        // A copy, so the name passed on stays the same for all listeners even if one of them
        // changes the model.
        const auto page = button->pageName;
        xcallListeners ([&page] (XGUIDrawingPageButtonListener& l) { l.XpageButtonPressedHandler (page); });
    }
}

// Press and release work as for a page button; only the message differs, and it carries no page
// name. The cast is just a check that the model is of the matching type.
void XGUIDrawingPageLogoutButtonComponent::xnotifyRelease()
{
    if (dynamic_cast<XDrawingPageLogoutButtonComponent*> (model) != nullptr)
        xcallListeners ([] (XGUIDrawingPageButtonListener& l) { l.XpageLogoutPressedHandler(); });
}

void XGUIDrawingPanelLogoutButtonComponent::xnotifyRelease()
{
    if (dynamic_cast<XDrawingPanelLogoutButtonComponent*> (model) != nullptr)
        xcallListeners ([] (XGUIDrawingPageButtonListener& l) { l.XpanelLogoutPressedHandler(); });
}

//==============================================================================
// The web browser element.

const juce::String XGUIDrawingWebBrowserComponent::C_caption ("Embedded Web Browser");

namespace
{
    // The settings are initialized on first need, and the flag is read afresh at each call. It may
    // therefore differ from its value at construction, which is why callers also test whether the
    // browser exists.
    bool embeddedBrowsing()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        return XSystemSetting::C_Singleton.webViewEnabled;
    }

    constexpr int navigationButtonSize = 25;
    constexpr int buttonStripHeight = 30;
}

XGUIDrawingWebBrowserComponent::XGUIDrawingWebBrowserComponent (XComponent* m)
    : XGUIDrawingComponent (m)
{
    // Whether a live browser exists is settled here, once.
    if (embeddedBrowsing())
    {
        browser = std::make_unique<XGUIDrawingWebBrowser>();
        addAndMakeVisible (*browser);
    }
}

XGUIDrawingWebBrowserComponent::~XGUIDrawingWebBrowserComponent()
{
    // The buttons are detached first, so none can call back into this object while it is being
    // taken down.
    for (auto* button : { homeButton.get(), backButton.get(), forwardButton.get(), reloadButton.get() })
        if (button != nullptr)
            button->removeListener (this);

    // Deleting the framework's browser here could freeze the program: it is retired instead.
    XGUIDrawingWebBrowser::Xretire (std::move (browser));
}

void XGUIDrawingWebBrowserComponent::XobjectInitialize()
{
    homeURL.clear();
    showMenuBar = showBackButton = showForwardButton = showReloadButton = false;
    XGUIDrawingComponent::XobjectInitialize();
    icon = decode (XResourceLibrary::XgetNamedResource ("BlankImage_png"));
    iconWidth = icon.getWidth();
    iconHeight = icon.getHeight();
}

// Makes or removes one navigation button to match the model's wish. The decision rests on whether
// the button exists, not on whether the flag changed: XobjectInitialize resets the flags but
// leaves the buttons, and a kept button must not be made twice.
void XGUIDrawingWebBrowserComponent::xfollowFlag (bool wanted, bool& flag, std::unique_ptr<juce::ImageButton>& button, const char* iconName)
{
    if (wanted != flag)
        flag = wanted;

    if (! flag && button != nullptr)
    {
        button->removeListener (this);
        removeChildComponent (button.get());
        button.reset();
    }
    else if (flag && button == nullptr)
    {
        button = std::make_unique<juce::ImageButton> (juce::String());
        const auto picture = decode (XResourceLibrary::XgetNamedResource (iconName));
        // One picture serves all three states and only its opacity changes: full normally, 0.8
        // under the mouse or pressed. The final 0.0f turns off the alpha test, so transparent
        // parts of the picture can be clicked too.
        button->setImages (false, true, true,
                           picture, 1.0f, juce::Colours::transparentBlack,
                           picture, 0.8f, juce::Colours::transparentBlack,
                           picture, 0.8f, juce::Colours::transparentBlack, 0.0f);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
}

void XGUIDrawingWebBrowserComponent::XobtainDataFromModel()
{
    XGUIDrawingComponent::XobtainDataFromModel();
    auto* element = dynamic_cast<XDrawingWebBrowserComponent*> (model);

    if (element == nullptr)
        return;

    // Every refresh loads the home page again, changed or not.
    homeURL = element->homeURL;

    // An empty address navigates nowhere, so a page already on show stays.
    if (embeddedBrowsing() && browser != nullptr && homeURL.isNotEmpty())
        browser->goToURL (homeURL);

    // The home button has no flag of its own: it exists exactly when the menu bar is shown.
    xfollowFlag (element->showMenuBar, showMenuBar, homeButton, "WebHome_png");
    xfollowFlag (element->showBackButton, showBackButton, backButton, "WebBack_png");
    xfollowFlag (element->showForwardButton, showForwardButton, forwardButton, "WebForward_png");
    xfollowFlag (element->showReloadButton, showReloadButton, reloadButton, "WebRefresh_png");
    // Called directly because the flags can change while the size does not, and a new button has
    // no bounds until it is placed.
    resized();
}

// Returns the left edge of the first button and the distance from one button to the next. With
// room, buttons stand 45 apart, and spare is what remains of the width inside two-pixel margins:
// width 300 with 4 buttons leaves 136, so the row starts at 68.
std::pair<int, int> XGUIDrawingWebBrowserComponent::XbuttonRow (int width, int count)
{
    const int spare = width + 16 - 45 * count;

    if (spare >= 0)
        return { spare / 2, 45 };

    int step = navigationButtonSize;

    // The width is too small for steps of 45, so the row starts at 0 and shares out what is left:
    // width 120 with 4 buttons gives a gap of (120 - 4 - 100) / 3 = 5 and a step of 30. A negative
    // gap leaves the buttons touching, and the row may run past the edge. A single button is
    // excluded because count - 1 would be zero.
    if (count >= 2)
    {
        const int gap = (width - 4 - navigationButtonSize * count) / (count - 1);

        if (gap >= 0)
            step += gap;
    }

    return { 0, step };
}

void XGUIDrawingWebBrowserComponent::resized()
{
    XGUIDrawingComponent::resized();
    const int W = getWidth(), H = getHeight();

    // With H = 300 and the menu bar shown, the browser is 266 high and ends at 268, and the
    // buttons below it cover 271 to 296.
    if (embeddedBrowsing() && browser != nullptr)
        browser->setBounds (2, 2, W - 4, showMenuBar ? H - 4 - buttonStripHeight : H - 4);

    // Without the menu bar no button is placed: one that exists stays where it was.
    if (! showMenuBar)
        return;

    // Only buttons on show enter the row, so a hidden one leaves no hole and the rest are spaced
    // by their real number.
    juce::Array<juce::ImageButton*> row;

    if (homeButton != nullptr)
        row.add (homeButton.get());

    if (showBackButton && backButton != nullptr)
        row.add (backButton.get());

    if (showForwardButton && forwardButton != nullptr)
        row.add (forwardButton.get());

    if (showReloadButton && reloadButton != nullptr)
        row.add (reloadButton.get());

    auto [left, step] = XbuttonRow (W, row.size());

    for (auto* button : row)
    {
        button->setBounds (left, H - 29, navigationButtonSize, navigationButtonSize);
        left += step;
    }
}

void XGUIDrawingWebBrowserComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIDragableComponent::paint (g);
    xpaintSelectedWash (g);

    if (embeddedBrowsing() || ! icon.isValid())
        return;

    const int W = getWidth(), H = getHeight();
    // The placeholder fills the same rectangle that resized() gives a live browser; the two
    // calculations must be kept alike.
    g.drawImage (icon, 2, 2, W - 4, showMenuBar ? H - 4 - buttonStripHeight : H - 4, 0, 0, icon.getWidth(), icon.getHeight());
    g.drawText (C_caption, 0, 0, W, H, juce::Justification::centred, true);
}

void XGUIDrawingWebBrowserComponent::buttonClicked (juce::Button* button)
{
    // Without a home address none of the buttons does anything, back, forward and reload included.
    if (! embeddedBrowsing() || browser == nullptr || homeURL.isEmpty())
        return;

    if (button == homeButton.get())
        browser->goToURL (homeURL);
    else if (button == backButton.get())
        browser->goBack();
    else if (button == forwardButton.get())
        browser->goForward();
    else if (button == reloadButton.get())
        browser->refresh();
}
