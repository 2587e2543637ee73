#pragma once

/** Registers the documents of the 3rd-party subsystems (the Lua driver document). */
void XregisterThirdPartyObjects();
