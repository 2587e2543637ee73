// Panel controls dragged out of a control page: onto the control-logic schematic (an I/O block
// bound to the control's parameter) and into a site master's 3rd-party control list (a row per
// control). The controls are real views on a page editor; the drops arrive as the framework
// hands them over.

#include "gui/editors/XControlSchematicEditor.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/widgets/WidgetFixtures.h"

#include "model/devices/XPelorandSMDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/XCTLIOModuleComponents.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/project/XProjectThirdPartyControl.h"

namespace
{
    constexpr QueltoObjectID dialID = 112000, buttonID = 112005, siteMasterID = 700070;
    constexpr QueltoObjectID logicIOBlock = 800000, numericIOBlock = 800001, binaryIOBlock = 800006;
    constexpr int gainParameter = 0, muteParameter = 1;   // "Level__0": Gain -800..120, Mute 0..1

    /** The drag of the views as the framework hands it to a target elsewhere, at a point of it. */
    juce::DragAndDropTarget::SourceDetails dropAt (juce::DragAndDropTarget::SourceDetails drag, juce::Point<int> at)
    {
        drag.localPosition = at;
        return drag;
    }

    class ControlDropTest : public WidgetFixtures::WidgetTest
    {
    protected:
        /** A control of the kind bound to a parameter of the gain module, its view on the page. */
        template <typename Control>
        XGUIControlComponent* boundControl (QueltoObjectID id, int parameterID, int px, juce::uint8 channel = 0)
        {
            auto* control = addControl<Control> (id);
            control->bindingType = QUELTO_CONTROL_DSP;
            EXPECT_TRUE (control->XaddDSPParameter (parameter ("Level__0", gain->componentID, parameterID, device->componentID, channel).release()));
            return place<XGUIControlComponent> (control, px, 10);
        }

        static XControlBaseComponent& controlOf (XGUIControlComponent& view) { return *dynamic_cast<XControlBaseComponent*> (view.XgetModel()); }
    };
}

//==============================================================================
class XControlSchematicControlDropTest : public ControlDropTest
{
protected:
    void SetUp() override
    {
        ControlDropTest::SetUp();
        schematic = project->XgetControlSchematic();
        ASSERT_NE (schematic, nullptr);
        made = XBaseContainer::XcreateEditorObject (220017, project.get(), schematic);
        logic = dynamic_cast<XControlSchematicEditor*> (made.get());
        ASSERT_NE (logic, nullptr);
        logic->setSize (schematic->containerWidth, schematic->containerHeight);
    }

    void TearDown() override
    {
        made.reset();
        ControlDropTest::TearDown();
    }

    /** Drops the views on the schematic; the block it made, or null. */
    XCTLIOModuleComponent* dropOnSchematic (std::initializer_list<XGUIControlComponent*> views, juce::Point<int> at = { 457, 233 })
    {
        const auto before = schematic->children.size();
        logic->itemDropped (dropAt (widgetDrag (views), at));
        return schematic->children.size() == before + 1 ? dynamic_cast<XCTLIOModuleComponent*> (schematic->children.getLast()) : nullptr;
    }

    XControlSchematicContainer* schematic = nullptr;
    std::unique_ptr<XBaseObject> made;
    XControlSchematicEditor* logic = nullptr;
};

