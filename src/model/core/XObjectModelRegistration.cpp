#include "model/XObjectModelRegistration.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/RUZ.h"
#include "model/XDeviceIOCard.h"
#include "model/XEditingAttributes.h"
#include "model/XLink.h"
#include "model/XObjectFactory.h"

void XregisterObjectModelObjects()
{
    XObjectFactory::XregisterClass<RUZ> ("RUZ");
    XObjectFactory::XregisterClass<XLink> ("XLink");
    XObjectFactory::XregisterClassWithData<XDeviceIOCard, const RUZBoardDefinition> ("XDeviceIOCard");
    XObjectFactory::XregisterClass<XComponentEditingAttributes> ("XComponentEditingAttributes");
    XObjectFactory::XregisterClass<XContainerEditingAttributes> ("XContainerEditingAttributes");
}
