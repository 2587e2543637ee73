#include "gui/views/XDeviceViewRegistration.h"

#include "gui/views/XNVDeviceGUIComponent.h"
#include "model/core/XObjectFactory.h"

namespace
{
    /** The factory hands a tile its unit as the data argument (an XBaseObject). */
    template <typename View>
    void registerView (const char* className)
    {
        XObjectFactory::XregisterClass (className, [] (const void* data) -> XBaseObject*
        {
            auto* object = static_cast<XBaseObject*> (const_cast<void*> (data));
            return new View (dynamic_cast<XComponent*> (object));
        });
    }
}

void XregisterDeviceViews()
{
    registerView<XNVDeviceGUIComponent> ("XNVDeviceGUIComponent");

    // Until their family tiles exist, the family units are shown with the plain tile.
    for (const auto* familyTile : { "XNVPelorandDeviceGUIComponent", "XNVPelorandDSPDeviceGUIComponent", "XNVPelorandMiniDeviceGUIComponent",
                                    "XNVPelorandTouchDeviceGUIComponent", "XNVPelorandPCDeviceGUIComponent", "XNVPelorandSMDeviceGUIComponent",
                                    "XNVDanteDeviceGUIComponent", "XNVVarnelDSPDeviceGUIComponent", "XNVVarnelControlDeviceGUIComponent",
                                    "XNVIP232DeviceGUIComponent", "XNVZorumDeviceGUIComponent", "XNVVarnelQVTIODeviceGUIComponent",
                                    "XNVBrimcastelDSPDeviceGUIComponent" })
        registerView<XNVDeviceGUIComponent> (familyTile);
}
