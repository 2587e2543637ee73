/*
 * Presents the definition of a Lua driver as a form and writes edits back into it: header texts,
 * four channel counts and a row of widgets per device parameter. The definition holds the data and
 * the widgets are a copy, which XupdateUIWithContainer() refreshes. Handlers find out what was
 * edited from the widget's address or its index, so row i of the five widget arrays has to stand
 * for deviceParameters[i]. Adding or deleting a parameter goes through xparametersChanged(), which
 * also resizes the page.
 */
#include "gui/editors/XLuaDriverEditor.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "gui/editors/XLuaDriverEditorLayout.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLabelText.h"
#include "services/XMessageBox.h"
#include "thirdparty/XLuaDriverContainer.h"

namespace XLuaFormRows
{
    /** Caption rows of the header, top to bottom (y 40 to 240 in steps of 25). */
    constexpr XLabelTextID captionRows[9] = { 910, 188, 405, 24, 912, 911, 401, 935, 936 };
    /** Caption rows of the four channel counts (y 290 to 365). */
    constexpr XLabelTextID countCaptionRows[4] = { 122, 123, 900, 926 };
    // Headings of the name, default and data type columns, in the order in which resized() places
    // them.
    constexpr XLabelTextID columnRows[3] = { 114, 914, 915 };
    constexpr XLabelTextID titleRow = 909, parametersTitleRow = 913, addRow = 916, noParameterRow = 924, deleteRow = 89;

    // The count boxes offer 0 to 31.
    constexpr int countItems = 32;
    // A stored type is one less than its combo box ID, so 12 appears as item 13, "String".
    constexpr int newParameterType = 12;
    constexpr int rowTop = 460, rowStep = 25;

    // Gives a pointer into the definition, so callers can both read and write the count. The order
    // has to match countCaptionRows, and comboBoxChanged() relies on 2 and 3 being the net counts.
    // The index is not checked and must be 0 to 3.
    juce::uint16* countField (XLuaDeviceDriverDefinition& d, int box)
    {
        juce::uint16* fields[4] = { &d.NUM_IN, &d.NUM_OUT, &d.NUM_NET_IN, &d.NUM_NET_OUT };
        return fields[box];
    }
}

// Item IDs are the stored type plus one, because a JUCE combo box keeps ID 0 for "nothing
// selected": the types stored are 1, 10, 11 and 12. IDs and names are paired by index, so both
// arrays must change together.
const int XLuaDriverEditor::C_dataTypeIDs[4] = { 2, 11, 12, 13 };
const juce::String XLuaDriverEditor::C_dataTypeNames[4] = { "Binary (Hex - 'ff ff')", "Numeric", "Boolean (0/1)", "String" };

XLuaDriverEditor::XLuaDriverEditor (XBaseContainer* container)
    : XBaseEditor (container),
      xheaderEditors { &nameEditor, &descriptionEditor, &manufacturerEditor, &versionEditor, &typeEditor, &authorEditor }
{
    XLuaFormLayout::XsetUpLabel (*this, titleLabel, XLabelText::XgetLabel (XLuaFormRows::titleRow), XLookAndFeel::C_fontSizeTitle, juce::Justification::centred);
    XLuaFormLayout::XsetUpLabel (*this, parametersTitleLabel, XLabelText::XgetLabel (XLuaFormRows::parametersTitleRow), XLookAndFeel::C_fontSizeTitle, juce::Justification::centred);

    for (int i = 0; i < 9; ++i)
        XLuaFormLayout::XsetUpLabel (*this, captionLabels[i], XLabelText::XgetLabel (XLuaFormRows::captionRows[i]), XLookAndFeel::C_fontSizeLarge, juce::Justification::right);

    for (int i = 0; i < 4; ++i)
        XLuaFormLayout::XsetUpLabel (*this, countCaptionLabels[i], XLabelText::XgetLabel (XLuaFormRows::countCaptionRows[i]), XLookAndFeel::C_fontSizeLarge, juce::Justification::right);

    for (int i = 0; i < 3; ++i)
        XLuaFormLayout::XsetUpLabel (*this, columnLabels[i], XLabelText::XgetLabel (XLuaFormRows::columnRows[i]), XLookAndFeel::C_fontSizeLarge, juce::Justification::left);

    for (auto* label : { &driverIDLabel, &createDateLabel, &modifiedDateLabel })
        XLuaFormLayout::XsetUpLabel (*this, *label, {}, XLookAndFeel::C_fontSizeLarge, juce::Justification::left);

    addButton.setButtonText (XLabelText::XgetLabel (XLuaFormRows::addRow));
    addButton.addListener (this);
    addAndMakeVisible (addButton);

    for (auto& box : countBoxes)
    {
        // Item ID n shows the count n - 1, again because ID 0 is reserved.
        for (int item = 1; item <= XLuaFormRows::countItems; ++item)
            box.addItem (juce::String (item - 1), item);

        box.setSelectedId (1, juce::dontSendNotification);
        box.addListener (this);
        addAndMakeVisible (box);
    }

    for (auto* editor : xheaderEditors)
    {
        editor->setFont (juce::Font (XLookAndFeel::C_fontSizeLarge));
        editor->addListener (this);
        addAndMakeVisible (*editor);
    }

    xupdateEditableState();
    XLuaFormLayout::XsetPlainBackground (*this);
    acceptingEdit = false;
    XupdateUIWithContainer();
}

