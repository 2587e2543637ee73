#pragma once

/** Registers the object model's own classes: the plain I/O point and link, option cards and
    editing attributes. */
void XregisterObjectModelObjects();
