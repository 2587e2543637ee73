#include "ids/XDSP3rdPartyParameterID.h"

#include "services/XLogger.h"
#include "services/XNumberScales.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

XDSP3rdPartyParameterID::XDSP3rdPartyParameterID() = default;

//==============================================================================
bool XDSP3rdPartyParameterID::xrebuildMessages()
{
    format.XupdateFraming();
    return format.XconvertStringToBinary (writePattern, writeMessage, writePieces, false)
        && format.XconvertStringToBinary (readPattern, readMessage, readPieces, false)
        && format.XconvertStringToBinary (readResultPattern, readResultMessage, readResultPieces, false);
}

void XDSP3rdPartyParameterID::XsetCheckSumType (int type, bool& changed)
{
    changed = false;

    if (format.checkSumType == type)
        return;

    format.checkSumType = type;

    if (type == X3RDPARTY_CHECKSUM_PRINTABLE || format.checkSumLength < 0)
        format.checkSumLength = 1;

    xrebuildMessages();
    changed = true;
}

void XDSP3rdPartyParameterID::XsetStartByteType (int type, bool& changed)       { xsetFramingField (format.startType, type, changed); }
void XDSP3rdPartyParameterID::XsetEndByteType (int type, bool& changed)         { xsetFramingField (format.endType, type, changed); }
void XDSP3rdPartyParameterID::XsetCheckSumStart (int start, bool& changed)      { xsetFramingField (format.checkSumStart, start, changed); }
void XDSP3rdPartyParameterID::XsetCheckSumLength (int length, bool& changed)    { xsetFramingField (format.checkSumLength, length, changed); }
void XDSP3rdPartyParameterID::XsetStartBytesCustom (juce::uint8 byte, bool& changed) { xsetFramingField (format.customStartByte, byte, changed); }
void XDSP3rdPartyParameterID::XsetEndBytesCustom (juce::uint8 byte, bool& changed)   { xsetFramingField (format.customEndByte, byte, changed); }
void XDSP3rdPartyParameterID::XsetReadEnable (bool enable, bool& changed)       { xsetFramingField (readEnable, enable, changed); }
void XDSP3rdPartyParameterID::XsetStringFormat (int stringFormat, bool& changed) { xsetFramingField (format.stringFormat, stringFormat, changed); }

void XDSP3rdPartyParameterID::XsetDisplayUnit (const juce::String& unit, bool& changed)
{
    changed = displayUnit != unit;
    displayUnit = unit;
}

void XDSP3rdPartyParameterID::XsetWriteRawString (const juce::String& text, bool& changed)
{
    changed = writePattern != text;

    if (changed)
    {
        writePattern = text;
        format.XconvertStringToBinary (writePattern, writeMessage, writePieces, false);
    }
}

void XDSP3rdPartyParameterID::XsetReadRawString (const juce::String& text, bool& changed)
{
    changed = readPattern != text;

    if (changed)
    {
        readPattern = text;
        format.XconvertStringToBinary (readPattern, readMessage, readPieces, false);
    }

    XregenerateProxyKey();
    XregenerateParamKey();
}

void XDSP3rdPartyParameterID::XsetReadResultRawString (const juce::String& text, bool& changed)
{
    changed = readResultPattern != text;

    if (! changed)
        return;

    readResultPattern = text;
    format.XconvertStringToBinary (readResultPattern, readResultMessage, readResultPieces, false);

    if ((juce::int64) readResultMessage.getSize() < (juce::int64) format.readResultValueStart + format.readResultValueLength - 1)
        XsetReadResultValueField (-1, -1);
}

//==============================================================================
juce::String XDSP3rdPartyParameterID::XconvertUIRawToUIString (int decimals, int raw)
{
    return xformatByDecimals (decimals, raw);
}

juce::String XDSP3rdPartyParameterID::XconvertDSPRawToDSPString (int raw) const
{
    return format.valueFormat == X3RDPARTY_VALUE_DECIMAL_TEXT ? XconvertUIRawToUIString (format.decimals, raw) : juce::String (raw);
}

int XDSP3rdPartyParameterID::XconvertDSPDoubleToDSPRaw (double value) const
{
    const bool scaled = format.valueFormat == X3RDPARTY_VALUE_DECIMAL_TEXT && format.decimals >= 1 && format.decimals <= 4;
    return XNumberScales::XheldInt (XNumberScales::Xrounded (value, scaled ? format.decimals : 0));
}

