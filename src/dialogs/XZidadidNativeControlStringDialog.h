#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"

class XControlBaseComponent;

/** Shows, for an online control, the unit's own command that would set its parameter to the
    control's current value and the command that reads it, for pasting into an outside control
    program. A parameter the unit only reports (such as a meter level) has no write command. */
class XZidadidNativeControlStringScreen : public juce::Component
{
public:
    XZidadidNativeControlStringScreen();

    /** Takes a snapshot of the strings of the control's first bound proxy (null: nothing shown). */
    void XsetupScreen (XControlBaseComponent* control);

    void paint (juce::Graphics& g) override;
    void resized() override;

    XControlBaseComponent* controlComponent = nullptr; // not owned
    juce::String writeString, readString;
    bool writeShown = false, readShown = false;
    juce::TextEditor writeField, readField;
    int writeTop = 10, readTop = 100;

private:
    void xshowField (juce::TextEditor& field, bool shown, const juce::String& text);
};

class XZidadidNativeControlStringDialog : public XBaseDialog,
                                          public juce::Component,
                                          public juce::Button::Listener
{
public:
    static XZidadidNativeControlStringDialog* XgetInstance();
    ~XZidadidNativeControlStringDialog() override;

    static void XsetupDialog (XControlBaseComponent* control);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static XZidadidNativeControlStringDialog* C_Singleton;
    static XZidadidNativeControlStringScreen* C_nativeScreen;
    static XScrollWindow* C_nativeScroll;

private:
    XZidadidNativeControlStringDialog();
};
