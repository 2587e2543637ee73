#include "services/XUtility.h"

#include "services/XLiteral.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace XUtilityValidationDetail
{
    constexpr int zeroAddressMessageRow = 351;
    constexpr int segmentMessageRow = 352;

    bool isZeroAddress (const unsigned char* address) noexcept
    {
        return address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0;
    }

    juce::uint32 toNumber (const unsigned char* a) noexcept
    {
        return ((juce::uint32) a[0] << 24) | ((juce::uint32) a[1] << 16) | ((juce::uint32) a[2] << 8) | (juce::uint32) a[3];
    }

    /** The mask's ones all come first: its zeros, read as a number, are one less than a power
        of two. */
    bool isContiguousMask (juce::uint32 mask) noexcept
    {
        const auto hostBits = ~mask;
        return (hostBits & (hostBits + 1)) == 0;
    }

    int prefixLength (juce::uint32 mask) noexcept
    {
        int length = 0;

        for (auto m = mask; (m & 0x80000000u) != 0; m <<= 1)
            ++length;

        return length;
    }

    /** The message for an address a subnet keeps for itself (its first and last), or empty.
        A /31 holds two hosts and no such address, a /32 one host (RFC 3021). */
    juce::String reservedAddressProblem (const unsigned char* address, juce::uint32 mask)
    {
        const auto hostBits = ~mask;

        if (hostBits < 3)
            return {};

        const auto host = toNumber (address) & hostBits;

        if (host != 0 && host != hostBits)
            return {};

        unsigned char network[4];

        for (int i = 0; i < 4; ++i)
            network[i] = (unsigned char) (address[i] & (unsigned char) (mask >> (24 - 8 * i)));

        return XLiteral::XformatLiteral (host == 0 ? XMessageRow::networkAddressRefused : XMessageRow::broadcastAddressRefused,
                                         { XUtility::XconvertIpAddressToString (address),
                                           XUtility::XconvertIpAddressToString (network) + "/" + juce::String (prefixLength (mask)) });
    }

    struct Version { int major = 0, minor = 0, build = 0; };

    int firstSeparatorFrom (const juce::String& text, int start)
    {
        for (int i = start; i < text.length(); ++i)
            if (XUtility::C_versionSeparatorChar.containsChar (text[i]))
                return i;

        return -1;
    }

    Version readVersion (const juce::String& text)
    {
        Version v;
        const auto s1 = firstSeparatorFrom (text, 0);

        if (s1 < 0)
        {
            v.major = XUtility::XatoiText (text);
            return v;
        }

        v.major = s1 == 0 ? 0 : XUtility::XatoiText (text);
        v.minor = XUtility::XatoiText (text.substring (s1 + 1));

        const auto s2 = firstSeparatorFrom (text, s1 + 1);

        if (s2 >= 0)
            v.build = XUtility::XatoiText (text.substring (s2 + 1));

        return v;
    }

    juce::String clockText (juce::int64 millis)
    {
        return juce::Time (millis).formatted (XUtility::C_timeFormat);
    }

    /** The instants, in seconds since 1970, that a local clock text names: none for a text
        that is not one (or that the clocks skip), two for one of the hour they repeat. */
    std::vector<juce::int64> instantsOfClockText (const juce::String& time)
    {
        const auto text = time.toStdString();
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;

        if (text.size() != 19 || std::sscanf (text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) != 6
            || used != 19)
            return {};

        return XUtility::XinstantsOfLocalTime (year, month, day, hour, minute, second);
    }
}

std::vector<juce::int64> XUtility::XinstantsOfLocalTime (int year, int month, int day, int hour, int minute, int second)
{
    // The fields read as UTC, less each offset from UTC the zone has around that time, is an
    // instant they name where the local time there gives them back. The offsets are those at
    // the fields' readings as standard and as daylight time and a day either side of each, so
    // that an hour repeated by a lasting change of the standard offset (where neither side
    // keeps daylight time) is found twice too.
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;

    // A reading that failed names nothing the local time gives back.
    auto asUTC = fields;
    const auto utcReading = ::timegm (&asUTC);

    const auto givesFields = [&fields] (std::time_t instant)
    {
        std::tm back {};
        return localtime_r (&instant, &back) != nullptr && back.tm_year == fields.tm_year && back.tm_mon == fields.tm_mon
            && back.tm_mday == fields.tm_mday && back.tm_hour == fields.tm_hour && back.tm_min == fields.tm_min
            && back.tm_sec == fields.tm_sec;
    };

    constexpr std::time_t oneDay = 24 * 60 * 60;
    std::vector<juce::int64> instants;

    for (const int daylight : { 0, 1 })
    {
        auto reading = fields;
        reading.tm_isdst = daylight;
        const auto instant = std::mktime (&reading);

        if (instant == (std::time_t) -1)
            continue;

        for (const auto around : { instant, instant - oneDay, instant + oneDay })
        {
            std::tm local {};

            if (localtime_r (&around, &local) == nullptr)
                continue;

            const auto candidate = (juce::int64) (utcReading - (std::time_t) local.tm_gmtoff);

            if (givesFields ((std::time_t) candidate) && std::find (instants.begin(), instants.end(), candidate) == instants.end())
                instants.push_back (candidate);
        }
    }

    std::sort (instants.begin(), instants.end());
    return instants;
}

