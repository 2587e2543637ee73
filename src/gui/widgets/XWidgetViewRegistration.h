#pragma once

/** Registers the views of control-panel widgets with the object factory (once at start-up). */
void XregisterWidgetViews();
