#pragma once

// Schematic views on a real editor canvas over a real undoable container, with the test module
// and point classes and the GUI constants the views paint with.

#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/ModelFixtures.h"
#include "support/SchematicTestClasses.h"
#include "support/TestImages.h"
#include "support/TestGui.h"

namespace SchematicFixtures
{
    using SchematicTestClasses::testModuleID;
    using SchematicTestClasses::testFeedbackModuleID;
    using SchematicTestClasses::GuiTestPoint;
    using SchematicTestClasses::GuiTestModule;
    using SchematicTestClasses::GuiTestModuleView;
    using SchematicTestClasses::ScopedRegistrations;

    /** A plain undoable schematic that holds the modules. */
    using GuiTestDocument = ModelFixtures::TestDocument;

    /** A mouse event on a component at a local position, pressed at another. */
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                        juce::Point<float> downAt)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now, 1, false };
    }

    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
    inline const juce::ModifierKeys leftWithCommand { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier };

    /** The fixture: constants, the module and point classes, a document and an editor on it. */
    class SchematicTest : public ModelFixtures::LoggedModelTest
    {
    protected:
        void SetUp() override
        {
            LoggedModelTest::SetUp();
            XGUIConstant::XinitializeConstant();
            XGUIIO::C_draggingIO = false;
            XGUIIO::C_draggingPoints.clear();
            XGUIIO::C_draggingDestPoints.clear();
        }

        void TearDown() override
        {
            editor.reset();
            document.reset();
            XComponentSelectionPanel::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XBaseEditor::C_globalCopyBuffer.clear();
            XMouseMoveEventFilter::XdeleteInstance();
            XGUIConstant::XreleaseConstant();
            LoggedModelTest::TearDown();
        }

        /** Makes the document and the editor on it (with its views, when it has children). */
        void openEditor()
        {
            document->containerWidth = 3000;
            document->containerHeight = 2000;
            editor = std::make_unique<XBaseEditor> (document.get());
            editor->setSize (document->containerWidth, document->containerHeight);
            editor->XinstantiateContainerGUIComponent();
        }

        /** A module placed in the document with the given points. */
        GuiTestModule* addModule (int x, int y, int inputs, int outputs, QueltoObjectID id = testModuleID, bool add = true)
        {
            auto* module = dynamic_cast<GuiTestModule*> (XBaseObject::XcreateObject (id, document->XgetContainerObject(), nullptr));

            if (module == nullptr)
                return nullptr;

            module->x = x;
            module->y = y;
            module->width = 100;
            module->height = 60;
            module->XsetName ("M" + juce::String (document->children.size() + 1));

            for (int i = 0; i < inputs; ++i)
                module->addPoint (0, 0, "in " + juce::String (i + 1));

            for (int i = 0; i < outputs; ++i)
                module->addPoint (1, 0, "out " + juce::String (i + 1));

            if (add)
                document->XaddChild (module);

            return module;
        }

        static XLink* connect (GuiTestModule* from, int output, GuiTestModule* to, int input)
        {
            return from->outputPoints[output]->XcreateNewOutputLink (from->componentID, output, to->componentID, input);
        }

        /** The view of a model child on the editor. */
        template <typename View = XGUIConnectivityComponent>
        View* viewOf (XBaseObject* model)
        {
            return model != nullptr ? dynamic_cast<View*> (editor->XgetChildComponent (model->componentID)) : nullptr;
        }

        XGUIIO* outputView (XBaseObject* model, int index) { return viewOf (model)->outputPoints[index]; }
        XGUIIO* inputView (XBaseObject* model, int index)  { return viewOf (model)->inputPoints[index]; }

        /** The link view that starts at an output of a module. */
        XGUILink* linkView (XBaseObject* model, int output, int which = 0)
        {
            auto* point = outputView (model, output);
            return point != nullptr && which < point->outputLinks.size() ? dynamic_cast<XGUILink*> (point->outputLinks[which]) : nullptr;
        }

        /** A link's route kind and corners, as "kind K (x,y) (x,y) ...". */
        static juce::String cornersOf (const XGUILink* link)
        {
            juce::StringArray parts;

            for (int i = 0; i < link->cornerCount; ++i)
                parts.add ("(" + juce::String (link->cornerX[i]) + "," + juce::String (link->cornerY[i]) + ")");

            return "kind " + juce::String (link->routeKind) + " " + parts.joinIntoString (" ");
        }

        /** Gives a link view a route kind and its corners. */
        static void setCorners (XGUILink* link, int kind, std::initializer_list<juce::Point<int>> corners)
        {
            link->routeKind = kind;
            link->cornerCount = (int) corners.size();
            int i = 0;

            for (auto corner : corners)
            {
                link->cornerX[i] = corner.x;
                link->cornerY[i] = corner.y;
                ++i;
            }
        }

        /** A drag of the given point views (kind 8) as a target sees it. */
        static juce::DragAndDropTarget::SourceDetails pointDrag (XGUIIO* source)
        {
            return { juce::var (new XDragAndDropData (XDragAndDropData::C_kindIOPoints, &XGUIIO::C_draggingPoints)), source, {} };
        }

        /** Selects points on the editor and gathers them as a drag from the first one. */
        void startDrag (std::initializer_list<XGUIIO*> points)
        {
            editor->xdeSelectAll();

            for (auto* p : points)
                editor->XguiIOMultipleSelectRequestHandler (p);

            ASSERT_TRUE ((*points.begin())->XcollectDraggingPoints());
        }

        ScopedRegistrations registrations;
        std::unique_ptr<GuiTestDocument> document { std::make_unique<GuiTestDocument>() };
        std::unique_ptr<XBaseEditor> editor;
    };
}
