#pragma once

// Schematic views on a real editor canvas over a real undoable container: a module class whose
// loop check walks its own links (so it can refuse a drop), plain points and links, and the
// GUI constants the views paint with.

#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "model/ModelFixtures.h"
#include "support/TestGui.h"

#include <set>

namespace SchematicFixtures
{
    constexpr QueltoObjectID testModuleID = 1;         // a module: its view object ID is 500000
    constexpr QueltoObjectID testFeedbackModuleID = 5; // a second module kind of the same class

    /** A point whose links are plain links (view 500200). */
    class GuiTestPoint : public RUZ
    {
    public:
        QueltoObjectID XgetLinkObjectID() override { return 90000; }
    };

    /** A module with plain points; its loop check answers false when the source can be reached
        downstream of it, unless it is a feedback module. */
    class GuiTestModule : public XModuleConnectivityComponent
    {
    public:
        void XobjectInitialize() override
        {
            XModuleConnectivityComponent::XobjectInitialize();
            allowedInputTags = RUZ::C_DSPAllowedInputIO;
            allowedOutputTags = RUZ::C_DSPAllowedOutputIO;
            allowedInOutTags = RUZ::C_DSPAllowedInputOutputIO;
            allowedTagCount = 9;
        }

        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            return XXMLUtility::XappendText (stream, "\n<COMPONENT")
                && XModuleConnectivityComponent::XupdateXML (stream, a, b, c)
                && XXMLUtility::XappendText (stream, "\n</COMPONENT>");
        }

        RUZ* addPoint (int direction, int pointType = 0, const juce::String& label = {})
        {
            auto* point = dynamic_cast<RUZ*> (XBaseObject::XcreateObject (80000, this, nullptr));

            if (point == nullptr)
                return nullptr;

            point->direction = direction;
            point->pointType = pointType;
            point->baseLabel = label;

            if (direction == 1)
            {
                outputPoints.set (outputCount, point);
                point->XsetPointIndex (outputCount++);
            }
            else
            {
                inputPoints.set (inputCount, point);
                point->XsetPointIndex (inputCount++);
            }

            return point;
        }

        bool XcheckLinkLoop (XComponent* source, bool, unsigned int) override
        {
            if (feedback)
                return true;

            std::set<XComponent*> seen;
            juce::Array<XComponent*> queue { this };

            while (! queue.isEmpty())
            {
                auto* component = queue.removeAndReturn (queue.size() - 1);

                if (component == source)
                    return false;

                if (! seen.insert (component).second)
                    continue;

                if (auto* c = dynamic_cast<XConnectivityComponent*> (component))
                    for (auto* point : c->outputPoints)
                        if (point != nullptr)
                            for (auto* link : point->outputLinks)
                                if (auto* l = dynamic_cast<XLink*> (link); l != nullptr && l->destinationComponent != nullptr)
                                    queue.add (l->destinationComponent);
            }

            return true;
        }

        bool feedback = false;
    };

    /** The box of a test module, laid out as the module boxes are. */
    class GuiTestModuleView : public XGUIModuleConnectivityComponent
    {
    public:
        explicit GuiTestModuleView (XComponent* model) : XGUIModuleConnectivityComponent (model)
        {
            leastWidth = minimumWidth = 80;
            leastHeight = minimumHeight = 50;
            namedViewPaintStyle = 1;
        }

        void XobjectInitialize() override
        {
            XGUIConnectivityComponent::XobjectInitialize();
            baseColour = XGUIConstant::C_dspModuleDefaultBaseColour;
        }
    };

    /** Registers constructors for class names of the object ID table while it lives. */
    class ScopedRegistrations
    {
    public:
        ScopedRegistrations()
        {
            replace ("RUZ", [] (const void*) -> XBaseObject* { return new GuiTestPoint(); });
            replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new GuiTestModule(); });
            replace ("XGUIDSPModuleComponent", [] (const void* data) -> XBaseObject*
            {
                return new GuiTestModuleView (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (const_cast<void*> (data))));
            });
        }

        ~ScopedRegistrations()
        {
            for (auto& entry : previous)
                XObjectFactory::XregisterClass (entry.first, entry.second);
        }

        void replace (const juce::String& className, XObjectFactory::XCreator creator)
        {
            auto old = XObjectFactory::XregisterClass (className, std::move (creator));

            if (previous.count (className) == 0)
                previous[className] = old;
        }

    private:
        std::map<juce::String, XObjectFactory::XCreator> previous;
    };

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