//==============================================================================
juce::int64 XDSP3rdPartyParameterID::XregenerateProxyKey()
{
    unsigned char address[4] = {};

    // The second octet is not kept: its byte holds the marker 0xFF.
    if (XUtility::XconvertStringToIPAddress (IP, address))
        devicePhysicalID = ((juce::uint64) address[0] << 56) | (0xFFull << 48) | ((juce::uint64) address[2] << 40)
                         | ((juce::uint64) address[3] << 32) | (juce::uint32) PORT;
    else
        devicePhysicalID = (0xFFull << 48) | (juce::uint32) PORT;

    const auto& keyed = readMessage.getSize() > 0 ? readMessage : writeMessage;
    proxyKey = (juce::uint64) XUtility::Xgenerate64BitHashForMemoryBlock (keyed);
    return (juce::int64) proxyKey;
}

juce::int64 XDSP3rdPartyParameterID::XgenerateProxyKey()
{
    return proxyKey != C_keyNotComputed ? (juce::int64) proxyKey : XregenerateProxyKey();
}

juce::uint32 XDSP3rdPartyParameterID::XregenerateParamKey()
{
    paramKey = XUtility::Xgenerate32BitHashForMemoryBlock (readMessage);
    return paramKey;
}

juce::uint32 XDSP3rdPartyParameterID::XgenerateParamKey()
{
    return paramKey != C_paramKeyNotComputed ? paramKey : XregenerateParamKey();
}

//==============================================================================
bool XDSP3rdPartyParameterID::XisTheSame (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSP3rdPartyParameterID*> (other);
    return same != nullptr && same->proxyKey == proxyKey;
}

bool XDSP3rdPartyParameterID::XisTheSameDevice (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSP3rdPartyParameterID*> (other);
    return same != nullptr && same->IP == IP;
}

void XDSP3rdPartyParameterID::XcopyFromIDObject (const XDSPParameterID* other)
{
    XDSPParameterID::XcopyFromIDObject (other);
    auto* source = dynamic_cast<const XDSP3rdPartyParameterID*> (other);

    if (source == nullptr || source == this)
        return;

    IP = source->IP;
    PORT = source->PORT;
    TRANSPORT = source->TRANSPORT;
    TCP_KEEP = source->TCP_KEEP;
    PERIODIC_READ = source->PERIODIC_READ;
    WRITE_ENABLE = source->WRITE_ENABLE;
    DSP_MAX = source->DSP_MAX;
    DSP_MIN = source->DSP_MIN;
    WRITE_VALUE_START = source->WRITE_VALUE_START;
    WRITE_VALUE_LENGTH = source->WRITE_VALUE_LENGTH;
    format = source->format;
    readEnable = source->readEnable;
    displayUnit = source->displayUnit;
    writePattern = source->writePattern;
    readPattern = source->readPattern;
    readResultPattern = source->readResultPattern;
    // The framework's copy of an empty block passes a null pointer on; a replacement does not.
    writeMessage.replaceAll (source->writeMessage.getData(), source->writeMessage.getSize());
    readMessage.replaceAll (source->readMessage.getData(), source->readMessage.getSize());
    readResultMessage.replaceAll (source->readResultMessage.getData(), source->readResultMessage.getSize());
    proxyKey = source->proxyKey;
    paramKey = source->paramKey;
    devicePhysicalID = source->devicePhysicalID;
}

//==============================================================================
bool XDSP3rdPartyParameterID::XloadDSPParamXMLAttribute (juce::XmlElement* element)
{
    XDSPParameterID::XloadDSPParamXMLAttribute (element);

    IP = XXMLUtility::XreadText (element, "IP");
    PORT = XXMLUtility::XreadInt (element, "PORT");
    TRANSPORT = XXMLUtility::XreadInt (element, "TRANSPORT");
    TCP_KEEP = XXMLUtility::XreadFlag (element, "TCP_KEEP");
    PERIODIC_READ = XXMLUtility::XreadText (element, "PERIODIC_READ") != XXMLUtility::C_sfalse;
    format.checkSumType = XXMLUtility::XreadInt (element, "CHECK_SUM");

    if (format.checkSumType != X3RDPARTY_CHECKSUM_NONE)
    {
        format.checkSumStart = XXMLUtility::XreadInt (element, "CHECK_SUM_START", -1);
        format.checkSumLength = XXMLUtility::XreadInt (element, "CHECK_SUM_LENGTH", -1);
    }

    WRITE_ENABLE = XXMLUtility::XreadFlag (element, "WRITE_ENABLE");
    readEnable = XXMLUtility::XreadFlag (element, "READ_ENABLE");
    format.stringFormat = XXMLUtility::XreadInt (element, "STRING_FORMAT");
    format.valueFormat = XXMLUtility::XreadInt (element, "VALUE_FORMAT", X3RDPARTY_VALUE_DECIMAL_TEXT);
    DSP_MAX = XXMLUtility::XreadInt (element, "DSP_MAX", 1);
    DSP_MIN = XXMLUtility::XreadInt (element, "DSP_MIN");
    format.decimals = XXMLUtility::XreadInt (element, "DSP_DECIMAL");
    displayUnit = XXMLUtility::XreadText (element, "DSP_UNIT");
    format.startType = XXMLUtility::XreadInt (element, "START_TYPE");
    format.endType = XXMLUtility::XreadInt (element, "END_TYPE");

    if (format.startType == X3RDPARTY_START_CUSTOM)
        format.customStartByte = (juce::uint8) XXMLUtility::XreadInt (element, "START_RAW");

    if (format.endType == X3RDPARTY_END_CUSTOM)
        format.customEndByte = (juce::uint8) XXMLUtility::XreadInt (element, "END_RAW");

    if (WRITE_ENABLE)
    {
        writePattern = XXMLUtility::XreadText (element, "WRITE_RAW");
        WRITE_VALUE_START = XXMLUtility::XreadInt (element, "WRITE_VALUE_START", -1);
        WRITE_VALUE_LENGTH = XXMLUtility::XreadInt (element, "WRITE_VALUE_LENGTH", -1);
    }

    if (readEnable)
    {
        readPattern = XXMLUtility::XreadText (element, "READ_RAW");
        readResultPattern = XXMLUtility::XreadText (element, "READ_RESULT_RAW");
        format.readResultValueStart = XXMLUtility::XreadInt (element, "READ_RESULT_VALUE_START", -1);
        format.readResultValueLength = XXMLUtility::XreadInt (element, "READ_RESULT_VALUE_LENGTH", -1);
    }

    if (! xrebuildMessages())
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyParameterID::XloadDSPParamXMLAttribute: Error re-generating data buffer");

    return true;
}

