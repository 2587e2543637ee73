#pragma once

#include "model/devices/QueltoDevice.h"

class XPelorandPanelImageConfig;
class XPelorandMiniPanelConfig;

/** What a panel document asks of the controls and drawing elements on it while a device is
    compiled. The element kinds implement what applies to them; the defaults do nothing. */
class XControlPanelElement
{
public:
    virtual ~XControlPanelElement() = default;

    /** Rebinds the element's DSP parameters to the units the four device maps give. */
    virtual void XupdateDSPParameterPhysicalDeviceID (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                      juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                      juce::HashMap<short, QueltoDSPType>& dspTypes)
    {
        juce::ignoreUnused (deviceIDs, dspDeviceIDs, genericParameters, dspTypes);
    }

    /** Adds the element's images to a device's image list, which names them for the unit
        (XPanelUnitImageNames); an image named but without data raises the status to a warning
        and appends a line. */
    virtual void XaddPanelImages (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message)
    {
        juce::ignoreUnused (images, status, message);
    }

    /** Puts one picture of an element into a device's image list; the element keeps its name
        and mark, the unit's name lives in the list. A picture with a name but no data is not
        put in; it raises the status to a warning and appends "Empty Image detected. Image
        name:", the name and a line feed instead. With addEmpty, a picture without a name is
        put in even when it holds no data (image elements and page buttons). */
    static void XaddPanelImage (XPelorandPanelImageConfig& images, const juce::MemoryBlock& data, const juce::String& name,
                                bool addEmpty, QueltoResultStatus& status, juce::String& message);

    /** Mini-panel controls write one record per bound parameter into a mini-panel table. */
    virtual bool XisMiniPanelControl() const { return false; }

    /** Writes the element's records at the table's write position (all devices of the list
        for a control that drives every DSP device), while the table has room; false when a
        record found no room. */
    virtual bool XwriteMiniPanelRecords (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                         juce::HashMap<short, QueltoDSPType>& dspTypes, XPelorandMiniPanelConfig& table,
                                         const juce::Array<juce::uint64>& dspDevices)
    {
        juce::ignoreUnused (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, table, dspDevices);
        return true;
    }

    /** A control whose first bound parameter belongs to a generic protocol or Lua driver moves
        to the driver of that ID (and becomes a Lua-driver control). */
    virtual void XreMapLuaDriver (QueltoObjectID driverID) { juce::ignoreUnused (driverID); }

    /** A control bound to a Lua-driver parameter adds its driver's object ID to the list unless
        it is there. */
    virtual void XdetermineLuaDriverProtocol (juce::Array<QueltoObjectID>& driverIDs) { juce::ignoreUnused (driverIDs); }

    /** A control bound to a 3rd-party protocol parameter adds the protocol's object ID to the
        list unless it is there. */
    virtual void XdetermineGenericProtocol (juce::Array<QueltoObjectID>& protocolIDs) { juce::ignoreUnused (protocolIDs); }

    /** The controls bound to the maker's own DSP parameters (processor types 1 and 2) take the
        device's component ID and device ID: they address that device from now on. */
    virtual void XupdateVarnelControlObjectTargetDeviceID (juce::uint16 componentID, juce::uint64 deviceID)
    {
        juce::ignoreUnused (componentID, deviceID);
    }
};
