/*
 * Adds the Lua driver container to the object factory when called, not at load.
 */
#include "thirdparty/XThirdPartyRegistration.h"

#include "model/core/XObjectFactory.h"
#include "thirdparty/XLuaDriverContainer.h"

void XregisterThirdPartyObjects()
{
    XObjectFactory::XregisterClass<XLuaDriverContainer> ("XLuaDriverContainer");
}
