#pragma once

#include "gui/widgets/XControlSliderThumb.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "model/panels/XControlGraphComponent.h"

#include <array>
#include <memory>
#include <vector>

class XGUIControlGraphComponent;

/** The handle of one band on a response graph. Its body moves the band's gain (vertically) and
    frequency (horizontally) as its kind allows; a selected band of a filter with a bandwidth or
    phase angle shows two side handles that set it. Drag steps after the first go through the
    mouse-move filter; a double or triple click slows the drag eight or sixteen times. */
class XControlGraphThumb : public XControlDragThumb
{
public:
    XControlGraphThumb (int kind, int graphType, juce::uint8 band, XGUIControlGraphComponent* owner, bool nonControllable);
    ~XControlGraphThumb() override;

    void XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    /** Puts the rectangle of its size centred on its position. */
    void XrebuildGeometry();

    /** Whether the kind has side handles (bandwidth or angle). */
    bool XhasSideHandles() const noexcept { return kind >= 3 && kind <= 5; }

    int kind = 0;
    int graphType = 0;
    juce::uint8 band = 0;
    juce::String label;
    XGUIControlGraphComponent* owner = nullptr;
    juce::Point<int> position;
    juce::Point<int> size { 40, 40 };
    bool pressed = false, selected = false, geometryDirty = true;
    double handleFraction = -1.0;
    int handleOffset = 50;
    bool draggingSideHandle = false;
    int offsetAtGrab = 0;
    bool rightHandle = false;
    int dragDivisor = 1;
    bool nonControllable = false;

private:
    juce::Point<int> xcentre() const noexcept { return position - getPosition(); }
};

/** The view of an EQ or filter response graph: the combined magnitude and phase of the module's
    blocks over 20 Hz to 20 kHz, a handle per band, and a side panel choosing the gain range and
    whether magnitude and phase are shown (kept in the module's editing attributes). Handle drags
    become raw band values that the graph control sends to the unit online or writes into the
    module offline. Curve arrays are allocated when the plot width changes, never while drawing. */
class XGUIControlGraphComponent : public XGUIControlComponent,
                                  public XControlGraphComponentListener,
                                  public juce::Button::Listener,
                                  public juce::ComboBox::Listener
{
public:
    explicit XGUIControlGraphComponent (XComponent* model);
    ~XGUIControlGraphComponent() override;

    void XobjectInitialize() override;
    void XinstantiateGUIChildObject() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void XcontrolGraphComponentValueChangedHandler (XBaseObject* source, juce::uint32 graphType) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    /** Selects the handle of a band (deselecting the others); type 10 deselects all. */
    void xselectControlThumb (int graphType, int band);
    /** Places every handle from its band's current values. */
    void xdrawControlThumb();
    /** Creates the handles the band counts ask for and deletes the others. */
    void xregenerateGraphThumbs (bool notControllable);
    /** A handle's drag step: the band values it sets, sent through the graph control. */
    void xapplyThumbDrag (XControlGraphThumb& thumb, double dx, double dy);

    /** Plot x of a frequency and y of a gain. */
    int XfrequencyToX (double hz) const;
    int XgainToY (double gain) const;

    XControlGraphComponent* XgetGraph() const;
    XControlGraphThumb* XgetThumb (int graphType, int band) const;

    static constexpr int C_typeCount = XControlGraphComponent::C_typeCount;
    static constexpr int C_bandCount = XControlGraphComponent::C_bandCount;
    static constexpr int C_noType = 10;

    static const char* const C_maxGainString[9];
    static const double C_maxGainValues[9];
    static const char* const C_minGainString[8];
    static const double C_minGainValues[8];
    static const int C_graphThumbType[C_typeCount];

    int plotWidth = 0, plotHeight = 0;
    double maximumGain = 40.0, minimumGain = -40.0;
    int zeroLine = 0;
    bool magnitudeShown = true, phaseShown = true;
    bool present[C_typeCount] {};
    juce::uint8 bandCounts[C_typeCount] {};
    std::array<std::vector<double>, C_typeCount> magnitude, phase;
    std::vector<double> combinedMagnitude, combinedPhase;
    juce::Point<double> dragOrigin;
    std::unique_ptr<XControlGraphThumb> thumbs[C_typeCount][C_bandCount];
    juce::ComboBox maximumGainBox, minimumGainBox;
    juce::ToggleButton magnitudeToggle, phaseToggle;

private:
    void xfreeAllDataBuffer();
    void xreadPresence (XControlGraphComponent& graph);
    /** Recomputes one type's curves (its arrays made when missing or of another width). */
    void xplotType (int graphType);
    void xplotAllTypes();
    void xcombine();
    void xsendBandValue (int graphType, int slot, int band, double value);
    void xstoreEditingAttributes();
};
