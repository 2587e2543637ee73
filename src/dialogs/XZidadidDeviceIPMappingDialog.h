#pragma once

#include "dialogs/XBaseDialog.h"
#include "dialogs/XGenericAttributeRows.h"
#include "gui/toolkit/XLabels.h"
#include "gui/toolkit/XScrollWindow.h"
#include "ids/XGenericParameterID.h"

class XGenericParameterIDDescription;

/** The control IP address of a generically controlled device and its device-specific
    parameters, one typed row per description. Edits go to a copy until Ok. */
class XZidadidDeviceIPMappingScreen : public juce::Component,
                                      public juce::TextEditor::Listener
{
public:
    XZidadidDeviceIPMappingScreen();
    ~XZidadidDeviceIPMappingScreen() override;

    /** Loads the IP text, the parameters (copied) and one row per description. */
    void XsetupScreen (const juce::String& ip, XDeviceGenericParameterID* parameters,
                       juce::Array<XGenericParameterIDDescription*>* newDescriptions);

    /** Shows the stored IP text and the edited values. */
    void xreloadValueToScreen();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { xreloadValueToScreen(); }

    juce::String ipAddressText;
    XDeviceGenericParameterID* parameterID = nullptr; // not owned
    XDeviceGenericParameterID editedParameterID;
    bool hasParameters = false;
    juce::Label ipLabel;
    XTextEditor ipEditor;
    XGenericAttributeRows rows;

private:
    void xapplyEditor (juce::TextEditor& editor);
};

class XZidadidDeviceIPMappingDialog : public XBaseDialog,
                                      public juce::Component,
                                      public juce::Button::Listener
{
public:
    static XZidadidDeviceIPMappingDialog* XgetInstance();
    ~XZidadidDeviceIPMappingDialog() override;

    void XsetupDialog (const juce::String& ip, XDeviceGenericParameterID* parameters,
                       juce::Array<XGenericParameterIDDescription*>* descriptions);

    /** The dialog size the openers give for a number of parameters. */
    static juce::Point<int> XdialogSizeFor (int parameterCount)
    {
        return { 640, parameterCount > 0 ? 25 * parameterCount + 180 : 130 };
    }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void focusGained (FocusChangeType) override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton, cancelButton;

    static constexpr int C_ok = 0, C_cancelled = 1;
    static XZidadidDeviceIPMappingDialog* C_Singleton;
    static XZidadidDeviceIPMappingScreen* C_genericScreen;
    static XScrollWindow* C_genericScroll;

private:
    XZidadidDeviceIPMappingDialog();
};