TEST_F (XControlSchematicControlDropTest, AControlWithOneBindingMakesTheBoundIOBlockOfItsRangeInOneUndoStep)
{
    struct Case { const char* name; QueltoObjectID control; const char* module; int parameterID; QueltoObjectID block; int dspMin, dspMax; };
    const Case cases[] = {
        { "a dial on a level: numbers", dialID, "Level__0", gainParameter, numericIOBlock, -800, 120 },
        { "a button on a mute: logic", buttonID, "Level__0", muteParameter, logicIOBlock, 0, 1 },
        { "a dial on coefficients: bytes", dialID, "CUSTFIR0", 6, binaryIOBlock, XCTLIOModuleComponent::C_unsetMin, XCTLIOModuleComponent::C_unsetMax },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* control = addControl<XControlBaseComponent> (c.control);
        control->bindingType = QUELTO_CONTROL_DSP;
        ASSERT_TRUE (control->XaddDSPParameter (parameter (c.module, gain->componentID, c.parameterID, device->componentID).release()));
        auto* view = place<XGUIControlComponent> (control, 10, 10);

        auto drag = widgetDrag ({ view });
        EXPECT_TRUE (logic->isInterestedInDragSource (drag));
        auto* block = dropOnSchematic ({ view });
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (block->objectID, c.block);
        EXPECT_EQ (block->name, "Device Element");
        EXPECT_EQ (juce::Point<int> (block->x, block->y), juce::Point<int> (450, 230));
        EXPECT_GT (block->inputCount + block->outputCount, 0);
        EXPECT_EQ (block->dspMinimum, c.dspMin);
        EXPECT_EQ (block->dspMaximum, c.dspMax);

        // Bound to a copy of the control's parameter, described as the control describes it.
        auto* bound = block->XgetDSPParameter();
        ASSERT_NE (bound, nullptr);
        EXPECT_NE (bound, control->XgetFirstParameter());
        EXPECT_TRUE (bound->XisTheSame (control->XgetFirstParameter()));
        EXPECT_EQ (bound->XgetParameterDescriptionName(), control->XgetFirstControlParamDescriptionName());

        ASSERT_EQ (logic->selectedComponents.size(), 1);
        EXPECT_EQ (logic->selectedComponents[0]->model, block);

        // One undo takes the whole drop back.
        const auto count = schematic->children.size();
        logic->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
        EXPECT_EQ (schematic->children.size(), count - 1);
    }
}

TEST_F (XControlSchematicControlDropTest, TheNumericBlockTakesTheDisplayRangeAndMismatchingDragsMakeNothing)
{
    // The level's raw range -800..120 in tenths of a dB: the block's control range is in dB.
    auto* level = boundControl<XControlDialComponent> (dialID, gainParameter, 10);
    auto* block = dropOnSchematic ({ level });
    ASSERT_NE (block, nullptr);
    EXPECT_DOUBLE_EQ (block->uiMinimum, -80.0);
    EXPECT_DOUBLE_EQ (block->uiMaximum, 12.0);

    // The logic block takes no range of another width: unbound, its ranges those of a new block.
    XCTLLogicIOModuleComponent lin;
    EXPECT_FALSE (lin.XupdateDSPRange (&controlOf (*level)));
    EXPECT_EQ (lin.dspMaximum, XCTLIOModuleComponent::C_unsetMax);
    EXPECT_FALSE (lin.XupdateDSPRange (nullptr));

    // Two views are refused while hovering; a control of two bindings or of none is taken while
    // hovering and makes nothing when dropped.
    auto* second = boundControl<XControlDialComponent> (dialID, gainParameter, 200);
    EXPECT_FALSE (logic->isInterestedInDragSource (widgetDrag ({ level, second })));
    EXPECT_EQ (dropOnSchematic ({ level, second }), nullptr);

    auto* twice = boundControl<XControlDialComponent> (dialID, gainParameter, 400);
    ASSERT_TRUE (controlOf (*twice).XaddDSPParameter (parameter ("Level__0", gain->componentID, gainParameter, device->componentID, 1).release()));
    auto* none = place<XGUIControlComponent> (addControl<XControlDialComponent> (dialID), 600, 10);
    controlOf (*none).parameters.clear();

    for (auto* view : { twice, none })
    {
        EXPECT_TRUE (logic->isInterestedInDragSource (widgetDrag ({ view })));
        EXPECT_EQ (dropOnSchematic ({ view }), nullptr);
    }

    // Read-only: nothing is taken.
    logic->editingState = false;
    EXPECT_FALSE (logic->isInterestedInDragSource (widgetDrag ({ level })));
    EXPECT_EQ (dropOnSchematic ({ level }), nullptr);
}

