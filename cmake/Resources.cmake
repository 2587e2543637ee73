# Every data file under src/resources/ is embedded as a named binary resource.
# Resources are found by their file name, so file names must be unique across the folder.

file(GLOB_RECURSE zudazev_resource_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/resources/*")
list(FILTER zudazev_resource_files EXCLUDE REGEX "\\.(cpp|h|hpp|md)$")
list(FILTER zudazev_resource_files EXCLUDE REGEX "/\\.[^/]*$")
list(FILTER zudazev_resource_files EXCLUDE REGEX "/web/core/")

# The two core scripts of the web control pages share most of their code: each is built from the
# shared piece and the piece of its kind of unit.
set(zudazev_web_core_dir "${CMAKE_SOURCE_DIR}/src/resources/web/core")
set(zudazev_generated_web "${CMAKE_BINARY_DIR}/generated/web")
file(MAKE_DIRECTORY "${zudazev_generated_web}")
foreach(web_core IN ITEMS "XBaseCore:XCoreSiteMaster" "XBrimcastelBaseCore:XCoreBrimcastel")
    string(REPLACE ":" ";" web_core_parts "${web_core}")
    list(GET web_core_parts 0 web_core_name)
    list(GET web_core_parts 1 web_core_piece)
    add_custom_command(OUTPUT "${zudazev_generated_web}/${web_core_name}.js"
        COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${zudazev_generated_web}/${web_core_name}.js"
                "-DINPUTS=${zudazev_web_core_dir}/XCoreShared.js|${zudazev_web_core_dir}/${web_core_piece}.js"
                -P "${CMAKE_SOURCE_DIR}/cmake/ConcatFiles.cmake"
        DEPENDS "${zudazev_web_core_dir}/XCoreShared.js" "${zudazev_web_core_dir}/${web_core_piece}.js"
        VERBATIM)
    # The embedding checks its files when it is configured: the first build finds them there.
    if(NOT EXISTS "${zudazev_generated_web}/${web_core_name}.js")
        execute_process(COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${zudazev_generated_web}/${web_core_name}.js"
                        "-DINPUTS=${zudazev_web_core_dir}/XCoreShared.js|${zudazev_web_core_dir}/${web_core_piece}.js"
                        -P "${CMAKE_SOURCE_DIR}/cmake/ConcatFiles.cmake")
    endif()
    list(APPEND zudazev_resource_files "${zudazev_generated_web}/${web_core_name}.js")
endforeach()

set(zudazev_resource_names "")
foreach(resource_file IN LISTS zudazev_resource_files)
    get_filename_component(resource_name "${resource_file}" NAME)
    if(resource_name IN_LIST zudazev_resource_names)
        message(FATAL_ERROR "Two embedded resources are named ${resource_name}; resource file names must be unique")
    endif()
    list(APPEND zudazev_resource_names "${resource_name}")
endforeach()

if(NOT zudazev_resource_files)
    # juce_add_binary_data needs at least one file.
    set(zudazev_resource_placeholder "${CMAKE_BINARY_DIR}/generated/zudazev-empty.txt")
    file(WRITE "${zudazev_resource_placeholder}" "")
    set(zudazev_resource_files "${zudazev_resource_placeholder}")
endif()

juce_add_binary_data(zudazev_resources
    HEADER_NAME ZudazevResources.h
    NAMESPACE ZudazevResources
    SOURCES ${zudazev_resource_files})
set_target_properties(zudazev_resources PROPERTIES POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
# One source per embedded file costs a compiler start each (hundreds of them); their names are
# unique, so they are compiled in a few batches instead.
get_target_property(zudazev_resource_sources zudazev_resources SOURCES)
zudazev_unity_sources(zudazev_resources
    "${CMAKE_BINARY_DIR}/juce_binarydata_zudazev_resources/JuceLibraryCode" 100 ${zudazev_resource_sources})
# The framework's generator depends only on the list of files; a changed file must be embedded
# again on an incremental build too.
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/juce_binarydata_zudazev_resources/JuceLibraryCode/BinaryData1.cpp"
    APPEND DEPENDS ${zudazev_resource_files})
