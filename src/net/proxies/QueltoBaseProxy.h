#pragma once

#include <juce_events/juce_events.h>

/** The numbered remote commands of the proxies. */
enum XProxyCommandType : juce::int32
{
    C_proxyCommandLoadDesign = 13,          // keeps what the unit already holds
    C_proxyCommandForceLoadDesign = 14,
    C_proxyCommandLoadPanelConfig = 17,     // PC and touch panels, with their images
    C_proxyCommandLoadMiniPanelConfig = 18,
    C_proxyCommandLoadControlConfig = 19,   // Varnel control units, touch-panel units and wall controllers
    C_proxyCommandLoadSiteManager = 20,
    C_proxyCommandRecallPreset = 21,
    C_proxyCommandDSPWrite = 100,
    C_proxyCommandDSPRead = 101
};

/** The events a proxy tells its action listeners, each the one letter of C_actionText. */
enum XProxyActionType : juce::int32
{
    C_proxyActionIdentityChanged = 0,
    C_proxyActionReadyStatus = 1,
    C_proxyActionOnlineStatus = 2,
    C_proxyActionCount = 42
};

/** What every proxy of the program offers: remote commands, carried out by the proxy families,
    and the action messages its listeners receive. */
class XBaseProxy : public juce::ActionBroadcaster
{
public:
    XBaseProxy() = default;
    ~XBaseProxy() override = default;

    /** Mode 0 starts the command on a pool thread and answers whether it was accepted; mode 1
        runs it on the caller's thread and answers its result. The values (at most ten) hold
        their own references to the images they carry until the command has run. A proxy that
        knows no such command (this base) accepts nothing. */
    virtual bool XprocessRemoteCommand (int mode, XProxyCommandType command, const juce::Array<juce::var>& values);

    static constexpr int C_maxCommandValues = 10;
    /** "a" to "z", then "A" to "P", indexed by XProxyActionType. */
    static const juce::String C_actionText[C_proxyActionCount];

    JUCE_DECLARE_NON_COPYABLE (XBaseProxy)
};
