#pragma once

#include <juce_core/juce_core.h>

/** Which DSP parameters of a device 3rd-party controllers may operate, under which name and
    with which range, scale and behaviour: one fixed-size buffer of a count and fixed-size
    records (written by the modules' configuration writers), every other byte 0xFF. The proxies
    compare its MD5 with the device's copy and keep it in the "_3rdParty.dat" cache file. */
class XDSPQuelto3rdPartyControlConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<XDSPQuelto3rdPartyControlConfig>;

    ~XDSPQuelto3rdPartyControlConfig() override = default;

    /** A fresh buffer: every byte 0xFF but the count, which is 0, and no names cut. The device ID
        stays. */
    virtual void XinitializeBuffer();

    /** The number of records: byte 0 (Pelorand), bytes 0-1 big-endian (Varnel). */
    virtual juce::uint16 XgetNumOfConfig() const;

    /** One record: what a module offers of one parameter. The Pelorand layout carries the
        module's component ID, channel, aux and parameter ID; the Varnel one the text target. */
    struct XRecord
    {
        juce::String name;
        juce::uint8 flags = 0;
        juce::uint8 stringType = 0;
        juce::uint8 decimals = 0;
        juce::uint32 scale = 1;
        juce::int32 minimum = 0;
        juce::int32 maximum = 0;
        juce::uint32 componentID = 0, channel = 0, aux = 0, parameterID = 0;
        juce::String target;
    };

    /** Behaviour flags: bit 0 toggle, bit 1 increment, the 3rd-party type times 4, and 16 for a
        parameter whose module type is not 1; modulo 256. */
    static juce::uint8 XbehaviourFlags (bool toggle, bool increment, int thirdType, int moduleType);

    /** Writes the record at the count's position and raises the count; false (nothing written)
        once the image holds its most records. A name longer than C_nameBytes goes in cut after
        its last whole character and is remembered among the names cut. */
    bool XappendRecord (const XRecord& record);

    /** The names the records hold cut, in the order they were appended, each once: for the
        compile to tell. */
    const juce::StringArray& XgetNamesCut() const noexcept { return namesCut; }

    /** A record's name field, and the most bytes of a name it keeps: the last byte stays for the
        zero that ends the name, as it always did for the names of plain letters. */
    static constexpr int C_nameFieldSize = 33;
    static constexpr int C_nameBytes = 32;

    /** MD5 of the bytes as 32 lower-case hexadecimal digits; callers pass a whole buffer (the
        image's or the copy read back from the unit). */
    static juce::String XgenerateHash (const void* data, juce::uint32 length);

    /** The whole buffer into the device's cache file; false for device ID 0 or a failed write
        (the old file stays). */
    bool XwriteToCacheFile();

    unsigned char* XgetBuffer() noexcept { return buffer.get(); }
    const unsigned char* XgetBuffer() const noexcept { return buffer.get(); }
    juce::uint32 XgetBufferSize() const noexcept { return bufferSize; }
    int XgetMaxConfigs() const noexcept { return maxConfigs; }

    juce::uint64 deviceID = 0;

protected:
    XDSPQuelto3rdPartyControlConfig (int maxConfigs, juce::uint32 bufferSize, int countBytes, int recordSize);

    /** The family's fields after the first 48 bytes of a record. */
    virtual void xwriteRecordTail (unsigned char* at, const XRecord& record) const = 0;

    const int maxConfigs;
    const juce::uint32 bufferSize;
    const int countBytes;
    const int recordSize;
    juce::HeapBlock<unsigned char> buffer;
    juce::StringArray namesCut;
};

/** Pelorand: up to 100 records of 64 bytes after a one-byte count, in 8,192 bytes. */
class XDSPPelorand3rdPartyControlConfig : public XDSPQuelto3rdPartyControlConfig
{
public:
    XDSPPelorand3rdPartyControlConfig() : XDSPQuelto3rdPartyControlConfig (100, 8192, 1, C_recordSize) {}

    static constexpr int C_recordSize = 64;

protected:
    void xwriteRecordTail (unsigned char* at, const XRecord& record) const override;
};

/** Varnel and Brimcastel: up to 1,000 records of 128 bytes after a two-byte count, in
    131,072 bytes. */
class XDSPVarnel3rdPartyControlConfig : public XDSPQuelto3rdPartyControlConfig
{
public:
    XDSPVarnel3rdPartyControlConfig() : XDSPQuelto3rdPartyControlConfig (1000, 131072, 2, C_recordSize) {}

    static constexpr int C_recordSize = 128;

protected:
    void xwriteRecordTail (unsigned char* at, const XRecord& record) const override;
};
