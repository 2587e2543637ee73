#pragma once

#include "gui/toolkit/XLabels.h"
#include "gui/widgets/XGUIControlComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

class XControlCTLTextBoxComponent;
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
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    XClickableLabel label;

private:
    XControlTextBoxComponent* xgetTextBox() const;
};

/** A control-logic value box: the control's value as one line, shown and read by its value type
    (text, integer, number, percentage, bytes, IP address). Texts and bytes may be shown in hex or
    as ASCII, switched by a button at the right edge. Typed text is checked for its type before it
    reaches the control; refused text gets a warning (or, when it holds no number, a log line) and
    the box shows the control's value again. */
class XGUIControlCTLTextBoxComponent : public XGUIControlComponent,
                                       public juce::Label::Listener,
                                       public juce::Button::Listener,
                                       public XClickableLabelListener
{
public:
    explicit XGUIControlCTLTextBoxComponent (XComponent* model);
    ~XGUIControlCTLTextBoxComponent() override;

    void XobjectInitialize() override;
    void XinstantiateGUIChildObject() override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void XcontrolComponentValueChangedHandler (XBaseObject* source) override;
    void XclickableLabelMouseUp (const juce::MouseEvent& e) override;
    void XclickableLabelMouseDown (const juce::MouseEvent& e) override;
    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void buttonClicked (juce::Button* button) override;

    /** What C atoi reads from a text (leading blanks, a sign, digits), held to 32 bits; false
        when the text starts with no number. */
    static bool XreadLeadingInteger (const juce::String& text, int& value);
    /** The number at the start of a text; false when there is none or it is not finite. */
    static bool XreadLeadingDouble (const juce::String& text, double& value);

    static constexpr int C_modeButtonWidth = 40;

    bool hexMode = true;
    XClickableLabel label;
    juce::TextButton modeButton;

private:
    XControlCTLTextBoxComponent* xgetValueBox() const;
    /** The text of the control's value by its type and the display mode; the mode may change
        by the display rules for bytes. False for an unknown value type. */
    bool xdisplayText (XControlCTLTextBoxComponent& box, juce::String& text);
    /** Typed text checked for the value type and handed to the control. */
    void xsendTypedText (XControlCTLTextBoxComponent& box, const juce::String& typed);
    /** Whether the value may be shown as ASCII (a switch from hex). */
    bool xmayShowAsASCII (XControlCTLTextBoxComponent& box) const;
    void xshowModeName();
};
