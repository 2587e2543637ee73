#pragma once

#include <functional>

#include "dialogs/setup/XDeviceSetupScreen.h"
#include "ids/XIP232DeviceID.h"

#include <array>
#include <optional>

/** What the IP-to-serial tabs share. */
namespace IP232Setup
{
    /** A copy of the box's record held by its proxy (the record the tabs change and send); null
        when the proxy holds none. */
    XIP232DeviceID::Ptr XcopyRecordOf (const XDeviceProxy* proxy);

    /** The port typed in a field: its leading decimal number (white space and a sign allowed
        before it, 0 without one); an empty result when that is not 1 to 65535. */
    std::optional<juce::uint16> XreadPort (const juce::String& text);

    /** The modal warning of a refused address or port. */
    void XwarnInvalidAddress();

    /** Sends the configuration to the box (command 22 on the processor pool) without waiting;
        the information box says whether it was sent once the send has ended ("successful"
        means sent: the box answers nothing), and showUnit runs when it was not. False, with the
        failure message at once, when the send could not start. */
    bool XsendConfiguration (XPhysicalDevice* unit, XIP232DeviceID* configuration, std::function<void()> showUnit);
}

/** The Network tab of an IP-to-serial box: its IP address, Ethernet port, subnet mask and
    gateway. A change goes to the box as a whole new configuration (the box's other settings
    unchanged in it). The fields follow the unit's reports except while they are edited. */
class XIP232DeviceSetupNetworkScreen : public XDeviceSetupScreen,
                                       public juce::TextEditor::Listener
{
public:
    XIP232DeviceSetupNetworkScreen();

    void XactivateScreen (XPhysicalDevice* unit) override;
    void XdeActivateScreen() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { xupdateNetworkDataFromProxy(); }
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the unit's current values (not while editing). */
    void xupdateNetworkDataFromProxy();

    enum Field { ipField, portField, maskField, gatewayField, fieldCount };

    XIP232DeviceID::Ptr workingCopy;
    bool groupShown = false;
    int groupTop = 0;
    bool editing = false;
    std::array<juce::TextEditor, fieldCount> fields;
    juce::TextButton changeButton, applyButton, cancelButton;
    juce::uint16 pendingPort = 0;
    unsigned char pendingIP[4] = {}, pendingMask[4] = {}, pendingGateway[4] = {};

private:
    /** Checks one field; a bad value is warned of and replaced by the unit's (the pending port
        for the port). True when it is good; the pending value then holds it. */
    bool xcheckField (Field field);

    /** Ends the edit: fields read-only, the Change button back. */
    void xendEdit();

    /** The unit's address of a field: its proxy's, zeros without one. */
    std::array<unsigned char, 4> xunitAddress (Field field) const;
};
