#pragma once

#include "dante/dante_routing_api/dr_routing.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"
#include "services/XUtility.h"

#include <cstring>

/** Texts the Dante stack hands over (device, channel and label names, error texts), read as
    UTF-8 without reading past their end; null gives the empty text. */
inline juce::String XdanteText (const char* text, size_t limit = 1024)
{
    if (text == nullptr)
        return {};

    return XUtility::XdecodeUTF8 (text, strnlen (text, limit));
}

/** The stack's text of an error code. */
inline juce::String XdanteErrorText (aud_error_t code)
{
    aud_errbuf_t buffer {};
    return XdanteText (aud_error_message (code, buffer));
}

/** The routing API's text of an error code. */
inline juce::String XdanteRoutingErrorText (aud_error_t code)
{
    aud_errbuf_t buffer {};
    return XdanteText (dr_error_message (code, buffer));
}
