#include "dialogs/XAsyncCANPanelConfigDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "services/XLiteral.h"

namespace CANPanelText
{
    constexpr XLabelTextID nameRow = 114, typeRow = 115, headingRow = 869, busIDRow = 870;
    constexpr int busIDInUseLiteral = 428, nameInUseLiteral = 121;
}

const juce::String XAsyncCANPanelConfigDialog::C_PanelTypeName[3] = { "4 Buttons 1 Knob", "4 Buttons", "1 Knob" };
const juce::String XAsyncCANPanelConfigDialog::C_PanelTypeResourceName[3] = { "CAN_S4K1_xml", "CAN_S4_xml", "CAN_K1_xml" };

XAsyncCANPanelConfigDialog* XAsyncCANPanelConfigDialog::C_Singleton = nullptr;

XAsyncCANPanelConfigDialog* XAsyncCANPanelConfigDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XAsyncCANPanelConfigDialog();

    return C_Singleton;
}

XAsyncCANPanelConfigDialog::XAsyncCANPanelConfigDialog()
{
    cancelResult = C_cancelled;

    for (int i = 0; i < 3; ++i)
        typeBox.addItem (C_PanelTypeName[i], i + 1);

    for (int id = 0; id < C_busIDCount; ++id)
        busIDBox.addItem (juce::String (id), id + 1);

    for (auto* box : { &typeBox, &busIDBox })
    {
        box->setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
        box->addListener (this);
        addAndMakeVisible (box);
    }

    XsetupTextBox (nameBox, XLookAndFeel::C_fontSizeLarge);
    nameBox.addListener (this);
    addAndMakeVisible (nameBox);

    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);
    setSize (500, 280);
}

XAsyncCANPanelConfigDialog::~XAsyncCANPanelConfigDialog()
{
    if (C_Singleton == this)
        C_Singleton = nullptr;
}

juce::uint8 XAsyncCANPanelConfigDialog::XfindFreeBusID (const XCANControllerContainer& controller)
{
    bool used[C_busIDCount] {};

    for (auto* child : controller.children)
        if (auto* canPanel = dynamic_cast<XControlPanelCANContainer*> (child); canPanel != nullptr && canPanel->canBusID < C_busIDCount)
            used[canPanel->canBusID] = true;

    for (int id = 0; id < C_busIDCount; ++id)
        if (! used[id])
            return (juce::uint8) id;

    return C_noFreeBusID;
}

void XAsyncCANPanelConfigDialog::XsetupDialog (XCANControllerContainer* newController, XControlPanelCANContainer* newPanel,
                                               const juce::String& newName)
{
    controller = newController;
    panel = newPanel;

    if (panel != nullptr)
    {
        chosenName = panel->nameSuffix.isNotEmpty() ? panel->name.replace (panel->nameSuffix, {}) : panel->name;
        typeBox.setEnabled (false);
        chosenResource = panel->resourceName;

        for (int i = 0; i < 3; ++i)
            if (C_PanelTypeResourceName[i] == chosenResource)
                typeBox.setSelectedId (i + 1, juce::dontSendNotification);

        chosenBusID = panel->canBusID;
    }
    else
    {
        chosenName = newName;
        typeBox.setEnabled (true);
        typeBox.setSelectedId (1, juce::dontSendNotification);
        chosenResource = C_PanelTypeResourceName[0];
        chosenBusID = controller != nullptr ? XfindFreeBusID (*controller) : C_noFreeBusID;
    }

    nameBox.setText (chosenName, juce::dontSendNotification);
    busIDBox.setSelectedId (chosenBusID + 1, juce::dontSendNotification);
}

void XAsyncCANPanelConfigDialog::XgetResult (juce::String& name, juce::String& resource, juce::uint8& busID) const
{
    name = chosenName;
    resource = chosenResource;
    busID = chosenBusID;
}

void XAsyncCANPanelConfigDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, true);
    g.setColour (XGUIConstant::C_dialogScreenTextColour);
    g.setFont (XLookAndFeel::C_fontSizeTitle);
    g.drawText (XLabelText::XgetLabel (CANPanelText::headingRow), 75, 20, getWidth() - 150, 20, juce::Justification::centred, true);
    g.setFont (XLookAndFeel::C_fontSizeLarge);

    for (auto [row, y] : { std::pair { CANPanelText::nameRow, 70 }, std::pair { CANPanelText::typeRow, 95 }, std::pair { CANPanelText::busIDRow, 120 } })
        g.drawText (XLabelText::XgetLabel (row), 75, y, 120, 20, juce::Justification::centredRight, true);
}

void XAsyncCANPanelConfigDialog::resized()
{
    nameBox.setBounds (225, 70, 200, 20);
    typeBox.setBounds (225, 95, 200, 20);
    busIDBox.setBounds (225, 120, 200, 20);
    XplaceButtonRow (*this, &okButton, &cancelButton);
}

void XAsyncCANPanelConfigDialog::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &typeBox)
    {
        const int id = typeBox.getSelectedId();

        if (id >= 1 && id <= 3)
            chosenResource = C_PanelTypeResourceName[id - 1];

        return;
    }

    if (box != &busIDBox)
        return;

    const int candidate = busIDBox.getSelectedId() - 1;
    bool inUse = false;

    // The panel being edited counts like any other.
    for (auto* child : controller != nullptr ? controller->children : juce::Array<XBaseObject*>())
        if (auto* canPanel = dynamic_cast<XControlPanelCANContainer*> (child); canPanel != nullptr && canPanel->canBusID == candidate)
            inUse = true;

    if (inUse)
    {
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (CANPanelText::busIDInUseLiteral));
        busIDBox.setSelectedId (chosenBusID + 1, juce::dontSendNotification);
        return;
    }

    if (candidate >= 0)
        chosenBusID = (juce::uint8) candidate;
}

void XAsyncCANPanelConfigDialog::xcommitName()
{
    const auto text = nameBox.getText();

    if (controller == nullptr)
        return;

    const auto suggestion = controller->XobtainAvailableName (text);

    if (suggestion == text)
    {
        chosenName = text;
        return;
    }

    if (XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (CANPanelText::nameInUseLiteral) + suggestion))
        chosenName = suggestion;
    else
        nameBox.setText (chosenName, juce::dontSendNotification);
}

void XAsyncCANPanelConfigDialog::textEditorReturnKeyPressed (juce::TextEditor&) { xcommitName(); }
void XAsyncCANPanelConfigDialog::textEditorFocusLost (juce::TextEditor&)        { xcommitName(); }

void XAsyncCANPanelConfigDialog::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    nameBox.setText (chosenName, juce::dontSendNotification);
}

void XAsyncCANPanelConfigDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        XexitDialog (C_confirmed);
    else if (button == &cancelButton)
        XexitDialog (C_cancelled);
}
