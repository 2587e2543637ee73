#pragma once

#include "ids/XDSPParameterID.h"
#include "net/proxies/QueltoDeviceProxy.h"
#include "net/proxies/XUnitValueSource.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** The online counterpart of one parameter of one unit. The base owns the value path every
    kind shares:

    - user to unit (XupdateNetwork, message thread): an equal value is dropped; otherwise it
      becomes the cached value and a pool thread writes it (command 100). While a write is
      pending later values only replace the cached value, so a burst ends in one or a few
      messages carrying the newest value; writes start at least 100 ms (or the control's
      101-2000 ms delay) apart and are followed by a 200 ms pause during which unit values are
      ignored, so a periodic read of the old value does not make the control jump back; a unit
      value other than the one being written that arrives in that window may also be a change
      made on the unit meanwhile, so a proxy that can read its parameter reads it once after
      the pause and takes the answer as a unit value;
    - unit to user (XupdateUIObject, any thread): the value is cached and a change message sent;
    - reads (XreadProxyDSPValueFromNetwork): a pool thread asks the unit (command 101).

    The kind's xDSPWrite / xDSPRead carry the family's message. Users hold a use of the proxy
    (XProxyHold); at 0 uses the manager's next tick deletes it. proxyLock guards proxyState and
    cachedValue and is never held while sending, sleeping or broadcasting. */
class XDSPProxy : public XBaseProxy
{
public:
    XDSPProxy();
    ~XDSPProxy() override;

    /** State 0, value integer 0, not valid, no parameter, offline. */
    void XobjectInitialize() override;

    /** DSP proxies are driven through XupdateNetwork and reads only: refused (logged). */
    bool XprocessRemoteCommand (int mode, XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** 100 runs xDSPWrite, 101 xDSPRead (true whatever they report); others are refused. */
    bool XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values) override;

    /** Going offline forgets that the unit confirmed the value; a change is announced. */
    bool XsetProxyOnlineStatus (bool online) override;

    /** The unit the parameter belongs to. */
    juce::uint64 XgetPoolUnitID() const override { return xunitID(); }

    //==============================================================================
    /** Copies the parameter address (kinds check its class). The base only resets the uses. */
    virtual void XinitializeDSPProxyObject (XDSPParameterID* parameter);

    /** A copy of the unit's identity record, looked up (counted) in its family's manager at
        each call; null when no manager knows the unit. The proxy keeps no pointer into it. */
    virtual std::unique_ptr<XDeviceID> XgetDeviceIDCache() { return nullptr; }

    /** Nothing is cached any more; kept for the removal paths that call it. */
    virtual void XclearDeviceIDCache() {}

    /** Whose design a write is made in. */
    enum class XWriteFor
    {
        projectDesign,   // the project's controls and control logic
        unitsDesign      // a live window built from the design the unit holds now, which checks that itself
    };

    /** The user-to-unit entry of the project's controls. Refused while the unit is marked as not
        holding the project's design (XmarkUnitWithoutProjectDesign): nothing is sent, the
        refusal is logged once per mark, the controls are told to show the proxy's value again,
        and the result is false. */
    virtual bool XupdateNetwork (juce::var& value, bool force);

    /** As above with the control's delay between writes: 100-2000 ms is kept, anything else
        means the default. A write for the unit's own design is not refused by the mark. */
    bool XupdateNetwork (juce::var& value, bool force, int delay, XWriteFor target = XWriteFor::projectDesign);

    /** The units that hold no design, or not the one the project loaded to them, as the project
        window found them while online (any thread). While a unit is marked the project's writes
        to it are refused, and no value read from it or written to it counts as given by it
        (XhasUnitGivenValue), then or later. */
    static void XmarkUnitWithoutProjectDesign (juce::uint64 deviceID, bool marked);
    static bool XholdsProjectDesign (juce::uint64 deviceID);

    /** The unit-to-user entry; always true. */
    virtual bool XupdateUIObject (juce::var& value);

    /** The text of the message that would write the value / read the parameter. */
    virtual void XobtainDSPWriteCommandString (juce::var value, juce::String& text);
    virtual void XobtainDSPReadCommandString (juce::String& text);

