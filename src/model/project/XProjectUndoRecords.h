#pragma once

#include "model/core/QueltoBaseComponent.h"
#include "model/core/XUndoRecord.h"

class XBaseDevice;
class XPelorandSMDevice;
class XProjectContainer;
class XVarnelDSPDevice;

/** A control device's removal took it from the devices a Varnel DSP device serves: its undo puts
    the device back at its place in the list, once the control device is back in the project and
    while the DSP device stands there not serving it. */
class XServedControllerRecord : public XUndoRecord
{
public:
    XServedControllerRecord (XProjectContainer& project, XVarnelDSPDevice& server, XBaseDevice& controller, int position);

    void XrestoreAfterUndo (juce::StringArray& notRestored) override;

    /** The control device's ID in the project, which the entry names again. */
    void XforEachRestoredReference (const std::function<void (const XBaseContainer&, juce::uint16)>& visit) const override;

private:
    juce::WeakReference<XComponent> project, server, controller;
    const juce::uint16 controllerID;
    const int position;
    const juce::String serverName, controllerName;
};

/** A site master's placement took the project's schedules from the Varnel DSP device that ran
    them: the placement's undo gives them back while that device stands in the project, and
    neither another device runs them nor another site master stands there. */
class XScheduleOptionRecord : public XUndoRecord
{
public:
    XScheduleOptionRecord (XProjectContainer& project, XVarnelDSPDevice& runner, XPelorandSMDevice& siteMaster);

    void XrestoreAfterUndo (juce::StringArray& notRestored) override;

private:
    juce::WeakReference<XComponent> project, runner, siteMaster;
    const juce::String runnerName;
};
