/*
 * Writes and reads a parameter whose messages come from a protocol description, or hands its
 * writes to a Lua driver. Set-up picks the branch from the protocol ID, looks up the four messages
 * and builds one sibling parameter for each proxy field of the write message. A write first
 * collects the siblings' cached values without holding this proxy's locks, then stores and sends
 * them under sendLock. A read only sends its request under the same lock. Set-up must come before
 * either command, since both rely on the pointers it fills.
 */
#include "net/proxies/XDSPGenericProxy.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "ids/XGenericParameterID.h"
#include "model/devices/XDanteDevice.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "thirdparty/XGenericDSPService.h"
#include "thirdparty/XGenericMessage.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

XDSPGenericProxy::XDSPGenericProxy() = default;
XDSPGenericProxy::~XDSPGenericProxy() = default;

namespace
{
    // Null means the parameter has no such message, either because the ID is 0 or because the
    // description does not list it. The commands rely on this: a null write message sends nothing,
    // and a null read message makes a read succeed at once. The proxy does not own the message it
    // gets.
    const XGenericMessageDescription* messageOf (const XGenericProtocolDescription& description, juce::uint32 id)
    {
        if (id == 0 || ! description.messages.contains ((int) id))
            return nullptr;

        return description.messages[(int) id];
    }

    /** The parameter another proxy field of the write message names: this one with the keys
        the field's hard-coded entries give. */
    std::unique_ptr<XDSPGenericParameterID> siblingOf (const XDSPGenericParameterID& parameter, const XGenericFieldDescription* field)
    {
        auto sibling = std::make_unique<XDSPGenericParameterID>();
        sibling->XcopyFromIDObject (&parameter);

        // A field without entries still yields a sibling, an unchanged copy, so that positions in
        // the list keep matching the fields.
        if (field != nullptr && field->fieldProxy != nullptr)
        {
            const auto& entries = *field->fieldProxy;

            for (int i = 0; i < entries.XgetCount(); ++i)
            {
                const auto& bytes = entries.values.getReference (i);
                // Index i picks the type, key number and bytes of one entry from three parallel
                // lists. Keys that no entry names keep the values copied from the original
                // parameter.
                XGenericMessage::XreplaceParamIDKeyAttribute (sibling.get(), entries.dataTypes[i], (unsigned int) entries.keyNumbers[i],
                                                              static_cast<const unsigned char*> (bytes.getData()),
                                                              (unsigned int) bytes.getSize());
            }
        }

        // Must follow the replacements: the copy brought along the original's proxy key, and a
        // lookup with that would not reflect the new keys.
        sibling->XregenerateProxyKey();
        return sibling;
    }
}

bool XDSPGenericProxy::xisProtocol() const noexcept   { return XGenericProtocolDefinition::XisProtocolID (protocolDefinitionID); }
bool XDSPGenericProxy::xisLuaDriver() const noexcept  { return XDanteLuaDevice::XisLuaDriverID (protocolDefinitionID); }

void XDSPGenericProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPProxy::XinitializeDSPProxyObject (parameter);
    auto* generic = xtakeParameterCopy<XDSPGenericParameterID> (parameter);

    if (generic == nullptr)
    {
        // Leaves before anything below is touched, so the protocol ID and messages stay as they
        // were and the value is not marked valid.
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->XinitializeDSPProxyObject: Invalid DSP Generic Parameter.");
        return;
    }

    protocolDefinitionID = generic->PROTOCOL;
    // Cleared first so that a second set-up keeps nothing of the former definition; the sibling
    // lists are appended to below and would otherwise grow each time.
    protocolDescription = nullptr;
    writeMessage = writeReplyMessage = readMessage = readReplyMessage = nullptr;
    siblingParameters.clear();
    siblingValues.clear();

    // An ID in the protocol range can still have no definition in the library. protocolDescription
    // then stays null, which both commands test for.
    auto* definition = xisProtocol() ? dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) protocolDefinitionID))
                                     : nullptr;

    if (definition != nullptr)
    {
        protocolDescription = &definition->protocol;
        writeMessage = messageOf (*protocolDescription, generic->WRITE_MSG_ID);
        writeReplyMessage = messageOf (*protocolDescription, generic->WRITE_REPLY_ID);
        readMessage = messageOf (*protocolDescription, generic->READ_MSG_ID);
        readReplyMessage = messageOf (*protocolDescription, generic->READ_REPLY_ID);

        if (writeMessage != nullptr)
        {
            for (auto* field : writeMessage->dynamicProxyFields)
            {
                siblingParameters.push_back (siblingOf (*generic, field));
                // Both lists grow together, so index i means the same field in each. The empty
                // value gives a read sent before the first write as many values as there are
                // fields.
                siblingValues.emplace_back();
            }
        }
    }

    // Generic devices report their values unasked: valid from the start.
    XsetValueValid();
}

XDSPGenericParameterID* XDSPGenericProxy::XgetSiblingParameter (int index) const
{
    // With two siblings, 0 and 1 are valid while -1 and 2 give null. The proxy keeps ownership of
    // what it returns.
    return juce::isPositiveAndBelow (index, (int) siblingParameters.size()) ? siblingParameters[(size_t) index].get() : nullptr;
}

XDSPGenericParameterID* XDSPGenericProxy::xgetGenericParameter() const
{
    return dynamic_cast<XDSPGenericParameterID*> (parameterID.get());
}

//==============================================================================
bool XDSPGenericProxy::xDSPWrite()
{
    auto* parameter = xgetGenericParameter();

    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPWrite: Null parameter ID.");
        return false;
    }

    if (xisProtocol() && protocolDescription == nullptr)
    {
        // The cycle still ends, so a pending value does not hold back unit values.
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPWrite: Invalid protocol.");
        // The failing send takes the cycle's give-up branch. If the unit last gave 3 and the user
        // entered 8, the cached value goes back to 3, and it is marked not valid because nothing
        // can be read back without a description.
        xrunWriteCycle ([] (const juce::var&) { return false; });
        return false;
    }

    // A parameter the protocol only reads, a driver without a processor at the address and an
    // ID of neither range send nothing, but still end their cycle: unit values flow again.
    if (xisProtocol() && writeMessage != nullptr)
    {
        // The second function runs before the cycle takes sendLock. Gathering locks each sibling's
        // proxyLock, so doing it while holding this proxy's own could leave two proxies that name
        // each other waiting forever; sendLock is taken only to swap the finished list in.
        return xrunWriteCycle ([this] (const juce::var& written)
        {
            // The send call takes a changeable reference, so it works on a copy and the value the
            // cycle records stays what was written.
            juce::var value (written);

            if (xsendProtocolMessage (writeMessage, writeReplyMessage, value))
                return true;

            XLogger::Xlog (XLOG_ERROR, protocolDescription->TRANSPORT == X_TRANSPORT_TCP
                                           ? "XDSPGenericProxy->xDSPWrite: Error sending Generic DSP TCP write command"
                                           : "XDSPGenericProxy->xDSPWrite: Error sending Generic DSP UDP write command");
            return false;
        },
        [this] { auto values = xgatherSiblingValues(); const juce::ScopedLock sl (sendLock); siblingValues = std::move (values); });
    }

    if (xisLuaDriver())
    {
        // The object name is the first key when it is a text. The driver manager finds the
        // driver, takes the Lua lock and writes a failed call to the driver's console.
        juce::String objectName;

        if (! parameter->XreadKeyAttr (0, objectName))
            objectName = {};

        // Copied before the cycle starts, so the callback needs nothing from parameterID after the
        // cycle's waits.
        const auto deviceIP = parameter->IP;

        return xrunWriteCycle ([deviceIP, objectName] (const juce::var& value)
        {
            // The script gets text, so a number 5 arrives as "5". The outcome of the call is not
            // looked at, and the cycle records the value as taken.
            XLuaDeviceDriverManager::XcallUIUpdatedCallback (deviceIP, objectName, value.toString());
            return true;
        });
    }

    // True ends the cycle as a taken write and keeps the new value cached; false would restore the
    // last unit value instead.
    return xrunWriteCycle ([] (const juce::var&) { return true; });
}

