/*
 * Parses the datagram, checks the element's tag against the service type and then its id, and
 * fills in the other attributes once those checks have passed.
 */
#include "net/protocols/XBrimcastelAnnouncement.h"

#include "services/XXMLUtility.h"

bool XBrimcastelAnnouncement::XreadAnnouncement (const void* data, size_t size, const juce::String& serviceType,
                                                 XBrimcastelAnnouncement& announcement, juce::String& error)
{
    error = {};
    const auto element = XXMLUtility::XparseXMLData (data, size, error);

    if (element == nullptr || ! XXMLUtility::XtagIs (element.get(), serviceType))
        return false;

    announcement.instanceID = XXMLUtility::XreadText (element.get(), "id");

    // An id of spaces counts as missing. The announcement's instanceID is already overwritten
    // here, so go by the return value.
    if (announcement.instanceID.trim().isEmpty())
    {
        error = "no instance id";
        return false;
    }

    announcement.description = XXMLUtility::XreadText (element.get(), "name");
    announcement.address = XXMLUtility::XreadText (element.get(), "address");
    announcement.port = XXMLUtility::XreadInt (element.get(), "port");
    return true;
}
