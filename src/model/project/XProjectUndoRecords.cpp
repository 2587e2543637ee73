/*
 * Puts back, after an undo, two links between devices that the undone step had cut: a controller
 * in a DSP device's served list, and the flag that a DSP device runs the schedules. The records
 * hold weak references and copies of names and numbers, so they may outlive the objects. Each
 * restore first looks up its objects again among the project's children, then either writes the
 * link or adds a text for the user to the caller's list.
 */
#include "model/project/XProjectUndoRecords.h"

#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"

namespace
{
    /** The object behind a weak reference while it stands among the project's children. */
    template <typename Object>
    Object* standingIn (XProjectContainer* project, const juce::WeakReference<XComponent>& reference)
    {
        // A deleted object leaves the weak reference null, and the cast passes that null on.
        auto* object = dynamic_cast<Object*> (reference.get());
        // Being alive is not enough: an object that still exists but is no longer among the
        // project's children counts as absent. The cast back to the base type gives the pointer
        // type the child list holds.
        return project != nullptr && object != nullptr && project->children.contains (dynamic_cast<XBaseObject*> (object)) ? object : nullptr;
    }

    juce::String nameOf (const XBaseObject& object)
    {
        auto* named = dynamic_cast<const XNamedComponent*> (&object);
        return named != nullptr ? named->name : juce::String();
    }
}

//==============================================================================
XServedControllerRecord::XServedControllerRecord (XProjectContainer& projectToUse, XVarnelDSPDevice& serving, XBaseDevice& served, int place)
    : project (&projectToUse), server (&serving), controller (dynamic_cast<XComponent*> (&served)),
      controllerID (dynamic_cast<XBaseObject&> (served).componentID), position (place),
      serverName (serving.name), controllerName (nameOf (dynamic_cast<XBaseObject&> (served)))
{
}

// Ends in one of three ways: silently when the list already holds the ID, with a message when
// either device is not in the project, or with the controller put back. The early return keeps a
// second entry for the same controller out of the list.
void XServedControllerRecord::XrestoreAfterUndo (juce::StringArray& notRestored)
{
    auto* inProject = dynamic_cast<XProjectContainer*> (project.get());
    auto* dsp = standingIn<XVarnelDSPDevice> (inProject, server);
    auto* device = standingIn<XBaseDevice> (inProject, controller);

    if (dsp != nullptr && device != nullptr && dsp->XgetAssociatedControlDeviceIDList().contains (controllerID))
        return;

    if (dsp == nullptr || device == nullptr)
    {
        // The names were copied at construction, so the message can still name a device that is
        // gone.
        notRestored.add (XLiteral::XformatLiteral (XMessageRow::undoControllerNotServed, { controllerName, serverName }));
        return;
    }

    dsp->XaddAssociatedControlDevice (device, position);
}

// Reports the stored ID without asking whether the controller is back; only a vanished project
// leaves the visit uncalled.
void XServedControllerRecord::XforEachRestoredReference (const std::function<void (const XBaseContainer&, juce::uint16)>& visit) const
{
    if (auto* inProject = dynamic_cast<XProjectContainer*> (project.get()))
        visit (*inProject, controllerID);
}

//==============================================================================
XScheduleOptionRecord::XScheduleOptionRecord (XProjectContainer& projectToUse, XVarnelDSPDevice& running, XPelorandSMDevice& placed)
    : project (&projectToUse), runner (&running), siteMaster (&placed), runnerName (running.name)
{
}

void XScheduleOptionRecord::XrestoreAfterUndo (juce::StringArray& notRestored)
{
    // The undo takes the site master out after this record; another one, or another device
    // running the schedules, keeps them where they are.
    auto* inProject = dynamic_cast<XProjectContainer*> (project.get());
    auto* dsp = standingIn<XVarnelDSPDevice> (inProject, runner);

    // The order matters: a null project makes the lookup give a null device, so testing the device
    // first also guards the calls on the project that follow.
    if (dsp == nullptr || dsp->scheduleOption || inProject->XcheckProjectOptionComponentExists (0)
        || inProject->XcheckSiteManagerDeviceExists (dynamic_cast<XBaseObject*> (siteMaster.get())))
    {
        // A device that already runs the schedules needs nothing, so only the other cases are
        // reported.
        if (dsp == nullptr || ! dsp->scheduleOption)
            notRestored.add (XLiteral::XformatLiteral (XMessageRow::undoScheduleNotReturned, { runnerName }));

        return;
    }

    // The flag is a plain field, so the modified state has to be passed up by hand.
    dsp->scheduleOption = true;
    dsp->XpropagateParentModifiedState (true);
}
