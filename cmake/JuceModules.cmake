# JUCE's modules are compiled once into one static library that every target links
# (JUCE's default would compile them again into each target that uses them).

find_package(JUCE CONFIG REQUIRED)
pkg_check_modules(ZUDAZEV_IMG REQUIRED IMPORTED_TARGET libpng libjpeg)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
# The web browser element: JUCE loads the GTK and WebKit libraries at run time; it needs only
# their headers to build.
pkg_check_modules(ZUDAZEV_WEBKIT REQUIRED webkit2gtk-4.0 gtk+-x11-3.0)

add_library(zudazev_juce STATIC)
target_link_libraries(zudazev_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_cryptography
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::ZUDAZEV_IMG
        ZLIB::ZLIB
        CURL::libcurl)

target_compile_definitions(zudazev_juce
    PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_WEB_BROWSER=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_APPLICATION_NAME_STRING="ZYB Zudazev"
        JUCE_APPLICATION_VERSION_STRING="${PROJECT_VERSION}")

# Only JUCE's own sources include the GTK and WebKit headers.
target_compile_options(zudazev_juce PRIVATE ${ZUDAZEV_WEBKIT_CFLAGS})

# JUCE decodes two of its built-in cursor pictures (the copying and dragging-hand cursors) with a
# GIF reader that indexes its code table one step before the start; the read stays inside the
# reader and the pictures come out right, but the bounds check would end every sanitized run that
# shows such a cursor. Only JUCE's own code is exempt.
if(ZUDAZEV_SANITIZE)
    target_compile_options(zudazev_juce PRIVATE -fno-sanitize=bounds)
endif()
zudazev_trap_undefined(zudazev_juce)

# Hand the modules' include paths and definitions on to whoever links the library,
# without their sources.
target_include_directories(zudazev_juce
    INTERFACE $<TARGET_PROPERTY:zudazev_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(zudazev_juce
    INTERFACE $<TARGET_PROPERTY:zudazev_juce,COMPILE_DEFINITIONS>)
set_target_properties(zudazev_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    UNITY_BUILD OFF)
