# Unity builds of our own sources with batch files that include the sources by paths relative
# to an include folder. CMake's own unity files include absolute paths, which makes every clone
# in another folder miss the compiler cache.

# Sources per batch: a batch parses the framework's headers and instantiates the common templates
# once for all its files. With 32 instead of 16, two batches of the library compiled as one took
# 22% less time than apart (four as one 28% less) and two test batches 15-20% less; larger batches
# would make a one-file edit recompile too much.
set(zudazev_unity_batch_size 32)

function(zudazev_unity_sources target include_root batch_size)
    set(sources ${ARGN})
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(SORT sources)

    set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}")
    set(batch_files "")
    set(batch_text "")
    set(in_batch 0)
    set(batch_index 0)

    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative "${include_root}" "${source}")
        string(APPEND batch_text "#include \"${relative}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        if(in_batch EQUAL batch_size)
            set(batch_file "${batch_dir}/unity_${batch_index}.cpp")
            file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${batch_text}" @ONLY)
            list(APPEND batch_files "${batch_file}")
            set(batch_text "")
            set(in_batch 0)
            math(EXPR batch_index "${batch_index} + 1")
        endif()
    endforeach()

    if(NOT in_batch EQUAL 0)
        set(batch_file "${batch_dir}/unity_${batch_index}.cpp")
        file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${batch_text}" @ONLY)
        list(APPEND batch_files "${batch_file}")
    endif()

    # The sources stay in the target for editors, compiled only through their batch.
    set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batch_files})
    target_include_directories(${target} PRIVATE "${include_root}")
endfunction()
