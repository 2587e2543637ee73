#include "dialogs/XAsyncCANPanelConfigDialog.h"
#include "ids/XUniqueName.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "services/ServicesTestSupport.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

// The CAN page settings against the controller's other pages: a free bus ID proposed, a taken
// one refused, a used name offered a free variant.

class XAsyncCANPanelConfigDialogTest : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        controller.XsetNameRegistry (std::make_unique<XUniqueName>());
        dialog = XAsyncCANPanelConfigDialog::XgetInstance();
    }

    XControlPanelCANContainer* addPanel (const juce::String& panelName, juce::uint8 busID)
    {
        auto* panel = new XControlPanelCANContainer();
        panel->name = panelName;
        panel->resourceName = "CAN_S4_xml";
        panel->XsetCANBusID (busID);
        controller.XaddChild (panel);
        return panel;
    }

    static void choose (juce::ComboBox& box, int id) { box.setSelectedId (id, juce::sendNotificationSync); }

    XCANControllerContainer controller;
    XAsyncCANPanelConfigDialog* dialog = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XAsyncCANPanelConfigDialogTest, ANewPageGetsTheLowestFreeBusIDAndTheFirstType)
{
    addPanel ("Panel 1", 0);
    addPanel ("Panel 2", 1);
    addPanel ("Panel 4", 3);
    dialog->XsetupDialog (&controller, nullptr, "Panel 5");

    juce::String name, resource;
    juce::uint8 busID = 0;
    dialog->XgetResult (name, resource, busID);
    EXPECT_EQ (name, "Panel 5");
    EXPECT_EQ (resource, "CAN_S4K1_xml");
    EXPECT_EQ (busID, 2);
    EXPECT_EQ (dialog->busIDBox.getSelectedId(), 3);
    EXPECT_TRUE (dialog->typeBox.isEnabled());

    choose (dialog->typeBox, 3);
    dialog->XgetResult (name, resource, busID);
    EXPECT_EQ (resource, "CAN_K1_xml");

    // A taken ID is refused and the choice stays.
    choose (dialog->busIDBox, 4);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Application Information");
    EXPECT_EQ (boxes.requests[0].message, "CAN Bus ID already in use. Please select a different CAN bus ID");
    EXPECT_EQ (dialog->busIDBox.getSelectedId(), 3);

    // With all sixteen used there is no free ID.
    for (int id = 4; id < 16; ++id)
        addPanel ("Extra " + juce::String (id), (juce::uint8) id);

    addPanel ("Last", 2);
    EXPECT_EQ (XAsyncCANPanelConfigDialog::XfindFreeBusID (controller), 99);
}

TEST_F (XAsyncCANPanelConfigDialogTest, AnExistingPageKeepsItsTypeAndItsOwnIDCountsAsTaken)
{
    addPanel ("Lobby", 2);
    auto* edited = addPanel ("Stage", 5);
    edited->resourceName = "CAN_K1_xml";
    dialog->XsetupDialog (&controller, edited, "ignored");
    EXPECT_EQ (dialog->nameBox.getText(), "Stage") << "without its bus-ID suffix";
    EXPECT_FALSE (dialog->typeBox.isEnabled());
    EXPECT_EQ (dialog->typeBox.getSelectedId(), 3);
    EXPECT_EQ (dialog->busIDBox.getSelectedId(), 6);

    choose (dialog->busIDBox, 8);
    EXPECT_TRUE (boxes.requests.empty());
    choose (dialog->busIDBox, 6);
    ASSERT_EQ (boxes.requests.size(), 1u) << "the page itself holds 5";
    EXPECT_EQ (dialog->busIDBox.getSelectedId(), 8);

    // A name another page uses: "No" restores the previous name, "Yes" takes the suggestion
    // (the box keeps what was typed).
    boxes.requests.clear();
    boxes.answer (0);
    dialog->nameBox.setText ("Lobby (ID:2)");
    dialog->textEditorReturnKeyPressed (dialog->nameBox);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Please Select");
    EXPECT_TRUE (boxes.requests[0].message.startsWith ("New name already in use, suggest to use the following name : "));
    EXPECT_EQ (dialog->nameBox.getText(), "Stage");

    boxes.answer (1);
    dialog->nameBox.setText ("Lobby (ID:2)");
    dialog->textEditorFocusLost (dialog->nameBox);
    juce::String name, resource;
    juce::uint8 busID = 0;
    dialog->XgetResult (name, resource, busID);
    EXPECT_NE (name, "Lobby (ID:2)");
    EXPECT_EQ (name, boxes.requests.back().message.fromLastOccurrenceOf (" : ", false, false));
    EXPECT_EQ (dialog->nameBox.getText(), "Lobby (ID:2)");
    EXPECT_EQ (busID, 7);
}
