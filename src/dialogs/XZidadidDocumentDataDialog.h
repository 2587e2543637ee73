#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XLabels.h"
#include "gui/toolkit/XScrollWindow.h"

class XDocumentContainer;
class XProjectContainer;

/** The project's company, address, author, description and notes, and a document page's name,
    number and date; a group is shown only for what was given. */
class XZidadidDocumentDataScreen : public juce::Component
{
public:
    XZidadidDocumentDataScreen();
    ~XZidadidDocumentDataScreen() override = default;

    /** Binds the project and the document (either may be null), lays the groups out and loads
        the fields of the groups shown. */
    void XsetupScreen (XProjectContainer* newProject, XDocumentContainer* newDocument);

    /** Writes the changed values back and marks what changed modified. */
    void XacceptScreen();

    void paint (juce::Graphics& g) override;
    void resized() override;

    XProjectContainer* project = nullptr;   // not owned
    XDocumentContainer* document = nullptr; // not owned
    int projectTop = 10;
    int documentTop = 295;

    static constexpr int C_projectFieldCount = 5, C_documentFieldCount = 3;
    juce::Label labels[C_projectFieldCount + C_documentFieldCount];
    XTextEditor fields[C_projectFieldCount + C_documentFieldCount];

private:
    /** The project value of field i (0 to 4) and the document value of field 5 to 7. */
    juce::String* xvalueOf (int field);
};

/** "Project Information": Ok (1) writes the changed values back, Cancel (0) nothing. */
class XZidadidDocumentDataDialog : public XBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    static XZidadidDocumentDataDialog* XgetInstance();
    ~XZidadidDocumentDataDialog() override;

    void XsetupDialog (XProjectContainer* newProject, XDocumentContainer* newDocument);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    XProjectContainer* project = nullptr;   // not owned
    XDocumentContainer* document = nullptr; // not owned
    juce::TextButton okButton, cancelButton;

    static constexpr int C_ok = 1, C_cancelled = 0;
    static XZidadidDocumentDataDialog* C_Singleton;
    static XScrollWindow* C_documentScroll;
    static XZidadidDocumentDataScreen* C_documentScreen;

private:
    XZidadidDocumentDataDialog();
};
