#pragma once

#include <juce_core/juce_core.h>

/** The number that names the class of every object the factory can build. */
using QueltoObjectID = juce::int32;

/** Stands for "no class", "no view", "no card" and "no module" in every object ID field. */
constexpr QueltoObjectID C_noObjectID = 9999999;

/** Property rows of the property sheet, 0 to 212. */
using QueltoPropertyID = juce::int32;