    /** Starts a read on a pool thread (command 101). */
    void XreadProxyDSPValueFromNetwork();

    //==============================================================================
    juce::var XgetCachedValue() const;
    bool XisValueValid() const noexcept { return valueValid.load(); }

    /** Whether the unit gave this parameter its value: the unit reported it, answered a read of
        it or took the program's write of it (unitValueKnown) while it held the project's design,
        still holds it, and nothing has made that value unknown since. The one rule by which a unit's value replaces the project's: going back
        to design mode with "Save" and the design export from a unit take the values it holds
        and keep their own where it is false. */
    bool XhasUnitGivenValue() const;

    /** The value as the program holds it, when XhasUnitGivenValue (both under one hold of the
        proxy's lock); false, value untouched, otherwise. */
    bool XgetUnitGivenValue (juce::var& value) const;

    /** For a unit that went offline: the value it last gave (not the cached one, which may be
        a write it never took), when it gave it after the mark and XhasUnitGivenValue holds, and
        no write is pending or running (the unit may never have taken it). False, value
        untouched, otherwise. Reads nothing from the network. */
    bool XgetGoneUnitGivenValue (juce::uint64 givenAfter, juce::var& value) const;

    /** The value the source takes from this proxy: XgetUnitGivenValue for a unit online,
        XgetGoneUnitGivenValue for one gone. */
    bool XgetValueForSource (const XUnitValueSource& source, juce::var& value) const;

    /** Marks the value as confirmed by the unit; the first time announces a change. */
    void XsetValueValid();

    int XgetProxyState() const;
    int XgetWriteDelay() const noexcept { return writeDelay.load(); }

    /** The proxy's own parameter address (null before XinitializeDSPProxyObject). */
    XDSPParameterID* XgetParameterID() const noexcept { return parameterID.get(); }

    /** Whether two values have the same type and content (bytes compared for binary values);
        an integer 1 and a double 1.0 differ. */
    static bool XisSameValue (const juce::var& a, const juce::var& b);

    /** Marks tell a read of all of a unit's values from the values the unit pushed meanwhile, by
        arrival: such a read takes a mark when its reply for a value arrives (XnextValueMark) and
        leaves alone every proxy that took a pushed value after that (XtookPushedValueSince). Over
        a slow link a read takes seconds, and a push may come before or after the reply; one that
        came before, however delayed or lost, gives way to the reply. Each value the unit gives
        is marked too, so that a project can take, from a unit gone offline, only what it gave
        after the project's load ended (XgetGoneUnitGivenValue). */
    static juce::uint64 XnextValueMark() noexcept { return ++C_valueMarks; }
    void XmarkPushedValue() noexcept { pushedValueMark = XnextValueMark(); }
    bool XtookPushedValueSince (juce::uint64 mark) const noexcept { return pushedValueMark.load() > mark; }

    /** Raised whenever some proxy's use count drops to 0; the manager's tick collects. */
    static std::atomic<bool> C_needDSPProxyCleanup;

    /** Raised when a write is given up; the manager's tick asks the unit again
        (XreadAgainAfterGivenUp) until every such value was read. */
    static std::atomic<bool> C_writesGivenUp;

    /** Whether a write was given up and its value not read again since (the unit may hold it). */
    bool XawaitsReadAfterGivenUp() const;

    /** Reads the value again on a pool thread when a write was given up, nothing else runs and
        no such read is queued already; false when none was started. */
    bool XreadAgainAfterGivenUp();

    static constexpr int C_defaultWriteDelayMs = 100;
    static constexpr int C_maxWriteDelayMs = 2000;
    static constexpr int C_writePauseMs = 200;

    enum XProxyState : int
    {
        C_stateIdle = 0,
        C_stateWritePending = 1,
        C_stateUIUpdate = 2,
        C_stateWriting = 3
    };

    mutable juce::CriticalSection proxyLock;

protected:
    /** The design the write under way is made in (kinds that take writes themselves). */
    XWriteFor xwriteTarget() const noexcept { return writeTarget; }

    virtual bool xDSPWrite() = 0;
    virtual bool xDSPRead() = 0;

    /** Whether xDSPRead asks the unit for the value (kinds that cannot read say no). */
    virtual bool xcanReadBack() const { return false; }

