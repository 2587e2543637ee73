// Feeds bytes from outside to the reading of a Brimcastel unit's announcement, as the discovery
// list reads every datagram heard on its port: the announcement element and its attributes, then
// the unit and the host its description names, and whether that host may go into a URL.

#include "net/protocols/XBrimcastelAnnouncement.h"
#include "net/protocols/XBrimcastelMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const juce::String serviceType ("QueltoBrimcastelUnit");
    XBrimcastelAnnouncement announcement;
    juce::String error;

    if (! XBrimcastelAnnouncement::XreadAnnouncement (data, size, serviceType, announcement, error))
        return 0;

    // A record always names its instance.
    if (announcement.instanceID.trim().isEmpty())
        __builtin_trap();

    juce::String host;
    (void) XBrimcastelMessage::XparseServiceDescription (announcement.description, host);

    // A host let into a URL holds nothing that could end it early.
    if (XBrimcastelMessage::XisHostText (host) && (host.containsAnyOf ("/?#@:[] \\") || host.isEmpty()))
        __builtin_trap();

    (void) juce::IPAddress (announcement.address);
    return 0;
}
