#pragma once

#include "gui/toolkit/XPropertyInputBox.h"

/** A Boolean setting as an ON/OFF toggle. */
class XBooleanCheckBox : public XPropertyInputBox,
                         public juce::Button::Listener
{
public:
    XBooleanCheckBox();
    ~XBooleanCheckBox() override;

    void XsetEnable (bool enabled) override { toggle.setEnabled (enabled); }
    juce::Component* XgetPropertyUI() override { return &toggle; }
    void XsetMultipleDataValue() override;

    /** Shows a value: state (without notification) and caption. */
    void XsetValue (bool value);

    void buttonClicked (juce::Button*) override;

    juce::ToggleButton toggle;
    juce::String onText { "ON" }, offText { "OFF" };
    bool currentValue = false;

protected:
    void xacceptInput (juce::ToggleButton& source);
    void xsetCaption (const juce::String& caption);
};

/** An image file: a read-only name field with "Select..." and "Clear" below it. */
class XFileSelectionBox : public XPropertyInputBox,
                          public juce::Button::Listener
{
public:
    XFileSelectionBox();
    ~XFileSelectionBox() override;

    void XsetEnable (bool enabled) override;
    juce::Component* XgetPropertyUI() override { return &container; }
    void XsetMultipleDataValue() override;

    /** Shows a path. */
    void XsetValue (const juce::String& path);

    void buttonClicked (juce::Button* button) override;

    juce::Component container;
    juce::TextEditor fileName;
    juce::TextButton selectButton, clearButton;
    juce::String currentPath;

    /** The extension the chooser offers (".png" unless the sheet names another). */
    juce::String fileExtension { ".png" };

protected:
    void xapplyBounds() override;
};

/** A button that asks the sheet to act (open a dialog); it reports its caption. */
class XBaseActionButton : public XPropertyInputBox,
                          public juce::Button::Listener
{
public:
    XBaseActionButton();
    ~XBaseActionButton() override;

    void XsetEnable (bool enabled) override;
    juce::Component* XgetPropertyUI() override { return &button; }
    void XsetMultipleDataValue() override { button.setEnabled (false); }

    /** Shows the action text as the caption. */
    void XsetValue (const juce::String& text);

    void buttonClicked (juce::Button*) override;

    juce::TextButton button;
    juce::String actionText;
};

/** Rows of texts, each with a delete button; a click reports the row index. The list is as
    tall as its rows, every one of them (the sheet scrolls to them). */
class XBaseActionList : public XPropertyInputBox,
                        public juce::Component,
                        public juce::Button::Listener
{
public:
    XBaseActionList();
    ~XBaseActionList() override;

    /** The height of a list of that many rows. */
    static constexpr int XheightFor (int rowCount) noexcept { return 18 + C_rowPitch * rowCount; }

    static constexpr int C_rowPitch = 35;

    void XsetEnable (bool enabled) override;
    juce::Component* XgetPropertyUI() override { return this; }
    void XsetMultipleDataValue() override;

    /** Shows the rows of a property value (not owned; given again after every refill). */
    void XsetRows (juce::Array<juce::var>* rows);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::OwnedArray<juce::TextButton> rowButtons;
    juce::Array<juce::var>* rows = nullptr;
    int rowCount = 0;
    bool keepLastRow = false;
};

/** A read-only share of a resource: a bar with its percentage as text, yellow from the warning
    level and red from the alarm level on. */
class XBasePercentageBar : public XPropertyInputBox
{
public:
    XBasePercentageBar();

    void XsetEnable (bool enabled) override;
    juce::Component* XgetPropertyUI() override { return &bar; }
    void XsetMultipleDataValue() override { progress = 0.0; }

    /** Shows a percentage (100 or more shows a full bar). */
    void XsetValue (double percent);

    double progress = 0.0;
    juce::String text;
    double warningLevel = 0.0;
    double alarmLevel = 0.0;
    juce::ProgressBar bar { progress };
};
