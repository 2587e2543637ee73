#include "net/proxies/XDSPProxy.h"

#include "model/logic/XCTLValueKinds.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "services/XLogger.h"

#include <map>
#include <mutex>

std::atomic<bool> XDSPProxy::C_needDSPProxyCleanup { false };
std::atomic<bool> XDSPProxy::C_writesGivenUp { false };

namespace
{
    /** The units marked as not holding the project's design, each with whether a refused write
        to it was logged since it was marked. */
    struct XProjectDesignMarks
    {
        std::mutex lock;
        std::map<juce::uint64, bool> marked;
    };

    XProjectDesignMarks& projectDesignMarks()
    {
        static XProjectDesignMarks marks;
        return marks;
    }
}

void XDSPProxy::XmarkUnitWithoutProjectDesign (juce::uint64 deviceID, bool marked)
{
    auto& marks = projectDesignMarks();
    const std::lock_guard<std::mutex> guard (marks.lock);

    if (marked)
        marks.marked.try_emplace (deviceID, false);
    else
        marks.marked.erase (deviceID);
}

bool XDSPProxy::XholdsProjectDesign (juce::uint64 deviceID)
{
    auto& marks = projectDesignMarks();
    const std::lock_guard<std::mutex> guard (marks.lock);
    return marks.marked.count (deviceID) == 0;
}

XDSPProxy::XDSPProxy() = default;
XDSPProxy::~XDSPProxy() = default;

void XDSPProxy::XobjectInitialize()
{
    XBaseProxy::XobjectInitialize();

    const juce::ScopedLock sl (proxyLock);
    proxyState = C_stateIdle;
    cachedValue = 0;
    unitValue = juce::var();
    unitValueKnown = false;
    unitValueMark = 0;
    unitValueForeign = false;
    valueValid = false;
    parameterID.reset();
}

bool XDSPProxy::XprocessRemoteCommand (int, XProxyCommandType, const juce::Array<juce::var>&)
{
    XLogger::Xlog (XLOG_ERROR, "XDSPProxy->XprocessRemoteCommand: DSPProxy does not support this calling method!");
    return false;
}

bool XDSPProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (! values.isEmpty())
        return XBaseProxy::XperformRemoteCommand (command, values);

    if (command == C_proxyCommandDSPWrite)
    {
        xDSPWrite();
        return true;
    }

    if (command == C_proxyCommandDSPRead)
    {
        xDSPRead();
        readAgainQueued = false;
        return true;
    }

    XLogger::Xlog (XLOG_ERROR, "XDSPProxy->XperformRemoteCommand: DSPProxy does not support this calling method!");
    return false;
}

bool XDSPProxy::XsetProxyOnlineStatus (bool online)
{
    if (! XBaseProxy::XsetProxyOnlineStatus (online))
        return false;

    if (! online)
        valueValid = false;

    sendChangeMessage();

    // Back: a write given up meanwhile may have been taken, so the unit is asked what it holds.
    if (online)
        XreadAgainAfterGivenUp();

    return true;
}

bool XDSPProxy::XawaitsReadAfterGivenUp() const
{
    const juce::ScopedLock sl (proxyLock);
    return readAfterGivenUp;
}

bool XDSPProxy::XreadAgainAfterGivenUp()
{
    if (! xcanReadBack())
        return false;

    {
        const juce::ScopedLock sl (proxyLock);

        // A write pending or running reads after its own window, or makes the read needless.
        if (! readAfterGivenUp || proxyState != C_stateIdle)
            return false;
    }

    if (readAgainQueued.exchange (true))
        return false;

    if (! xstartPoolCommand (C_proxyCommandDSPRead))
    {
        readAgainQueued = false;
        return false;
    }

    return true;
}

void XDSPProxy::XinitializeDSPProxyObject (XDSPParameterID*)
{
    useCount = 0;
}

//==============================================================================
bool XDSPProxy::XupdateNetwork (juce::var& value, bool force, int delay, XWriteFor target)
{
    writeDelay = (delay >= C_defaultWriteDelayMs && delay <= C_maxWriteDelayMs) ? delay : -1;
    const juce::ScopedValueSetter<XWriteFor> forTarget (writeTarget, target);
    return XupdateNetwork (value, force);
}

