#pragma once

/** Registers the device proxies and DSP proxies with the object factory. */
void XregisterProxyObjects();
