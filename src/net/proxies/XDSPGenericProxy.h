#pragma once

#include "net/proxies/XDSPProxy.h"

#include <memory>
#include <vector>

class XDSPGenericParameterID;
class XGenericMessageDescription;
class XGenericProtocolDescription;

/** The DSP proxy of a device controlled through a generic protocol description or a Lua
    driver, chosen by the parameter's PROTOCOL. A protocol's messages go through the generic
    service; a write message also carries the current values of the sibling parameters its
    proxy fields name. A driver's script is told of each write through its
    LuaUIUpdatedCallback and cannot be read. The proxy counts as holding a valid value from
    creation; values come back through the generic service or the driver. The protocol parts
    are fixed when the proxy is set up: a library reloaded later is not seen. */
class XDSPGenericProxy : public XDSPProxy
{
public:
    XDSPGenericProxy();
    ~XDSPGenericProxy() override;

    void XinitializeDSPProxyObject (XDSPParameterID* parameter) override;

    /** The parameter IDs of the write message's proxy fields, in field order (the values of
        their proxies go into each write). */
    int XgetSiblingParameterCount() const { return (int) siblingParameters.size(); }
    XDSPGenericParameterID* XgetSiblingParameter (int index) const;

protected:
    bool xDSPWrite() override;
    bool xDSPRead() override;
    /** A protocol parameter with a read message; the answer comes through the generic service. */
    bool xcanReadBack() const override { return xisProtocol() && protocolDescription != nullptr && readMessage != nullptr; }

private:
    XDSPGenericParameterID* xgetGenericParameter() const;

    /** The current values of the sibling proxies (made when missing), in field order. Takes
        the manager's and the siblings' locks: never called under this proxy's locks. */
    std::vector<juce::var> xgatherSiblingValues() const;

    /** Sends a protocol message with the sibling values; under sendLock. */
    bool xsendProtocolMessage (const XGenericMessageDescription* message, const XGenericMessageDescription* reply, juce::var& value);

    bool xisProtocol() const noexcept;
    bool xisLuaDriver() const noexcept;

    juce::int64 protocolDefinitionID = 9999999;
    const XGenericProtocolDescription* protocolDescription = nullptr;
    const XGenericMessageDescription* writeMessage = nullptr;
    const XGenericMessageDescription* writeReplyMessage = nullptr;
    const XGenericMessageDescription* readMessage = nullptr;
    const XGenericMessageDescription* readReplyMessage = nullptr;

    // One parameter per proxy field of the write message; fixed at set-up.
    std::vector<std::unique_ptr<XDSPGenericParameterID>> siblingParameters;
    // The values the last write gathered for those fields; used under sendLock.
    std::vector<juce::var> siblingValues;
};
