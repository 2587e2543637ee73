#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A set of 16-bit buffer IDs in use. */
class XIOBufferIDSet
{
public:
    bool XcontainsID (juce::uint16 id) const noexcept { return used[id]; }
    void XaddID (juce::uint16 id) noexcept { used[id] = true; }
    void XremoveID (juce::uint16 id) noexcept { used[id] = false; }

    /** The lowest ID from first to last (inclusive) that is not in the set; -1 when every one is. */
    int XlowestFreeID (int first, int last) const noexcept;

private:
    std::vector<bool> used = std::vector<bool> (65536, false);
};

/** The I/O-buffer IDs of one compile, shared by the audio and the logic allocator: a general
    pool from the first general ID up to 0xFFF3, the two buffers unconnected points read and
    write, and the reserved categories of the family. Lives for one compile; used only by the
    thread that compiles. */
class XUniqueIOBufferID
{
public:
    /** One reserved category: IDs first .. first + count - 1. */
    struct XCategory
    {
        int first = 0;
        int count = 0;
        XIOBufferIDSet used;
    };

    virtual ~XUniqueIOBufferID() = default;

    /** The lowest free general ID (released ones are reused), marked used; 0xFFFF when the pool
        is exhausted (logged). IDs 0xFFF4 to 0xFFFF are never handed out. */
    juce::uint16 XgetNextIOBufferID();

    /** Gives a general ID back; an ID not in use is ignored. */
    void XreleaseIOBufferID (juce::uint16 id);

    juce::uint16 XgetEmptyInputIOBufferID() const noexcept { return emptyInputID; }
    juce::uint16 XgetEmptyOutputIOBufferID() const noexcept { return emptyOutputID; }
    juce::uint16 XgetFirstGeneralIOBufferID() const noexcept { return firstGeneralID; }

    /** The lowest free general ID (one above the highest in use when nothing was released);
        0 when there is none (logged). */
    juce::uint16 XgetLargestIOBufferID() const;

    static constexpr juce::uint16 C_noBuffer = 0xFFFF;
    static constexpr juce::uint16 C_lastGeneralID = 0xFFF3;

protected:
    XUniqueIOBufferID (const char* className, int categoryCount, juce::uint16 emptyInput, juce::uint16 emptyOutput,
                       juce::uint16 firstGeneral);

    /** Sets the range of category c. */
    void xsetCategory (int c, int first, int count);

    /** The lowest free ID of category c, marked used; 0xFFFF and the log line
        "<class>::<operation>: Object ID exceed maximum count" when the range is full. */
    juce::uint16 xtakeFromCategory (int c, const char* operation);

    /** Logs "<class>::<operation>: Should not be called. Error" and gives 0xFFFF: the families
        without reserved ranges refuse the category requests. */
    juce::uint16 xrefuseCategory (const char* operation) const;

    juce::String familyClassName;

private:
    juce::String baseClassName;
    std::vector<XCategory> categories;
    juce::uint16 emptyInputID;
    juce::uint16 emptyOutputID;
    juce::uint16 firstGeneralID;
    XIOBufferIDSet general;
};

/** The audio buffer allocator: categories analog input, network input, analog output and
    network output. */
class XUniqueAudioIOBufferID : public XUniqueIOBufferID
{
public:
    virtual juce::uint16 XgetNextAnalogInputID() = 0;
    virtual juce::uint16 XgetNextNetworkInputID() = 0;
    virtual juce::uint16 XgetNextAnalogOutputID() = 0;
    virtual juce::uint16 XgetNextNetworkOutputID() = 0;

protected:
    enum { C_analogInput, C_networkInput, C_analogOutput, C_networkOutput, C_categoryCount };

    XUniqueAudioIOBufferID (juce::uint16 emptyInput, juce::uint16 emptyOutput, juce::uint16 firstGeneral)
        : XUniqueIOBufferID ("XUniqueAudioIOBufferID", C_categoryCount, emptyInput, emptyOutput, firstGeneral) {}
};

