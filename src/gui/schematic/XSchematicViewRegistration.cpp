/*
 * Fills the object factory with one creator per schematic view class, keyed by the class name as
 * text. Each call of registerView compiles its own small function that turns the factory's untyped
 * data pointer back into a model object and builds the view on it. Nothing is created while
 * registering; a view comes into being when the factory runs the creator stored for its name.
 */
#include "gui/schematic/XSchematicViewRegistration.h"

#include "gui/schematic/XGUICTLIO.h"
#include "gui/schematic/XGUICTLModuleComponent.h"
#include "gui/schematic/XGUIDSPIO.h"
#include "gui/schematic/XGUIDSPModuleComponent.h"
#include "gui/schematic/XGUISystemComponent.h"
#include "gui/schematic/XGUISystemDanteConnectionDetail.h"
#include "gui/schematic/XGUISystemIO.h"
#include "model/core/XObjectFactory.h"

namespace
{
    /** The factory hands views their model as the data argument (an XBaseObject). */
    template <typename View>
    void registerView (const char* className)
    {
        // The lambda captures nothing: the class to build is fixed by the template argument, so
        // className serves only as the key. XregisterViewClass in the header has the same body, so
        // a change to the casts belongs in both.
        XObjectFactory::XregisterClass (className, [] (const void* data) -> XBaseObject*
        {
            // A void pointer carries no type, so the caller must have passed an XBaseObject
            // pointer; a pointer to another base or to a derived class could hold a different
            // address. The const is dropped because the views take a changeable model.
            auto* object = static_cast<XBaseObject*> (const_cast<void*> (data));
            // The dynamic_cast gives null for null data and for an object that is no XComponent,
            // and the view is then built with a null model. The new view goes to the caller;
            // nothing here keeps or deletes it.
            return new View (dynamic_cast<XComponent*> (object));
        });
    }
}

void XregisterSchematicViews()
{
    // The compiler does not compare the text with the type, so both have to be changed together
    // when a view is renamed. A class added here needs a constructor that takes an XComponent
    // pointer and must derive from XBaseObject.
    registerView<XGUIIO> ("XGUIIO");
    registerView<XGUILink> ("XGUILink");
    registerView<XGUIDSPIO> ("XGUIDSPIO");
    registerView<XGUIDSPLocalAudioIO> ("XGUIDSPLocalAudioIO");
    registerView<XGUIDSPLocalLogicIO> ("XGUIDSPLocalLogicIO");
    registerView<XGUIDSPLocalControlIO> ("XGUIDSPLocalControlIO");
    registerView<XGUIDSPPhysicalAudioIO> ("XGUIDSPPhysicalAudioIO");
    registerView<XGUIDSPPhysicalLogicIO> ("XGUIDSPPhysicalLogicIO");
    registerView<XGUIDSPPhysicalControlIO> ("XGUIDSPPhysicalControlIO");
    registerView<XGUIDSPLink> ("XGUIDSPLink");
    registerView<XGUIDSPModuleComponent> ("XGUIDSPModuleComponent");
    registerView<XGUIDSPIOModuleComponent> ("XGUIDSPIOModuleComponent");
    registerView<XGUIDSPPhysicalIOCardComponent> ("XGUIDSPPhysicalIOCardComponent");
    registerView<XGUIDSPFeedbackModuleComponent> ("XGUIDSPFeedbackModuleComponent");
    registerView<XGUIAWDSPModuleComponent> ("XGUIAWDSPModuleComponent");
    registerView<XGUIDSPLocalAudioLink> ("XGUIDSPLocalAudioLink");
    registerView<XGUIDSPLocalLogicLink> ("XGUIDSPLocalLogicLink");
    registerView<XGUIDSPLocalControlLink> ("XGUIDSPLocalControlLink");
    registerView<XGUICTLModuleComponent> ("XGUICTLModuleComponent");
    registerView<XGUICTLIOModuleComponent> ("XGUICTLIOModuleComponent");
    registerView<XGUICTLFeedbackModuleComponent> ("XGUICTLFeedbackModuleComponent");
    registerView<XGUICTLIO> ("XGUICTLIO");
    registerView<XGUICTLLogicIO> ("XGUICTLLogicIO");
    registerView<XGUICTLNumericIO> ("XGUICTLNumericIO");
    registerView<XGUICTLByteStreamIO> ("XGUICTLByteStreamIO");
    registerView<XGUICTLLink> ("XGUICTLLink");
    registerView<XGUICTLLogicLink> ("XGUICTLLogicLink");
    registerView<XGUICTLNumericLink> ("XGUICTLNumericLink");
    registerView<XGUICTLByteStreamLink> ("XGUICTLByteStreamLink");
    registerView<XGUISystemComponent> ("XGUISystemComponent");
    registerView<XGUISystemIO> ("XGUISystemIO");
    registerView<XGUISystemAudioIO> ("XGUISystemAudioIO");
    registerView<XGUISystemLogicIO> ("XGUISystemLogicIO");
    registerView<XGUISystemControlIO> ("XGUISystemControlIO");
    registerView<XGUISystemNetworkAudioIO> ("XGUISystemNetworkAudioIO");
    registerView<XGUISystemNetworkLogicIO> ("XGUISystemNetworkLogicIO");
    registerView<XGUISystemNetworkControlIO> ("XGUISystemNetworkControlIO");
    registerView<XGUISystemRS232IO> ("XGUISystemRS232IO");
    registerView<XGUISystemRS485IO> ("XGUISystemRS485IO");
    registerView<XGUISystemPotIO> ("XGUISystemPotIO");
    registerView<XGUISystemEthernetIO> ("XGUISystemEthernetIO");
    registerView<XGUISystemUSBIO> ("XGUISystemUSBIO");
    registerView<XGUISystemLink> ("XGUISystemLink");
    registerView<XGUISystemNetworkLink> ("XGUISystemNetworkLink");
    registerView<XGUISystemDanteConnectionDetailIO> ("XGUISystemDanteConnectionDetailIO");
    registerView<XGUISystemDanteConnectionDetailLink> ("XGUISystemDanteConnectionDetailLink");
}