XLuaDriverEditor::~XLuaDriverEditor()
{
    // The row widgets go before the listener they name.
    rowNumberLabels.clear();
    rowNameEditors.clear();
    rowDefaultEditors.clear();
    rowDataTypeBoxes.clear();
    rowDeleteButtons.clear();
}

XLuaDriverContainer* XLuaDriverEditor::xdriver() const
{
    // Gives null when the container is absent or of another class; the handlers then do nothing.
    return dynamic_cast<XLuaDriverContainer*> (modelContainer);
}

void XLuaDriverEditor::XupdateUIWithContainer()
{
    auto* driver = xdriver();

    if (driver == nullptr)
        return;

    auto& d = driver->driverDefinition;
    driverIDLabel.setText (juce::String (d.ID), juce::dontSendNotification);

    // The order is that of xheaderEditors, with the version before the type. The rows on screen
    // have these two the other way round, so this list cannot be matched to captionRows.
    const juce::String* texts[6] = { &d.name, &d.description, &d.manufacturer, &d.VERSION, &d.category2, &d.AUTHOR };

    // The false argument keeps setText() from sending a change message, so a refresh does not look
    // like typing.
    for (int i = 0; i < 6; ++i)
        xheaderEditors[i]->setText (*texts[i], false);

    createDateLabel.setText (d.C_DATE, juce::dontSendNotification);
    modifiedDateLabel.setText (d.M_DATE, juce::dontSendNotification);

    // A count of 4 selects ID 5. A count above 31 has no item and leaves its box blank; the
    // definition keeps its number.
    for (int i = 0; i < 4; ++i)
        countBoxes[i].setSelectedId (*XLuaFormRows::countField (d, i) + 1, juce::dontSendNotification);

    // Kept to tell at the end whether rows came or went, as only then the layout has to run again.
    const int previousRowCount = parameterRowCount;
    parameterRowCount = d.deviceParameters.size();

    for (int i = 0; i < parameterRowCount; ++i)
    {
        // Widgets are made for an absent entry too, so row i keeps index i in every array.
        const auto* entry = d.deviceParameters[i];

        // Widgets of earlier refreshes are reused, and new ones are made just for rows beyond
        // those that exist.
        if (i >= rowNumberLabels.size())
        {
            auto* label = rowNumberLabels.add (new juce::Label());
            XLuaFormLayout::XsetUpLabel (*this, *label, {}, XLookAndFeel::C_fontSizeLarge, juce::Justification::right);
        }

        rowNumberLabels[i]->setText (juce::String (i + 1), juce::dontSendNotification);

        for (auto* editors : { &rowNameEditors, &rowDefaultEditors })
        {
            if (i >= editors->size())
            {
                auto* editor = editors->add (new juce::TextEditor());
                editor->addListener (this);
                addAndMakeVisible (editor);
            }
        }

        if (i >= rowDataTypeBoxes.size())
        {
            auto* box = rowDataTypeBoxes.add (new juce::ComboBox());

            for (int t = 0; t < 4; ++t)
                box->addItem (C_dataTypeNames[t], C_dataTypeIDs[t]);

            box->addListener (this);
            addAndMakeVisible (box);
        }

        if (i >= rowDeleteButtons.size())
        {
            auto* button = rowDeleteButtons.add (new juce::TextButton (XLabelText::XgetLabel (XLuaFormRows::deleteRow)));
            button->setColour (juce::TextButton::buttonColourId, juce::Colours::pink);
            button->addListener (this);
            addAndMakeVisible (button);
        }

        rowNameEditors[i]->setText (entry != nullptr ? entry->NAME : juce::String(), false);
        rowDefaultEditors[i]->setText (entry != nullptr ? entry->DEFAULT : juce::String(), false);
        // An absent entry selects ID 0, which leaves the box empty.
        rowDataTypeBoxes[i]->setSelectedId (entry != nullptr ? entry->PARAM_ID_D_TYPE + 1 : 0, juce::dontSendNotification);
    }

    // Surplus widgets go from the end, since the rows before them have just been filled with the
    // remaining entries. JUCE cuts the range off at the array's end, so passing the full size is
    // enough. Deleting the last parameter destroys the very button whose click is being handled,
    // so buttonClicked() must not touch it after this.
    rowNumberLabels.removeRange (parameterRowCount, rowNumberLabels.size());
    rowNameEditors.removeRange (parameterRowCount, rowNameEditors.size());
    rowDefaultEditors.removeRange (parameterRowCount, rowDefaultEditors.size());
    rowDataTypeBoxes.removeRange (parameterRowCount, rowDataTypeBoxes.size());
    rowDeleteButtons.removeRange (parameterRowCount, rowDeleteButtons.size());

    // Widgets made above start enabled and in default colours, so they need the present mode
    // applied.
    xupdateEditableState();

    // New row widgets have no bounds until this runs.
    if (parameterRowCount != previousRowCount)
        resized();
}