bool XDSPProxy::XupdateNetwork (juce::var& value, bool force)
{
    const auto unit = xunitID();
    bool refused = false, firstRefusal = false;

    if (writeTarget == XWriteFor::projectDesign)
    {
        auto& marks = projectDesignMarks();
        const std::lock_guard<std::mutex> guard (marks.lock);

        if (auto found = marks.marked.find (unit); found != marks.marked.end())
        {
            refused = true;
            firstRefusal = ! std::exchange (found->second, true);
        }
    }

    if (refused)
    {
        // The project's parameter is not on the unit (it holds no design, or another one in
        // which the same address is another parameter): nothing goes, and the controls show
        // again what the proxy holds.
        if (firstRefusal)
            XLogger::Xlog (XLOG_WARNING, "XDSPProxy->XupdateNetwork: unit " + juce::String::toHexString ((juce::int64) unit)
                                             + " does not hold the project's design; the project's writes to it are refused until it is loaded again");

        sendChangeMessage();
        return false;
    }

    {
        const juce::ScopedLock sl (proxyLock);

        if (! force && XisSameValue (value, cachedValue))
            return true;

        switch (proxyState)
        {
            case C_stateIdle:
            case C_stateWriting:
                cachedValue = value;
                proxyState = C_stateWritePending;
                break;

            case C_stateWritePending:
                cachedValue = value;   // the pending write carries it
                return true;

            default:
                return true;           // a unit value is being announced: dropped
        }
    }

    if (! xstartPoolCommand (C_proxyCommandDSPWrite))
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPProxy->XupdateNetwork: Cannot get processor.");
        return false;
    }

    return true;
}

juce::uint64 XDSPProxy::xunitID() const
{
    return parameterID != nullptr ? parameterID->XgetDevicePhysicalID() : 0;
}

void XDSPProxy::xnoteUnitValue (const juce::var& value)
{
    unitValue = value;
    unitValueKnown = true;
    unitValueMark = XnextValueMark();
    unitValueForeign = ! XholdsProjectDesign (xunitID());
}

bool XDSPProxy::xunitGaveValue() const
{
    return unitValueKnown && ! unitValueForeign && XholdsProjectDesign (xunitID());
}

bool XDSPProxy::XupdateUIObject (juce::var& value)
{
    const juce::ScopedLock sl (proxyLock);
    xnoteUnitValue (value);

    if (XisSameValue (value, cachedValue))
        return true;

    if (proxyState == C_stateUIUpdate)
    {
        cachedValue = value;
    }
    else if (proxyState == C_stateIdle)
    {
        cachedValue = value;
        proxyState = C_stateUIUpdate;

        {
            const juce::ScopedUnlock su (proxyLock);
            sendChangeMessage();
        }

        // A user value that arrived meanwhile was dropped, as it is in state 2.
        proxyState = C_stateIdle;
    }
    else
    {
        // Ignored while the program's own write is pending or in flight: it may be the value
        // the unit held before it took the write, or one changed on the unit meanwhile.
        unitValueInWindow = true;
    }

    return true;
}

void XDSPProxy::XobtainDSPWriteCommandString (juce::var, juce::String& text)
{
    XLogger::Xlog (XLOG_ERROR, "XDSPProxy::XobtainDSPWriteCommandString: obtain string method not defined yet!");
    text = {};
}

void XDSPProxy::XobtainDSPReadCommandString (juce::String& text)
{
    XLogger::Xlog (XLOG_ERROR, "XDSPProxy::XobtainDSPReadCommandString: obtain string method not defined yet!");
    text = {};
}

void XDSPProxy::XreadProxyDSPValueFromNetwork()
{
    if (! xstartPoolCommand (C_proxyCommandDSPRead))
        XLogger::Xlog (XLOG_ERROR, "XDSPProxy->XreadProxyDSPValueFromNetwork: Cannot get processor.");
}

//==============================================================================
juce::var XDSPProxy::XgetCachedValue() const
{
    const juce::ScopedLock sl (proxyLock);
    return cachedValue;
}

bool XDSPProxy::XhasUnitGivenValue() const
{
    const juce::ScopedLock sl (proxyLock);
    return xunitGaveValue();
}

bool XDSPProxy::XgetUnitGivenValue (juce::var& value) const
{
    const juce::ScopedLock sl (proxyLock);

    if (! xunitGaveValue())
        return false;

    value = cachedValue;
    return true;
}

bool XDSPProxy::XgetGoneUnitGivenValue (juce::uint64 givenAfter, juce::var& value) const
{
    const juce::ScopedLock sl (proxyLock);

    if (! xunitGaveValue() || unitValueMark <= givenAfter || proxyState == C_stateWritePending || proxyState == C_stateWriting)
        return false;

    value = unitValue;
    return true;
}

bool XDSPProxy::XgetValueForSource (const XUnitValueSource& source, juce::var& value) const
{
    return source.gone ? XgetGoneUnitGivenValue (source.givenAfter, value) : XgetUnitGivenValue (value);
}

void XDSPProxy::XsetValueValid()
{
    if (! valueValid.exchange (true))
        sendChangeMessage();
}

