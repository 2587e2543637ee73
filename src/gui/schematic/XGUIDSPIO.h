#pragma once

#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"

/** A pin of a DSP module box: the generic point view. */
class XGUIDSPIO : public XGUIIO
{
public:
    explicit XGUIDSPIO (XComponent* model);
};

/** A pin of a DSP module for a local signal: the shape of its signal kind by behaviour (input,
    output, or both), in the local pin colours. The kinds differ only in their family of shapes. */
class XGUIDSPLocalIO : public XGUIDSPIO
{
public:
    void paint (juce::Graphics& g) override;

protected:
    /** The kind's input, output and in-out shapes, read when painting: the GUI constants make
        them at start-up, after the view classes exist. */
    XGUIDSPLocalIO (XComponent* model, juce::Path* const& input, juce::Path* const& output, juce::Path* const& inputOutput);

private:
    juce::Path* const& inputShape;
    juce::Path* const& outputShape;
    juce::Path* const& inputOutputShape;
};

class XGUIDSPLocalAudioIO : public XGUIDSPLocalIO   { public: explicit XGUIDSPLocalAudioIO (XComponent* model); };
class XGUIDSPLocalLogicIO : public XGUIDSPLocalIO   { public: explicit XGUIDSPLocalLogicIO (XComponent* model); };
class XGUIDSPLocalControlIO : public XGUIDSPLocalIO { public: explicit XGUIDSPLocalControlIO (XComponent* model); };

/** A pin of an I/O-card module for one physical channel: an outline with a letter and a
    tooltip. It takes one link at the most and is never wired to another card directly. */
class XGUIDSPPhysicalIO : public XGUIIO,
                          public juce::SettableTooltipClient
{
public:
    /** No model, its own point connected, another signal type: refused. An output takes an
        input or an in-out point, an input an output or an in-out point; an in-out pin none. */
    bool XisDropOkay (const RUZ* other) override;

    /** Not within one component, and never between two I/O cards. */
    bool XisDropParentOkay (XBaseObject* draggedParent, XBaseObject* targetParent) override;

    void paint (juce::Graphics& g) override;

protected:
    XGUIDSPPhysicalIO (XComponent* model, const juce::String& labelName, const juce::PathStrokeType& strokeType,
                       const juce::String& tooltip);

private:
    const juce::String& label;
    const juce::PathStrokeType& stroke;
};

class XGUIDSPPhysicalAudioIO : public XGUIDSPPhysicalIO
{
public:
    explicit XGUIDSPPhysicalAudioIO (XComponent* model);

    static const juce::String C_labelName;
    static const juce::PathStrokeType C_strokeType;
};

class XGUIDSPPhysicalLogicIO : public XGUIDSPPhysicalIO
{
public:
    explicit XGUIDSPPhysicalLogicIO (XComponent* model);

    static const juce::String C_labelName;
    static const juce::PathStrokeType C_strokeType;
};

class XGUIDSPPhysicalControlIO : public XGUIDSPPhysicalIO
{
public:
    explicit XGUIDSPPhysicalControlIO (XComponent* model);

    static const juce::String C_labelName;
    static const juce::PathStrokeType C_strokeType;
};

/** A link of a DSP schematic: the generic link view. */
class XGUIDSPLink : public XGUILink
{
public:
    explicit XGUIDSPLink (XComponent* model);
};

/** A link between local DSP pins: the local link colour, thick and highlighted while the whole
    link is selected, thick and red while it closes a signal loop. The kinds behave alike. */
class XGUIDSPLocalLink : public XGUIDSPLink
{
public:
    explicit XGUIDSPLocalLink (XComponent* model);

    void XshowLinkLoop (bool on) override;

protected:
    void xselectStateChanged() override;
};

class XGUIDSPLocalAudioLink : public XGUIDSPLocalLink   { public: using XGUIDSPLocalLink::XGUIDSPLocalLink; };
class XGUIDSPLocalLogicLink : public XGUIDSPLocalLink   { public: using XGUIDSPLocalLink::XGUIDSPLocalLink; };
class XGUIDSPLocalControlLink : public XGUIDSPLocalLink { public: using XGUIDSPLocalLink::XGUIDSPLocalLink; };
