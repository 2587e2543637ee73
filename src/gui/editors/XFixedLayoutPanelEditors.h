#pragma once

#include "gui/editors/XBaseEditor.h"

/** The editors of panels whose layout comes from a template: the touch LED panel of a room
    controller, the wall-controller panel and the mini panel (small wall controllers, CAN
    controllers). Their elements are selected, moved, resized, deleted, copied and pasted as on
    any canvas; nothing is dropped onto them. Only the touch LED panel offers the zoom. */
class TavlinLEDPanelEditor : public XBaseEditor
{
public:
    explicit TavlinLEDPanelEditor (XBaseContainer* panel) : XBaseEditor (panel) { zoomable = true; }
    ~TavlinLEDPanelEditor() override = default;
};

class ZorumControlPanelEditor : public XBaseEditor
{
public:
    explicit ZorumControlPanelEditor (XBaseContainer* panel) : XBaseEditor (panel) {}
    ~ZorumControlPanelEditor() override = default;
};

class XMiniControlPanelEditor : public XBaseEditor
{
public:
    explicit XMiniControlPanelEditor (XBaseContainer* panel) : XBaseEditor (panel) {}
    ~XMiniControlPanelEditor() override = default;
};
