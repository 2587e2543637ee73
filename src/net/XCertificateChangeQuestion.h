#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The question put to the user when a unit is refused because its certificate is not the one
    pinned for it (a unit that was reset, or another device posing as it): once per unit while
    the network runs, with the pinned and the presented fingerprints, through the message boxes
    on the message thread. Accepted, the presented certificate becomes the unit's pin; declined,
    the unit stays refused and is asked about again at the next start. Safe on any thread: the
    asking thread never waits for the answer. */
class XCertificateChangeQuestion
{
public:
    XCertificateChangeQuestion() = delete;

    /** Posts the question for the unit unless it was asked already since the last start. */
    static void XaskOnce (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented);

    /** A new start of the network: every unit may be asked again. */
    static void XforgetAsked();

    /** The question's text (the unit by its MAC address, both fingerprints). */
    static juce::String XgetQuestionText (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented);

    /** A host that answers as the unit, with the certificate it presents. */
    struct Candidate
    {
        juce::String host, fingerprint;
    };

    /** Posts the question of a unit that several hosts answer for with different certificates
        (the caller asks once per contest): the hosts are the choices, each with its fingerprint,
        and Cancel. The one chosen becomes the unit's pin (in place of the pinned one, when the
        unit has one none of them presents); Cancel or a closed box pins nothing. */
    static void XaskWhichHost (juce::uint64 deviceID, const juce::String& pinned, const std::vector<Candidate>& candidates);

    /** That question's text. */
    static juce::String XgetWhichHostText (juce::uint64 deviceID, const juce::String& pinned, const std::vector<Candidate>& candidates);

private:
    /** On the message thread: asks and applies the answer. */
    static void xask (juce::uint64 deviceID, const juce::String& pinned, const juce::String& presented);
    static void xaskWhichHost (juce::uint64 deviceID, const juce::String& pinned, const std::vector<Candidate>& candidates);
};