int XDSPProxy::XgetProxyState() const
{
    const juce::ScopedLock sl (proxyLock);
    return proxyState;
}

bool XDSPProxy::XisSameValue (const juce::var& a, const juce::var& b)
{
    if (a.isBinaryData() || b.isBinaryData())
    {
        const auto* x = a.getBinaryData();
        const auto* y = b.getBinaryData();
        return x != nullptr && y != nullptr && XCTLValues::XsameBytes (*x, *y);
    }

    const auto kind = [] (const juce::var& v)
    {
        return v.isVoid() ? 0 : v.isBool() ? 1 : v.isInt() ? 2 : v.isInt64() ? 3 : v.isDouble() ? 4 : v.isString() ? 5 : 6;
    };

    const auto k = kind (a);

    if (k != kind (b) || k == 6)
        return false;

    return k == 0 || a == b;
}

//==============================================================================
bool XDSPProxy::xrunWriteCycle (const std::function<bool (const juce::var& value)>& send,
                                const std::function<void()>& beforeSend)
{
    // The whole delay, not what is left of it, as the units expect.
    const int delay = writeDelay.load();
    const int distance = delay > C_defaultWriteDelayMs ? delay : C_defaultWriteDelayMs;

    if (lastWriteTime.load() + distance > XProxyClock::XnowMs())
        XProxyClock::XsleepMs (distance);

    lastWriteTime = XProxyClock::XnowMs();
    juce::var value;
    int cycle = 0;

    {
        const juce::ScopedLock sl (proxyLock);

        if (proxyState != C_stateWritePending)
            return true;   // another thread already carried the value

        value = cachedValue;
        proxyState = C_stateWriting;
        cycle = ++writeCycle;
    }

    if (beforeSend)
        beforeSend();

    bool sent = false;

    {
        const juce::ScopedLock sl (sendLock);
        sent = send (value);
    }

    if (sent)
    {
        {
            const juce::ScopedLock sl (proxyLock);
            xnoteUnitValue (value);
            readAfterGivenUp = false;
        }

        XProxyClock::XsleepMs (C_writePauseMs);
    }
    else
    {
        // Given up: what this computer still held to send never reaches the unit, but a
        // request the unit received before the link was given up is applied there, its reply
        // lost. The control shows the last value known until the unit is read again (no newer
        // value of the user's pending), and that value counts as not given by the unit; a kind
        // that cannot read it again shows it unconfirmed (not valid) until the unit sends one.
        const bool canRead = xcanReadBack();

        {
            const juce::ScopedLock sl (proxyLock);

            if (unitValueKnown && proxyState == C_stateWriting && cycle == writeCycle)
                cachedValue = unitValue;

            unitValueKnown = false;
            readAfterGivenUp = canRead;
        }

        if (canRead)
            C_writesGivenUp = true;
        else
            valueValid = false;
    }

    // The next cycle may write (100 ms after this one) while this one still pauses (200 ms):
    // this end leaves that write's state alone.
    if (xendWriteState (cycle))
    {
        bool readBack = false;

        {
            const juce::ScopedLock sl (proxyLock);

            // A newer write already pending reads after its own window instead (or, taken,
            // makes the read of a write given up needless).
            if ((unitValueInWindow || readAfterGivenUp) && proxyState == C_stateIdle)
            {
                unitValueInWindow = false;
                readBack = true;
            }
        }

        // What the unit holds now, once, on a new link: a value it sent before it took the
        // write agrees with the write, one changed on the unit meanwhile (or a write given up
        // that it took) replaces it. A read that fails is made again once the unit is back.
        if (readBack && xcanReadBack())
            xDSPRead();
    }

    return sent;
}

void XDSPProxy::xfinishRead (juce::var value)
{
    {
        const juce::ScopedLock sl (proxyLock);
        readAfterGivenUp = false;
    }

    XupdateUIObject (value);
    XsetProxyOnlineStatus (true);
    XsetValueValid();
    xendWriteState();
}

bool XDSPProxy::xendWriteState (int cycle)
{
    bool ended = false;

    {
        const juce::ScopedLock sl (proxyLock);

        if (proxyState == C_stateIdle || (proxyState == C_stateWriting && (cycle == 0 || cycle == writeCycle)))
        {
            proxyState = C_stateIdle;
            ended = true;
        }
    }

    if (ended)
        sendChangeMessage();

    return ended;
}

void XDSPProxy::xuseCountDroppedToZero()
{
    C_needDSPProxyCleanup = true;
}

bool XDSPProxy::xstartPoolCommand (XProxyCommandType command)
{
    return XProxyProcessorPool::XgetInstance().XsubmitCommand (this, command, {});
}
