#pragma once

#include "gui/toolkit/XLabels.h"
#include "gui/widgets/XGUIControlComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

class XControlCTLTextEditorComponent;
class XControlTextBoxComponent;

/** The script editor of a control-logic block's panel: a multi-line editor over the control's
    text, with Submit, Load and Save buttons above it. Designing, every edit is stored in the
    control at once; online, edits collect until Submit sends the whole text. The control keeps
    each CR as the two characters backslash and r; files hold the text as it stands. */
class XGUIControlCTLTextEditorComponent : public XGUIControlComponent,
                                          public juce::Button::Listener,
                                          public juce::CodeDocument::Listener
{
public:
    explicit XGUIControlCTLTextEditorComponent (XComponent* model);
    ~XGUIControlCTLTextEditorComponent() override;

    void XinstantiateGUIChildObject() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void XcontrolComponentValueChangedHandler (XBaseObject* source) override;
    void buttonClicked (juce::Button* button) override;
    void codeDocumentTextInserted (const juce::String& text, int position) override;
    void codeDocumentTextDeleted (int start, int end) override;

    /** The control's stored form of a text and back. */
    static juce::String XtoStoredForm (const juce::String& text);
    static juce::String XfromStoredForm (const juce::String& stored);

    std::unique_ptr<juce::CodeEditorComponent> codeEditor;
    juce::CodeDocument document;
    juce::TextButton submitButton;
    juce::TextButton loadButton;
    juce::TextButton saveButton;
    bool loadFileEnabled = true;
    bool codeModified = false;

private:
    XControlCTLTextEditorComponent* xgetEditor() const;
    /** Puts the control's text in the document; the replacement itself sends nothing. */
    void xshowControlText (XControlCTLTextEditorComponent& control);
    /** An edit: online it waits for Submit, designing it is stored at once. */
    void xdocumentChanged();
    void xsubmit();
    void xsetSubmitPending (bool pending);
    void xloadFromFile();
    void xsaveToFile();

    bool refreshing = false;
};

/** A text box: the control's value as one line of text, edited in place by a double click (not
    while the control cannot be operated); the committed text goes to the control as typed. */
class XGUIControlTextBoxComponent : public XGUIControlComponent,
                                    public juce::Label::Listener,
                                    public XClickableLabelListener
{
public:
    explicit XGUIControlTextBoxComponent (XComponent* model);
    ~XGUIControlTextBoxComponent() override;

    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    void XinstantiateGUIChildObject() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void XcontrolComponentValueChangedHandler (XBaseObject* source) override;
    void XclickableLabelMouseUp (const juce::MouseEvent& e) override;
    void XclickableLabelMouseDown (const juce::MouseEvent& e) override;
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override {}

    XClickableLabel label;

private:
    XControlTextBoxComponent* xgetTextBox() const;
};
