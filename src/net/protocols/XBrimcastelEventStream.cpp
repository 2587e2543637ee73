#include "net/protocols/XBrimcastelEventStream.h"

#include "net/protocols/XBrimcastelMessage.h"
#include "services/XLogger.h"

#include <string_view>

namespace XBrimcastelEventStreamDetail
{
    /** Whether a field name read so far, with one more byte, may still be one that is kept. */
    bool mayBeKept (const std::string& name, char next)
    {
        const auto startsWith = [&] (std::string_view field)
        {
            return name.size() < field.size() && field.substr (0, name.size()) == name && field[name.size()] == next;
        };

        return startsWith ("data") || startsWith ("event");
    }
}

void XBrimcastelEventStream::XappendData (const void* bytes, size_t size, const std::function<void (XBrimcastelJSON&)>& onEvent)
{
    const auto* p = static_cast<const char*> (bytes);
    const auto* const end = p + size;

    while (p < end)
    {
        const char c = *p;

        // CR LF ends one line, also when a read cut between the two.
        if (afterCR)
        {
            afterCR = false;

            if (c == '\n')
            {
                ++p;
                continue;
            }
        }

        if (c == '\n' || c == '\r')
        {
            afterCR = c == '\r';
            xendLine (onEvent);
            ++p;
            continue;
        }

        lineEmpty = false;

        if (field == Field::name)
        {
            if (c == ':')
                xfieldNamed (onEvent);
            else if (XBrimcastelEventStreamDetail::mayBeKept (name, c))
                name.push_back (c);
            else
                field = Field::skip;   // a comment, "id", "retry" or a field of no use

            ++p;
            continue;
        }

        // The rest of the line in this piece, in one go.
        const auto* lineEnd = p;

        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;

        if (field != Field::skip)
            xappendValue (p, (size_t) (lineEnd - p));

        p = lineEnd;
    }
}

void XBrimcastelEventStream::xfieldNamed (const std::function<void (XBrimcastelJSON&)>& onEvent)
{
    valueStarted = false;

    if (name == "data")
    {
        field = Field::data;

        if (dropped)
        {
            field = Field::skip;   // the rest of a dropped event is not kept
        }
        else if (hasData)
        {
            if (data.size() + 1 > C_maximumEvent)
                xdropEvent();
            else
                data.push_back ('\n');
        }

        hasData = true;
    }
    else if (name == "event")
    {
        // After data lines, the event before it has ended (as the next event's prefix ended it).
        if (hasData)
            xendEvent (onEvent);

        field = Field::type;
        type.clear();
        typeTooLong = false;
    }
    else
    {
        field = Field::skip;
    }
}

void XBrimcastelEventStream::xendLine (const std::function<void (XBrimcastelJSON&)>& onEvent)
{
    if (field == Field::name)
    {
        if (lineEmpty)
            xendEvent (onEvent);
        else
            xfieldNamed (onEvent);   // a field without a colon has an empty value
    }

    field = Field::name;
    name.clear();
    lineEmpty = true;
    valueStarted = false;
}

void XBrimcastelEventStream::xappendValue (const char* bytes, size_t count)
{
    // One space after the colon belongs to the format, not to the value.
    if (count > 0 && ! valueStarted)
    {
        valueStarted = true;

        if (*bytes == ' ')
        {
            ++bytes;
            --count;
        }
    }

    if (count == 0)
        return;

    if (field == Field::type)
    {
        if (typeTooLong || type.size() + count > C_maximumType)
            typeTooLong = true;
        else
            type.append (bytes, count);

        return;
    }

    if (data.size() + count > C_maximumEvent)
    {
        xdropEvent();
        return;
    }

    data.append (bytes, count);
}

void XBrimcastelEventStream::xdropEvent()
{
    XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XHTTPAsyncMessageHandler: sse event longer than " + juce::String ((juce::uint64) C_maximumEvent)
                                   + " bytes dropped (unit " + juce::String (deviceID) + ")");
    dropped = true;
    field = Field::skip;
    std::string().swap (data);
}

void XBrimcastelEventStream::xendEvent (const std::function<void (XBrimcastelJSON&)>& onEvent)
{
    if (hasData && ! dropped && ! typeTooLong && type == "sse-message")
    {
        XBrimcastelJSON event (data.data(), data.size());

        if (event.value == nullptr)
            XLogger::Xlog (XLOG_ERROR, "XBrimcastelService::XHTTPAsyncMessageHandler: invalid data format: " + XLogger::XoutsideText (event.errorText)
                                           + "; sse event of unit " + juce::String (deviceID) + " dropped");
        else
            onEvent (event);
    }

    // A large event's memory goes with it.
    if (data.capacity() > 65536)
        std::string().swap (data);
    else
        data.clear();

    type.clear();
    hasData = typeTooLong = dropped = false;
}
