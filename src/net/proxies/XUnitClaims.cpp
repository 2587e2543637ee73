#include "net/proxies/XUnitClaims.h"

#include "net/proxies/XProxyClock.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XMessageRows.h"

#include <juce_events/juce_events.h>

namespace
{
    juce::String unitText (juce::uint64 deviceID)
    {
        return "unit " + juce::String::toHexString ((juce::int64) deviceID);
    }
}

XUnitClaims::XOutcome XUnitClaims::XjudgeAnswer (juce::uint64 deviceID, XDeviceProxy& proxy, const XDeviceID& answer, const juce::String& sender)
{
    if (sender.isEmpty())
        return { XVerdict::asBefore };

    const auto stated = answer.deviceIPString;

    if (sender != stated)
    {
        XLogger::Xlog (XLOG_WARNING, owner + ": an identity answer of " + unitText (deviceID) + " from " + sender + " states "
                                         + XLogger::XoutsideText (stated) + ": not taken");
        return { XVerdict::ignored };
    }

    const auto recordAddress = proxy.XgetDeviceIPAddressString();
    const auto now = XProxyClock::XnowMs();
    const juce::ScopedLock sl (lock);
    auto* claim = xliveClaim (deviceID, proxy.XgetOfflineTimeMs(), now);

    // A claim: a newer one replaces the stored one; the same claimant's answer again is the same.
    if (stated != recordAddress)
    {
        if (claim == nullptr || claim->claimant != stated)
        {
            claim = &claims[deviceID];
            claim->claimant = stated;
            claim->conflict = false;
            XLogger::Xlog (XLOG_WARNING, owner + ": " + unitText (deviceID) + " of " + recordAddress + " answers from " + stated
                                             + ": taken once " + recordAddress + " is unheard for its offline time");
        }

        claim->record = answer.XcloneDeviceID();
    }

    return xheard (deviceID, proxy, recordAddress, stated, claim, now);
}

XUnitClaims::XOutcome XUnitClaims::XjudgeBeat (juce::uint64 deviceID, XDeviceProxy& proxy, const juce::String& sender)
{
    if (sender.isEmpty())
        return { XVerdict::asBefore };

    const auto recordAddress = proxy.XgetDeviceIPAddressString();
    const auto now = XProxyClock::XnowMs();
    const juce::ScopedLock sl (lock);
    return xheard (deviceID, proxy, recordAddress, sender, xliveClaim (deviceID, proxy.XgetOfflineTimeMs(), now), now);
}

XUnitClaims::XOutcome XUnitClaims::xheard (juce::uint64 deviceID, XDeviceProxy& proxy, const juce::String& recordAddress,
                                           const juce::String& heardAt, XClaim* claim, juce::int64 now)
{
    XOutcome outcome;

    if (heardAt == recordAddress)
    {
        proxy.XnoteHeardAtRecordAddress();

        if (claim != nullptr)
            outcome.conflictBegan = xconflict (deviceID, *claim, proxy);

        outcome.verdict = XVerdict::own;
        return outcome;
    }

    if (claim == nullptr || claim->claimant != heardAt)
        return outcome;

    claim->heardMs = now;

    if (! proxy.XisRecordAddressSilent())
        return outcome;

    XLogger::Xlog (XLOG_INFO, owner + ": " + unitText (deviceID) + " follows to " + heardAt + ", " + recordAddress + " unheard");
    outcome.verdict = XVerdict::take;
    outcome.record = std::move (claim->record);
    claims.erase (deviceID);
    return outcome;
}

bool XUnitClaims::XhasClaim (juce::uint64 deviceID) const
{
    const juce::ScopedLock sl (lock);
    return claims.count (deviceID) != 0;
}

bool XUnitClaims::XisInConflict (juce::uint64 deviceID, const juce::String& sender) const
{
    const juce::ScopedLock sl (lock);
    const auto found = claims.find (deviceID);
    return found != claims.end() && found->second.conflict && found->second.claimant == sender;
}

void XUnitClaims::Xforget (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (lock);
    claims.erase (deviceID);
}

XUnitClaims::XClaim* XUnitClaims::xliveClaim (juce::uint64 deviceID, juce::int64 offlineTimeMs, juce::int64 now)
{
    const auto found = claims.find (deviceID);

    if (found == claims.end())
        return nullptr;

    if (now - found->second.heardMs < offlineTimeMs)
        return &found->second;

    XLogger::Xlog (XLOG_INFO, owner + ": the claim of " + found->second.claimant + " on " + unitText (deviceID) + " is forgotten, the host unheard");
    claims.erase (found);
    return nullptr;
}

bool XUnitClaims::xconflict (juce::uint64 deviceID, XClaim& claim, XDeviceProxy& proxy)
{
    if (claim.conflict)
        return false;

    claim.conflict = true;
    const auto name = proxy.XgetDeviceName();
    const auto recordAddress = proxy.XgetDeviceIPAddressString();
    const auto claimant = claim.claimant;
    XLogger::Xlog (XLOG_WARNING, owner + ": " + unitText (deviceID) + " is heard at " + recordAddress + " while " + claimant
                                     + " answers under its ID: kept at " + recordAddress);

    // The box goes up on the message thread; this thread never waits for it.
    juce::MessageManager::callAsync ([name, deviceID, recordAddress, claimant]
    {
        XMessageBox::XshowWarningMessageAsync (XLiteral::XformatLiteral (XMessageRow::unitClaimedFromAnotherAddress,
                                                                         { name, juce::String (deviceID), recordAddress, claimant }));
    });

    return true;
}
