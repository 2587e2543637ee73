#pragma once

/** Registers the editor classes with the object factory: each is built on the document handed
    to the factory as its data (an XBaseContainer). Runs once at start, beside the views. */
void XregisterEditors();
