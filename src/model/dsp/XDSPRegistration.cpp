#include "model/dsp/XDSPRegistration.h"

#include "model/core/XObjectFactory.h"
#include "model/dsp/XCompilableIO.h"
#include "model/dsp/XDSP3rdPartyControlList.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XDSPComponentEditingAttributes.h"
#include "model/dsp/XModulePreset.h"

void XregisterDSPObjects()
{
    XObjectFactory::XregisterClass<XCompilableIO> ("XCompilableIO");
    XObjectFactory::XregisterClass<XCompilableLink> ("XCompilableLink");
    XObjectFactory::XregisterClass<XLocalAudioIO> ("XLocalAudioIO");
    XObjectFactory::XregisterClass<XLocalLogicIO> ("XLocalLogicIO");
    XObjectFactory::XregisterClass<XLocalControlIO> ("XLocalControlIO");
    XObjectFactory::XregisterClass<XCtlLogicIO> ("XCtlLogicIO");
    XObjectFactory::XregisterClass<XCtlNumericIO> ("XCtlNumericIO");
    XObjectFactory::XregisterClass<XCtlByteStreamIO> ("XCtlByteStreamIO");
    XObjectFactory::XregisterClass<XLocalAudioLink> ("XLocalAudioLink");
    XObjectFactory::XregisterClass<XLocalLogicLink> ("XLocalLogicLink");
    XObjectFactory::XregisterClass<XLocalControlLink> ("XLocalControlLink");
    XObjectFactory::XregisterClass<XCtlLogicLink> ("XCtlLogicLink");
    XObjectFactory::XregisterClass<XCtlNumericLink> ("XCtlNumericLink");
    XObjectFactory::XregisterClass<XCtlByteStreamLink> ("XCtlByteStreamLink");
    XObjectFactory::XregisterClass<XModulePreset> ("XModulePreset");
    XObjectFactory::XregisterClass<XDSP3rdPartyControlList> ("XDSP3rdPartyControlList");
    XObjectFactory::XregisterClass<XDSPComponentEditingAttributes> ("XDSPComponentEditingAttributes");
    XObjectFactory::XregisterClass<XDSPCompilableComponent> ("XDSPCompilableComponent");
}
