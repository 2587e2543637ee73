/*
 * Gathers the registration functions of the subsystems in one list, so that a caller can fill the
 * object factory by running each entry.
 */
#include "model/core/XObjectFactory.h"
#include "model/core/XObjectModelRegistration.h"
#include "model/devices/XDeviceRegistration.h"
#include "model/dsp/XDSPRegistration.h"
#include "model/logic/XCTLRegistration.h"
#include "model/panels/XPanelRegistration.h"
#include "model/project/XProjectRegistration.h"
#include "net/dante/XDanteRegistration.h"
#include "net/proxies/XProxyRegistration.h"
#include "thirdparty/XThirdPartyRegistration.h"

// One line per subsystem: each registers the classes of the object ID table that it owns.
const std::vector<XObjectRegistrationFunction>& XObjectRegistrations::XgetAll()
{
    // The list holds function pointers and calls none of them. It is built once, on the first
    // call, and later calls return the same vector.
    static const std::vector<XObjectRegistrationFunction> all {
        XregisterObjectModelObjects,
        XregisterProjectAndSystemObjects,
        XregisterDSPObjects,
        XregisterDeviceObjects,
        XregisterControlLogicObjects,
        XregisterProxyObjects,
        XregisterPanelElementObjects,
        XregisterDanteObjects,
        XregisterThirdPartyObjects,
    };

    return all;
}
