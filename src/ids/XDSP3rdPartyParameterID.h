#pragma once

#include "ids/XDSP3rdPartyMessageFormat.h"
#include "ids/XDSPParameterID.h"

/** The address of one value on a 3rd-party device that speaks a plain text or byte protocol
    over TCP or UDP: the device (IP text, port, transport), three patterns the user typed (the
    write message, the read request and the expected reply) with the bytes built from them, where
    the value sits in the write message and in the reply, and the value's range and display.
    Kept in THIRD_PARTY_CONTROL elements. Its proxy key is the 64-bit block hash of the read
    request (of the write message when there is none), its parameter key the 32-bit one. */
class XDSP3rdPartyParameterID : public XDSPParameterID
{
public:
    XDSP3rdPartyParameterID();

    /** Reads the element's attributes (a disabled direction keeps its fields), then rebuilds the
        framing and the three messages; a pattern that does not convert is logged and the load
        still succeeds. The keys stay as they were. */
    bool XloadDSPParamXMLAttribute (juce::XmlElement* element) override;
    /** Writes the THIRD_PARTY_CONTROL element. */
    bool XupdateDSPParamXML (juce::OutputStream* stream) override;
    bool XupdateDSPParamXMLAttribute (juce::OutputStream* stream) override;

    /** Both stored proxy keys equal, as they stand. */
    bool XisTheSame (const XDSPParameterID* other) const override;
    /** The same IP text. */
    bool XisTheSameDevice (const XDSPParameterID* other) const override;
    /** Every stored and derived field, the keys and the messages; not the pieces or the test
        fields. */
    void XcopyFromIDObject (const XDSPParameterID* other) override;

    juce::uint64 XgetDevicePhysicalID() const override { return devicePhysicalID; }

    juce::int64 XgenerateProxyKey() override;
    juce::uint32 XgenerateParamKey() override;
    juce::int64 XregenerateProxyKey() override;
    juce::uint32 XregenerateParamKey() override;

    /** Every value is accepted. */
    bool XvalidateDataValueRange (juce::var&) override { return true; }

    //==============================================================================
    /** Setters of the fields the messages depend on: changed is set false first and true when
        the stored value changed; then the framing and the three messages are rebuilt (stopping
        at the first pattern that does not convert). */
    void XsetCheckSumType (int type, bool& changed);
    void XsetStartByteType (int type, bool& changed);
    void XsetEndByteType (int type, bool& changed);
    void XsetCheckSumStart (int start, bool& changed);
    void XsetCheckSumLength (int length, bool& changed);
    void XsetStartBytesCustom (juce::uint8 byte, bool& changed);
    void XsetEndBytesCustom (juce::uint8 byte, bool& changed);
    void XsetReadEnable (bool enable, bool& changed);
    void XsetStringFormat (int format, bool& changed);
    void XsetDisplayUnit (const juce::String& unit, bool& changed);
    /** Rebuilds the write message when the pattern changed. */
    void XsetWriteRawString (const juce::String& text, bool& changed);
    /** Rebuilds the read message when the pattern changed, and in every case the keys. */
    void XsetReadRawString (const juce::String& text, bool& changed);
    /** Rebuilds the expected reply when the pattern changed; a reply shorter than the value
        field clears the value start and length. */
    void XsetReadResultRawString (const juce::String& text, bool& changed);

    /** Builds one message from a pattern with this ID's framing (see XDSP3rdPartyMessageFormat). */
    bool xconvertStringToBinary (const juce::String& text, juce::MemoryBlock& out, juce::StringArray& pieces, bool keepPieces) const
    {
        return format.XconvertStringToBinary (text, out, pieces, keepPieces);
    }

    /** Writes the checksum of this ID's type into a built message. */
    bool xgenerateCheckSum (juce::MemoryBlock& message) const { return format.XgenerateCheckSum (message); }

    /** Whether a device's reply matches the expected reply; its value goes to value. */
    bool XinterpretReadResultString (const juce::MemoryBlock& reply, int& value) const
    {
        return format.XinterpretReadResult (reply, readResultMessage, value);
    }

