/*
 * Registers eight project-level classes with the object factory, one call per class. The template
 * argument and the text are separate, so renaming a class in one place leaves the other with the
 * old name and both need the edit.
 */
#include "model/XProjectRegistration.h"

#include "model/QueltoProjectComponent.h"

#include "model/XObjectFactory.h"

void XregisterProjectAndSystemObjects()
{
    using F = XObjectFactory;

    F::XregisterClass<XProjectContainer> ("XProjectContainer");
    F::XregisterClass<XProjectPresetContainer> ("XProjectPresetContainer");
    F::XregisterClass<XProjectPreset> ("XProjectPreset");
    F::XregisterClass<XProjectScheduleContainer> ("XProjectScheduleContainer");
    F::XregisterClass<XProjectScheduleComponent> ("XProjectScheduleComponent");
    F::XregisterClass<XProjectWebServerContainer> ("XProjectWebServerContainer");
    F::XregisterClass<XBrimcastelWebServerContainer> ("XBrimcastelWebServerContainer");
    F::XregisterClass<XControlSchematicContainer> ("XControlSchematicContainer");
}
