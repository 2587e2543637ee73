#include "ids/images/XDSPVarnelNetlist.h"

#include "services/XLogger.h"
#include "services/XUtility.h"

bool XDSPVarnelNetlist::XwriteParameterTarget (const juce::String& target, const juce::String& data)
{
    auto* section = XgetParameterSection();

    if (section == nullptr)
        return false;

    const auto t = (juce::uint32) target.getNumBytesAsUTF8();
    const auto d = (juce::uint32) data.getNumBytesAsUTF8();

    if ((juce::uint64) t + d + 3 > xparameterRoom())
        return false;

    if (! target.startsWith (XUtility::C_ctlTargetPrefix.substring (0, 4)) && ! target.startsWith (XUtility::C_d_bTargetPrefix.substring (0, 4)))
        XLogger::Xlog (XLOG_ERROR, "XUtility::XaddNextStringSegmentToBuffer: Detected writing non CTL and D_B target as string. Warning this can cause error !!!!");

    if (paramWritePos > 0)
        section[paramWritePos - 1] = ';';

    auto* p = section + paramWritePos;
    std::memcpy (p, target.toRawUTF8(), t);
    p += t;
    *p++ = ':';
    std::memcpy (p, data.toRawUTF8(), d);
    p += d;
    *p++ = 0;
    *p++ = '\r';
    paramWritePos += t + d + 3;
    xupdateDataSize();
    return true;
}

bool XDSPVarnelNetlist::XwriteNumericParameterTarget (const juce::String& target, int value)
{
    auto* section = XgetParameterSection();

    if (section == nullptr)
        return false;

    if (! XUtility::XaddNextTargetNumericDataToBuffer (section, C_parameterSectionSize, paramWritePos, target, value))
        return false;

    xupdateDataSize();
    return true;
}

void XDSPVarnelNetlist::XdumpParamSection()
{
    auto* section = XgetParameterSection();

    if (section == nullptr)
        return;

    std::string text;
    xdumpBanner (text, "Perm ID Section");
    xdumpRows (text, buffer.get() + coreAreaSize + C_permIDSection, 4096);
    xdumpBanner (text, "Dynamic ID Section");
    xdumpRows (text, buffer.get() + coreAreaSize + C_dynIDSection, 4096);

    text += "******** Action Trigger section *********** \n";
    const auto* triggers = XgetActionTriggerSection();
    char line[96];

    for (int k = 0; k < 64; ++k)
    {
        text += "     * Channel : " + std::to_string (k) + "\n";

        for (int row = 0; row < 16; ++row)
        {
            const auto* b = triggers + 256 * k + 16 * row;
            std::snprintf (line, sizeof (line), "        %02x %02x %02x %02x  %02x %02x %02x %02x    %02x %02x %02x %02x  %02x %02x %02x %02x\n",
                           b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
            text += line;
        }
    }

    text += "******** Parameter section *********** \n";

    const auto used = juce::jmin (paramWritePos, C_parameterSectionSize);
    unsigned int position = 0;
    auto textOf = [] (const unsigned char* bytes, unsigned int length)
    {
        const auto* c = reinterpret_cast<const char*> (bytes);
        return std::string (c, (size_t) (std::find (c, c + length, '\0') - c));
    };

    // The closing carriage return ends the section.
    while (position < used && section[position] != '\r')
    {
        unsigned char* target = nullptr;
        unsigned char* data = nullptr;
        unsigned int targetLength = 0, dataLength = 0;

        if (! XUtility::XobtainNextTargetDataPairFromBuffer (section, used, position, target, targetLength, data, dataLength))
            break;

        text += target != nullptr ? textOf (target, targetLength) : std::string ("Null Target");
        text += " : ";
        text += data != nullptr ? textOf (data, dataLength) : std::string ("Null Data");
        text += "\n";
    }

    xwriteDumpFile ("DSP_paramDebug.txt", text);
}
