#pragma once

#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"

/** A pin of a control-logic block without a signal type: the generic point view. */
class XGUICTLIO : public XGUIIO
{
public:
    explicit XGUICTLIO (XComponent* model) : XGUIIO (model) {}
};

/** A pin of a control-logic block for one type of value: the shape of the type by behaviour
    (input, output, or both) in the control-logic pin colours. The types differ only in their
    family of shapes. */
class XGUICTLSignalIO : public XGUICTLIO
{
public:
    void paint (juce::Graphics& g) override;

protected:
    /** The shapes are read when painting: the GUI constants make them at start-up. */
    XGUICTLSignalIO (XComponent* model, juce::Path* const& input, juce::Path* const& output, juce::Path* const& inputOutput);

private:
    juce::Path* const& inputShape;
    juce::Path* const& outputShape;
    juce::Path* const& inputOutputShape;
};

class XGUICTLLogicIO : public XGUICTLSignalIO      { public: explicit XGUICTLLogicIO (XComponent* model); };
class XGUICTLNumericIO : public XGUICTLSignalIO    { public: explicit XGUICTLNumericIO (XComponent* model); };
class XGUICTLByteStreamIO : public XGUICTLSignalIO { public: explicit XGUICTLByteStreamIO (XComponent* model); };

/** A link of the control-logic schematic without a signal type: the generic link view. */
class XGUICTLLink : public XGUILink
{
public:
    explicit XGUICTLLink (XComponent* model) : XGUILink (model) {}
};

/** A link between typed control-logic pins: the control-logic link colour, thick and highlighted
    while the whole link is selected, thick and red while it closes a signal loop. The types
    behave alike. */
class XGUICTLSignalLink : public XGUICTLLink
{
public:
    explicit XGUICTLSignalLink (XComponent* model);

    void XshowLinkLoop (bool on) override;

protected:
    void xselectStateChanged() override;
};

class XGUICTLLogicLink : public XGUICTLSignalLink      { public: using XGUICTLSignalLink::XGUICTLSignalLink; };
class XGUICTLNumericLink : public XGUICTLSignalLink    { public: using XGUICTLSignalLink::XGUICTLSignalLink; };
class XGUICTLByteStreamLink : public XGUICTLSignalLink { public: using XGUICTLSignalLink::XGUICTLSignalLink; };
