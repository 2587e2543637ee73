#pragma once

#include <juce_core/juce_core.h>

/** The computer's own unit roles, as the settings ask for them: a Pelorand PC panel
    (PELORAND_PC_PANEL_ROLE) and a Varnel unit (VARNEL_UNIT_ROLE). Each role opens listening
    ports of the running family service and makes the PC announce itself; a role that is off
    listens on nothing. Without running services (offline) nothing happens: the settings act at
    the next online start. Message thread. */
struct XUnitRoles
{
    /** Switches each running service's role on or off as the settings hold it. A role whose
        port cannot be opened stays off and its port is added to failedPorts; false when any
        role asked for stayed off so. */
    static bool XapplySettings (juce::Array<int>& failedPorts);

    /** The warning that lists the ports a service could not open ("Error on setting server on
        the following Network Ports", each port on its own line); nothing without a port. */
    static void XshowPortNotice (const juce::Array<int>& failedPorts);

    /** The warning that another program holds the units' ports, which this program opened as
        well (each port on its own line): the units' replies may reach that program instead;
        nothing without a port. */
    static void XshowSharedPortsNotice (const juce::Array<int>& sharedPorts);
};
