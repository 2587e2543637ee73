#include "dialogs/XZidadidProjectPrintDialog.h"

#include "gui/editors/XDocumentEditor.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/core/XDocumentContainer.h"
#include "model/core/XDxfDocWriter.h"
#include "model/core/XNamedComponent.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

namespace PrintText
{
    constexpr XLabelTextID saveModeRow = 587, singleFileRow = 588, separateFilesRow = 589, jpegFormatRow = 590,
                           exportDxfRow = 591, selectionRow = 592, dxfFormatRow = 593, formatRow = 617, exportJpegRow = 618,
                           singleFileNoteRow = 619, separateFilesNoteRow = 620, overviewRow = 621, schematicRow = 622;
    constexpr int jpegSavedLiteral = 194, chooseFolderLiteral = 195, chooseDxfLiteral = 197, dxfSavedLiteral = 198,
                  replaceQuestionLiteral = 199, dxfFilesSavedLiteral = 200, filesExistLiteral = 208;

    juce::File& browseFolder()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        return XSystemSetting::C_Singleton.browseFolder;
    }
}

XZidadidProjectPrintDialog* XZidadidProjectPrintDialog::C_Singleton = nullptr;
XZidadidProjectPrintScreen* XZidadidProjectPrintDialog::C_PrintScreen = nullptr;
XScrollWindow* XZidadidProjectPrintDialog::C_PrintScroll = nullptr;

//==============================================================================
XZidadidProjectPrintScreen::XZidadidProjectPrintScreen()
{
    for (auto [label, row] : { std::pair { &formatLabel, PrintText::formatRow }, std::pair { &saveModeLabel, PrintText::saveModeRow },
                               std::pair { &noteLabel, PrintText::separateFilesNoteRow }, std::pair { &selectionLabel, PrintText::selectionRow } })
    {
        XBaseDialog::XsetupCaption (*label, XLabelText::XgetLabel (row), juce::Justification::centredLeft);
        addAndMakeVisible (label);
    }

    formatBox.addItem (XLabelText::XgetLabel (PrintText::jpegFormatRow), C_jpeg);
    formatBox.addItem (XLabelText::XgetLabel (PrintText::dxfFormatRow), C_dxf);
    saveModeBox.addItem (XLabelText::XgetLabel (PrintText::singleFileRow), C_singleFile);
    saveModeBox.addItem (XLabelText::XgetLabel (PrintText::separateFilesRow), C_separateFiles);

    for (auto* box : { &formatBox, &saveModeBox })
    {
        box->setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
        box->addListener (this);
        addAndMakeVisible (box);
    }

    exportButton.setButtonText (XLabelText::XgetLabel (PrintText::exportDxfRow));
    exportButton.setEnabled (false);
    exportButton.addListener (this);
    addAndMakeVisible (exportButton);

    // The change notifications set up the save mode, the note and the button right after.
    formatBox.setSelectedId (C_jpeg, juce::sendNotificationAsync);
    saveModeBox.setSelectedId (C_separateFiles, juce::sendNotificationAsync);
    setSize (500, 400);
}

XZidadidProjectPrintScreen::~XZidadidProjectPrintScreen()
{
    XdeActivateScreen();
}

void XZidadidProjectPrintScreen::XdeActivateScreen()
{
    for (auto* toggle : drawingToggles)
        removeChildComponent (toggle);

    drawingToggles.clear();
    printContainers.clear();
    drawingNames.clear();
    project = nullptr;
}

void XZidadidProjectPrintScreen::XfindPrintContainer (XBaseContainer* container)
{
    if (container == nullptr)
        return;

    for (auto* child : container->children)
        if (auto* inner = dynamic_cast<XBaseContainer*> (child))
        {
            if (inner->separateDrawing)
                printContainers.add (inner);

            XfindPrintContainer (inner);
        }
}

void XZidadidProjectPrintScreen::XsetupScreen (XProjectContainer* newProject)
{
    XdeActivateScreen();
    project = newProject;

    if (project == nullptr)
        return;

    printContainers.add (project);
    XfindPrintContainer (project);

    for (auto* container : printContainers)
    {
        juce::String name, text;

        if (container == project)
        {
            name = project->name;
            text = name + XLabelText::XgetLabel (PrintText::overviewRow);
        }
        else if (auto* named = dynamic_cast<XNamedContainer*> (container))
        {
            if (auto* owner = dynamic_cast<const XNamedComponent*> (named->parent))
            {
                name = owner->name;
                text = name + XLabelText::XgetLabel (PrintText::schematicRow);
            }
            else
            {
                name = text = named->name;
            }
        }

        auto* toggle = drawingToggles.add (new juce::ToggleButton (text));
        toggle->setToggleState (true, juce::dontSendNotification);
        toggle->addListener (this);
        addAndMakeVisible (toggle);
        drawingNames.add (name);
    }

    exportButton.setEnabled (XcheckExportEnable());
    resized();
    setSize (getWidth(), C_selectionTop + 45 + 40 * (drawingToggles.size() - 1) + 50);
}

