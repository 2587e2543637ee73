#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "gui/toolkit/XTableComponents.h"

class XModuleValue;
class XProjectContainer;

/** The values one project preset stores in the DSP devices, one table row each. The list is
    filled by the preset manager; the values belong to the modules' presets. */
class XZidadidPresetDetailScreen : public XBaseTableScreen
{
public:
    XZidadidPresetDetailScreen();
    ~XZidadidPresetDetailScreen() override;

    /** Forgets the listed values (they are not ours) and binds the project. */
    void XresetList (XProjectContainer* newProject);

    /** The text of a cell; false (logged) for a row or column outside the table. */
    bool XgetCellText (int row, int columnID, juce::String& text) const;

    void paint (juce::Graphics&) override {}
    void resized() override;
    int getNumRows() override { return values.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool selected) override;

    XProjectContainer* project = nullptr; // not owned
    juce::Array<XModuleValue*> values;    // not owned
    juce::TableListBox table;

    enum Column { device = 1, module, inputChannel, channelBand, parameter, value };
};

class XZidadidPresetDetailDialog : public XBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    XZidadidPresetDetailDialog();
    ~XZidadidPresetDetailDialog() override;

    static XZidadidPresetDetailDialog* XgetInstance();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static constexpr int C_ok = 1;
    static XZidadidPresetDetailDialog* C_Singleton;
    static XZidadidPresetDetailScreen* C_presetDetailScreen;
    static XScrollWindow* C_presetDetailScroll;
};

/** The standard row background of the dialogs' tables: light blue when selected, 0xFFEEEEEE on
    odd rows. */
void XpaintDialogTableRow (juce::Graphics& g, int row, bool selected);

/** A cell of the dialogs' tables: the grey grid lines, then the text in grey with an ellipsis. */
void XpaintDialogTableCell (juce::Graphics& g, int width, int height, const juce::String& text, juce::Justification justification);
