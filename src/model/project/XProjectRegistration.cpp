/*
 * Hands the object factory one class after another of the project and system model, each as a
 * template argument paired with its name as text, in a single straight run with no branches or
 * state of its own.
 */
#include "model/project/XProjectRegistration.h"

#include "model/project/QueltoProjectComponent.h"
#include "model/project/QueltoSystem.h"

#include "model/core/XObjectFactory.h"

// Keeps no record of having run, so a second call makes every registration again, and it returns
// nothing, so a caller learns no result from it.
void XregisterProjectAndSystemObjects()
{
    using F = XObjectFactory;

    // The compiler checks the class in the angle brackets but not the text beside it: a misspelt
    // name still builds, so a rename has to change both.
    F::XregisterClass<XProjectContainer> ("XProjectContainer");
    F::XregisterClass<XProjectPresetContainer> ("XProjectPresetContainer");
    F::XregisterClass<XProjectPreset> ("XProjectPreset");
    F::XregisterClass<XProjectScheduleContainer> ("XProjectScheduleContainer");
    // XProjectScheduleContainer::XacceptsChildObjectID passes this same text to XisChildOfClass,
    // so the spelling here and there has to stay in step.
    F::XregisterClass<XProjectScheduleComponent> ("XProjectScheduleComponent");
    F::XregisterClass<XProjectThirdPartyControlContainer> ("XProjectThirdPartyControlContainer");
    F::XregisterClass<XProjectThirdPartyControlComponent> ("XProjectThirdPartyControlComponent");
    F::XregisterClass<XProjectWebServerContainer> ("XProjectWebServerContainer");
    F::XregisterClass<XBrimcastelWebServerContainer> ("XBrimcastelWebServerContainer");
    F::XregisterClass<XControlSchematicContainer> ("XControlSchematicContainer");

    F::XregisterClass<XSystemComponent> ("XSystemComponent");
    F::XregisterClass<XSystemIO> ("XSystemIO");
    F::XregisterClass<XSystemNetworkAudioIO> ("XSystemNetworkAudioIO");
    F::XregisterClass<XSystemNetworkLogicIO> ("XSystemNetworkLogicIO");
    F::XregisterClass<XSystemAudioIO> ("XSystemAudioIO");
    F::XregisterClass<XSystemLogicIO> ("XSystemLogicIO");
    F::XregisterClass<XSystemNetworkControlIO> ("XSystemNetworkControlIO");
    F::XregisterClass<XSystemControlIO> ("XSystemControlIO");
    F::XregisterClass<XSystemEthernetIO> ("XSystemEthernetIO");
    F::XregisterClass<XSystemRS232IO> ("XSystemRS232IO");
    F::XregisterClass<XSystemRS485IO> ("XSystemRS485IO");
    F::XregisterClass<XSystemPotIO> ("XSystemPotIO");
    F::XregisterClass<XSystemDanteConnectionDetailIO> ("XSystemDanteConnectionDetailIO");
    F::XregisterClass<XSystemUSBIO> ("XSystemUSBIO");

    // The link classes follow the order of the IO classes above, one for one, from XSystemIO and
    // XSystemLink to XSystemUSBIO and XSystemUSBLink; keeping that order makes a missing partner
    // easy to spot when a kind is added.
    F::XregisterClass<XSystemLink> ("XSystemLink");
    F::XregisterClass<XSystemNetworkAudioLink> ("XSystemNetworkAudioLink");
    F::XregisterClass<XSystemNetworkLogicLink> ("XSystemNetworkLogicLink");
    F::XregisterClass<XSystemAudioLink> ("XSystemAudioLink");
    F::XregisterClass<XSystemLogicLink> ("XSystemLogicLink");
    F::XregisterClass<XSystemNetworkControlLink> ("XSystemNetworkControlLink");
    F::XregisterClass<XSystemControlLink> ("XSystemControlLink");
    F::XregisterClass<XSystemEthernetLink> ("XSystemEthernetLink");
    F::XregisterClass<XSystemRS232Link> ("XSystemRS232Link");
    F::XregisterClass<XSystemRS485Link> ("XSystemRS485Link");
    F::XregisterClass<XSystemPotLink> ("XSystemPotLink");
    F::XregisterClass<XSystemDanteConnectionDetailLink> ("XSystemDanteConnectionDetailLink");
    F::XregisterClass<XSystemUSBLink> ("XSystemUSBLink");
}
