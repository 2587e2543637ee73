#include "app/VarnelApplication.h"

// The framework's standard start: create the application object, initialise, run the
// message loop, shut down.
START_JUCE_APPLICATION (VarnelApplication)