    bool xobtainValue (int valueFormat, const unsigned char* bytes, int count, int& value) const
    {
        return format.XobtainValue (valueFormat, bytes, count, value);
    }

    /** Display text of a raw value: divided by 10, 100 or 1000 for 1, 2 or 3 decimals, else the
        integer. */
    static juce::String XconvertUIRawToUIString (int decimals, int raw);
    /** The raw value's text by the value format (decimal text uses the decimals). */
    juce::String XconvertDSPRawToDSPString (int raw) const;
    /** The raw value of a typed number: scaled by the decimals for decimal text, then rounded. */
    int XconvertDSPDoubleToDSPRaw (double value) const;

    //==============================================================================
    int XgetCheckSumType() const noexcept { return format.checkSumType; }
    int XgetStringFormat() const noexcept { return format.stringFormat; }
    int XgetStartByteType() const noexcept { return format.startType; }
    int XgetEndByteType() const noexcept { return format.endType; }
    int XgetCheckSumStart() const noexcept { return format.checkSumStart; }
    int XgetCheckSumLength() const noexcept { return format.checkSumLength; }
    bool XgetReadEnable() const noexcept { return readEnable; }
    const juce::String& XgetDisplayUnit() const noexcept { return displayUnit; }
    const juce::String& XgetWriteRawString() const noexcept { return writePattern; }
    const juce::String& XgetReadRawString() const noexcept { return readPattern; }
    const juce::String& XgetReadResultRawString() const noexcept { return readResultPattern; }
    const juce::MemoryBlock& XgetWriteMessage() const noexcept { return writeMessage; }
    const juce::MemoryBlock& XgetReadMessage() const noexcept { return readMessage; }
    const juce::MemoryBlock& XgetReadResultMessage() const noexcept { return readResultMessage; }
    const XDSP3rdPartyMessageFormat& XgetMessageFormat() const noexcept { return format; }

    /** Fields that nothing derives from. */
    juce::String IP;
    int PORT = 0;
    /** 0 TCP, 1 UDP. */
    int TRANSPORT = 0;
    bool TCP_KEEP = true;
    bool PERIODIC_READ = true;
    bool WRITE_ENABLE = true;
    int DSP_MAX = 1;
    int DSP_MIN = 0;
    int WRITE_VALUE_START = -1;
    int WRITE_VALUE_LENGTH = -1;

    /** The connection test's state (0 to 3), the value of its last write and the bytes it last
        sent and received. */
    int testStatus = 0;
    int testValue = 0;
    juce::MemoryBlock testRequest, testReply;

    /** The value format, its decimals and where the value sits in the reply (no message depends
        on them). */
    int XgetValueFormat() const noexcept { return format.valueFormat; }
    void XsetValueFormat (int valueFormat) noexcept { format.valueFormat = valueFormat; }
    int XgetDecimals() const noexcept { return format.decimals; }
    void XsetDecimals (int decimals) noexcept { format.decimals = decimals; }
    int XgetReadResultValueStart() const noexcept { return format.readResultValueStart; }
    int XgetReadResultValueLength() const noexcept { return format.readResultValueLength; }
    void XsetReadResultValueField (int start, int length) noexcept
    {
        format.readResultValueStart = start;
        format.readResultValueLength = length;
    }

    juce::StringArray writePieces, readPieces, readResultPieces;

private:
    /** The framing from the types, then the three messages, stopping at the first failure. */
    bool xrebuildMessages();

    /** Stores a value of a framing field and rebuilds when it changed. */
    template <typename T>
    void xsetFramingField (T& field, T value, bool& changed)
    {
        changed = false;

        if (field == value)
            return;

        field = value;
        xrebuildMessages();
        changed = true;
    }

    XDSP3rdPartyMessageFormat format;
    bool readEnable = false;
    juce::String displayUnit;
    juce::String writePattern, readPattern, readResultPattern;
    juce::MemoryBlock writeMessage, readMessage, readResultMessage;
    juce::uint32 paramKey = C_paramKeyNotComputed;
    juce::uint64 devicePhysicalID = 0;

    JUCE_DECLARE_NON_COPYABLE (XDSP3rdPartyParameterID)
};
