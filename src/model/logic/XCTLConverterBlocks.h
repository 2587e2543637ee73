#pragma once

#include "model/logic/XCTLModuleComponent.h"
#include "model/logic/XCTLValueKinds.h"

/** The type converters: channel c turns input c into output c. A channel is converted when its
    input holds a value and is reported changed or the block has update-pending; its input is
    reported when it differs from the last one seen, its output every time it is written. Each
    member gives the conversion, its settings and their start values. */
class XCTLConverterComponent : public XCTLCompilableComponent
{
public:
    ~XCTLConverterComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    /** The output of one input value; false when the input gives none. */
    virtual bool XconvertValue (const juce::var& input, juce::var& output) = 0;

    juce::OwnedArray<juce::String> inputTargets, outputTargets;
    /** Per channel; a void entry is an input not seen yet. */
    std::vector<juce::var> lastInputs, lastOutputs;

protected:
    XCTLConverterComponent (XCTLValueKind input, XCTLValueKind output) : inputKind (input), outputKind (output) {}

    /** Reads the block's settings from the current values. */
    virtual void xreadSettings() = 0;

    /** The last input and output a channel starts with; void: none seen. */
    virtual juce::var xstartInput (int) { return {}; }
    virtual juce::var xstartOutput (int) { return XCTLValues::XemptyOf (outputKind); }

    /** Applies a network value to setting 2 and up; false for a parameter the block lacks. */
    virtual bool xupdateSetting (int parameter, const juce::String& text) = 0;

    /** Forgets settings that clean-up releases. */
    virtual void xclearSettings() {}

    /** The change-list text of an input value. */
    virtual juce::String xinputText (const juce::var& input) { return XCTLValues::XtextOf (inputKind, input); }

    /** Whether a written output becomes the channel's last output. */
    virtual bool xkeepsOutput() const { return true; }

    const XCTLValueKind inputKind, outputKind;
};

class XCTLLTON___CComponent : public XCTLConverterComponent
{
public:
    XCTLLTON___CComponent() : XCTLConverterComponent (XCTLValueKind::logic, XCTLValueKind::number) {}
    bool XconvertValue (const juce::var& input, juce::var& output) override;

    double onValue = 0.0, offValue = 0.0;

protected:
    void xreadSettings() override;
    juce::var xstartInput (int c) override;
    juce::var xstartOutput (int c) override;
    bool xupdateSetting (int parameter, const juce::String& text) override;
};

class XCTLLTOB___CComponent : public XCTLConverterComponent
{
public:
    XCTLLTOB___CComponent() : XCTLConverterComponent (XCTLValueKind::logic, XCTLValueKind::bytes) {}
    bool XconvertValue (const juce::var& input, juce::var& output) override;

    juce::MemoryBlock onBytes, offBytes;

protected:
    void xreadSettings() override;
    bool xupdateSetting (int parameter, const juce::String& text) override;
    void xclearSettings() override;
};

class XCTLNTOL___CComponent : public XCTLConverterComponent
{
public:
    XCTLNTOL___CComponent() : XCTLConverterComponent (XCTLValueKind::number, XCTLValueKind::logic) {}
    bool XconvertValue (const juce::var& input, juce::var& output) override;

    int comparison = 0;
    double constant = 0.0;

protected:
    void xreadSettings() override;
    bool xupdateSetting (int parameter, const juce::String& text) override;

    /** Three decimals, as printf's "%.3f". */
    juce::String xinputText (const juce::var& input) override;
};

class XCTLNTOB___CComponent : public XCTLConverterComponent
{
public:
    XCTLNTOB___CComponent() : XCTLConverterComponent (XCTLValueKind::number, XCTLValueKind::bytes) {}
    bool XconvertValue (const juce::var& input, juce::var& output) override;

    int dataType = 0;
    bool swap = false;

protected:
    void xreadSettings() override;
    bool xupdateSetting (int parameter, const juce::String& text) override;
    bool xkeepsOutput() const override { return false; }
};

class XCTLNTOBS__CComponent : public XCTLConverterComponent
{
public:
    XCTLNTOBS__CComponent() : XCTLConverterComponent (XCTLValueKind::number, XCTLValueKind::bytes) {}
    bool XconvertValue (const juce::var& input, juce::var& output) override;

    int decimals = 0;
    int byteCount = 0;
    bool leftJustify = false;

protected:
    void xreadSettings() override;
    bool xupdateSetting (int parameter, const juce::String& text) override;
    bool xkeepsOutput() const override { return false; }
};

class XCTLBTOL___CComponent : public XCTLConverterComponent
{
public:
    XCTLBTOL___CComponent() : XCTLConverterComponent (XCTLValueKind::bytes, XCTLValueKind::logic) {}
    bool XconvertValue (const juce::var& input, juce::var& output) override;

    juce::MemoryBlock constantBytes;

protected:
    void xreadSettings() override;
    juce::var xstartInput (int c) override;
    juce::var xstartOutput (int c) override;
    bool xupdateSetting (int parameter, const juce::String& text) override;
    void xclearSettings() override;
};

class XCTLBTON___CComponent : public XCTLConverterComponent
{
public:
    XCTLBTON___CComponent() : XCTLConverterComponent (XCTLValueKind::bytes, XCTLValueKind::number) {}

    /** An empty input, or one shorter than the data type, gives no output. */
    bool XconvertValue (const juce::var& input, juce::var& output) override;

    bool swap = false;
    int dataType = 0;

protected:
    void xreadSettings() override;
    juce::var xstartInput (int) override { return juce::MemoryBlock(); }
    juce::var xstartOutput (int c) override;
    bool xupdateSetting (int parameter, const juce::String& text) override;
};

class XCTLBSTON__CComponent : public XCTLConverterComponent
{
public:
    XCTLBSTON__CComponent() : XCTLConverterComponent (XCTLValueKind::bytes, XCTLValueKind::number) {}
    bool XconvertValue (const juce::var& input, juce::var& output) override;

    int dataType = 0;

protected:
    void xreadSettings() override;
    juce::var xstartInput (int) override { return juce::MemoryBlock(); }
    juce::var xstartOutput (int c) override;
    bool xupdateSetting (int parameter, const juce::String& text) override;
};
