#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>

/** The pages of one web compile on which each bound parameter is shown: the key text of a
    parameter (its unit's physical ID in unsigned decimal, ":", its proxy key in signed decimal)
    to the page indexes, ascending. Filled while the pages are written and emptied entry by entry
    while the binding lines are written; keyed by the whole text, so two parameters never share
    one page set. */
using XWebControlHash = std::map<juce::String, std::set<int>>;
