#pragma once

#include "support/ProcessFootprint.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace ProcessFootprint
{
    /** Whether memory is measured in this build; where it is not, the test's output and report
        say which check is left out. */
    inline bool memoryMeasured (const char* check)
    {
        if (allocatedBytes().has_value())
            return true;

        std::printf ("[   NOTE   ] %s: not measured, this build has no sanitizer allocator\n", check);
        ::testing::Test::RecordProperty ("memory_check_skipped", check);
        return false;
    }
}