    /** The timing frame of every write: waits the delay, takes the pending value (state 3),
        runs send with it under the send lock, pauses 200 ms and ends the cycle. A failed send
        ends the cycle too, so unit values flow again, and puts back the unit's last known value
        (no newer value pending); as the unit may have taken the request before its link was
        given up, the value then counts as not given by the unit (unitValueKnown false) until it
        is read again, at once on a new link and, failing that, at each network tick and when
        the unit is back online, until the unit answers; kinds that cannot read show it
        unconfirmed (not valid) until the unit sends one. When the cycle ends the
        write window and another unit value came in it, the parameter is read once
        (xcanReadBack kinds).
        beforeSend runs between taking the value and the send lock (work that takes other
        proxies' locks, which must not nest in it). */
    bool xrunWriteCycle (const std::function<bool (const juce::var& value)>& send,
                         const std::function<void()>& beforeSend = {});

    /** The end of a successful read: the value, online, valid, and the write state back to idle. */
    void xfinishRead (juce::var value);

    /** Back to idle from 0 or 3, announcing the end of the cycle; other states stay. A write
        cycle passes its number and ends only its own write (0: whatever write runs). Whether
        it ended. */
    bool xendWriteState (int cycle = 0);

    /** Makes the proxy's own copy of the parameter when it is an IDType: the copy, or null
        (nothing changed) for another kind. */
    template <typename IDType>
    IDType* xtakeParameterCopy (XDSPParameterID* parameter)
    {
        auto* typed = dynamic_cast<IDType*> (parameter);

        if (typed == nullptr)
            return nullptr;

        auto copy = std::make_unique<IDType>();
        copy->XcopyFromIDObject (typed);
        auto* raw = copy.get();
        parameterID = std::move (copy);
        return raw;
    }

    void xuseCountDroppedToZero() override;

    /** Holds one message exchange of this proxy at a time. */
    juce::CriticalSection sendLock;

    std::unique_ptr<XDSPParameterID> parameterID;

    /** Guarded by proxyLock. */
    int proxyState = C_stateIdle;
    /** The write cycle that set the writing state last (proxy lock). */
    int writeCycle = 0;
    /** A unit value other than the pending or written one came while a write was pending or
        in flight (proxy lock); the cycle that ends the window reads the parameter. */
    bool unitValueInWindow = false;
    juce::var cachedValue { 0 };
    /** What the unit holds as far as the proxy knows (its last value reported, or the last
        write it took), shown again when a write fails (proxy lock). */
    juce::var unitValue;
    bool unitValueKnown = false;
    /** The value mark (XnextValueMark) taken when the unit gave unitValue (proxy lock). */
    juce::uint64 unitValueMark = 0;
    /** The unit value came while the unit was marked as not holding the project's design
        (proxy lock): it is the value of another design's parameter, or of none. */
    bool unitValueForeign = false;
    /** A write was given up: the unit may have taken it, so its value is read again once it
        answers (a newer write it takes makes that needless) (proxy lock). */
    bool readAfterGivenUp = false;

private:
    bool xstartPoolCommand (XProxyCommandType command);

    /** The write target of the call under way (message thread): XupdateNetwork with a target
        sets it around its call of the virtual entry, which checks the project's design. */
    XWriteFor writeTarget = XWriteFor::projectDesign;

    /** The unit of the proxy's parameter (0 before XinitializeDSPProxyObject). */
    juce::uint64 xunitID() const;

    /** Records a value the unit gave (proxy lock held): known, when (its value mark), and
        whether it came from another design than the project's. */
    void xnoteUnitValue (const juce::var& value);

    /** XhasUnitGivenValue's rule, with the proxy lock held. */
    bool xunitGaveValue() const;

    static inline std::atomic<juce::uint64> C_valueMarks { 0 };
    std::atomic<juce::uint64> pushedValueMark { 0 };
    std::atomic<bool> valueValid { false };
    std::atomic<bool> readAgainQueued { false };
    std::atomic<int> writeDelay { -1 };
    std::atomic<juce::int64> lastWriteTime { 0 };

    JUCE_DECLARE_NON_COPYABLE (XDSPProxy)
};

using XDSPProxyHold = XProxyHold<XDSPProxy>;
