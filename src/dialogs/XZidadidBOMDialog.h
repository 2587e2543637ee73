#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "gui/toolkit/XTableComponents.h"
#include "model/core/XBOMData.h"

class XProjectContainer;

/** The bill of materials of the project: one row per connected input of each device and system
    component, eleven columns, and "Export to MS Excel". */
class XZidadidBOMScreen : public XBaseTableScreen,
                          public juce::Button::Listener
{
public:
    XZidadidBOMScreen();
    ~XZidadidBOMScreen() override;

    /** Rebuilds the rows from the project (none without one) and refreshes the table. */
    void XbuildRows (XProjectContainer* newProject);

    /** The text of a cell (blank where the row repeats the one above); false (logged) for a row
        or column outside the table. */
    bool XgetCellText (int row, int columnID, juce::String& text) const;

    void paint (juce::Graphics&) override {}
    void resized() override;
    int getNumRows() override { return rows.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool selected) override;
    void buttonClicked (juce::Button* button) override;

    XProjectContainer* project = nullptr; // not owned
    XBOMList rows;                        // owned
    juce::TableListBox table;
    juce::TextButton exportButton;

    enum Column { items = 1, deviceName, manufacturer, model, deviceOptions, inputConnections, cableNumber, wireType, cableID,
                  cableLength, description };

private:
    void xclearRows();
};

class XZidadidBOMDialog : public XBaseDialog,
                          public juce::Component,
                          public juce::Button::Listener
{
public:
    static XZidadidBOMDialog* XgetInstance();
    ~XZidadidBOMDialog() override;

    static void XsetupDialog (XProjectContainer* project);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static constexpr int C_ok = 1;
    static XZidadidBOMDialog* C_Singleton;
    static XZidadidBOMScreen* C_BOMScreen;
    static XScrollWindow* C_BOMScroll;

private:
    XZidadidBOMDialog();
};