//==============================================================================
class XSM3rdPartyControlDropTest : public ControlDropTest
{
protected:
    void SetUp() override
    {
        ControlDropTest::SetUp();
        auto* site = placeDevice<XPelorandSMDevice> (*project, siteMasterID, "Site");
        ASSERT_NE (site, nullptr);

        for (auto* child : static_cast<XBaseContainer*> (site)->children)
            if (auto* found = dynamic_cast<XProjectThirdPartyControlContainer*> (child))
                list = found;

        ASSERT_NE (list, nullptr);
        made = XBaseContainer::XcreateEditorObject (220014, project.get(), list);
        thirdParty = dynamic_cast<XSM3rdPartyControlEditor*> (made.get());
        ASSERT_NE (thirdParty, nullptr);
    }

    void TearDown() override
    {
        made.reset();
        ControlDropTest::TearDown();
    }

    void dropIntoList (std::initializer_list<XGUIControlComponent*> views)
    {
        thirdParty->itemDropped (dropAt (widgetDrag (views), { 20, 100 }));
    }

    juce::StringArray rowNames() const
    {
        juce::StringArray names;

        for (auto* row : thirdParty->table.rows)
            names.add (row->name);

        return names;
    }

    XProjectThirdPartyControlContainer* list = nullptr;
    std::unique_ptr<XBaseObject> made;
    XSM3rdPartyControlEditor* thirdParty = nullptr;
};

TEST_F (XSM3rdPartyControlDropTest, DroppedControlsBecomeRowsNamedAfterModuleParameterAndChannel)
{
    auto* level = boundControl<XControlDialComponent> (dialID, gainParameter, 10, 1);
    auto* mute = boundControl<XControlButtonComponent> (buttonID, muteParameter, 200);
    auto* unbound = place<XGUIControlComponent> (addControl<XControlDialComponent> (dialID), 400, 10);
    controlOf (*unbound).parameters.clear();
    editor->XguiComponentSingleSelectRequestHandler (level);

    EXPECT_TRUE (thirdParty->isInterestedInDragSource (widgetDrag ({ level })));
    dropIntoList ({ level, mute, unbound });

    // The unbound control is passed over silently; the others are rows, sorted by name.
    EXPECT_TRUE (boxes.requests.empty());
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Lobby Gain_Gain_2", "Lobby Gain_Mute_1" }));
    ASSERT_EQ (list->children.size(), 2);
    auto* entry = thirdParty->table.rows[0];
    EXPECT_TRUE (entry->parameter.XisTheSame (controlOf (*level).XgetFirstParameter()));
    EXPECT_EQ (entry->precision, 1);   // the level's tenths of a dB
    EXPECT_EQ (thirdParty->table.getHeight(), XListEditorTable::xtableHeight (2));

    // The dragged views are deselected in their own page.
    EXPECT_TRUE (editor->selectedComponents.isEmpty());
}

TEST_F (XSM3rdPartyControlDropTest, AControlListedAlreadyOrOfAnUnsupportedParameterIsRefusedWithTheReason)
{
    auto* level = boundControl<XControlDialComponent> (dialID, gainParameter, 10);
    dropIntoList ({ level });
    ASSERT_EQ (list->children.size(), 1);
    ASSERT_TRUE (boxes.requests.empty());

    // The same control again, beside a new one: the new one is added, the warning names the reason.
    auto* mute = boundControl<XControlButtonComponent> (buttonID, muteParameter, 200);
    dropIntoList ({ level, mute });
    EXPECT_EQ (list->children.size(), 2);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Control parameter already exists.\nSome control objects will not be added to this panel.");

    // A parameter of module type 1 is not reached by the protocol.
    auto* other = boundControl<XControlDialComponent> (dialID, gainParameter, 400, 3);
    dynamic_cast<XDSPQueltoParameterID*> (controlOf (*other).XgetFirstParameter())->XsetDSPModType (1);
    dropIntoList ({ other });
    EXPECT_EQ (list->children.size(), 2);
    ASSERT_EQ (boxes.requests.size(), 2u);
    EXPECT_EQ (boxes.requests[1].message,
               "Control parameter not supported by 3rd party control protocol.\nSome control objects will not be added to this panel.");

    // Read-only: nothing is taken.
    thirdParty->editingState = false;
    EXPECT_FALSE (thirdParty->isInterestedInDragSource (widgetDrag ({ mute })));
    list->XremoveChild (list->children.getLast());
    dropIntoList ({ mute });
    EXPECT_EQ (list->children.size(), 1);
}
