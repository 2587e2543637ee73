#include "gui/widgets/XWidgetViewRegistration.h"

#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/widgets/XGUIControlButtonComponent.h"

void XregisterWidgetViews()
{
    XregisterViewClass<XGUIControlButtonComponent> ("XGUIControlButtonComponent");
}