std::vector<juce::var> XDSPGenericProxy::xgatherSiblingValues() const
{
    // Sized in advance so that a sibling without a proxy leaves an empty slot. If the second of
    // three fails, the third value still sits at index 2, where its field expects it.
    std::vector<juce::var> values (siblingParameters.size());
    auto& manager = XDSPProxyManager::XgetInstance();
    const auto deviceID = parameterID->XgetDevicePhysicalID();

    for (size_t i = 0; i < siblingParameters.size(); ++i)
    {
        auto* sibling = siblingParameters[i].get();

        if (auto proxy = manager.XgetDSPProxy (deviceID, sibling))
        {
            // The cached value includes one the user has just entered for the sibling, even if its
            // own write is still pending.
            values[i] = proxy->XgetCachedValue();
            continue;
        }

        XLogger::Xlog (XLOG_ERROR, "Cannot obtain dynamic DSP Proxy for the following proxy object");
        XUtility::XdumpBuffer ("Parameter Key:", sibling->keyAttributes.XgetBuffer(), sibling->keyAttributes.XgetUsedLength());
        XUtility::XdumpBuffer ("Parameter Other Value:", sibling->deviceAttributes.XgetBuffer(), sibling->deviceAttributes.XgetUsedLength());
    }

    return values;
}

bool XDSPGenericProxy::xsendProtocolMessage (const XGenericMessageDescription* message, const XGenericMessageDescription* reply, juce::var& value)
{
    juce::Array<juce::var*> siblings;

    // These are pointers into siblingValues, so the caller must hold sendLock until the send
    // returns; replacing the list meanwhile would leave them dangling.
    for (auto& sibling : siblingValues)
        siblings.add (&sibling);

    if (protocolDescription->TRANSPORT == X_TRANSPORT_TCP)
        return XGenericDSPService::XsendDSPTCPCommand (protocolDescription, message, reply, xgetGenericParameter(), &siblings, value);

    // Unlike TCP, this path passes no reply description.
    if (protocolDescription->TRANSPORT == X_TRANSPORT_UDP)
        return XGenericDSPService::XsendDSPUDPCommand (protocolDescription, message, xgetGenericParameter(), &siblings, value);

    return true;   // no other transport: nothing to send
}

bool XDSPGenericProxy::xDSPRead()
{
    if (! xisProtocol())
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPRead: Does not support DSP read for Lua Driver parameters");
        return false;
    }

    // Nothing to ask for counts as success. The second test matters because a missing protocol
    // also leaves readMessage null, and that case must reach the error below.
    if (readMessage == nullptr && protocolDescription != nullptr)
        return true;

    if (xgetGenericParameter() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPRead: Null parameter ID.");
        return false;
    }

    if (protocolDescription == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPGenericProxy->xDSPRead: Invalid protocol.");
        return false;
    }

    // The reply comes back through the generic service's listeners, not through this call.
    const juce::ScopedLock sl (sendLock);
    juce::var value;

    // A failed send is logged and the result stays true. xfinishRead is not called, as there is no
    // value to hand it yet.
    if (! xsendProtocolMessage (readMessage, readReplyMessage, value))
        XLogger::Xlog (XLOG_ERROR, protocolDescription->TRANSPORT == X_TRANSPORT_TCP
                                       ? "XDSPGenericProxy->xDSPRead: Error sending Generic DSP TCP read command"
                                       : "XDSPGenericProxy->xDSPRead: Error sending Generic DSP UDP read command");

    return true;
}
