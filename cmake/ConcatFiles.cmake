# cmake -DOUTPUT=<file> -DINPUTS=<a|b|...> -P ConcatFiles.cmake: writes the inputs one after the
# other into the output (through a scratch file, so a reader never sees half of it).
string(REPLACE "|" ";" inputs "${INPUTS}")
file(WRITE "${OUTPUT}.part" "")
foreach(input IN LISTS inputs)
    file(READ "${input}" content)
    file(APPEND "${OUTPUT}.part" "${content}")
endforeach()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