bool XUtility::XvalidateEthernetSetup (const unsigned char* ip, const unsigned char* gateway,
                                       const unsigned char* mask, bool dhcp, juce::String& message)
{
    using namespace XUtilityValidationDetail;

    if (dhcp)
        return true;

    if (ip == nullptr || gateway == nullptr || mask == nullptr
        || isZeroAddress (ip) || isZeroAddress (gateway) || isZeroAddress (mask))
    {
        message = XLiteral::XgetLiteral (zeroAddressMessageRow);
        return false;
    }

    const auto maskNumber = toNumber (mask);

    if (! isContiguousMask (maskNumber))
    {
        message = XLiteral::XformatLiteral (XMessageRow::subnetMaskNotContiguous, { XconvertIpAddressToString (mask) });
        return false;
    }

    for (int i = 0; i < 4; ++i)
    {
        if (((ip[i] ^ gateway[i]) & mask[i]) != 0)
        {
            message = XLiteral::XgetLiteral (segmentMessageRow);
            return false;
        }
    }

    // Neither the unit nor its gateway can sit on the subnet's own network or broadcast address.
    for (const auto* address : { ip, gateway })
    {
        if (auto problem = reservedAddressProblem (address, maskNumber); problem.isNotEmpty())
        {
            message = problem;
            return false;
        }
    }

    return true;
}

bool XUtility::XisQueltoDanteName (const juce::String& name)
{
    if (name.getNumBytesAsUTF8() != 17)
        return false;

    for (auto position : { 2, 5, 8, 11, 14 })
        if (name[position] != '-')
            return false;

    return true;
}

bool XUtility::Xvalidate3rdPartyControlName (const juce::String& name, juce::String& invalidCharacters)
{
    if (! name.containsAnyOf (C_invalid3rdPartyNameChar))
        return true;

    invalidCharacters = {};

    for (int i = 0; i < C_invalid3rdPartyNameChar.length(); ++i)
        if (name.containsChar (C_invalid3rdPartyNameChar[i]))
            invalidCharacters += C_invalid3rdPartyNameChar[i];

    return false;
}

bool XUtility::XisDoubleNumberString (const juce::String& text)
{
    return text.isNotEmpty()
        && text.containsOnly (C_validDoubleChar)
        && text.lastIndexOf (C_minusSignChar) <= 0
        && text.indexOf (C_decimalChar) == text.lastIndexOf (C_decimalChar);
}

bool XUtility::XisASCIIHexData (const juce::MemoryBlock& block)
{
    for (size_t i = 0; i < block.getSize(); ++i)
    {
        const auto b = (unsigned char) block[i];

        if (b >= 0x80 || b == 0x0a || b == 0x0d)
            return false;
    }

    return true;
}

bool XUtility::XvalidateTimeWithSystemClock (const juce::String& time, bool& ahead)
{
    return XvalidateTimeWithSystemClock (time, ahead, juce::Time::currentTimeMillis());
}

bool XUtility::XvalidateTimeWithSystemClock (const juce::String& time, bool& ahead, juce::int64 nowMs)
{
    using namespace XUtilityValidationDetail;

    // The computer's zone as it is now, also if it changed since the program started.
    XreadLocalTimeZone();

    // The bounds to the second, as the texts of now - 30 s and now + 30 s give them.
    const auto upper = nowMs + 30000, lower = nowMs - 30000;
    const auto instants = instantsOfClockText (time);

    if (instants.empty())
    {
        const auto upperText = clockText (upper), lowerText = clockText (lower);
        ahead = time.compare (upperText) > 0;
        return lowerText.compare (time) < 0 && time.compare (upperText) < 0;
    }

    const auto secondOf = [] (juce::int64 ms) { return (std::time_t) (ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000)); };
    bool within = false;
    ahead = true;

    for (const auto instant : instants)
    {
        within = within || (secondOf (lower) < instant && instant < secondOf (upper));
        ahead = ahead && instant > secondOf (upper);
    }

    ahead = ahead && ! within;
    return within;
}

bool XUtility::XcheckDeviceVersion (const juce::String& required, const juce::String& actual)
{
    using XUtilityValidationDetail::readVersion;

    if (required.isEmpty())
        return true;

    if (actual.isEmpty())
        return false;

    const auto r = readVersion (required);
    const auto a = readVersion (actual);

    if (a.major != r.major)
        return a.major > r.major;

    if (a.minor != r.minor)
        return a.minor > r.minor;

    return a.build >= r.build;
}

void XUtility::XbreakDanteConnectionName (const juce::String& connection, juce::String& device, juce::String& channel)
{
    const auto at = connection.indexOfChar ('@');

    if (at == 0)
    {
        device = {};
        channel = {};
        return;
    }

    device = at < 0 ? connection : connection.substring (at + 1);
    channel = at < 0 ? juce::String() : connection.substring (0, at);
}

void XUtility::XbreakActionEventString (const juce::String& message, juce::String& name, int& value)
{
    const auto at = message.indexOfChar ('@');

    if (at == 0)
    {
        name = message;
        value = 0;
        return;
    }

    name = at < 0 ? juce::String() : message.substring (0, at);
    value = XatoiText (at < 0 ? message : message.substring (at + 1));
}
