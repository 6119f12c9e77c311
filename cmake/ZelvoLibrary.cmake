# Zelvo as a library for other programs: libZelvo.so and the platform library libZelvoPlatform.so
# with versioned sonames in the library folder, the headers under include/zelvo/ with zelvo.h
# bringing in the whole public interface, a CMake package (find_package(Zelvo) gives
# Zelvo::Zelvo) and a pkg-config file (zelvo.pc). Included after the two targets are defined.
#
# Install components: "libraries" holds the two shared libraries, "development" the headers, the
# unversioned library links, the CMake files and zelvo.pc.

set(ZELVO_SOVERSION ${PROJECT_VERSION_MAJOR})
set_target_properties(Zelvo ZelvoPlatform PROPERTIES
  VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
  SOVERSION ${ZELVO_SOVERSION})
set_target_properties(Zelvo PROPERTIES EXPORT_NAME Zelvo)
set_target_properties(ZelvoPlatform PROPERTIES EXPORT_NAME ZelvoPlatform)
# The headers are C++20.
target_compile_features(Zelvo PUBLIC cxx_std_20)
target_compile_features(ZelvoPlatform PUBLIC cxx_std_20)
# The names outside programs use, also inside this build.
add_library(Zelvo::Zelvo ALIAS Zelvo)
add_library(Zelvo::ZelvoPlatform ALIAS ZelvoPlatform)

# The public headers: every header of the toolkit's folders except its private ones (the
# library's process-wide state, *_state.h, and anything named *_internal.h or listed below), and
# the platform interfaces a program calls itself. zelvo.h includes them all; a header added to
# one of these folders is picked up at the next configure. The installed set is what zelvo.h
# includes, followed through every project include (cmake/ZelvoInstallHeaders.cmake), so it is
# complete by construction and holds no private header that no public one needs.
set(ZELVO_PRIVATE_HEADERS toolkit/core/mrender_entry_points.h)
set(ZELVO_PLATFORM_HEADERS platform/core/window_api.h platform/gdi/gdi.h platform/gdi/gdiplus.h)
file(GLOB zelvo_toolkit_headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
     ${PROJECT_SOURCE_DIR}/toolkit/core/*.h
     ${PROJECT_SOURCE_DIR}/toolkit/window/*.h
     ${PROJECT_SOURCE_DIR}/toolkit/controls/*.h)
list(FILTER zelvo_toolkit_headers EXCLUDE REGEX "(_state|_internal)\\.h$")
list(REMOVE_ITEM zelvo_toolkit_headers ${ZELVO_PRIVATE_HEADERS})
list(SORT zelvo_toolkit_headers)

set(zelvo_includes "")
foreach(header IN LISTS ZELVO_PLATFORM_HEADERS zelvo_toolkit_headers)
  string(APPEND zelvo_includes "#include \"${header}\"\n")
endforeach()
set(ZELVO_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)
file(CONFIGURE OUTPUT ${ZELVO_GENERATED_INCLUDE_DIR}/zelvo/zelvo.h CONTENT
"// Zelvo ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}: the whole public interface of the toolkit and of the platform
// layer under it. Generated at configure time from the toolkit's header folders.
#pragma once

#define ZELVO_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}
#define ZELVO_VERSION_MINOR ${PROJECT_VERSION_MINOR}
#define ZELVO_VERSION_PATCH ${PROJECT_VERSION_PATCH}

${zelvo_includes}" @ONLY)

# Inside this build the headers are found from the source tree; installed, from include/zelvo/
# (the headers include each other by their paths in the source tree) and include/ (for
# <zelvo/zelvo.h>).
foreach(target Zelvo ZelvoPlatform)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${ZELVO_GENERATED_INCLUDE_DIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/zelvo>)
endforeach()

set(ZELVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zelvo)
install(TARGETS Zelvo ZelvoPlatform EXPORT ZelvoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries NAMELINK_COMPONENT development)
install(EXPORT ZelvoTargets NAMESPACE Zelvo:: DESTINATION ${ZELVO_CMAKE_DIR} COMPONENT development)

include(CMakePackageConfigHelpers)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZelvoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zelvo/ZelvoConfig.cmake INSTALL_DESTINATION ${ZELVO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zelvo/ZelvoConfigVersion.cmake
  VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zelvo/ZelvoConfig.cmake ${PROJECT_BINARY_DIR}/zelvo/ZelvoConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/ZelvoSkins.cmake
        DESTINATION ${ZELVO_CMAKE_DIR} COMPONENT development)

# pkg-config: the prefix is taken from the file's own place, so the tree can move.
file(RELATIVE_PATH zelvo_pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" zelvo_pc_to_prefix "${zelvo_pc_to_prefix}")
set(ZELVO_PC_PREFIX "\${pcfiledir}/${zelvo_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zelvo.pc.in ${PROJECT_BINARY_DIR}/zelvo/zelvo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zelvo/zelvo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

# The headers, at install time: zelvo.h and everything it reaches.
install(CODE "
  set(ZELVO_SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")
  set(ZELVO_ENTRY_HEADER \"${ZELVO_GENERATED_INCLUDE_DIR}/zelvo/zelvo.h\")
  set(ZELVO_HEADER_DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_INCLUDEDIR}/zelvo\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/ZelvoInstallHeaders.cmake\")
" COMPONENT development)