/** The logic buffer allocator: categories logic input, control input, logic output, control
    output and trigger output. */
class XUniqueLogicIOBufferID : public XUniqueIOBufferID
{
public:
    virtual juce::uint16 XgetNextLogicInputID() = 0;
    virtual juce::uint16 XgetNextControlInputID() = 0;
    virtual juce::uint16 XgetNextLogicOutputID() = 0;
    virtual juce::uint16 XgetNextControlOutputID() = 0;
    virtual juce::uint16 XgetNextTriggerOutputID() = 0;

protected:
    enum { C_logicInput, C_controlInput, C_logicOutput, C_controlOutput, C_triggerOutput, C_categoryCount };

    XUniqueLogicIOBufferID (juce::uint16 emptyInput, juce::uint16 emptyOutput, juce::uint16 firstGeneral)
        : XUniqueIOBufferID ("XUniqueLogicIOBufferID", C_categoryCount, emptyInput, emptyOutput, firstGeneral) {}
};

/** Pelorand audio buffers, seeded from the device's counts: A analog and N network channels
    each way and R reserved IDs. Analog inputs 0 .. A-1, network inputs A .. A+N-1, analog
    outputs A+N .. 2A+N-1, network outputs 2A+N .. 2A+2N-1, then after R reserved IDs the
    empty input, the empty output and the general pool. */
class XUniquePelorandAudioIOBufferID : public XUniqueAudioIOBufferID
{
public:
    XUniquePelorandAudioIOBufferID (juce::uint16 analog, juce::uint16 network, juce::uint16 reserved);

    juce::uint16 XgetNextAnalogInputID() override;
    juce::uint16 XgetNextNetworkInputID() override;
    juce::uint16 XgetNextAnalogOutputID() override;
    juce::uint16 XgetNextNetworkOutputID() override;
};

/** Pelorand logic buffers, seeded from the device's counts: L logic, C control and T trigger
    points. Logic inputs 0 .. L-1, logic outputs L .. 2L-1, control inputs 2L .. 2L+C-1,
    control outputs 2L+C .. 2L+2C-1, trigger outputs 2L+2C .. 2L+2C+T-1, then the empty input,
    the empty output and the general pool. */
class XUniquePelorandLogicIOBufferID : public XUniqueLogicIOBufferID
{
public:
    XUniquePelorandLogicIOBufferID (juce::uint16 logic, juce::uint16 control, juce::uint16 trigger);

    juce::uint16 XgetNextLogicInputID() override;
    juce::uint16 XgetNextControlInputID() override;
    juce::uint16 XgetNextLogicOutputID() override;
    juce::uint16 XgetNextControlOutputID() override;
    juce::uint16 XgetNextTriggerOutputID() override;
};

/** Audio buffers of the card-based families and of the control-logic schematic: no reserved
    categories. A device schematic uses 4096, 4097 and 4098 onward; the project's control-logic
    schematic 0, 1 and 2 onward. */
class XUniqueVarnelAudioIOBufferID : public XUniqueAudioIOBufferID
{
public:
    XUniqueVarnelAudioIOBufferID (juce::uint16 emptyInput, juce::uint16 emptyOutput, juce::uint16 firstGeneral);

    juce::uint16 XgetNextAnalogInputID() override;
    juce::uint16 XgetNextNetworkInputID() override;
    juce::uint16 XgetNextAnalogOutputID() override;
    juce::uint16 XgetNextNetworkOutputID() override;
};

/** Logic buffers of the card-based families and of the control-logic schematic. */
class XUniqueVarnelLogicIOBufferID : public XUniqueLogicIOBufferID
{
public:
    XUniqueVarnelLogicIOBufferID (juce::uint16 emptyInput, juce::uint16 emptyOutput, juce::uint16 firstGeneral);

    juce::uint16 XgetNextLogicInputID() override;
    juce::uint16 XgetNextControlInputID() override;
    juce::uint16 XgetNextLogicOutputID() override;
    juce::uint16 XgetNextControlOutputID() override;
    juce::uint16 XgetNextTriggerOutputID() override;
};
