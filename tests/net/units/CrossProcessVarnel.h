#pragma once

// The Varnel pieces of the tests across processes (CrossProcessFixtures): the units' model and
// identity, and a level module's gain dial in its parameter window with its target on the unit.

#include "app/ProjectWindowFixtures.h"
#include "gui/widgets/XGUIControlDialComponent.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/panels/XControlBaseComponent.h"
#include "net/units/CrossProcessFixtures.h"

namespace CrossProcessVarnel
{
    using namespace CrossProcessFixtures;

    /** The model of the palette's Varnel DSP device, as its units report it. */
    inline constexpr const char* C_model = "GENERIC_VARNEL_DSP";

    /** The identity a Varnel unit program reports of itself. */
    inline ReportedIdentity reportedBy (const SimUnitProcess& unit)
    {
        return { "Varnel " + juce::String::toHexString ((juce::int64) (unit.deviceID & 0xFFFF)), C_model, juce::String (unit.address()),
                 "2.4.1-1.3" };
    }

    /** The dial of a level module's gain in its parameter window, or null. */
    inline XGUIControlDialComponent* gainDialOf (XControlPanel& window)
    {
        for (auto* view : ProjectWindowFixtures::viewsOf<XGUIControlDialComponent> (window))
            if (auto* control = dynamic_cast<XControlBaseComponent*> (view->XgetModel());
                control != nullptr && control->XgetFirstParameter() != nullptr && control->XgetFirstParameter()->XgetDSPParamID() == 0)
                return view;

        return nullptr;
    }

    /** The unit's target of a control's first parameter ("/DSP/Level__0/..."). */
    inline std::string targetOf (XControlBaseComponent& control)
    {
        auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (control.XgetFirstParameter());
        return parameter != nullptr ? parameter->XgetControlString().toStdString() : std::string();
    }

    /** A level module's gain as its parameter window shows it: the module's box in the
        schematic window (double-clicked, it opens the window again), the window, its gain dial
        and the gain's target on the unit. */
    struct GainDial
    {
        XGUISizableComponent* box = nullptr;
        XControlPanel* parameters = nullptr;
        XGUIControlDialComponent* dial = nullptr;
        std::string target;
    };

    /** Opens the device's schematic window and the level's parameter window by double clicks,
        as the user does; fails the test when a step does not come (call it within
        ASSERT_NO_FATAL_FAILURE). */
    inline void openGainDial (Mouse& mouse, XProjectEditorPanel& window, XVarnelDSPDevice& device, XDSPModuleComponent& level,
                              GainDial& gain)
    {
        auto* schematicWindow = ProjectWindowFixtures::openByDoubleClick (mouse, window, device);
        ASSERT_NE (schematicWindow, nullptr);
        gain.box = ProjectWindowFixtures::shownViewOf (*schematicWindow->editor, &level);
        ASSERT_NE (gain.box, nullptr);
        ProjectWindowFixtures::doubleClick (mouse, *gain.box);
        ASSERT_TRUE (pumpUntil ([&] { return schematicWindow->childControlPanels.contains (level.componentID); }));
        gain.parameters = schematicWindow->childControlPanels[level.componentID];
        ASSERT_TRUE (pumpUntil ([&] { return ! gain.parameters->hidden && gain.parameters->isShowing(); }));
        gain.dial = gainDialOf (*gain.parameters);
        ASSERT_NE (gain.dial, nullptr);
        ASSERT_NE (gain.dial->valueLabel, nullptr);
        gain.target = targetOf (*dynamic_cast<XControlBaseComponent*> (gain.dial->XgetModel()));
        ASSERT_FALSE (gain.target.empty());
    }
}
