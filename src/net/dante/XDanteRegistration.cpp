/*
 * Ties the name "XDanteDeviceProxy" to its class in the object factory, with XDeviceID as its data
 * type.
 */
#include "net/dante/XDanteRegistration.h"

#include "model/core/XObjectFactory.h"
#include "net/dante/XDanteDeviceProxy.h"

void XregisterDanteObjects()
{
    using F = XObjectFactory;
    F::XregisterClassWithData<XDanteDeviceProxy, XDeviceID> ("XDanteDeviceProxy");
}
