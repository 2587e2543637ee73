#include "definitions/XGenericParameterIDDescription.h"
#include "dialogs/XZidadidDeviceIPMappingDialog.h"
#include "services/ServicesTestSupport.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

// The control IP and the typed device parameters: shown and read by type, normalised on
// commit, refused addresses kept out, and only Ok writing to the caller's parameters.

class XZidadidDeviceIPMappingDialogTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        const std::pair<const char*, int> rows[] = { { "Serial", X_BINARY }, { "Channel", X_UINT8 }, { "Offset", X_INT8 },
                                                     { "Gain", X_DOUBLE }, { "Label", X_STRING }, { "Enabled", X_BOOL } };

        for (auto& [name, type] : rows)
        {
            auto* d = descriptionStore.add (new XGenericParameterIDDescription());
            d->NAME = name;
            d->PARAM_ID_D_TYPE = type;
            descriptions.add (d);
        }

        const unsigned char serial[] = { 0x0a, 0xff, 0x00 };
        parameters.XaddDeviceAttr (serial, 3);
        parameters.XaddDeviceAttr ((unsigned char) 7);
        parameters.XaddDeviceAttr ((signed char) -2);
        parameters.XaddDeviceAttr (1.5);
        parameters.XaddDeviceAttr (juce::String ("Left"));
        parameters.XaddDeviceAttr (true);
        dialog = XZidadidDeviceIPMappingDialog::XgetInstance();
        dialog->XsetupDialog ("192.168.1.20", &parameters, &descriptions);
    }

    XZidadidDeviceIPMappingScreen& screen() { return *XZidadidDeviceIPMappingDialog::C_genericScreen; }

    /** Types into a row's editor and commits it with Return. */
    juce::String commit (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text);
        screen().textEditorReturnKeyPressed (editor);
        return editor.getText();
    }

    juce::OwnedArray<XGenericParameterIDDescription> descriptionStore;
    juce::Array<XGenericParameterIDDescription*> descriptions;
    XDeviceGenericParameterID parameters;
    XZidadidDeviceIPMappingDialog* dialog = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XZidadidDeviceIPMappingDialogTest, ValuesAreShownAndReadByTheirType)
{
    auto& s = screen();
    EXPECT_EQ (s.getHeight(), 105 + 25 * 6);
    EXPECT_EQ (s.rows.nameLabels[0]->getText(), "Serial :");
    EXPECT_EQ (s.rows.typeLabels[1]->getText(), "Unsigned 8 bit Integer");
    EXPECT_EQ (s.rows.valueEditors[0]->getText(), "0a ff 00");
    EXPECT_EQ (s.rows.valueEditors[2]->getText(), "-2");
    EXPECT_EQ (s.rows.valueEditors[3]->getText(), "1.5");
    EXPECT_EQ (s.rows.valueEditors[5]->getText(), "1");
    EXPECT_EQ (s.rows.valueEditors[1]->getY(), 120);

    const struct { int row; const char* typed; const char* shown; } cases[] = {
        { 0, "1 2 ff", "01 02 ff" }, { 0, "", "01 02 ff" }, { 0, "zz 1g", "00 01" },
        { 1, "300", "44" }, { 1, "-1", "255" }, { 1, "abc", "0" },
        { 2, "-1", "-1" }, { 2, "200", "-56" },
        { 3, "2.25", "2.25" },
        { 4, "Right channel", "Right channel" },
        { 5, "0", "0" }, { 5, "5", "1" },
    };

    for (auto& c : cases)
        EXPECT_EQ (commit (*s.rows.valueEditors[c.row], c.typed), c.shown) << c.row << " \"" << c.typed << '"';

    EXPECT_EQ (commit (*s.rows.valueEditors[3], "x"), juce::String (0.0)) << "unreadable numbers read as 0";

    // Escape puts the stored value back.
    s.rows.valueEditors[4]->setText ("typed");
    s.textEditorEscapeKeyPressed (*s.rows.valueEditors[4]);
    EXPECT_EQ (s.rows.valueEditors[4]->getText(), "Right channel");

    // Nothing reached the caller before Ok; Ok writes every edited value, Cancel none.
    EXPECT_EQ (parameters.deviceAttributes.XvalueText (1), "7");
    clickNow (dialog->cancelButton);
    EXPECT_EQ (parameters.deviceAttributes.XvalueText (1), "7");
    clickNow (dialog->okButton);
    EXPECT_EQ (parameters.deviceAttributes.XvalueText (0), "00 01");
    EXPECT_EQ (parameters.deviceAttributes.XvalueText (4), "Right channel");
}

TEST_F (XZidadidDeviceIPMappingDialogTest, OnlyUsableAddressesAreTaken)
{
    auto& s = screen();

    for (auto* refused : { "0.0.0.0", "300.1.1.1", "10.0.0", "a.b.c.d" })
    {
        boxes.requests.clear();
        EXPECT_EQ (commit (s.ipEditor, refused), "192.168.1.20") << refused;
        ASSERT_EQ (boxes.requests.size(), 1u) << refused;
        EXPECT_EQ (boxes.requests[0].message, "Invalid IP address format. Please retry.");
    }

    boxes.requests.clear();
    EXPECT_EQ (commit (s.ipEditor, ""), "192.168.1.20") << "an empty text changes nothing";
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_EQ (commit (s.ipEditor, "10.1.2.3"), "10.1.2.3");
    EXPECT_EQ (s.ipAddressText, "10.1.2.3");

    // A description whose type the attribute does not have shows nothing and takes nothing.
    descriptions[1]->PARAM_ID_D_TYPE = X_UINT16;
    dialog->XsetupDialog ("10.1.2.3", &parameters, &descriptions);
    EXPECT_EQ (s.rows.valueEditors[1]->getText(), "");
    EXPECT_EQ (commit (*s.rows.valueEditors[1], "9"), "");

    // Without descriptions only the address group is left.
    dialog->XsetupDialog ("10.1.2.3", &parameters, nullptr);
    EXPECT_EQ (s.getHeight(), 65);
    EXPECT_TRUE (s.rows.valueEditors.isEmpty());
}
