/*
 * Puts certificate conflicts to the user and turns the answer into a pin. XaskOnce and
 * XaskWhichHost copy their arguments into a call posted to the message thread and return at once;
 * there xask and xaskWhichHost show the box and pass the answer to XCertificatePinStore. The pin
 * known when the question was posted travels with it, so the store can refuse an answer that a
 * newer pin has overtaken.
 */
#include "net/XCertificateChangeQuestion.h"

#include "net/XCertificatePinStore.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XUtility.h"

#include <juce_events/juce_events.h>

#include <mutex>
#include <set>

namespace XCertificateChangeQuestionDetail
{
    // Guards asked, which transfer threads and a network start may touch at the same time.
    std::mutex lock;
    std::set<juce::uint64> asked;

    // Takes the low 48 bits, highest byte first: for 0x112233445566, i = 0 shifts by 40 and gives
    // 0x11, i = 5 shifts by 0 and gives 0x66.
    juce::String macOf (juce::uint64 deviceID)
    {
        unsigned char mac[6];

        for (int i = 0; i < 6; ++i)
            mac[i] = (unsigned char) (deviceID >> (8 * (5 - i)));

        return XUtility::XconvertMacAddressToString (mac);
    }
}

void XCertificateChangeQuestion::XaskOnce (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented)
{
    using namespace XCertificateChangeQuestionDetail;

    {
        const std::lock_guard<std::mutex> guard (lock);

        // insert tests and marks in one step, so two threads refused for the same unit cannot both
        // post the question.
        if (! asked.insert (deviceID).second)
            return;
    }

    // Asked from a transfer's thread: the answer is awaited by nobody.
    juce::MessageManager::callAsync ([deviceID, pinned, presented] { xask (deviceID, pinned, presented); });
}

void XCertificateChangeQuestion::XforgetAsked()
{
    using namespace XCertificateChangeQuestionDetail;
    const std::lock_guard<std::mutex> guard (lock);
    // A box already open stays open. If the unit is asked about again meanwhile, accepting one
    // answer makes the other's pinned value outdated, and XreplacePin then refuses it.
    asked.clear();
}

juce::String XCertificateChangeQuestion::XgetQuestionText (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented)
{
    return XLiteral::XformatLiteral (XMessageRow::certificateChangedQuestion,
                                     { XCertificateChangeQuestionDetail::macOf (deviceID), pinned, presented });
}

void XCertificateChangeQuestion::xask (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto unit = juce::String (deviceID);

    if (! XMessageBox::XshowYesNoMessage (XgetQuestionText (deviceID, pinned, presented)))
    {
        // The pin is left alone and the unit stays in asked, so the question does not return
        // before XforgetAsked.
        XLogger::Xlog (XLOG_WARNING, "XCertificateChangeQuestion->xask: The changed certificate of unit " + unit
                                         + " was not accepted; the unit stays refused");
        return;
    }

    // The store may have changed while the box was open; XreplacePin acts only if the pin is still
    // the one the user was shown.
    if (XCertificatePinStore::XreplacePin (deviceID, pinned, presented))
        XLogger::Xlog (XLOG_WARNING, "XCertificateChangeQuestion->xask: The new certificate of unit " + unit + " (SHA-256 " + presented
                                         + ") was accepted and pinned in place of " + pinned);
    else
        XLogger::Xlog (XLOG_ERROR, "XCertificateChangeQuestion->xask: The pin of unit " + unit
                                       + " changed while the question was open; nothing replaced");
}

juce::String XCertificateChangeQuestion::XgetWhichHostText (juce::uint64 deviceID, const juce::String& pinned,
                                                           const std::vector<Candidate>& candidates)
{
    juce::StringArray lines;

    for (const auto& candidate : candidates)
        lines.add (candidate.host + " (SHA-256 " + candidate.fingerprint + ")");

    auto text = XLiteral::XformatLiteral (XMessageRow::certificateHostsQuestion,
                                          { XCertificateChangeQuestionDetail::macOf (deviceID), lines.joinIntoString ("\n") });

    if (pinned.isNotEmpty())
        text << "\n\n" << XLiteral::XformatLiteral (XMessageRow::certificateHostsNonePinned, { pinned });

    return text;
}

void XCertificateChangeQuestion::XaskWhichHost (juce::uint64 deviceID, const juce::String& pinned, const std::vector<Candidate>& candidates)
{
    if (candidates.empty())
        return;

    // Asked from the discovery's thread: the answer is awaited by nobody.
    juce::MessageManager::callAsync ([deviceID, pinned, candidates] { xaskWhichHost (deviceID, pinned, candidates); });
}

void XCertificateChangeQuestion::xaskWhichHost (juce::uint64 deviceID, const juce::String& pinned, const std::vector<Candidate>& candidates)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto unit = juce::String (deviceID);
    // Same order as candidates, since the answer is a position in this list.
    juce::StringArray hosts;

    for (const auto& candidate : candidates)
        hosts.add (candidate.host);

    const auto answer = XMessageBox::XshowChoiceMessage (XgetWhichHostText (deviceID, pinned, candidates), hosts);

    if (answer <= 0 || answer > (int) candidates.size())
    {
        XLogger::Xlog (XLOG_WARNING, "XCertificateChangeQuestion->xaskWhichHost: No host was chosen as unit " + unit
                                         + "; none of them is taken while they announce it");
        return;
    }

    // Answers count from 1: answer 1 is candidates[0]. Zero, negative numbers and numbers past the
    // end were turned away above.
    const auto& chosen = candidates[(size_t) answer - 1];
    // A unit without a pin goes through XcheckAndPin, which pins the choice or finds it pinned
    // already; it answers changed, leaving the store's pin alone, if another certificate was
    // pinned while the box was open.
    const bool pinnedNow = pinned.isNotEmpty() ? XCertificatePinStore::XreplacePin (deviceID, pinned, chosen.fingerprint)
                                               : XCertificatePinStore::XcheckAndPin (deviceID, chosen.fingerprint)
                                                     != XCertificatePinStore::Result::changed;

    if (pinnedNow)
        XLogger::Xlog (XLOG_WARNING, "XCertificateChangeQuestion->xaskWhichHost: " + chosen.host + " was chosen as unit " + unit
                                         + "; its certificate (SHA-256 " + chosen.fingerprint + ") is pinned");
    else
        XLogger::Xlog (XLOG_ERROR, "XCertificateChangeQuestion->xaskWhichHost: The pin of unit " + unit
                                       + " changed while the question was open; nothing pinned");
}
