#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"
#include "dialogs/setup/XDeviceSetupScreen.h"

#include <array>
#include <optional>
#include <span>

class XPelorandPhysicalDevice;

/** What a unit reports of one Dante interface's addressing; an address it cannot report is none. */
struct XDanteInterfaceAddresses
{
    std::optional<XIPv4AddressBytes> ip, mask, gateway;
    bool dhcp = false;
};

/** One Dante interface's addressing as it is sent: four bytes each, first octet first. */
struct XDanteInterfaceSetting
{
    XIPv4AddressBytes ip {}, mask {}, gateway {};
    bool dhcp = false;

    /** What goes for an interface that is not set: 0.0.0.0 with DHCP. */
    static XDanteInterfaceSetting XunsetInterface() { return { {}, {}, {}, true }; }
};

/** The controls of one Dante interface's addressing in the Dante network tabs: address, mask and
    gateway fields, the DHCP switch, and the working copy the fields are read into. Shown
    read-only; while an edit runs the switch is enabled and the fields while DHCP is off. */
class XDanteInterfaceFields
{
public:
    XDanteInterfaceFields();

    void XaddListeners (juce::TextEditor::Listener* fieldListener, juce::Button::Listener* switchListener);

    /** Copies the unit's values into the working copy and the controls; an address the unit
        cannot report leaves its field as it is. */
    void XshowUnitValues (const XDanteInterfaceAddresses& unit);

    /** Puts the controls in the tab, read-only, or takes them out. */
    void XshowIn (juce::Component& tab, bool shown);

    void XsetEditing (bool editing);

    /** 0 address, 1 mask, 2 gateway; -1 for another editor. */
    int XindexOfField (const juce::TextEditor* field) const;

    /** Reads one field into the working copy. A text that is no dotted address is refused with a
        warning and the unit's value (0.0.0.0 when it reports none) put back in the copy and field. */
    bool XreadField (int index, const XDanteInterfaceAddresses& unit);

    /** Reads the three fields in order, stopping at the first refused one, then the switch. */
    bool XreadAll (const XDanteInterfaceAddresses& unit);

    /** True when the working copy differs from what the unit reports (none counts as 0.0.0.0). */
    bool XdiffersFrom (const XDanteInterfaceAddresses& unit) const;

    /** The three fields and the switch one under the other from top, 25 apart. */
    void XsetBounds (int x, int top, int width);

    juce::TextEditor ipField, maskField, gatewayField;
    juce::ToggleButton dhcpToggle;
    XDanteInterfaceSetting working;

private:
    juce::TextEditor& xfield (int index);
    XIPv4AddressBytes& xcopy (int index);
};

/** The change, Apply and Cancel buttons of an address edit and the steps both Dante network tabs
    take around it. */
namespace XDanteNetworkEdit
{
    /** Viewing shows the change button, editing Apply and Cancel; neither takes all three out. */
    enum class Shown { none, viewing, editing };
    void XshowButtons (juce::Component& tab, juce::Button& change, juce::Button& apply, juce::Button& cancel, Shown shown);

    /** Starts an edit of the interfaces' fields (the first address field takes the focus) or
        ends it, and shows the buttons for it. */
    void XsetEditing (juce::Component& tab, std::span<XDanteInterfaceFields> fields, bool editing, juce::Button& change,
                      juce::Button& apply, juce::Button& cancel);

    /** The change button centred at top, Apply and Cancel either side of the middle. */
    void XlayoutButtons (int width, int top, juce::Button& change, juce::Button& apply, juce::Button& cancel);

    /** The question before addresses go to a unit; true for Ok. */
    bool XconfirmAddressChange (const juce::String& danteName);

    /** The unit's own network command with the two Dante interfaces' addressing, the success
        note and the disconnection (the Dante device comes back at its new address), or the
        failure message. */
    void XsendThroughUnit (XPelorandPhysicalDevice& unit, const XDanteInterfaceSetting& first, const XDanteInterfaceSetting& second);

    /** The success note of an address change. */
    void XshowAddressChanged();

    /** "Interface n" centred over column, and the captions of the address rows from top. */
    void XpaintColumnHeading (juce::Graphics& g, int number, int x, int y, int width);
    void XpaintAddressCaptions (juce::Graphics& g, int top);
}

/** The "Dante Network Setup" tab of a Dante unit: the addressing of its first two Dante
    interfaces with their MAC addresses, changed through an edit (Apply checks the addresses and
    sends what differs from the unit), and the interfaces' traffic and error statistics, which the
    unit is asked for periodically while the tab is bound. */
class XDanteDeviceSetupNetworkScreen : public XDanteDetailSetupScreen,
                                       public juce::TextEditor::Listener
{
public:
    XDanteDeviceSetupNetworkScreen();
    ~XDanteDeviceSetupNetworkScreen() override;

    /** The unit's reports refresh the fields (not while they are edited). */
    void changeListenerCallback (juce::ChangeBroadcaster*) override { xupdateNetworkDataFromProxy(); }
    void XdanteDeviceDetailUpdatedHandler() override { xupdateNetworkDataFromProxy(); repaint(); }

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A utilisation in kbit/s as shown: whole Mbps from 1000 up, else Kbps. */
    static juce::String XutilisationText (juce::uint32 kbps);

    bool networkBoxShown = false, statisticsBoxShown = false;
    int networkBoxTop = 0, statisticsBoxTop = 0;
    int interfaceCount = 0;
    bool editing = false;

    std::array<XDanteInterfaceFields, 2> interfaces;
    juce::TextButton changeButton, applyButton, cancelButton, resetErrorsButton;

protected:
    void xshowBoundDevice() override;
    void xresetTab() override;
    void xjoinTabListeners (XDanteConnectionDetailDevice& device) override;
    void xleaveTabListeners (XDanteConnectionDetailDevice& device) override;

private:
    /** The interfaces handled: the unit's count, at most two. */
    int xshownInterfaces() const;
    XDanteInterfaceAddresses xunitAddresses (int interfaceNumber) const;
    void xupdateNetworkDataFromProxy();
    void xapply();
    void xsendToUnit();
    void xendEditing();
};

/** The "Dante Network Setup" tab of a unit of the maker whose Dante module is not found on the
    network: the primary Dante interface's addressing as the unit itself reports it, loaded into
    the interface through the unit's own network command (the secondary goes unset: 0.0.0.0
    with DHCP). Bound to the unit, not to a Dante device. */
class XDeviceSetupForceDanteNetworkScreen : public XDeviceSetupScreen,
                                            public XDanteDetailListener,
                                            public juce::TextEditor::Listener
{
public:
    XDeviceSetupForceDanteNetworkScreen();

    void XactivateScreen (XPhysicalDevice* unit) override;
    void XdeActivateScreen() override;
    /** The unit's change messages refresh the fields (not while they are edited). */
    void changeListenerCallback (juce::ChangeBroadcaster*) override { xupdateNetworkDataFromProxy(); }
    void XdanteDeviceDetailUpdatedHandler() override { xupdateNetworkDataFromProxy(); repaint(); }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;

    bool boxShown = false;
    int boxTop = 70;
    bool editing = false;

    XDanteInterfaceFields primary;
    juce::TextButton changeButton, applyButton, cancelButton;

private:
    XDanteInterfaceAddresses xunitAddresses() const;
    void xupdateNetworkDataFromProxy();
    void xapply();
    void xendEditing();
};
