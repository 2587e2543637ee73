#pragma once

#include "dialogs/XBaseDialog.h"

#include <array>

class XVarnelDeviceProxy;

/** Finds a Varnel unit in another network by its IP address: asks the unit there who it is
    (command 39 on a proxy of its own), shows its MAC address, name and model, and on "Connect
    to device" asks again with the unit's real ID, so that the unit joins the program as if it
    had been discovered. */
class XZidadidWanDeviceScreen : public juce::Component,
                                public juce::ChangeListener,
                                public juce::Button::Listener
{
public:
    XZidadidWanDeviceScreen();
    ~XZidadidWanDeviceScreen() override;

    /** What opening the dialog shows: an empty address, the prompt, no unit, Search enabled and
        Connect disabled. The proxy and the ID found last stay. */
    void XresetScreen();

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Replaces the proxy by a new one of object 300014 for the screen's ID and address; the
        pointer stays null when the factory makes none. */
    void xreCreateWanProxy();

    juce::Label headingLabel, ipCaption, macCaption, nameCaption, modelCaption;
    juce::TextEditor ipEditor;
    juce::Label macLabel, nameLabel, modelLabel, statusLabel;
    juce::TextButton searchButton, connectButton, cancelButton;

    juce::Array<XDialogScreenListener*> dialogs;

    std::array<unsigned char, 4> remoteIP {};
    /** 0 nothing found, C_searching while a search runs, else the unit's MAC as a 48-bit number. */
    juce::uint64 remoteID = 0;
    juce::String remoteMacText;

    /** The proxy of the last search or connect. Held through its use count, never deleted here:
        a pool thread may still run its query when the screen lets it go. */
    XVarnelDeviceProxy* proxy = nullptr;

    static constexpr juce::uint64 C_searching = 99;

private:
    void xsearch();
    void xconnect();
    void xletGoOfProxy();
};

class XZidadidWanDeviceDialog : public XBaseDialog,
                                public juce::Component
{
public:
    static XZidadidWanDeviceDialog* XgetInstance();
    ~XZidadidWanDeviceDialog() override;

    /** The network view's opening: the screen reset, the dialog shown (result type 1). */
    void XopenDialog();

    /** 3 ends the dialog with -1, 0 with 0. */
    void XdialogScreenActionHandler (QueltoDialogScreenAction action) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int C_connected = 0, C_cancelled = -1;
    static XZidadidWanDeviceDialog* C_Singleton;
    static XZidadidWanDeviceScreen* C_wanScreen;

private:
    XZidadidWanDeviceDialog();
};
