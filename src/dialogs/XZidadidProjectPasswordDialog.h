#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"

class XProjectContainer;

/** Adds, changes or clears the project's password. The project keeps no password: its KEY is
    the hash text of one (an editing lock, not protection), and an empty KEY means none. */
class XZidadidProjectPasswordScreen : public juce::Component,
                                      public juce::Button::Listener
{
public:
    XZidadidProjectPasswordScreen();
    ~XZidadidProjectPasswordScreen() override = default;

    /** Binds the project (or none) and shows its state. */
    void XsetProject (XProjectContainer* newProject);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The KEY text of a password: the decimal signed 64-bit hash, "0" for the empty text. */
    static juce::String XhashText (const juce::String& password);

    XProjectContainer* project = nullptr; // not owned
    bool projectBound = false;
    int groupTop = 10;
    bool hasPassword = false;
    juce::TextButton clearButton;
    juce::TextButton setButton;

private:
    /** Asks for the current password; false (after the refusal box) unless it matches. */
    bool xcheckOldPassword();
    void xsetPassword();
    void xclearPassword();
};

class XZidadidProjectPasswordDialog : public XBaseDialog,
                                      public juce::Component,
                                      public juce::Button::Listener
{
public:
    static XZidadidProjectPasswordDialog* XgetInstance();
    ~XZidadidProjectPasswordDialog() override;

    void XsetupDialog (XProjectContainer* newProject);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    XProjectContainer* project = nullptr; // not owned
    juce::TextButton okButton;

    static XZidadidProjectPasswordDialog* C_Singleton;
    static XZidadidProjectPasswordScreen* C_passwordScreen;
    static XScrollWindow* C_passwordScroll;

private:
    XZidadidProjectPasswordDialog();
};
