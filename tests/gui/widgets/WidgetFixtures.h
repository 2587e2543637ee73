#pragma once

// Widget views on a real editor canvas over a panel page of a project with a DSP device and its
// gain module: the panel fixture's model, the GUI constants, message boxes answered by the test.

#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/SchematicFixtures.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "model/panels/PanelFixtures.h"
#include "support/TestMenus.h"
#include "support/TestMessageBoxes.h"

namespace WidgetFixtures
{
    /** A mouse event on a component at a local position. */
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
    {
        return SchematicFixtures::mouseEvent (component, position, mods, position);
    }

    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

    /** The canvas: a real editor that also notes the preset requests views send it. */
    class RecordingEditor : public XBaseEditor
    {
    public:
        using XBaseEditor::XBaseEditor;

        void XguiComponentCopyValueToPresetRequestHandler (unsigned short preset) override
        {
            requests.add ("copy " + juce::String (preset));
            XBaseEditor::XguiComponentCopyValueToPresetRequestHandler (preset);
        }

        void XguiComponentRemovePresetRequestHandler (unsigned short preset) override
        {
            requests.add ("remove " + juce::String (preset));
            XBaseEditor::XguiComponentRemovePresetRequestHandler (preset);
        }

        juce::StringArray requests;
    };

    /** The fixture: a page on the DSP device, an editor showing it, views placed by the test. */
    class WidgetTest : public PanelFixtures::PanelTest
    {
    protected:
        void SetUp() override
        {
            PanelTest::SetUp();
            XGUIConstant::XinitializeConstant();
            XGUIDragableComponent::C_draggingComponent = false;
            XGUIDragableComponent::C_draggingComponents.clear();
            editor = std::make_unique<RecordingEditor> (page);
            editor->setSize (1200, 800);
        }

        void TearDown() override
        {
            editor.reset();
            XComponentSelectionPanel::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XGUIDragableComponent::C_draggingComponents.clear();
            XGUIConstant::XreleaseConstant();
            PanelTest::TearDown();
        }

        /** A view of the class for a control, placed on the editor as the editor places its own. */
        template <typename View>
        View* place (XControlBaseComponent* control, int px, int py, int w = 80, int h = 60)
        {
            control->x = px;
            control->y = py;
            control->width = w;
            control->height = h;
            auto* view = new View (control);
            view->XobjectInitialize();

            if (! editor->XaddChild (view))
            {
                delete view;
                return nullptr;
            }

            view->XinstantiateGUIChildObject();
            return view;
        }

        /** A drag of the given widget views (kind 7) as a design thumb sees it. */
        static juce::DragAndDropTarget::SourceDetails widgetDrag (std::initializer_list<XGUIControlComponent*> views)
        {
            XGUIDragableComponent::C_draggingComponents.clear();

            for (auto* v : views)
                XGUIDragableComponent::C_draggingComponents.add (v);

            return { juce::var (new XDragAndDropData (XDragAndDropData::C_kindComponents, &XGUIDragableComponent::C_draggingComponents)),
                     *views.begin(), {} };
        }

        TestMessageBoxes boxes;
        std::unique_ptr<RecordingEditor> editor;
    };
}
