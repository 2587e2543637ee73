#include "definitions/XLuaDeviceDriverDefinition.h"

// The script a new driver starts with: every function the controller calls, each with a
// comment block that says what calls it.
const juce::String XLuaDeviceDriverDefinition::C_scriptTemplate = juce::String::fromUTF8 (R"lua(----------------------------------------------------------------------------------
-- LuaDriverInitialization
-- Called by the controller once, when the driver starts for a device.
-- id: the driver's processor ID, ip: the device's IP address,
-- deviceParamTable: the device parameters of the driver, by name.
----------------------------------------------------------------------------------
function LuaDriverInitialization(id, ip, deviceParamTable)
  G_driverID = id
  G_deviceIP = ip
  -- Device parameters are read by their names, for example:
  -- local userName = deviceParamTable['UserName']
  XZidadidLog(G_driverID, 'Starting Lua Script initialization for processor ID : ' .. string.format('%d', G_driverID) .. ' Device IP : ' .. G_deviceIP .. '\n')
  -- Start the network servers and clients of the driver here.
  -- Start the timers of the driver here.
  return
end

----------------------------------------------------------------------------------
-- LuaTCPServerConnectionCreatedCallback
-- Called by the controller when a client connects to a TCP server of the driver.
----------------------------------------------------------------------------------
function LuaTCPServerConnectionCreatedCallback(serverId, connectionId)
  G_connectionID = connectionId
  XZidadidLog(G_driverID, 'In LuaTCPServerConnectionCreatedCallback' .. ' server ID : ' .. string.format('%d', serverId) .. ' Connection ID : ' .. string.format('%d', connectionId) .. '\n')
  return
end

----------------------------------------------------------------------------------
-- LuaTCPServerConnectionClosedCallback
-- Called by the controller when a connection to a TCP server of the driver closes.
-- A closed connection is only detected when the server has an idle time-out.
----------------------------------------------------------------------------------
function LuaTCPServerConnectionClosedCallback(serverId, connectionId)
  G_connectionID = 0
  XZidadidLog(G_driverID, 'In LuaTCPServerConnectionClosedCallback' .. ' server ID : ' .. string.format('%d', serverId) .. ' connection ID : ' .. string.format('%d', connectionId) .. '\n')
  return
end

----------------------------------------------------------------------------------
-- LuaTCPServerMessageReceivedCallback
-- Called by the controller when a TCP server of the driver receives data.
----------------------------------------------------------------------------------
function LuaTCPServerMessageReceivedCallback(serverId, connectionId, receivedData)
  XZidadidLog(G_driverID, 'In LuaTCPServerMessageReceivedCallback' .. ' server ID : ' .. string.format('%d', serverId) .. ' connection ID : ' .. string.format('%d', connectionId) .. '\n')
  XZidadidLog(G_driverID, receivedData .. '\n')
  return
end

----------------------------------------------------------------------------------
-- LuaTCPClientMessageReceivedCallback
-- Called by the controller when a TCP client of the driver receives data.
----------------------------------------------------------------------------------
function LuaTCPClientMessageReceivedCallback(clientId, receivedData)
  XZidadidLog(G_driverID, 'In LuaTCPClientMessageReceivedCallback' .. ' client ID : ' .. string.format('%d', clientId) .. '\n')
  XZidadidLog(G_driverID, receivedData .. '\n')
  return
end

----------------------------------------------------------------------------------
-- LuaUDPServerMessageReceivedCallback
-- Called by the controller when a UDP server of the driver receives data.
----------------------------------------------------------------------------------
function LuaUDPServerMessageReceivedCallback(serverId, receivedData)
  XZidadidLog(G_driverID, 'In LuaUDPServerMessageReceivedCallback' .. ' server ID : ' .. string.format('%d', serverId) .. '\n')
  XZidadidLog(G_driverID, receivedData .. '\n')
  return
end

----------------------------------------------------------------------------------
-- LuaUIUpdatedCallback
-- Called by the controller when a control of the driver's panel changes.
----------------------------------------------------------------------------------
function LuaUIUpdatedCallback(objectName, strData)
  XZidadidLog(G_driverID, 'In LuaUIUpdatedCallback' .. ' processor ID : ' .. string.format('%d', G_driverID) .. '\n')
  XZidadidLog(G_driverID, 'In LuaUIUpdatedCallback' .. ' ObjectName : ' .. objectName .. '\n')
  XZidadidLog(G_driverID, 'In LuaUIUpdatedCallback' .. ' Data : ' .. strData .. '\n')
  return
end

----------------------------------------------------------------------------------
-- LuaTimerCallback
-- Called by the controller each time a timer of the driver expires.
----------------------------------------------------------------------------------
function LuaTimerCallback()
  XZidadidLog(G_driverID, 'In LuaTimerCallback\n')
  return
end

)lua");
