#pragma once

#include "gui/editors/XBaseEditor.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class XLuaDriverContainer;

/** Told by the script page of a Lua driver that the script was applied to the running driver
    or that its console log is to be emptied (the driver editor panel). */
class XLuaDriverScriptEditorListener
{
public:
    virtual ~XLuaDriverScriptEditorListener() = default;
    virtual void XscriptApplied (juce::String& script) = 0;
    virtual void XconsoleLogClear() = 0;
};

/** The script page of a Lua driver document: the script in a code editor with Lua colouring.
    In design mode every edit is written into the driver definition at once. While the driver
    runs for a test, edits stay in the page until "Apply Script" hands the whole text to the
    listeners, and a read-only console shows the running driver's log with a "Clear" button.
    Message thread only; the host fills the console from its own timer. */
class XLuaDriverScriptEditor : public XBaseEditor,
                               public juce::CodeDocument::Listener
{
public:
    explicit XLuaDriverScriptEditor (XBaseContainer* container);
    ~XLuaDriverScriptEditor() override;

    void XsetGUIContainerMode (QueltoGUIOperatingMode mode) override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void codeDocumentTextInserted (const juce::String&, int) override { xscriptEdited(); }
    void codeDocumentTextDeleted (int, int) override { xscriptEdited(); }

    /** Listeners are held once each and called the last added first. */
    void XaddScriptEditorListener (XLuaDriverScriptEditorListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void XremoveScriptEditorListener (XLuaDriverScriptEditorListener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** Replaces the shown script by the stored one without counting it as an edit. */
    void XreloadScript();

    bool editable = true;
    int displayWidth = 600, displayHeight = 800;
    int viewWidth = 600, viewHeight = 800;

    juce::Label titleLabel, scriptLabel, consoleLabel;
    juce::CodeDocument scriptDocument;
    juce::LuaTokeniser luaTokeniser;
    std::unique_ptr<juce::CodeEditorComponent> scriptEditor;
    juce::TextButton applyButton, clearButton;
    bool applyPending = false;
    bool changedWhileOnline = false;
    bool loadingScript = false;
    juce::CodeDocument zidadidDocument;
    std::unique_ptr<juce::CodeEditorComponent> zidadidEditor;
    juce::Array<XLuaDriverScriptEditorListener*> listeners;

private:
    XLuaDriverContainer* xdriver() const;
    void xscriptEdited();
    void xupdateEditableState();

    JUCE_DECLARE_NON_COPYABLE (XLuaDriverScriptEditor)
};
