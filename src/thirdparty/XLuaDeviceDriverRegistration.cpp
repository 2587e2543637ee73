#include "thirdparty/XLuaDeviceDriverManager.h"

#include "services/XLogger.h"

bool XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing (const juce::String& ipAddress, const XLuaDeviceDriverDefinition*,
                                                                  XDeviceGenericParameterID*, juce::String& message)
{
    XLogger::Xlog (XLOG_WARNING, "XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing: Lua driver runtime not available. Device at "
                                     + ipAddress + " NOT registered!");
    message << "Lua driver runtime not available. Device at " << ipAddress << " cannot be controlled yet.\n";
    return false;
}
