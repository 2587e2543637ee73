/*
 * Paints a title block over the lower right corner of a document page and connects it with the
 * document data dialog. A double click on the block or the details property opens the dialog; the
 * editor listens for one result and then takes itself off the listener list. The texts are read
 * from the document and the project at each paint, so a repaint is enough to show a change. The
 * block measures 300 by 200 in both paint and mouseDoubleClick, and the two have to stay equal.
 */
#include "gui/editors/XDocumentEditor.h"

#include "dialogs/XZidadidDocumentDataDialog.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/core/XDocumentContainer.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XPropertyDataList.h"

namespace XDocumentRows
{
    constexpr int title = 396, number = 397, author = 401, date = 398, documentDetails = 573, projectInformation = 105;
}

XDocumentEditor::XDocumentEditor (XBaseContainer* container)
    : XBaseEditor (container)
{
}

XDocumentEditor::~XDocumentEditor()
{
    // The listener list is shared by the dialogs and outlives this editor. Without the removal, a
    // dialog still open when the editor closes would call a destroyed object.
    XModalDialog::C_callbackListener.remove (this);
}

void XDocumentEditor::XguiComponentEndMoveResizeRequestHandler()
{
    // The base class finishes the move first, so that the page is sized from the final positions.
    XBaseEditor::XguiComponentEndMoveResizeRequestHandler();

    // The page follows its content, never below the document's minimum.
    if (auto* document = dynamic_cast<XDocumentContainer*> (modelContainer); document != nullptr && projectContainer != nullptr)
        document->XresizeDocumentContainerBasedOnChild();
}

bool XDocumentEditor::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    if (auto* named = dynamic_cast<XNamedContainer*> (modelContainer))
    {
        // When the model reports false, the details row is left out and false is passed on. A
        // container that is not a named one adds no rows and still gives true.
        if (! static_cast<XNamedComponent*> (named)->XloadPropertyAttributes (list, editing, layout))
            return false;

        list.XaddPropertyData ((QueltoPropertyID) C_documentDetailsProperty, false, XLabelText::XgetLabel (XDocumentRows::documentDetails));
    }

    return true;
}

bool XDocumentEditor::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // The model is asked first, and a property it accepts may be part of the title block, hence
    // the repaint. What it does not accept falls through to the details action.
    if (auto* named = dynamic_cast<XNamedContainer*> (modelContainer);
        named != nullptr && static_cast<XNamedComponent*> (named)->XupdatePropertyAttributes (property, value))
    {
        repaint();
        return true;
    }

    // The details button opens the dialog; the sheet applies no value.
    if ((int) property == C_documentDetailsProperty)
        XopenDocumentDataDialog();

    return false;
}

void XDocumentEditor::XopenDocumentDataDialog()
{
    auto* dialog = XZidadidDocumentDataDialog::XgetInstance();
    // The dialog is one shared instance, so it is set up with this editor's project and document
    // before each opening.
    dialog->XsetupDialog (projectContainer, dynamic_cast<XDocumentContainer*> (modelContainer));
    // Registered before the dialog is shown, so that its result finds the listener in place.
    XModalDialog::XaddDialogResultListener (this);
    dialog->XshowDialog (XLabelText::XgetLabel (XDocumentRows::projectInformation), true, false, C_documentDataDialogID);
}

void XDocumentEditor::XmodalDialogResultCallback (int dialogID, int)
{
    // Removed at the first result of any dialog ID; the next opening registers the editor again.
    XModalDialog::C_callbackListener.remove (this);

    // The title block shows what the dialog changed, whatever the answer.
    if (dialogID == C_documentDataDialogID)
        repaint();
}

void XDocumentEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto at = e.getPosition();

    // On an editor of 1000 by 800 the block begins at 700 and 600, so 701, 601 is the first
    // position that counts.
    if (showTitleBlock && editingState && at.x > getWidth() - 300 && at.y > getHeight() - 200)
        XopenDocumentDataDialog();
}

void XDocumentEditor::paint (juce::Graphics& g)
{
    XBaseEditor::paint (g);

    if (! showTitleBlock)
        return;

    // Printing measures from the page's model size and the screen from the component's size, so
    // the block sits in the page corner in both.
    const bool printed = printMode && modelContainer != nullptr;
    const int W = printed ? modelContainer->containerWidth : getWidth();
    const int H = printed ? modelContainer->containerHeight : getHeight();
    const auto left = (float) (W - 300), top = (float) (H - 200);

    g.setColour (juce::Colours::white);
    // The white fill covers what the base class painted there. The grey band and the frame come
    // after it, or the fill would hide them.
    g.fillRect (left, top, 300.0f, 200.0f);
    g.setColour (juce::Colours::grey);
    g.fillRect (left, top, 300.0f, 15.0f);
    g.drawRect (left, top, 300.0f, 200.0f, 5.0f);

    // Offsets count up from the bottom edge: with H 800 the lines lie at 720, 740, 760 and 780 and
    // form four rows of 20.
    for (int offset : { 80, 60, 40, 20 })
        g.drawLine (left, (float) (H - offset), (float) W, (float) (H - offset), 2.0f);

    g.setFont (XLookAndFeel::C_fontSizeSmall);
    // The first number of each pair is the row's offset and has to match the lines above and the
    // values below.
    const std::pair<int, int> captions[] = { { 80, XDocumentRows::title }, { 60, XDocumentRows::number },
                                             { 40, XDocumentRows::author }, { 20, XDocumentRows::date } };

    for (auto& [offset, row] : captions)
        g.drawText (XLabelText::XgetLabel (row), W - 295, H - offset, 50, 15, juce::Justification::centredLeft, true);

    auto* document = dynamic_cast<XDocumentContainer*> (modelContainer);

    // Without a document or a project the frame and the captions stay, and only the values are
    // left out.
    if (document == nullptr || projectContainer == nullptr)
        return;

    g.setColour (juce::Colours::black);
    g.setFont (XLookAndFeel::C_fontSizeTitle);
    // The project's own name stands in when no company name is entered.
    const auto company = projectContainer->companyName.isNotEmpty() ? projectContainer->companyName : projectContainer->name;
    g.drawText (company, W - 295, H - 180, 290, 25, juce::Justification::centred, true);

    g.setFont (XLookAndFeel::C_fontSizeLarge);
    // With H 800 the address takes 650 to 715, between the company line that ends at 645 and the
    // first row at 720. It may use up to five lines.
    g.drawFittedText (projectContainer->companyAddress, W - 295, H - 150, 290, 65, juce::Justification::centred, 5);

    // The author comes from the project and the other three from the document, so a change of
    // author shows in all documents of the project.
    const std::pair<int, juce::String> values[] = { { 80, document->title }, { 60, document->number },
                                                     { 40, projectContainer->author }, { 20, document->date } };

    // Values start at W - 240. The captions end at W - 245, which leaves a gap of 5 between them.
    for (auto& [offset, text] : values)
        g.drawText (text, W - 240, H - offset, 230, 15, juce::Justification::centredLeft, true);
}
