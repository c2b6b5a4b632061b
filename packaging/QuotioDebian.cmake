# `make package`: two .deb packages for Debian 12 from one build, quotio and
# quotio-linkprobe (CPack components). The shared libraries' packages come
# from dpkg-shlibdeps; the fonts the window substitutes for its designed
# faces are named here. Included by QuotioInstall.cmake.

# Who the packages name as their maintainer; a distributor sets theirs.
set(QUOTIO_MAINTAINER "The quotio developers <developers@quotio.org>" CACHE STRING
    "Maintainer of the Debian packages: \"Name <address>\"")
# The Debian revision: the packages' version is <project version>-<revision>.
set(QUOTIO_DEB_REVISION 1 CACHE STRING "Debian revision of the packages")
set(QUOTIO_DEB_VERSION ${PROJECT_VERSION}-${QUOTIO_DEB_REVISION})

# Every package carries the licence and a changelog of the one version, in
# usr/share/doc/<package>/, as Debian requires.
execute_process(COMMAND date -u -R -d "${QUOTIO_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE QUOTIO_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND gzip -9nf -k ${PROJECT_BINARY_DIR}/debian/changelog.Debian
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)

set(QUOTIO_PACKAGES quotio quotio-linkprobe)
foreach(component quotio linkprobe)
  if(component STREQUAL "quotio")
    set(package quotio)
  else()
    set(package quotio-${component})
  endif()
  set(doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
          DESTINATION ${doc} COMPONENT ${component} EXCLUDE_FROM_ALL)
  # The tags kept, each with its reason.
  set(overrides ${CMAKE_CURRENT_LIST_DIR}/debian/${package}.lintian-overrides)
  if(EXISTS ${overrides})
    install(FILES ${overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
            COMPONENT ${component} EXCLUDE_FROM_ALL)
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quotio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUOTIO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Every time inside the packages is the sources' date (cmake/SourceDate.cmake),
# which CPack's DEB generator takes from the environment of its own run.
file(WRITE ${PROJECT_BINARY_DIR}/CPackSourceDate.cmake "set(ENV{SOURCE_DATE_EPOCH} ${QUOTIO_SOURCE_DATE_EPOCH})\n")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackSourceDate.cmake)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL quotio linkprobe)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUOTIO_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quotio.org/)

set(CPACK_DEBIAN_QUOTIO_PACKAGE_NAME quotio)
set(CPACK_DEBIAN_QUOTIO_PACKAGE_SECTION math)
# libedit2: the line editing of `quotio -i` (dpkg-shlibdeps finds it too).
set(CPACK_DEBIAN_QUOTIO_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, libedit2")
# xdg-open shows the help page in the desktop's own browser (the package names
# none: a desktop has one, and a box says what is missing where none is);
# Wayland desktops run the window natively with Qt's Wayland plugin (without
# it, through XWayland).
set(CPACK_DEBIAN_QUOTIO_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
set(CPACK_DEBIAN_QUOTIO_DESCRIPTION
"exact fraction calculator with a Japanese interface
Quotio evaluates arithmetic expressions over integers, fractions and
decimals exactly: the result is the reduced fraction, with up to a thousand
digits in its numerator and denominator, and the expression is typeset as a
small formula while it is typed. The result can also be shown as an exact
decimal expansion or as a mixed number.

Given two file names, quotio evaluates every line of the first file into the
second. While it runs, other programs of the same user can have it evaluate
expressions through a small service on the D-Bus session bus.

The interface and the help page are in Japanese.")

set(CPACK_DEBIAN_LINKPROBE_PACKAGE_NAME quotio-linkprobe)
set(CPACK_DEBIAN_LINKPROBE_PACKAGE_SECTION math)
set(CPACK_DEBIAN_LINKPROBE_PACKAGE_DEPENDS "quotio (= ${QUOTIO_DEB_VERSION})")
set(CPACK_DEBIAN_LINKPROBE_DESCRIPTION
"test client of quotio's evaluation service
linkprobe is a small window that talks to the evaluation service of quotio,
the exact fraction calculator, over the D-Bus session bus: it writes an
expression into the service's item, runs the calculator's macros on it and
shows the item as it changes. When no quotio answers, it starts one.

It is meant for trying out and testing the service; the calculator itself
does not need it.")
include(CPack)
