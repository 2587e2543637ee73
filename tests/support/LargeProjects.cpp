/*
 * Fills an in-memory project with linked pairs, presets and schedule entries, and offers two
 * helpers that walk its children afterwards. The build goes in order: components first, then the
 * link between them, which needs both component IDs, then the schedule, and the reconnect pass
 * last. A failed creation or a missing first output gives an empty pointer, and the half-built
 * project is deleted with its owner.
 */
#include "support/LargeProjects.h"

#include "model/core/RUZ.h"
#include "model/core/XObjectFactory.h"
#include "model/project/QueltoSystem.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XProjectSchedules.h"

namespace LargeProjectsDetail
{
    constexpr QueltoObjectID amplifierID = 70002;
    constexpr QueltoObjectID speakerID = 70001;
    constexpr QueltoObjectID scheduleID = 78103;
    constexpr int pairsPerRow = 50;

    // The pointer handed back is a borrowed one: ownership passes to the project at release(), so
    // a caller must not delete it. Null means that the factory made nothing for the ID.
    XSystemComponent* addComponent (XProjectContainer& project, QueltoObjectID id, const juce::String& name, int x, int y)
    {
        auto component = XObjectFactory::XcreateOwned<XSystemComponent> (id, &project);

        if (component == nullptr)
            return nullptr;

        component->XreConstructIOPointsFromDefinition();
        component->XsetName (name);
        component->x = x;
        component->y = y;
        component->width = 120;
        component->height = 90;
        auto* adopted = component.get();
        project.XaddChild (component.release());
        return adopted;
    }
}

std::unique_ptr<XProjectContainer> LargeProjects::build (int components)
{
    using namespace LargeProjectsDetail;

    auto project = XObjectFactory::XcreateOwned<XProjectContainer> (130001, nullptr);

    if (project == nullptr)
        return {};

    project->XsetName ("Site");
    project->XreGenerateProjectID();
    project->companyName = "Installer & Co";
    project->author = "Benchmark";

    for (int preset = 0; preset < 200; ++preset)
        project->XgetPresetContainer()->XaddProjectPresetData ((juce::uint16) preset, "Preset " + juce::String (preset), (preset % 2) == 0);

    for (int pair = 0; pair < components / 2; ++pair)
    {
        // Pairs fill rows from left to right. Pair 51 has 51 % 50 = 1 and 51 / 50 = 1, so its
        // amplifier sits at x 400, y 200 and its speaker at x 600.
        const int x = (pair % pairsPerRow) * 400, y = (pair / pairsPerRow) * 200;
        auto* amplifier = addComponent (*project, amplifierID, "Amp " + juce::String (pair + 1), x, y);
        auto* speaker = addComponent (*project, speakerID, "Speaker " + juce::String (pair + 1), x + 200, y);

        if (amplifier == nullptr || speaker == nullptr || amplifier->outputPoints[0] == nullptr)
            return {};

        auto* cable = dynamic_cast<XSystemLink*> (amplifier->outputPoints[0]->XcreateNewOutputLink (amplifier->componentID, 0,
                                                                                                    speaker->componentID, 0));
        if (cable == nullptr)
            return {};

        cable->cableID = "C" + juce::String (pair + 1);
        cable->cableType = "Speaker cable";
        // The ends follow from the 120 by 90 component size: the amplifier's right edge at x +
        // 120, the speaker's left edge at x + 200, both at half height.
        cable->startX = x + 120; cable->startY = y + 45;
        cable->endX = x + 200;   cable->endY = y + 45;
    }

    auto* scheduler = project->XgetScheduler();

    for (int entry = 0; entry < components / 10; ++entry)
    {
        auto schedule = XObjectFactory::XcreateOwned<XProjectScheduleComponent> (scheduleID, scheduler);

        if (schedule == nullptr)
            return {};

        schedule->XsetName ("Entry " + juce::String (entry + 1));
        // The remainder keeps the ID within the presets 0 to 199 filled in above; entry 200 uses
        // preset 0 again.
        schedule->presetID = (juce::uint16) (entry % 200);
        // The cast comes before the multiplication, so that it is done in 64 bits; a 32-bit
        // product would overflow from entry 35792 on.
        schedule->startTime = 1741503900000 + (juce::int64) entry * 60000;
        schedule->XsetRecurringType (entry % 3);
        scheduler->XaddChild (schedule.release());
    }

    project->XreConnectChildComponentLinks();
    return project;
}

void LargeProjects::shareOneName (XProjectContainer& project, const juce::String& name)
{
    for (auto* child : project.children)
        if (auto* component = dynamic_cast<XSystemComponent*> (child))
            component->name = name;
}

int LargeProjects::countConnectedSpeakers (const XProjectContainer& project)
{
    int connected = 0;

    // A dynamic_cast of a null link gives null, so an unconnected input is simply not counted.
    for (auto* child : project.children)
        if (auto* component = dynamic_cast<XSystemComponent*> (child))
            if (component->objectID == LargeProjectsDetail::speakerID && component->inputPoints[0] != nullptr
                && dynamic_cast<XSystemLink*> (component->inputPoints[0]->inputLink) != nullptr)
                ++connected;

    return connected;
}
