#pragma once

/** Registers the Dante integration's classes with the object factory: the Dante device proxy,
    built from an identity record. */
void XregisterDanteObjects();
