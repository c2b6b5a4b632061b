# quotio_man_page(<program> <summary> <include file>): the page <program>.1,
# and <program>.1.gz as it is installed, in the program's build folder, made by help2man from the program's own --help
# and --version, so that the page and the program cannot tell different
# options. The include file adds what --help does not say (see also, the
# environment). Built with the program; installed by packaging/.
# The page's date is the sources' (cmake/SourceDate.cmake), not the build's.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDate.cmake)
find_program(HELP2MAN_PROGRAM help2man)
if(NOT HELP2MAN_PROGRAM)
  message(FATAL_ERROR "help2man is missing: run scripts/install-deps.sh")
endif()

function(quotio_man_page program summary include_file)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen SOURCE_DATE_EPOCH=${QUOTIO_SOURCE_DATE_EPOCH}
            ${HELP2MAN_PROGRAM} --no-info --section=1 --name=${summary}
            --include=${include_file} --output=${page} $<TARGET_FILE:${program}>
    # -n: no name or time stamp in the archive, so a rebuild gives the same bytes.
    COMMAND gzip -9nkf ${page}
    DEPENDS ${program} ${include_file}
    COMMENT "Making the man page ${program}.1"
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS ${page} ${page}.gz)
endfunction()
