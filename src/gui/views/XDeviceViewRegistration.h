#pragma once

/** Registers the device views with the object factory: the network-view tiles of live units and the
    Dante view's tiles, name strips and channel grid. */
void XregisterDeviceViews();
