# Debian packages with CPack, from what `cmake --install` puts in place (`cpack -G DEB` in the
# build folder, or the target `package`):
#
#   velmora-quillon_<version>_<arch>.deb   the program folder, bin/velmora-quillon, the udev rule
#                                          (its maintainer scripts reload udev and re-apply the
#                                          rule to a plugged-in cooler), the systemd user unit,
#                                          the menu entry, the icons and the manual page
#   libzelvo<soversion>_<version>_<arch>.deb  libZelvo.so.N and libZelvoPlatform.so.N
#   libzelvo-dev_<version>_<arch>.deb      headers, library links, CMake package, zelvo.pc
#
# Dependencies are computed from the binaries (dpkg-shlibdeps); the library package provides
# its shlibs. The packages are laid out for the prefix /usr, whatever prefix the build was
# configured with; configure with -DCMAKE_INSTALL_PREFIX=/usr for Debian's multiarch library
# folder (lib/<triplet>) instead of lib.

set(VQ_PACKAGE_MAINTAINER "Velmora Quillon maintainers <packages@velmora-quillon.com>"
    CACHE STRING "The Maintainer field of the Debian packages")
set(VQ_PACKAGE_VERSION ${PROJECT_VERSION})
# The library package is named by the soname version (cmake/ZelvoLibrary.cmake).
set(ZELVO_SOVERSION ${PROJECT_VERSION_MAJOR})

set(vq_program_package velmora-quillon)
set(vq_library_package libzelvo${ZELVO_SOVERSION})
set(vq_development_package libzelvo-dev)

# Each package's documentation folder: the copyright file and the (native) Debian changelog.
set(vq_package_docs ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${vq_package_docs}/changelog @ONLY)
find_program(VQ_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${vq_package_docs}/changelog.gz
  COMMAND ${VQ_GZIP} -9 -n -c ${vq_package_docs}/changelog > ${vq_package_docs}/changelog.gz
  DEPENDS ${vq_package_docs}/changelog
  COMMENT "Compressing the packages' changelog")
add_custom_target(vq_package_docs ALL DEPENDS ${vq_package_docs}/changelog.gz)
foreach(pair program:${vq_program_package} libraries:${vq_library_package}
             development:${vq_development_package})
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${vq_package_docs}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${vq_program_package})
set(CPACK_PACKAGE_VERSION ${VQ_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora Quillon")
set(CPACK_PACKAGE_CONTACT "${VQ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Installed as root would install it: DESTDIR staging under the final prefix, so the paths written
# at install time (the systemd unit's ExecStart) name /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program libraries development)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${VQ_PACKAGE_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VQ_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SOURCE ${vq_program_package})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VQ_PRODUCT_PAGE}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's package needs libZelvo.so.N from the library package: dpkg-shlibdeps finds it in
# the build's program folder, and the dependency on the library package comes from the
# component dependency below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${VQ_PROGRAM_DIR})

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${vq_program_package})
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "temperature on the Velmora Quillon cooler's display
Keeps the three-digit display on top of a Velmora Quillon CPU cooler showing
the CPU or GPU temperature, once a second, in Celsius or Fahrenheit. A small
skinned window and a tray icon choose what it shows; without a desktop it runs
as a systemd user service (velmora-quillon --headless).

The package brings the udev rule that gives the user at the seat access to
the cooler, and the monitor server Thermwatch that reads the kernel's sensors.")
# libcurl is loaded on the first update check (not linked), xdg-open opens the product page.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "libcurl4, xdg-utils")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/cmake/debian/postinst ${PROJECT_SOURCE_DIR}/cmake/debian/postrm)

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_NAME ${vq_library_package})
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARIES_DESCRIPTION "Zelvo skinned toolkit - shared libraries
Zelvo draws windows from PNG skin images into one 32-bit image per paint and
shows them as layered windows with per-pixel alpha; controls are created by
class name and placed by rectangles. It runs on X11 (and on Wayland through
XWayland) and on an in-memory display.

This package holds libZelvo and the platform library under it.")
# Only the library package holds shared libraries, so only it gets a shlibs file.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${vq_development_package})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Zelvo skinned toolkit - development files
Zelvo draws windows from PNG skin images into one 32-bit image per paint and
shows them as layered windows with per-pixel alpha; controls are created by
class name and placed by rectangles.

This package holds the headers (#include <zelvo/zelvo.h>), the CMake package
(find_package(Zelvo) gives Zelvo::Zelvo) and the pkg-config file zelvo.pc.")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)

include(CPack)
cpack_add_component(libraries DISPLAY_NAME "Zelvo libraries")
cpack_add_component(program DISPLAY_NAME "velmora-quillon" DEPENDS libraries)
cpack_add_component(development DISPLAY_NAME "Zelvo development files" DEPENDS libraries)
