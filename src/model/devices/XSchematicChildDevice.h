#pragma once

#include "model/devices/XDeviceEditors.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/dsp/XSchematicContainer.h"
#include "services/XLogger.h"

/** What the DSP devices of both families share as holders of one DSP schematic child: the
    schematic's 3rd-party control requests go up to the project under the device's own component
    ID, a port's new label reaches the schematic, and the device's editor is the schematic's
    editor (one panel). Base is the device's block class. */
template <typename Base>
class XSchematicChildDevice : public Base
{
public:
    using Base::Base;

    bool XpropagateParentCheck3rdPartyControlConfigNameRequest (juce::uint16, juce::String& controlName) override
    {
        auto* p = this->XgetParentComponent();
        return p != nullptr && p->XpropagateParentCheck3rdPartyControlConfigNameRequest (this->componentID, controlName);
    }

    int XpropagateParentCheck3rdPartyControlConfigCountRequest (juce::uint16) override
    {
        auto* p = this->XgetParentComponent();
        return p != nullptr ? p->XpropagateParentCheck3rdPartyControlConfigCountRequest (this->componentID) : 0;
    }

    bool XpropagateParentSet3rdPartyControlConfigRequest (int index, juce::uint16, juce::uint16 moduleID, juce::String& controlName) override
    {
        auto* p = this->XgetParentComponent();
        return p != nullptr && p->XpropagateParentSet3rdPartyControlConfigRequest (index, this->componentID, moduleID, controlName);
    }

    bool XpropagateParentRemove3rdPartyControlConfigRequest (int index, juce::uint16, juce::uint16 moduleID) override
    {
        auto* p = this->XgetParentComponent();
        return p != nullptr && p->XpropagateParentRemove3rdPartyControlConfigRequest (index, this->componentID, moduleID);
    }

    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool, XComponent* point, XComponent*, juce::String& label) override
    {
        XDeviceSchematics::XlabelSchematicFromPort (*this, this->children, point, label);
        return true;
    }

    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override
    {
        panelType = 0;
        auto* schematic = XDeviceSchematics::XgetFirstSchematic (this->children);

        if (schematic == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, xgetSchematicDeviceClassName() + "::XcreateObjectEditor: Not able to obtain schematic for device");
            return false;
        }

        if (auto* editor = XDeviceEditors::XcreateEditor (220001, owner, schematic))
            editors.add (editor);

        return true;
    }

    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override
    {
        auto* schematic = this->children.contains (child) ? dynamic_cast<XSchematicContainer*> (child) : nullptr;

        if (schematic == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, xgetSchematicDeviceClassName() + "->XcreateObjectEditorForChild: Child not found!");
            return nullptr;
        }

        return XDeviceEditors::XcreateEditor (220001, owner, schematic);
    }

protected:
    /** The device's class name in log lines. */
    virtual juce::String xgetSchematicDeviceClassName() const = 0;
};
