#include "dialogs/XZidadidDocumentDataDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/project/XProjectContainer.h"

namespace DocumentDataText
{
    constexpr XLabelTextID documentDataRow = 394, projectDataRow = 410;
    // Company name, address, author, description, notes; document name, number, date.
    constexpr XLabelTextID fieldRows[8] = { 403, 404, 401, 405, 406, 407, 408, 409 };
    constexpr int projectOffsets[5] = { 20, 45, 120, 145, 170 }, projectHeights[5] = { 20, 70, 20, 20, 100 };
    constexpr int address = 1, notes = 4;
}

XZidadidDocumentDataDialog* XZidadidDocumentDataDialog::C_Singleton = nullptr;
XScrollWindow* XZidadidDocumentDataDialog::C_documentScroll = nullptr;
XZidadidDocumentDataScreen* XZidadidDocumentDataDialog::C_documentScreen = nullptr;

//==============================================================================
XZidadidDocumentDataScreen::XZidadidDocumentDataScreen()
{
    for (int i = 0; i < C_projectFieldCount + C_documentFieldCount; ++i)
    {
        XBaseDialog::XsetupCaption (labels[i], XLabelText::XgetLabel (DocumentDataText::fieldRows[i]), juce::Justification::centredRight);
        XBaseDialog::XsetupTextBox (fields[i], XLookAndFeel::C_fontSizeLarge);
        addChildComponent (labels[i]);
        addChildComponent (fields[i]);
    }

    for (int i : { DocumentDataText::address, DocumentDataText::notes })
    {
        fields[i].setMultiLine (true, true);
        fields[i].setReturnKeyStartsNewLine (true);
    }

    setSize (500, 400);
}

juce::String* XZidadidDocumentDataScreen::xvalueOf (int field)
{
    if (field < C_projectFieldCount)
    {
        if (project == nullptr)
            return nullptr;

        juce::String* values[] = { &project->companyName, &project->companyAddress, &project->author, &project->description, &project->note };
        return values[field];
    }

    if (document == nullptr)
        return nullptr;

    juce::String* values[] = { &document->title, &document->number, &document->date };
    return values[field - C_projectFieldCount];
}

void XZidadidDocumentDataScreen::XsetupScreen (XProjectContainer* newProject, XDocumentContainer* newDocument)
{
    project = newProject;
    document = newDocument;
    projectTop = 10;
    documentTop = project != nullptr ? 295 : 10;

    for (int i = 0; i < C_projectFieldCount + C_documentFieldCount; ++i)
    {
        const bool shown = i < C_projectFieldCount ? project != nullptr : document != nullptr;
        labels[i].setVisible (shown);
        fields[i].setVisible (shown);

        if (auto* value = xvalueOf (i))
            fields[i].setText (*value, juce::dontSendNotification);
    }

    const int height = project != nullptr && document != nullptr ? 410 : project != nullptr ? 285 : document != nullptr ? 125 : 0;
    setSize (getWidth(), height);
    resized();
    repaint();
}

void XZidadidDocumentDataScreen::XacceptScreen()
{
    bool projectChanged = false, documentChanged = false;

    for (int i = 0; i < C_projectFieldCount + C_documentFieldCount; ++i)
    {
        auto* value = xvalueOf (i);

        if (value == nullptr || *value == fields[i].getText())
            continue;

        *value = fields[i].getText();
        (i < C_projectFieldCount ? projectChanged : documentChanged) = true;
    }

    if (projectChanged)
        project->XpropagateParentModifiedState (true);

    if (document != nullptr && (documentChanged || projectChanged))
        document->XpropagateParentModifiedState (true);
}

void XZidadidDocumentDataScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);

    if (project != nullptr)
        XBaseDialog::XpaintGroupBox (g, getWidth(), projectTop, 275, XLabelText::XgetLabel (DocumentDataText::projectDataRow));

    if (document != nullptr)
        XBaseDialog::XpaintGroupBox (g, getWidth(), documentTop, 105, XLabelText::XgetLabel (DocumentDataText::documentDataRow));
}

void XZidadidDocumentDataScreen::resized()
{
    // The captions' column is as wide as the current language's widest caption.
    const int w = getWidth(), captionWidth = XBaseDialog::XcaptionColumnWidth (labels, 120), x = 75 + captionWidth;

    for (int i = 0; i < C_projectFieldCount; ++i)
    {
        labels[i].setBounds (70, projectTop + DocumentDataText::projectOffsets[i], captionWidth, 20);
        fields[i].setBounds (x, projectTop + DocumentDataText::projectOffsets[i], w - x - 70, DocumentDataText::projectHeights[i]);
    }

    for (int i = 0; i < C_documentFieldCount; ++i)
    {
        labels[C_projectFieldCount + i].setBounds (70, documentTop + 20 + 25 * i, captionWidth, 20);
        fields[C_projectFieldCount + i].setBounds (x, documentTop + 20 + 25 * i, w - x - 70, 20);
    }
}

//==============================================================================
XZidadidDocumentDataDialog* XZidadidDocumentDataDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidDocumentDataDialog();

    return C_Singleton;
}

XZidadidDocumentDataDialog::XZidadidDocumentDataDialog()
{
    cancelResult = C_cancelled;
    C_documentScreen = new XZidadidDocumentDataScreen();
    C_documentScroll = XattachScreen (*this, *C_documentScreen);

    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);
    setSize (630, 490);
}

XZidadidDocumentDataDialog::~XZidadidDocumentDataDialog()
{
    XdeleteScreen (C_documentScroll, C_documentScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidDocumentDataDialog::XsetupDialog (XProjectContainer* newProject, XDocumentContainer* newDocument)
{
    project = newProject;
    document = newDocument;
    C_documentScreen->XsetupScreen (newProject, newDocument);
}

void XZidadidDocumentDataDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidDocumentDataDialog::resized()
{
    XlayoutScreenDialog (*this, C_documentScroll, C_documentScreen, 480, &okButton, &cancelButton);
}

void XZidadidDocumentDataDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        C_documentScreen->XacceptScreen();
        XexitDialog (C_ok);
    }
    else if (button == &cancelButton)
    {
        XexitDialog (C_cancelled);
    }
}
