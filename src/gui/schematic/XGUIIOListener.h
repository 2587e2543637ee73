#pragma once

class XBaseObject;

/** How a point view asks its component view to change the selection or to talk to the canvas;
    the component view passes every request on to its own listeners (the canvas). */
class XGUIIOListener
{
public:
    virtual ~XGUIIOListener() = default;

    virtual void XguiIOStartSelectRequestHandler() = 0;
    virtual void XguiIOEndSelectRequestHandler() = 0;
    virtual void XguiIODeSelectRequestHandler (XBaseObject* point) = 0;
    virtual void XguiIOSingleSelectRequestHandler (XBaseObject* point) = 0;
    virtual void XguiIOMultipleSelectRequestHandler (XBaseObject* point) = 0;
    virtual void XguiIOToggleSelectRequestHandler (XBaseObject* point) = 0;
    virtual void XguiIOClearLinkSelectionHandler (XBaseObject* link) = 0;
    virtual void XguiIODanteConnectionSelectRequestHandler (XBaseObject* point, int x, int y) = 0;
    virtual void XguiIODanteLocateIOObjectRequestHandler (XBaseObject* point, int x, int y, XBaseObject*& found) = 0;
};
