# Include views: what a target may include, and nothing more.
#
#   vq_include_view(<target> <PUBLIC|INTERFACE|PRIVATE> <path> [<path> ...])
#
# Makes the folder <build>/include_views/<target>/ with a symbolic link for each <path> (a folder
# or file of the source tree, relative to its top) at that same relative path, and puts the folder
# on the target's include path. Sources include by the path in the source tree ("platform/core/
# window_api.h") as everywhere, but only what the view and the views of the linked targets hold
# is found: an include of anything else fails to compile, which the repository's top folder on
# the include path would let through.

function(vq_include_view target scope)
  set(view ${PROJECT_BINARY_DIR}/include_views/${target})
  file(REMOVE_RECURSE ${view})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "vq_include_view(${target}): ${path} is not in the source tree")
    endif()
    get_filename_component(parent ${view}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${view}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${view}>)
endfunction()
