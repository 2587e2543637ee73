#include "dialogs/XZidadidNewSWDetectedDialog.h"

#include "services/XSoftwareLoader.h"

juce::String& XZidadidNewSWDetectedDialog::C_directoryName = XSoftwareLoader::C_destinationFolder;
