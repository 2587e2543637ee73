#include "thirdparty/XGenericDSPService.h"

#include "services/XLogger.h"

bool XGenericDSPService::XregisterGenericProtocolProcessing (const juce::String& ipAddress, const XGenericProtocolDescription*,
                                                             XDeviceGenericParameterID*, juce::String& message)
{
    XLogger::Xlog (XLOG_WARNING, "XGenericDSPService::XregisterGenericProtocolProcessing: Generic control service not available. Device at "
                                     + ipAddress + " NOT registered!");
    message << "Generic control service not available. Device at " << ipAddress << " cannot be controlled yet.\n";
    return false;
}
