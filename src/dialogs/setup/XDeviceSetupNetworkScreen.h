#pragma once

#include "dialogs/setup/XDeviceSetupScreen.h"
#include "services/XMessageBox.h"

class XVarnelDSPDeviceProxy;
class XPelorandDeviceProxy;

/** The Network tab of the maker's units: the control network (addresses, DHCP and, on Varnel
    units, the DNS server), the DNS server (other units), network time and time zone with the
    unit's clock, and the connectivity tests with the UDP loop statistic. Each of the two
    settings groups is shown read-only and follows the unit until its change button starts an
    edit; Apply checks and sends the group, Cancel reads the unit again. Message thread only. */
class XDeviceSetupNetworkScreen : public XDeviceSetupScreen,
                                  public XModalDialogResultListener,
                                  public juce::TextEditor::Listener,
                                  public juce::ComboBox::Listener,
                                  public juce::ActionListener,
                                  public juce::Timer
{
public:
    XDeviceSetupNetworkScreen();
    ~XDeviceSetupNetworkScreen() override;

    void XactivateScreen (XPhysicalDevice* unit) override;
    void XdeActivateScreen() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button* button) override;
    void XmodalDialogResultCallback (int dialogID, int result) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;

    /** The interface selection dialog's ID. */
    static constexpr int C_interfaceDialogID = 1;

    bool networkGroupShown = false, timeGroupShown = false, testGroupShown = false;
    int networkGroupTop = 0, timeGroupTop = 0, testGroupTop = 0;
    bool networkEditing = false, timeEditing = false;
    bool varnelUnit = false;
    bool networkSetupAllowed = false;
    bool statisticRunning = false;

    juce::TextEditor ipField, maskField, gatewayField;
    juce::ToggleButton dhcpSwitch;
    juce::TextEditor networkDNSField;
    juce::TextButton changeNetworkButton, networkApplyButton, networkCancelButton;
    juce::TextEditor timeDNSField;
    juce::ToggleButton ntpSwitch;
    juce::ComboBox timeZoneBox;
    juce::TextEditor customTimeZoneField;
    juce::ToggleButton daylightSavingSwitch;
    juce::TextButton changeTimeButton, timeApplyButton, timeCancelButton;
    juce::TextButton tcpTestButton, udpTestButton, statisticButton;

    unsigned char ipAddress[4] = {}, subnetMask[4] = {}, gateway[4] = {};
    bool dhcp = false;
    unsigned char dnsAddress[4] = {};
    bool ntp = false;
    int timeZoneIndex = 0;
    juce::String timeZoneText;
    bool daylightSaving = false;
    juce::StringArray interfaceList;
    XVarnelDSPDeviceProxy* clockProxy = nullptr; // not owned

private:
    void xupdateNetworkDataFromProxy();
    void xupdateTimeDataFromProxy();
    void xsetNetworkEditorEnableState (bool);
    void xsetTimeEditorEnableState (bool enabled);
    bool xobtainTimeSettingFromUI();

    /** The zone chosen in the box: index, rule and daylight saving (the custom rule for index 0). */
    void xtakeTimeZoneChoice();

    void xapplyNetwork();
    void xleaveNetworkEdit();
    void xapplyTime();
    void xleaveTimeEdit();
    void xstartOrStopStatistic();
    void xsetStatisticButtonText();

    /** Parses an address field into the working copy; a refused text is warned of and the
        unit's value (from unitValue) put back into the copy and the field. */
    bool xparseAddressField (juce::TextEditor& field, unsigned char* copy, std::optional<XIPv4AddressBytes> unitValue);

    void xleaveClockProxy();
    bool xisMakerNetworkUnit() const;
    XPelorandDeviceProxy* xpelorandProxy() const;
    std::optional<XIPv4AddressBytes> xunitDNS() const;
    void xsetTestButtonsEnabled (bool enabled);

    void xpaintStatistic (juce::Graphics& g, XPelorandDeviceProxy& proxy, int w);
};