bool XDSP3rdPartyParameterID::XupdateDSPParamXML (juce::OutputStream* stream)
{
    return xwriteElement (stream, "THIRD_PARTY_CONTROL");
}

bool XDSP3rdPartyParameterID::XupdateDSPParamXMLAttribute (juce::OutputStream* stream)
{
    auto number = [stream] (const char* name, int value) { return XXMLUtility::XappendAttribute (stream, name, juce::String (value)); };
    auto flag = [stream] (const char* name) { return XXMLUtility::XappendAttribute (stream, name, XXMLUtility::C_strue); };
    const auto checked = format.checkSumType != X3RDPARTY_CHECKSUM_NONE;

    return XXMLUtility::XappendEscapedAttribute (stream, "IP", IP)
        && XXMLUtility::XappendAttribute (stream, "PORT", juce::String ((juce::uint32) PORT))
        && number ("TRANSPORT", TRANSPORT)
        && (! TCP_KEEP || flag ("TCP_KEEP"))
        && (PERIODIC_READ || XXMLUtility::XappendAttribute (stream, "PERIODIC_READ", XXMLUtility::C_sfalse))
        && (! checked || (number ("CHECK_SUM", format.checkSumType) && number ("CHECK_SUM_START", format.checkSumStart)
                          && number ("CHECK_SUM_LENGTH", format.checkSumLength)))
        && (! WRITE_ENABLE || flag ("WRITE_ENABLE"))
        && (! readEnable || flag ("READ_ENABLE"))
        && number ("STRING_FORMAT", format.stringFormat)
        && number ("VALUE_FORMAT", format.valueFormat)
        && (DSP_MAX == 1 || number ("DSP_MAX", DSP_MAX))
        && (DSP_MIN == 0 || number ("DSP_MIN", DSP_MIN))
        && (format.decimals == 0 || number ("DSP_DECIMAL", format.decimals))
        && (displayUnit.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "DSP_UNIT", displayUnit))
        && (format.startType == 0 || number ("START_TYPE", format.startType))
        && (format.startType != X3RDPARTY_START_CUSTOM || number ("START_RAW", format.customStartByte))
        && (format.endType == 0 || number ("END_TYPE", format.endType))
        && (format.endType != X3RDPARTY_END_CUSTOM || number ("END_RAW", format.customEndByte))
        && (! WRITE_ENABLE || writePattern.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "WRITE_RAW", writePattern))
        && (! WRITE_ENABLE || WRITE_VALUE_START == -1 || number ("WRITE_VALUE_START", WRITE_VALUE_START))
        && (! WRITE_ENABLE || WRITE_VALUE_LENGTH == -1 || number ("WRITE_VALUE_LENGTH", WRITE_VALUE_LENGTH))
        && (! readEnable || readPattern.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "READ_RAW", readPattern))
        && (! readEnable || readResultPattern.isEmpty()
            || XXMLUtility::XappendEscapedAttribute (stream, "READ_RESULT_RAW", readResultPattern))
        && (! readEnable || format.readResultValueStart == -1 || number ("READ_RESULT_VALUE_START", format.readResultValueStart))
        && (! readEnable || format.readResultValueLength == -1 || number ("READ_RESULT_VALUE_LENGTH", format.readResultValueLength));
}
