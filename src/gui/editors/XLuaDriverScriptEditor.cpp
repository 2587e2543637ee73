#include "gui/editors/XLuaDriverScriptEditor.h"

#include "gui/editors/XLuaDriverEditorLayout.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLabelText.h"
#include "thirdparty/XLuaDriverContainer.h"

namespace XLuaScriptRows
{
    constexpr XLabelTextID titleRow = 905, scriptRow = 906, consoleRow = 907, applyRow = 908, clearRow = 35;
}

XLuaDriverScriptEditor::XLuaDriverScriptEditor (XBaseContainer* container)
    : XBaseEditor (container)
{
    XLuaFormLayout::XsetUpLabel (*this, titleLabel, XLabelText::XgetLabel (XLuaScriptRows::titleRow), XLookAndFeel::C_fontSizeTitle, juce::Justification::centred);
    XLuaFormLayout::XsetUpLabel (*this, scriptLabel, XLabelText::XgetLabel (XLuaScriptRows::scriptRow), XLookAndFeel::C_fontSizeLarge, juce::Justification::left);
    XLuaFormLayout::XsetUpLabel (*this, consoleLabel, XLabelText::XgetLabel (XLuaScriptRows::consoleRow), XLookAndFeel::C_fontSizeLarge, juce::Justification::left);

    for (auto* button : { &clearButton, &applyButton })
    {
        button->setButtonText (XLabelText::XgetLabel (button == &clearButton ? XLuaScriptRows::clearRow : XLuaScriptRows::applyRow));
        button->setColour (juce::TextButton::buttonColourId, juce::Colours::pink);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    scriptEditor = std::make_unique<juce::CodeEditorComponent> (scriptDocument, &luaTokeniser);
    scriptEditor->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colours::white);
    scriptDocument.addListener (this);
    addAndMakeVisible (*scriptEditor);

    zidadidEditor = std::make_unique<juce::CodeEditorComponent> (zidadidDocument, nullptr);
    zidadidEditor->setColour (juce::CodeEditorComponent::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
    zidadidEditor->setEnabled (false);
    addAndMakeVisible (*zidadidEditor);

    XLuaFormLayout::XsetPlainBackground (*this);
    XreloadScript();
    xupdateEditableState();
}

XLuaDriverScriptEditor::~XLuaDriverScriptEditor()
{
    // The code editors hold their documents: they go first.
    scriptDocument.removeListener (this);
    scriptEditor.reset();
    zidadidEditor.reset();
}

XLuaDriverContainer* XLuaDriverScriptEditor::xdriver() const
{
    return dynamic_cast<XLuaDriverContainer*> (modelContainer);
}

void XLuaDriverScriptEditor::XreloadScript()
{
    if (auto* driver = xdriver())
    {
        const juce::ScopedValueSetter<bool> loading (loadingScript, true);
        scriptDocument.replaceAllContent (driver->driverDefinition.LUA_SCRIPT);
    }
}

void XLuaDriverScriptEditor::xscriptEdited()
{
    auto* driver = xdriver();

    if (loadingScript || driver == nullptr)
        return;

    const auto text = scriptDocument.getAllContent();

    if (editable)
    {
        if (text != driver->driverDefinition.LUA_SCRIPT)
        {
            driver->driverDefinition.LUA_SCRIPT = text;
            driver->XpropagateParentModifiedState (true);
        }

        return;
    }

    applyPending = true;
    changedWhileOnline = true;
    applyButton.setEnabled (true);
}

void XLuaDriverScriptEditor::XsetGUIContainerMode (QueltoGUIOperatingMode mode)
{
    XSelectableDisplay::XsetGUIContainerMode (mode);
    editable = mode == QUELTO_GUI_DESIGN_MODE;
    changedWhileOnline = false;
    xupdateEditableState();
}

void XLuaDriverScriptEditor::buttonClicked (juce::Button* button)
{
    if (button == &applyButton && applyPending)
    {
        applyPending = false;
        applyButton.setEnabled (false);

        if (! editable)
        {
            auto script = scriptDocument.getAllContent();

            for (int i = listeners.size(); --i >= 0;)
                if (i < listeners.size())
                    listeners.getUnchecked (i)->XscriptApplied (script);
        }
    }
    else if (button == &clearButton && ! editable)
    {
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                listeners.getUnchecked (i)->XconsoleLogClear();
    }
}

void XLuaDriverScriptEditor::xupdateEditableState()
{
    scriptEditor->setEnabled (true);
    scriptEditor->setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colours::white);
    applyButton.setVisible (! editable);
    applyButton.setEnabled (applyPending);
    zidadidEditor->setColour (juce::CodeEditorComponent::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
    clearButton.setVisible (! editable);
    clearButton.setEnabled (! editable);
    consoleLabel.setVisible (! editable);
    zidadidEditor->setVisible (! editable);
    resized();
}

void XLuaDriverScriptEditor::resized()
{
    const int w = getWidth();
    int y = 30;

    titleLabel.setBounds (10, 10, displayWidth - 20, 20);

    if (! editable)
    {
        consoleLabel.setBounds (10, 30, displayWidth - 20, 20);
        clearButton.setBounds (w - 80, 30, 70, 20);
        zidadidEditor->setBounds (10, 55, w - 20, 300);
        y = 370;
    }

    scriptLabel.setBounds (10, y, 120, 20);
    applyButton.setBounds (140, y, 70, 20);
    scriptEditor->setBounds (10, y + 25, w - 20, displayHeight - y - 35);
}

void XLuaDriverScriptEditor::paint (juce::Graphics& g)
{
    showTileBackground = false;
    XSelectableDisplay::paint (g);
}
