# The framework's headers (and the test framework's, for the tests) are compiled once per target
# into a precompiled header that each of its sources starts from: parsing them took several
# seconds of every batch, most of a cold build's time outside code generation. The headers are
# the ones every part of the program includes first anyway, so no source sees a name it would
# not have seen otherwise.
option(ZUDAZEV_PCH "Precompile the framework's headers for each target" ON)

function(zudazev_precompile target)
    cmake_parse_arguments(PCH "TESTS" "" "" ${ARGN})
    if(NOT ZUDAZEV_PCH)
        return()
    endif()
    set(headers
        <juce_gui_extra/juce_gui_extra.h>
        <juce_cryptography/juce_cryptography.h>)
    if(PCH_TESTS)
        list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
