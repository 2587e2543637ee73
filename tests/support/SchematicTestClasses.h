#pragma once

// Test classes of schematic views, free of the test framework (the benchmarks use them too): a
// module class whose loop check walks its own links (so it can refuse a drop), plain points
// whose links are plain links, the module's box, and the factory registrations of them.

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "model/core/RUZ.h"
#include "model/core/XLink.h"
#include "model/core/XModuleConnectivityComponent.h"
#include "model/core/XObjectFactory.h"
#include "services/XXMLUtility.h"

#include <map>
#include <set>

namespace SchematicTestClasses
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
            auto* point = addPointOfClass (80000, direction, label);

            if (point != nullptr)
                point->pointType = pointType;

            return point;
        }

        /** A point of a model point class (object ID), which fixes its own point type. */
        RUZ* addPointOfClass (QueltoObjectID pointID, int direction, const juce::String& label = {})
        {
            auto* point = dynamic_cast<RUZ*> (XBaseObject::XcreateObject (pointID, this, nullptr));

            if (point == nullptr)
                return nullptr;

            point->direction = direction;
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

        /** Without a definition (none is loaded for the module's ID) a copy takes plain points
            by its counts, which the clone copied from the original, as a module copy takes its
            definition's points: its links can then be made again. */
        bool XreConstructIOPointsFromDefinition() override
        {
            if (definition != nullptr)
                return XModuleConnectivityComponent::XreConstructIOPointsFromDefinition();

            const auto fill = [this] (juce::Array<RUZ*>& list, int count, int direction)
            {
                for (int i = 0; i < count; ++i)
                {
                    if (list[i] != nullptr)
                        continue;

                    auto* point = dynamic_cast<RUZ*> (XBaseObject::XcreateObject (80000, this, nullptr));

                    if (point == nullptr)
                        return false;

                    point->direction = direction;
                    point->XsetPointIndex (i);
                    list.set (i, point);
                }

                return true;
            };

            return fill (inputPoints, inputCount, 0) && fill (outputPoints, outputCount, 1);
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
}
