/*
 * Fills XObjectFactory with the classes that panels are built from, in one function: first the
 * control elements, then the drawing elements, then two panel containers. Each call pairs a class,
 * given as the template argument, with a string that spells the same class name. Nothing is
 * returned and no state is kept here.
 */
#include "model/panels/XPanelRegistration.h"

#include "model/core/XObjectFactory.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XExpandableControlPanelContainer.h"

// To add a class, include its header above and add a line to the group it belongs to. The alias F
// is local to this function and just shortens the calls.
void XregisterPanelElementObjects()
{
    using F = XObjectFactory;

    // Control elements.
    F::XregisterClass<XControlDialComponent> ("XControlDialComponent");
    // The compiler checks the template argument but not the string: a misspelt string still
    // builds, so change both together when a class is renamed.
    F::XregisterClass<XControlButtonComponent> ("XControlButtonComponent");
    F::XregisterClass<XControlLedComponent> ("XControlLedComponent");
    F::XregisterClass<XControlMeterComponent> ("XControlMeterComponent");
    F::XregisterClass<XControlGraphComponent> ("XControlGraphComponent");
    F::XregisterClass<XControlPresetButtonComponent> ("XControlPresetButtonComponent");
    F::XregisterClass<XControlPresetUpdateComponent> ("XControlPresetUpdateComponent");
    F::XregisterClass<XControlMiniButtonComponent> ("XControlMiniButtonComponent");
    F::XregisterClass<XControlMiniDialComponent> ("XControlMiniDialComponent");
    F::XregisterClass<XControlZorumControlComponent> ("XControlZorumControlComponent");
    F::XregisterClass<XControlCANButtonComponent> ("XControlCANButtonComponent");
    F::XregisterClass<XControlCANDialComponent> ("XControlCANDialComponent");
    F::XregisterClass<XControlTouchPanelLEDComponent> ("XControlTouchPanelLEDComponent");
    F::XregisterClass<XControlTextBoxComponent> ("XControlTextBoxComponent");
    F::XregisterClass<XControlCTLTextBoxComponent> ("XControlCTLTextBoxComponent");
    F::XregisterClass<XControlCTLTextEditorComponent> ("XControlCTLTextEditorComponent");

    // Drawing elements.
    F::XregisterClass<XDrawingLabelComponent> ("XDrawingLabelComponent");
    F::XregisterClass<XDrawingRectangleComponent> ("XDrawingRectangleComponent");
    F::XregisterClass<XDrawingLineComponent> ("XDrawingLineComponent");
    F::XregisterClass<XDrawingEllipseComponent> ("XDrawingEllipseComponent");
    F::XregisterClass<XDrawingWebBrowserComponent> ("XDrawingWebBrowserComponent");
    F::XregisterClass<XDrawingImageComponent> ("XDrawingImageComponent");
    F::XregisterClass<XDrawingPageButtonComponent> ("XDrawingPageButtonComponent");
    F::XregisterClass<XDrawingPageLogoutButtonComponent> ("XDrawingPageLogoutButtonComponent");
    F::XregisterClass<XDrawingPanelLogoutButtonComponent> ("XDrawingPanelLogoutButtonComponent");

    // Panel documents not owned by devices.
    F::XregisterClass<XControlPanelLuaContainer> ("XControlPanelLuaContainer");
    // The containers of XVarnelPanelContainers.h, the CAN panels among them, are not in this list.
    F::XregisterClass<XExpandableControlPanelContainer> ("XExpandableControlPanelContainer");
}
