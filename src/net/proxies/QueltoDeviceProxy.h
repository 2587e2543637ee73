#pragma once

#include "ids/XDeviceID.h"
#include "net/proxies/QueltoBaseProxy.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Readiness of a unit as the device families define it; 0 until a family sets it. */
using QueltoDeviceReadyStatus = juce::int32;

/** The online counterpart of one unit on the network: its identity record, whether it is
    online and how ready it is, and the answers about its picture and I/O counts. This is the
    part the project devices rely on; the families add their protocols. */
class XDeviceProxy : public XBaseProxy
{
public:
    /** Takes ownership of the identity record (may be null). */
    explicit XDeviceProxy (XDeviceID* record = nullptr) : identity (record) {}
    ~XDeviceProxy() override = default;

    /** Stores the online flag; true when it changed. */
    virtual bool XsetProxyOnlineStatus (bool online);
    bool XgetProxyOnlineStatus() const noexcept { return onlineFlag; }

    /** The unit's identity record, or null. */
    XDeviceID* XgetDeviceIDObject() const noexcept { return identity.get(); }

    /** Replaces the identity record (the old one is deleted). */
    void XsetDeviceIDObject (XDeviceID* record) { identity.reset (record); }

    virtual int XgetNetworkViewGUIObjectID() { return 410000; }
    virtual juce::String XgetDeviceImageName() { return C_defaultDeviceImageName; }

    /** Number of points of a type and direction the unit has; 0 here. */
    virtual int XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior);

    /** Stores the ready status; when it changed, tells the action listeners (C_actionText[1])
        and answers true. */
    bool XsetProxyReadyStatus (QueltoDeviceReadyStatus status);

    QueltoDeviceReadyStatus readyStatus = 0;

    static const juce::String C_defaultDeviceImageName;

private:
    std::unique_ptr<XDeviceID> identity;
    bool onlineFlag = false;

    JUCE_DECLARE_NON_COPYABLE (XDeviceProxy)
};