bool XZidadidProjectPrintScreen::XcheckExportEnable() const
{
    for (auto* toggle : drawingToggles)
        if (toggle->getToggleState())
            return true;

    return false;
}

juce::StringArray XZidadidProjectPrintScreen::XdrawingFileNames (const juce::StringArray& drawingNames, const juce::String& extension)
{
    juce::StringArray files;

    for (const auto& name : drawingNames)
    {
        const auto stem = name.replace ("/", ":");
        auto file = stem + extension;

        for (int n = 2; files.contains (file, true); ++n)
            file = stem + " (" + juce::String (n) + ")" + extension;

        files.add (file);
    }

    return files;
}

void XZidadidProjectPrintScreen::comboBoxChanged (juce::ComboBox* box)
{
    const bool dxf = formatBox.getSelectedId() == C_dxf;
    const bool single = dxf && saveModeBox.getSelectedId() == C_singleFile;

    if (box == &formatBox)
    {
        saveModeLabel.setVisible (dxf);
        saveModeBox.setVisible (dxf);
        exportButton.setEnabled (XcheckExportEnable());
        const auto caption = XLabelText::XgetLabel (dxf ? PrintText::exportDxfRow : PrintText::exportJpegRow);

        if (exportButton.getButtonText() != caption)
            exportButton.setButtonText (caption);
    }

    noteLabel.setText (XLabelText::XgetLabel ((box == &formatBox ? single : saveModeBox.getSelectedId() == C_singleFile) ? PrintText::singleFileNoteRow
                                                                                                                         : PrintText::separateFilesNoteRow),
                       juce::dontSendNotification);
}

void XZidadidProjectPrintScreen::buttonClicked (juce::Button* button)
{
    if (button == &exportButton)
        xexport();
    else if (drawingToggles.contains (static_cast<juce::ToggleButton*> (button)))
        exportButton.setEnabled (XcheckExportEnable());
}

bool XZidadidProjectPrintScreen::xconfirmReplacing (const juce::Array<juce::File>& files)
{
    juce::String list;

    for (auto& file : files)
        if (file.exists())
            list = "\"" + file.getFileName() + "\"\n" + list;

    if (list.isEmpty())
        return true;

    const auto question = XLiteral::XgetLiteral (PrintText::filesExistLiteral) + list + XLiteral::XgetLiteral (PrintText::replaceQuestionLiteral);
    return XMessageBox::XshowYesNoMessage (question);
}

void XZidadidProjectPrintScreen::xreportOutcome (const juce::StringArray& notWritten, const juce::StringArray& written, const juce::String& success)
{
    const auto writtenList = XLiteral::XformatLiteral (XMessageRow::drawingFilesWritten, { written.joinIntoString ("\n") });

    // Success is told only when every file was written.
    if (notWritten.isEmpty())
    {
        XMessageBox::XshowInfoMessage (success + "\n\n" + writtenList);
        return;
    }

    auto warning = XLiteral::XformatLiteral (XMessageRow::drawingsNotWritten, { notWritten.joinIntoString ("\n") });

    if (! written.isEmpty())
        warning << "\n\n" << writtenList;

    XMessageBox::XshowWarningMessage (warning);
}

juce::Image XZidadidProjectPrintScreen::XpaintDrawing (XBaseContainer& container)
{
    const int width = container.containerWidth, height = container.containerHeight;

    if (width <= 0 || height <= 0)
        return {};

    // The page as printed: white with its frame instead of the editing background, with the
    // views of everything on it.
    XDocumentEditor editor (&container);
    editor.printMode = true;
    editor.setSize (width, height);
    editor.XinstantiateContainerGUIComponent();
    return editor.createComponentSnapshot ({ 0, 0, width, height }, false, 1.0f);
}

