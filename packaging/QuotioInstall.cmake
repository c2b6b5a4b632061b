# Install rules and the Debian package (CPack). Included last by the top-level
# CMakeLists.txt, once every program target exists.
#
#   bin/quotio, bin/linkprobe                  the programs
#   share/man/man1/quotio.1.gz, linkprobe.1.gz their man pages (from --help)
#   share/quotio/quotio.html                   the help page the program opens
#   share/applications/quotio.desktop          the desktop entry
#   share/icons/hicolor/scalable/apps/quotio.svg
include(GNUInstallDirs)

set(QUOTIO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/quotio)
# The program looks for its help page beside itself (the build tree, a
# portable copy), then here, relative to its own folder, so an installed tree
# can be moved to another prefix as a whole.
file(RELATIVE_PATH QUOTIO_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${QUOTIO_DATA_DIR})
target_compile_definitions(platform PRIVATE QUOTIO_DATA_FROM_BIN="${QUOTIO_DATA_FROM_BIN}")

install(TARGETS quotio linkprobe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/app/quotio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/linkprobe/linkprobe.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/app/data/quotio.html DESTINATION ${QUOTIO_DATA_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/app/data/quotio.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/app/data/quotio.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# `make package`: a .deb for Debian 12. The shared libraries' packages come
# from dpkg-shlibdeps; the fonts the window substitutes for its designed faces
# are named here, and xdg-open, which shows the help page, is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quotio)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "quotio developers <quotio@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exact fraction calculator with a Japanese interface")
set(CPACK_PACKAGE_DESCRIPTION
    "quotio evaluates arithmetic expressions over integers, fractions and decimals exactly, to a thousand digits, and shows the typeset formula while you type.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)

if(QUOTIO_TESTS)
  add_test(NAME install_tree
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/install_tree_test.sh
                   ${PROJECT_BINARY_DIR} ${QUOTIO_DATA_FROM_BIN})
  # The package is made from the ordinary build: a sanitizer build's programs
  # need the sanitizer's run time, which no user installs.
  if(NOT QUOTIO_SANITIZE)
    add_test(NAME debian_package
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/package_test.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(debian_package PROPERTIES TIMEOUT 300)
  endif()
  add_test(NAME desktop_entry
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/desktop_entry_test.sh ${PROJECT_SOURCE_DIR}/app/data/quotio.desktop)
  set_tests_properties(desktop_entry PROPERTIES SKIP_RETURN_CODE 77)
  set_tests_properties(install_tree PROPERTIES TIMEOUT 300)
endif()
