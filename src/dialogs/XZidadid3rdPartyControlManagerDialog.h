#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "gui/toolkit/XTableComponents.h"

struct XDSP3rdPartyConfigData;
class XProjectContainer;

/** Every 3rd-party control name of the project's DSP devices, one row each: renamed in place,
    deleted, or exported as a workbook. */
class XZidadid3rdPartyControlManagerScreen : public XBaseTableScreen,
                                             public juce::Button::Listener
{
public:
    XZidadid3rdPartyControlManagerScreen();
    ~XZidadid3rdPartyControlManagerScreen() override;

    /** Gathers the rows of the project again and refreshes the table. */
    void XgatherRows();

    /** The text of a cell; false (logged) for a row or column outside the table. */
    bool XgetCellText (int row, int columnID, juce::String& text) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool XupdateStringValue (int row, int column, juce::String& text) override;
    bool XperformAction (int row, int column, QueltoTableAction action) override;
    int getNumRows() override { return rows.size(); }
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnID, bool selected, juce::Component* existing) override;
    void buttonClicked (juce::Button* button) override;

    XProjectContainer* project = nullptr;        // not owned
    juce::Array<XDSP3rdPartyConfigData*> rows;   // the records belong to the DSP modules
    juce::TableListBox table;
    juce::TextButton exportButton;

    enum Column { device = 1, items, module, inputChannel, channelBand, parameter, controlName, remove, dataType, capability,
                  controlMax, controlMin, maxRaw, minRaw, supportToggle, supportIncrement };

    static const juce::String C_excelTemplateName;
    static const juce::String C_excelTempDirectoryName;
};

class XZidadid3rdPartyControlManagerDialog : public XBaseDialog,
                                             public juce::Component,
                                             public juce::Button::Listener
{
public:
    static XZidadid3rdPartyControlManagerDialog* XgetInstance();
    ~XZidadid3rdPartyControlManagerDialog() override;

    static void XsetupDialog (XProjectContainer* project);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static constexpr int C_ok = 1;
    static XZidadid3rdPartyControlManagerDialog* C_Singleton;
    static XScrollWindow* C_3rdPartyScroll;
    static XZidadid3rdPartyControlManagerScreen* C_3rdPartyScreen;

private:
    XZidadid3rdPartyControlManagerDialog();
};