void XZidadidProjectPrintScreen::xexport()
{
    const bool dxf = formatBox.getSelectedId() == C_dxf;
    const bool single = dxf && saveModeBox.getSelectedId() == C_singleFile;
    juce::File folder;

    if (! single)
    {
        if (! XMessageBox::XbrowseForDirectory (XLiteral::XgetLiteral (PrintText::chooseFolderLiteral), PrintText::browseFolder(), folder)
            || folder.getFullPathName().isEmpty())
            return;

        PrintText::browseFolder() = folder;
    }

    juce::Array<XBaseContainer*> exported;
    juce::StringArray names;

    for (int i = 0; i < drawingToggles.size(); ++i)
        if (drawingToggles[i]->getToggleState())
        {
            exported.add (printContainers[i]);
            names.add (drawingNames[i]);
        }

    juce::Array<juce::File> files;

    for (const auto& name : XdrawingFileNames (names, dxf ? ".dxf" : ".jpg"))
        files.add (folder.getChildFile (name));

    juce::StringArray notWritten, written;

    if (! dxf)
    {
        if (! xconfirmReplacing (files))
            return;

        for (int i = 0; i < exported.size(); ++i)
        {
            const auto image = XpaintDrawing (*exported[i]);
            juce::MemoryOutputStream encoded;
            juce::JPEGImageFormat jpeg;

            // Written beside the target and moved over it: a failure keeps an older file whole.
            if (! image.isValid() || ! jpeg.writeImageToStream (image, encoded)
                || ! XUtility::XreplaceFileWithData (files[i], encoded.getData(), encoded.getDataSize()))
                notWritten.add (names[i]);
            else
                written.add (files[i].getFileName());
        }

        xreportOutcome (notWritten, written, XLiteral::XgetLiteral (PrintText::jpegSavedLiteral) + folder.getFullPathName());
        return;
    }

    if (single)
    {
        juce::File target;

        if (! XMessageBox::XbrowseForFileToSave (XLiteral::XgetLiteral (PrintText::chooseDxfLiteral), PrintText::browseFolder(), "*.dxf", true, target))
            return;

        PrintText::browseFolder() = target.getParentDirectory();

        if (! XDxfDocWriter::XsaveDXF (exported, target))
            notWritten = names;
        else
            written.add (target.getFileName());

        xreportOutcome (notWritten, written, XLiteral::XgetLiteral (PrintText::dxfSavedLiteral) + target.getFullPathName());
        return;
    }

    if (! xconfirmReplacing (files))
        return;

    for (int i = 0; i < exported.size(); ++i)
    {
        if (dynamic_cast<XDocumentContainer*> (exported[i]) == nullptr)
            continue;

        juce::Array<XBaseContainer*> one { exported[i] };

        if (! XDxfDocWriter::XsaveDXF (one, files[i]))
            notWritten.add (names[i]);
        else
            written.add (files[i].getFileName());
    }

    xreportOutcome (notWritten, written, XLiteral::XgetLiteral (PrintText::dxfFilesSavedLiteral) + folder.getFullPathName());
}

void XZidadidProjectPrintScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, getWidth(), C_formatTop, 130, XLiteral::XgetLiteral (XMessageRow::printFormatGroup));
    XBaseDialog::XpaintGroupBox (g, getWidth(), C_selectionTop, 40 + 40 * drawingToggles.size(), XLiteral::XgetLiteral (XMessageRow::printDrawingsGroup));
}

void XZidadidProjectPrintScreen::resized()
{
    const int w = getWidth(), t = C_formatTop, s = C_selectionTop;
    formatLabel.setBounds (75, t + 20, 120, 20);
    formatBox.setBounds (195, t + 20, w - 265, 20);
    saveModeLabel.setBounds (75, t + 45, 120, 20);
    saveModeBox.setBounds (195, t + 45, w - 265, 20);
    noteLabel.setBounds (195, t + 70, w - 265, 20);
    exportButton.setBounds ((w - 200) / 2, t + 95, 200, 30);
    selectionLabel.setBounds (75, s + 20, 450, 20);

    for (int i = 0; i < drawingToggles.size(); ++i)
        drawingToggles[i]->setBounds (75, s + 45 + 40 * i, 450, 30);
}

//==============================================================================
XZidadidProjectPrintDialog* XZidadidProjectPrintDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidProjectPrintDialog();

    return C_Singleton;
}

XZidadidProjectPrintDialog::XZidadidProjectPrintDialog()
{
    cancelResult = C_ok;
    C_PrintScreen = new XZidadidProjectPrintScreen();
    C_PrintScroll = XattachScreen (*this, *C_PrintScreen);

    XaddOkCancelButtons (*this, this, &okButton, nullptr);
    setSize (700, 580);
}

XZidadidProjectPrintDialog::~XZidadidProjectPrintDialog()
{
    XdeleteScreen (C_PrintScroll, C_PrintScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidProjectPrintDialog::XsetupDialog (XProjectContainer* project)
{
    C_PrintScreen->XsetupScreen (project);
}

void XZidadidProjectPrintDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidProjectPrintDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    C_PrintScroll->setBounds (C_PrintScroll->getX(), C_PrintScroll->getY(), w - 4, h - 54);
    C_PrintScreen->setSize (480, C_PrintScreen->getHeight());
    okButton.setBounds ((w - 74) / 2, h - 39, 70, 30);
}

void XZidadidProjectPrintDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        C_PrintScreen->XdeActivateScreen();
        XexitDialog (C_ok);
    }
}