void XLuaDriverEditor::XsetGUIContainerMode (QueltoGUIOperatingMode mode)
{
    XSelectableDisplay::XsetGUIContainerMode (mode);
    // Edits are possible in design mode alone; in other modes the form still shows the values.
    editable = mode == QUELTO_GUI_DESIGN_MODE;
    xupdateEditableState();
}

void XLuaDriverEditor::xupdateEditableState()
{
    const auto background = editable ? juce::Colours::white : XGUIConstant::C_fieldDisabledColour;

    auto setEditor = [this, background] (juce::TextEditor& editor)
    {
        editor.setEnabled (editable);
        editor.setColour (juce::TextEditor::backgroundColourId, background);
    };

    for (auto* editor : xheaderEditors)
        setEditor (*editor);

    for (auto* editor : rowNameEditors)
        setEditor (*editor);

    for (auto* editor : rowDefaultEditors)
        setEditor (*editor);

    for (auto& box : countBoxes)
        box.setEnabled (editable);

    addButton.setEnabled (editable);

    for (auto* box : rowDataTypeBoxes)
        box->setEnabled (editable);

    for (auto* button : rowDeleteButtons)
        button->setEnabled (editable);
}

void XLuaDriverEditor::resized()
{
    const int w = getWidth();
    const int m = xmargin();
    // Captions are 200 wide with a gap of 5 after them, and the values end 5 short of the frame's
    // right edge at w - m.
    const int valueX = m + 205, valueWidth = w - 2 * m - 210;

    titleLabel.setBounds (10, 10, displayWidth - 20, 20);
    parametersTitleLabel.setBounds (10, 410, displayWidth - 20, 20);

    // The order has to follow captionRows, since row i pairs caption i with value i.
    juce::Component* headerValues[9] = { &driverIDLabel, &nameEditor, &descriptionEditor, &manufacturerEditor,
                                         &typeEditor, &versionEditor, &authorEditor, &createDateLabel, &modifiedDateLabel };

    for (int i = 0; i < 9; ++i)
    {
        captionLabels[i].setBounds (m, 40 + 25 * i, 200, 20);
        headerValues[i]->setBounds (valueX, 40 + 25 * i, valueWidth, 20);
    }

    for (int i = 0; i < 4; ++i)
    {
        countCaptionLabels[i].setBounds (m, 290 + 25 * i, 200, 20);
        countBoxes[i].setBounds (valueX, 290 + 25 * i, valueWidth, 20);
    }

    // The headings stand at m + 50, m + 210 and m + 370, the same places as the name, default and
    // type fields of the rows below.
    for (int i = 0; i < 3; ++i)
        columnLabels[i].setBounds (m + 50 + 160 * i, 435, 150, 20);

    addButton.setBounds (w - m - 90, 435, 70, 20);

    for (int i = 0; i < parameterRowCount; ++i)
    {
        const int y = XLuaFormRows::rowTop + XLuaFormRows::rowStep * i;

        if (auto* label = rowNumberLabels[i])      label->setBounds (m + 10, y, 30, 20);
        if (auto* editor = rowNameEditors[i])      editor->setBounds (m + 50, y, 150, 20);
        if (auto* editor = rowDefaultEditors[i])   editor->setBounds (m + 210, y, 150, 20);
        if (auto* box = rowDataTypeBoxes[i])       box->setBounds (m + 370, y, 150, 20);
        if (auto* button = rowDeleteButtons[i])    button->setBounds (m + 530, y, 50, 20);
    }
}

