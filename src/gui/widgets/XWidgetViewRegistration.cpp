/*
 * Ties each widget view class to a text name, so that the object factory can get at a view class
 * by name. It is one flat run of calls, with no state kept here and no result handed back to the
 * caller.
 */
#include "gui/widgets/XWidgetViewRegistration.h"

#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/widgets/XGUIControlButtonComponent.h"
#include "gui/widgets/XGUIControlDialComponent.h"
#include "gui/widgets/XGUIControlFixedPanelComponents.h"
#include "gui/widgets/XGUIControlGraphComponent.h"
#include "gui/widgets/XGUIControlIndicatorComponents.h"
#include "gui/widgets/XGUIControlTextComponents.h"
#include "gui/widgets/XGUIDrawingComponents.h"

// A new view needs two additions: the header that declares its class among the includes, and a
// line here, because the class is passed as a template argument.
void XregisterWidgetViews()
{
    // The text repeats the class name by hand. The compiler checks the type but never compares it
    // with the text, so renaming a class leaves its string as it was.
    XregisterViewClass<XGUIControlDialComponent> ("XGUIControlDialComponent");
    XregisterViewClass<XGUIControlMeterComponent> ("XGUIControlMeterComponent");
    XregisterViewClass<XGUIControlButtonComponent> ("XGUIControlButtonComponent");
    XregisterViewClass<XGUIControlLedComponent> ("XGUIControlLedComponent");
    XregisterViewClass<XGUIControlGraphComponent> ("XGUIControlGraphComponent");
    XregisterViewClass<XGUIControlTouchPanelLEDComponent> ("XGUIControlTouchPanelLEDComponent");
    XregisterViewClass<XGUIDrawingLabelComponent> ("XGUIDrawingLabelComponent");
    XregisterViewClass<XGUIDrawingRectangleComponent> ("XGUIDrawingRectangleComponent");
    XregisterViewClass<XGUIDrawingLineComponent> ("XGUIDrawingLineComponent");
    XregisterViewClass<XGUIDrawingEllipseComponent> ("XGUIDrawingEllipseComponent");
    XregisterViewClass<XGUIDrawingImageComponent> ("XGUIDrawingImageComponent");
    XregisterViewClass<XGUIDrawingPageButtonComponent> ("XGUIDrawingPageButtonComponent");
    XregisterViewClass<XGUIDrawingPageLogoutButtonComponent> ("XGUIDrawingPageLogoutButtonComponent");
    XregisterViewClass<XGUIDrawingPanelLogoutButtonComponent> ("XGUIDrawingPanelLogoutButtonComponent");
    // This is the view class, not XGUIDrawingWebBrowser, the framework browser class, which is not
    // registered here.
    XregisterViewClass<XGUIDrawingWebBrowserComponent> ("XGUIDrawingWebBrowserComponent");
    XregisterViewClass<XGUIControlCTLTextEditorComponent> ("XGUIControlCTLTextEditorComponent");
    // This name and the next differ only by the letters CTL; swapping the two strings would still
    // compile and tie each name to the other class.
    XregisterViewClass<XGUIControlTextBoxComponent> ("XGUIControlTextBoxComponent");
    XregisterViewClass<XGUIControlCTLTextBoxComponent> ("XGUIControlCTLTextBoxComponent");
    XregisterViewClass<XGUIControlZorumComponent> ("XGUIControlZorumComponent");
    XregisterViewClass<XGUIControlMiniButtonComponent> ("XGUIControlMiniButtonComponent");
    XregisterViewClass<XGUIControlMiniDialComponent> ("XGUIControlMiniDialComponent");
    XregisterViewClass<XGUIControlCANButtonComponent> ("XGUIControlCANButtonComponent");
    XregisterViewClass<XGUIControlCANDialComponent> ("XGUIControlCANDialComponent");
    XregisterViewClass<XGUIControlPresetButtonComponent> ("XGUIControlPresetButtonComponent");
    XregisterViewClass<XGUIControlPresetUpdateComponent> ("XGUIControlPresetUpdateComponent");
}
