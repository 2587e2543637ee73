#pragma once

/** Registers the device views with the object factory: the network-view tiles of live units. */
void XregisterDeviceViews();
