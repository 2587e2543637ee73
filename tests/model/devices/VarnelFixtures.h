#pragma once

// What the Varnel-family device tests share: a control on a page that reports the drivers and
// protocols it uses and records its rebinds, and units with recording proxies of the family.

#include "model/devices/DeviceFixtures.h"
#include "model/panels/XControlPanelContainer.h"
#include "services/XXMLUtility.h"

namespace VarnelFixtures
{
    using namespace DeviceFixtures;

    /** A control on a page, bound to a Lua driver and a 3rd-party protocol when they are set. */
    class BindingControl : public XNamedComponent,
                           public XControlPanelElement
    {
    public:
        void XupdateDSPParameterPhysicalDeviceID (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>&,
                                                  juce::HashMap<short, XDeviceGenericParameterID*>&, juce::HashMap<short, QueltoDSPType>&) override
        {
            boundDevice = deviceIDs.contains (targetComponent) ? deviceIDs[targetComponent] : 0;
            ++rebinds;
        }

        void XdetermineLuaDriverProtocol (juce::Array<QueltoObjectID>& ids) override
        {
            if (luaDriver != 0)
                ids.addIfNotAlreadyThere (luaDriver);
        }

        void XdetermineGenericProtocol (juce::Array<QueltoObjectID>& ids) override
        {
            if (protocol != 0)
                ids.addIfNotAlreadyThere (protocol);
        }

        void XupdateVarnelControlObjectTargetDeviceID (juce::uint16 componentID, juce::uint64 deviceID) override
        {
            retargets.add (juce::String ((int) componentID) + ":" + juce::String ((juce::int64) deviceID));
        }

        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            return XXMLUtility::XappendText (stream, "\n<COMPONENT")
                && XNamedComponent::XupdateXML (stream, a, b, c)
                && XXMLUtility::XappendText (stream, "\n</COMPONENT>");
        }

        QueltoObjectID luaDriver = 0;
        QueltoObjectID protocol = 0;
        short targetComponent = 0;
        long long boundDevice = -1;
        int rebinds = 0;
        juce::StringArray retargets;
    };

    /** Places a control on the page. */
    inline BindingControl* addControl (XControlPanelContainer& page, QueltoObjectID luaDriver = 0, QueltoObjectID protocol = 0)
    {
        auto* control = new BindingControl();
        control->objectID = 112000;
        control->parent = static_cast<XBaseObject*> (&page);
        control->XobjectInitialize();
        control->luaDriver = luaDriver;
        control->protocol = protocol;
        page.XaddChild (control);
        return control;
    }

    /** The Varnel-family device tests: units of a kind with recording proxies of a kind. */
    using VarnelDeviceTest = RecordingUnitTest;
}
