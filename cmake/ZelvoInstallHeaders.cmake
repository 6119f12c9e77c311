# Installs Zelvo's public headers: the generated zelvo.h and every project header it reaches
# through #include "...", each under its path in the source tree. Run at install time, so a
# header's includes are read as they are now.
#
# In: ZELVO_SOURCE_DIR, ZELVO_ENTRY_HEADER (zelvo.h), ZELVO_HEADER_DESTINATION (include/zelvo).

cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)

set(zelvo_pending "")
set(zelvo_found "")

# Queues the project headers that `file` includes and that were not seen yet.
function(zelvo_queue_includes file)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT EXISTS "${ZELVO_SOURCE_DIR}/${header}")
      message(FATAL_ERROR "${file} includes \"${header}\", which is not a project header: "
                          "installed programs could not compile it")
    endif()
    if(NOT header IN_LIST zelvo_found)
      list(APPEND zelvo_found "${header}")
      list(APPEND zelvo_pending "${header}")
    endif()
  endforeach()
  set(zelvo_found "${zelvo_found}" PARENT_SCOPE)
  set(zelvo_pending "${zelvo_pending}" PARENT_SCOPE)
endfunction()

zelvo_queue_includes("${ZELVO_ENTRY_HEADER}")
while(zelvo_pending)
  list(POP_FRONT zelvo_pending header)
  zelvo_queue_includes("${ZELVO_SOURCE_DIR}/${header}")
endwhile()

file(INSTALL "${ZELVO_ENTRY_HEADER}" DESTINATION "${ZELVO_HEADER_DESTINATION}")
list(SORT zelvo_found)
foreach(header IN LISTS zelvo_found)
  get_filename_component(folder "${header}" DIRECTORY)
  file(INSTALL "${ZELVO_SOURCE_DIR}/${header}" DESTINATION "${ZELVO_HEADER_DESTINATION}/${folder}")
endforeach()

cmake_policy(POP)