void XLuaDriverEditor::paint (juce::Graphics& g)
{
    // The base class paints the background, so the tile has to be switched off before it is
    // called.
    showTileBackground = false;
    XSelectableDisplay::paint (g);

    const int w = getWidth();
    const int m = xmargin();

    g.setColour (XGUIConstant::C_dialogScreenGroupBoxColour);
    // The first frame spans y 40 to 270 around the nine header rows, the second 285 to 395 around
    // the four counts. Moving rows in resized() means moving these too.
    g.drawRoundedRectangle ((float) m, 40.0f, (float) (w - 2 * m), 230.0f, 5.0f, 2.0f);
    g.drawRoundedRectangle ((float) m, 285.0f, (float) (w - 2 * m), 110.0f, 5.0f, 2.0f);

    g.setColour (juce::Colours::darkgrey);
    g.drawLine ((float) m, 430.0f, (float) (w - m), 430.0f, 2.0f);

    // With no parameters, the place of the first row is free for this notice.
    if (parameterRowCount == 0)
    {
        g.setColour (juce::Colours::red);
        g.setFont (XLookAndFeel::C_fontSizeLarge);
        g.drawText (XLabelText::XgetLabel (XLuaFormRows::noParameterRow), m, XLuaFormRows::rowTop, w - 2 * m, 20, juce::Justification::centred, true);
    }
}

void XLuaDriverEditor::buttonClicked (juce::Button* button)
{
    auto* driver = xdriver();

    if (driver == nullptr)
        return;

    auto& parameters = driver->driverDefinition.deviceParameters;

    if (button == &addButton)
    {
        auto* entry = new XGenericParameterIDDescription();
        // The size before the entry is added is the index it will get, so ID and index agree.
        entry->ID = parameters.size();
        entry->PARAM_ID_D_TYPE = XLuaFormRows::newParameterType;
        entry->NAME = "New Parameter";
        entry->DEFAULT = "Default";
        parameters.add (entry);
    }
    else
    {
        const int row = rowDeleteButtons.indexOf (dynamic_cast<juce::TextButton*> (button));

        // The row must exist both among the widgets shown and in the definition; a button that is
        // not a delete button gives -1 and ends here.
        if (row < 0 || row >= parameterRowCount || row >= parameters.size())
            return;

        parameters.remove (row);

        // Later entries move up by one and are renumbered to keep ID equal to index: after row 1
        // of four is removed, the entries with IDs 2 and 3 become 1 and 2.
        for (int i = row; i < parameters.size(); ++i)
            if (auto* entry = parameters[i])
                entry->ID = i;
    }

    xparametersChanged();
}

void XLuaDriverEditor::xparametersChanged()
{
    // The driver is used below without a null check, so callers have to make sure there is one, as
    // buttonClicked() does.
    auto* driver = xdriver();
    xsetDocumentChanged();
    // This has to come before the height is worked out, because it brings parameterRowCount up to
    // date.
    XupdateUIWithContainer();

    displayWidth = juce::jmax (viewWidth, 600);
    // The page fills the view but is at least 600 by 800, and higher when the parameter rows need
    // it.
    displayHeight = juce::jmax (viewHeight, 800, XminimumDisplayHeight (parameterRowCount));
    driver->XsetContainerSize (displayWidth, displayHeight);
    repaint();
}

// Parameter edits are marked through this routine; counts, name and manufacturer use
// XpropagateParentModifiedState() instead.
void XLuaDriverEditor::xsetDocumentChanged()
{
    if (auto* driver = xdriver())
    {
        driver->modified = true;
        driver->sendChangeMessage();
    }
}

