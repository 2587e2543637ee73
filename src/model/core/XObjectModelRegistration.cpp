/*
 * Hands the object factory the model core's own classes, each under the class name string by which
 * it can be asked for.
 */
#include "model/core/XObjectModelRegistration.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/RUZ.h"
#include "model/core/XDeviceIOCard.h"
#include "model/core/XEditingAttributes.h"
#include "model/core/XLink.h"
#include "model/core/XObjectFactory.h"

void XregisterObjectModelObjects()
{
    XObjectFactory::XregisterClass<RUZ> ("RUZ");
    XObjectFactory::XregisterClass<XLink> ("XLink");
    // Option cards register through the variant that also names a data type, a read-only board
    // definition.
    XObjectFactory::XregisterClassWithData<XDeviceIOCard, const RUZBoardDefinition> ("XDeviceIOCard");
    XObjectFactory::XregisterClass<XComponentEditingAttributes> ("XComponentEditingAttributes");
    XObjectFactory::XregisterClass<XContainerEditingAttributes> ("XContainerEditingAttributes");
}
