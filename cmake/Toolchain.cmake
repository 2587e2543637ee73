# Compiler launcher, linker, sanitizers and warnings shared by every target.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()

# ccache, keyed so that a fresh clone in another folder still hits the cache.
find_program(ZUDAZEV_CCACHE ccache)
if(ZUDAZEV_CCACHE)
    set(zudazev_launcher "${CMAKE_COMMAND}" -E env
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
        "CCACHE_NOHASHDIR=1"
        "CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime"
        "${ZUDAZEV_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${zudazev_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${zudazev_launcher})
endif()

# lld links the large test programs several times faster than the default linker.
find_program(ZUDAZEV_LLD ld.lld)
if(ZUDAZEV_LLD)
    add_link_options(-fuse-ld=lld)
endif()

if(ZUDAZEV_SANITIZE AND ZUDAZEV_TSAN)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer: use a build tree of its own")
endif()

if(ZUDAZEV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Set before the JUCE library is declared, so the framework's own locks and threads are
# instrumented too and a report never stems from an uninstrumented half.
if(ZUDAZEV_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Undefined behaviour in the framework's code stops the program at a trap, which the address
# checker reports with its stack and source line (ASAN_OPTIONS handle_sigill=1), instead of
# calling the checker's runtime with a record of its own for every check: those records are most
# of the programs' writable data, registered at every start of a test process and scanned by the
# leak checker at its exit.
# The program's own libraries keep the full checker, with its messages and the dynamic-type check.
function(zudazev_trap_undefined target)
    if(ZUDAZEV_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize-undefined-trap-on-error)
    endif()
endfunction()

# The test and benchmark programs' own code is compiled with the address checker only. Checks
# for undefined behaviour belong in the program's own libraries (which keep them, see above),
# where the code under test lives; in the test programs' files at -O0 they made each compile
# take about 1.7 times as long.
function(zudazev_address_checks_only target)
    if(ZUDAZEV_SANITIZE)
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
endfunction()

function(zudazev_apply_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
endfunction()