void XLuaDriverEditor::comboBoxChanged (juce::ComboBox* box)
{
    auto* driver = xdriver();

    if (driver == nullptr)
        return;

    auto& d = driver->driverDefinition;

    for (int i = 0; i < 4; ++i)
    {
        if (box != &countBoxes[i])
            continue;

        const auto value = (juce::uint16) (box->getSelectedId() - 1);

        // A box without a selection has ID 0, for which the value above would wrap to 65535; this
        // test drops it. Choosing the present count again does not mark the document changed.
        if (box->getSelectedId() < 1 || value == *XLuaFormRows::countField (d, i))
            return;

        *XLuaFormRows::countField (d, i) = value;

        // CONF_MAP follows from the two net counts: 4 in and 0 out make it true, and setting the 4
        // back to 0 makes it false.
        if (i >= 2)
            d.CONF_MAP = d.NUM_NET_IN != 0 || d.NUM_NET_OUT != 0;

        driver->XpropagateParentModifiedState (true);
        return;
    }

    const int row = rowDataTypeBoxes.indexOf (box);

    if (row < 0 || row >= parameterRowCount)
        return;

    if (auto* entry = d.deviceParameters[row])
    {
        // Item 11, "Numeric", is stored as type 10.
        const int type = box->getSelectedId() - 1;

        if (box->getSelectedId() < 1 || type == entry->PARAM_ID_D_TYPE)
            return;

        entry->PARAM_ID_D_TYPE = type;
        xsetDocumentChanged();
    }
}

// Returns true when the text may be stored, either because it is not in use or because the user
// took the suggestion, which then replaces the caller's text. On a refusal it returns false and
// leaves the text as it was.
bool XLuaDriverEditor::xtakeUniqueText (juce::String& text, bool isName)
{
    const auto& checker = isName ? XLuaDeviceDriverDefinition::C_nameChecker : XLuaDeviceDriverDefinition::C_descriptionChecker;

    if (! checker.XisNameUsed (text))
        return true;

    const auto suggestion = isName ? XDefinitionLibraryManager::XgenerateLuaDriverName (text)
                                   : XDefinitionLibraryManager::XgenerateLuaDriverDescription (text);
    const juce::String question = isName
        ? "Detected duplicated Lua Device name.\n\nDo you want to use the following suggested name instead.\n\n    - "
        : "Detected duplicated Lua Device description.\n\nDo you want to use the following suggested description instead.\n\n    - ";

    if (! XMessageBox::XshowYesNoMessage (question + suggestion))
        return false;

    text = suggestion;
    return true;
}

void XLuaDriverEditor::xacceptTextEditorChange (juce::TextEditor& editor)
{
    // A question box of this routine takes the focus from the editor: its focus loss must
    // not run the routine a second time.
    if (acceptingEdit)
        return;

    // The setter puts the old value back on whichever path the routine is left, so an early return
    // cannot block later edits.
    const juce::ScopedValueSetter<bool> accepting (acceptingEdit, true);
    auto* driver = xdriver();

    if (driver == nullptr)
        return;

    auto& d = driver->driverDefinition;
    // This is a copy: a suggested text is put into it, not into the editor, and reaches the screen
    // with the refresh at the end.
    auto text = editor.getText();

    if (&editor == &nameEditor)
    {
        // The name is compared twice because the suggestion taken in between may equal the name
        // already stored.
        if (text != d.name && xtakeUniqueText (text, true) && text != d.name)
        {
            d.name = text;
            driver->XpropagateParentModifiedState (true);
        }
    }
    else if (&editor == &descriptionEditor)
    {
        if (text != d.description && xtakeUniqueText (text, false))
            driver->XsetDriverDescription (text);
    }
    else if (&editor == &manufacturerEditor)
    {
        // The manufacturer is also kept as category1. The two are compared one by one, so a
        // differing category1 is brought into line even when the manufacturer itself has not
        // changed.
        for (auto* field : { &d.manufacturer, &d.category1 })
        {
            if (text != *field)
            {
                *field = text;
                driver->XpropagateParentModifiedState (true);
            }
        }
    }
    else if (&editor == &versionEditor) driver->XsetDriverVersion (text);
    else if (&editor == &typeEditor)    driver->XsetDriverCat2 (text);
    else if (&editor == &authorEditor)  driver->XsetDriverAuthor (text);
    else
    {
        // The remaining editors belong to parameter rows. One found in neither array gives row -1,
        // and nothing is stored.
        const bool isName = rowNameEditors.contains (&editor);
        const int row = isName ? rowNameEditors.indexOf (&editor) : rowDefaultEditors.indexOf (&editor);

        if (row >= 0 && row < parameterRowCount)
        {
            if (auto* entry = d.deviceParameters[row])
            {
                auto& field = isName ? entry->NAME : entry->DEFAULT;

                // Losing the focus without a change must not mark the document changed.
                if (text != field)
                {
                    field = text;
                    xsetDocumentChanged();
                }
            }
        }
    }

    // Runs after refused edits as well, so a name the user did not want replaced gives way to the
    // stored one.
    XupdateUIWithContainer();
}
