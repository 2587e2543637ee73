#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"

/** The body of the interface choice: a prompt over a choice box, centred in the work area. */
class XNetworkInterfaceSelectionScreen : public XWorkAreaWindow
{
public:
    XNetworkInterfaceSelectionScreen();
    ~XNetworkInterfaceSelectionScreen() override = default;

    void resized() override;

    int workWidth = 460;
    int workHeight = 250;
    int topOffset = 0;
    juce::Label promptLabel;
    juce::ComboBox choiceBox;
};

/** A small modal choice of one text of a list, as the network tab asks for the computer's
    interface over which a unit's UDP loop statistic runs. Its result is the chosen entry's
    position in the list plus 1; 0 when nothing is chosen or the window is closed. */
class XNetworkInterfaceSelectionDialog : public XBaseDialog,
                                         public juce::Component,
                                         public juce::Button::Listener
{
public:
    static XNetworkInterfaceSelectionDialog* XgetInstance();
    ~XNetworkInterfaceSelectionDialog() override;

    /** Fills the dialog for one showing: the prompt, and one item per non-empty entry whose ID
        is its position plus 1 (an empty entry keeps its number); the first item selected. */
    void XsetSelectionStringArray (const juce::String& prompt, const juce::StringArray& entries);

    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static XNetworkInterfaceSelectionDialog* C_Singleton;
    static XNetworkInterfaceSelectionScreen* C_networkScreen;
    static XScrollWindow* C_networkScroll;

private:
    XNetworkInterfaceSelectionDialog();
};
