# Install rules and the Debian packages (CPack). Included last by the
# top-level CMakeLists.txt, once every program target exists.
#
# Component quotio (package quotio):
#   bin/quotio                                       the calculator
#   lib/<triplet>/quotio/quotio-window.so            its window's part (Qt)
#   share/man/man1/quotio.1.gz                       its man page (from --help)
#   share/man/ja/man1/quotio.1.gz                    the same in Japanese
#   share/locale/{en,ja}/LC_MESSAGES/quotio.mo       the message catalogs (po/)
#   share/quotio/quotio.en.html                      the help page in English
#   share/quotio/quotio.css                          the help pages' style
#   share/quotio/quotio.html                         the help page it opens
#   share/applications/org.quotio.quotio.desktop     the desktop entry
#   share/metainfo/org.quotio.quotio.metainfo.xml    for software centres
#   share/icons/hicolor/{scalable,16x16,...}/apps/quotio.svg
#   share/doc/quotio/{copyright,changelog.Debian.gz} (packages only)
# Component linkprobe (package quotio-linkprobe, which depends on quotio):
#   bin/linkprobe, beside the quotio it starts when no server answers
#   share/man/man1/linkprobe.1.gz
#   share/man/ja/man1/linkprobe.1.gz
#   share/doc/quotio-linkprobe/{copyright,changelog.Debian.gz} (packages only)
include(GNUInstallDirs)

# The desktop entry's id: reverse-DNS, as software centres expect, and the
# AppStream component's id with ".desktop".
set(QUOTIO_APP_ID org.quotio.quotio)

set(QUOTIO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/quotio)
# The program looks for its help page beside itself (the build tree, a
# portable copy), then here, relative to its own folder, so an installed tree
# can be moved to another prefix as a whole. That this folder exists is also
# how the program knows it is installed (its settings then go to the user's
# configuration folder).
file(RELATIVE_PATH QUOTIO_DATA_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${QUOTIO_DATA_DIR})
target_compile_definitions(platform PRIVATE QUOTIO_DATA_FROM_BIN="${QUOTIO_DATA_FROM_BIN}")

# The window's part, a private library, where Debian keeps those: the
# program finds it relative to its own folder, like the help page.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(QUOTIO_WINDOW_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/quotio)
else()
  set(QUOTIO_WINDOW_DIR ${CMAKE_INSTALL_LIBDIR}/quotio)
endif()
file(RELATIVE_PATH QUOTIO_WINDOW_FROM_BIN /${CMAKE_INSTALL_BINDIR} /${QUOTIO_WINDOW_DIR})
target_compile_definitions(cli PRIVATE QUOTIO_WINDOW_FROM_BIN="${QUOTIO_WINDOW_FROM_BIN}")
if(TARGET startup_bench)
  # The start-up benchmark lays out an installed tree of its own.
  target_compile_definitions(startup_bench PRIVATE QUOTIO_WINDOW_FROM_BIN="${QUOTIO_WINDOW_FROM_BIN}"
                                                   QUOTIO_DATA_FROM_BIN="${QUOTIO_DATA_FROM_BIN}")
endif()

set(data ${PROJECT_SOURCE_DIR}/app/data)
install(TARGETS quotio RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT quotio)
# Not executable, as Debian's policy wants a shared library.
install(TARGETS quotio_window LIBRARY DESTINATION ${QUOTIO_WINDOW_DIR} COMPONENT quotio
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${PROJECT_BINARY_DIR}/app/quotio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT quotio)
install(FILES ${PROJECT_BINARY_DIR}/app/ja/quotio.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1 COMPONENT quotio)
install(FILES ${data}/quotio.html DESTINATION ${QUOTIO_DATA_DIR} COMPONENT quotio)
install(FILES ${data}/quotio.en.html ${data}/quotio.css DESTINATION ${QUOTIO_DATA_DIR} COMPONENT quotio)
install(FILES ${data}/quotio.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        RENAME ${QUOTIO_APP_ID}.desktop COMPONENT quotio)
configure_file(${data}/quotio.metainfo.xml.in ${PROJECT_BINARY_DIR}/${QUOTIO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${QUOTIO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT quotio)
# The icons are the pictures the windows show too (built in from platform/).
set(icons ${PROJECT_SOURCE_DIR}/platform/icons)
install(FILES ${icons}/quotio.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT quotio)
# The small sizes are drawn for their pixel grid: scaled down, the scalable
# icon's digits are a smudge.
foreach(size 16 24 32 48)
  install(FILES ${icons}/quotio-${size}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME quotio.svg COMPONENT quotio)
endforeach()

install(TARGETS linkprobe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT linkprobe)
install(FILES ${PROJECT_BINARY_DIR}/linkprobe/linkprobe.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT linkprobe)
install(FILES ${PROJECT_BINARY_DIR}/linkprobe/ja/linkprobe.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1
        COMPONENT linkprobe)

# A stripped install (the packages) also drops the compiler's version notes
# (.comment), as Debian's own packaging does.
foreach(component quotio linkprobe quotio_window)
  set(folder ${CMAKE_INSTALL_BINDIR})
  set(package ${component})
  if(component STREQUAL "quotio_window")
    set(folder ${QUOTIO_WINDOW_DIR})
    set(package quotio)
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${folder}/$<TARGET_FILE_NAME:${component}>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${package})
endforeach()

include(packaging/QuotioDebian.cmake)

if(QUOTIO_TESTS)
  add_test(NAME install_tree
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/install_tree_test.sh
                   ${PROJECT_BINARY_DIR} ${QUOTIO_DATA_FROM_BIN} ${QUOTIO_WINDOW_DIR})
  set_tests_properties(install_tree PROPERTIES TIMEOUT 300)
  # The packages are made from the ordinary build: a sanitizer build's
  # programs need the sanitizer's run time, which no user installs.
  if(NOT QUOTIO_SANITIZE)
    add_test(NAME debian_package
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/package_test.sh ${PROJECT_BINARY_DIR} ${QUOTIO_WINDOW_DIR})
    set_tests_properties(debian_package PROPERTIES TIMEOUT 600)
  endif()
  add_test(NAME desktop_entry
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/desktop_entry_test.sh ${data}/quotio.desktop)
  set_tests_properties(desktop_entry PROPERTIES SKIP_RETURN_CODE 77)
endif()

# The small icons, rendered at their sizes.
if(QUOTIO_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Svg)
  add_executable(icon_render_test ${CMAKE_CURRENT_LIST_DIR}/tests/icon_render_test.cpp)
  target_link_libraries(icon_render_test PRIVATE Qt6::Svg Qt6::Gui GTest::gtest GTest::gtest_main quotio_flags)
  target_compile_definitions(icon_render_test PRIVATE QUOTIO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(icon_render_test PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
