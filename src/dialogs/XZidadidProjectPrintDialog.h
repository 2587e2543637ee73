#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"

class XBaseContainer;
class XProjectContainer;

/** The drawings of a project (its overview and each DSP schematic) offered for export as JPEG
    images or DXF drawings, one file or one file each. */
class XZidadidProjectPrintScreen : public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::ComboBox::Listener
{
public:
    XZidadidProjectPrintScreen();
    ~XZidadidProjectPrintScreen() override;

    /** Offers the project's drawings, each ticked. */
    void XsetupScreen (XProjectContainer* newProject);

    /** Appends, depth first, every printable container below the container. */
    void XfindPrintContainer (XBaseContainer* container);

    /** Whether at least one drawing is ticked. */
    bool XcheckExportEnable() const;

    /** Forgets the drawings and the project. */
    void XdeActivateScreen();

    /** The file names of drawings, one each, in their order: "/" becomes ":", then the
        extension; a name an earlier drawing of the list has taken (in any letter case: some
        file systems do not tell case apart) gets " (2)", " (3)" ... before the extension, so
        that no drawing of an export writes over another's file. */
    static juce::StringArray XdrawingFileNames (const juce::StringArray& drawingNames, const juce::String& extension);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::Label formatLabel, saveModeLabel, noteLabel, selectionLabel;
    juce::ComboBox formatBox, saveModeBox;
    juce::TextButton exportButton;
    XProjectContainer* project = nullptr;        // not owned
    juce::Array<XBaseContainer*> printContainers; // not owned
    juce::StringArray drawingNames;
    juce::OwnedArray<juce::ToggleButton> drawingToggles;

    static constexpr int C_jpeg = 1, C_dxf = 2, C_singleFile = 1, C_separateFiles = 2;
    static constexpr int C_formatTop = 10, C_selectionTop = 150;

    /** The drawing as printed (white page, frame and title block, its views) at scale 1; an
        invalid image when it cannot be drawn. */
    static juce::Image XpaintDrawing (XBaseContainer& container);

private:
    void xexport();
    /** Asks before replacing files that exist; false when the user declines. */
    bool xconfirmReplacing (const juce::Array<juce::File>& files);
    /** Tells the success with every file written, or which drawings could not be written and
        which files were. */
    void xreportOutcome (const juce::StringArray& notWritten, const juce::StringArray& written, const juce::String& success);
};

class XZidadidProjectPrintDialog : public XBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    static XZidadidProjectPrintDialog* XgetInstance();
    ~XZidadidProjectPrintDialog() override;

    void XsetupDialog (XProjectContainer* project);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton okButton;

    static constexpr int C_ok = 1;
    static XZidadidProjectPrintDialog* C_Singleton;
    static XZidadidProjectPrintScreen* C_PrintScreen;
    static XScrollWindow* C_PrintScroll;

private:
    XZidadidProjectPrintDialog();
};
