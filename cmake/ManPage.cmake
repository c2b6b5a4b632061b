# quotio_man_page(<program> <summary> <include file>): the page <program>.1,
# and <program>.1.gz as it is installed, in the program's build folder, made by help2man from the program's own --help
# and --version, so that the page and the program cannot tell different
# options. The include file adds what --help does not say (see also, the
# environment). Built with the program; installed by packaging/.
#
# quotio_translated_man_page(<program> <language> <locale> <include file>):
# the same page in another language, ja/<program>.1(.gz) in the program's
# build folder: the program's --help in that locale's language, help2man's
# headings in it too, and the include file in that language (its [NAME]
# section gives the summary).
# The page's date is the sources' (cmake/SourceDate.cmake), not the build's.
include(${CMAKE_CURRENT_LIST_DIR}/SourceDate.cmake)
find_program(HELP2MAN_PROGRAM help2man)
if(NOT HELP2MAN_PROGRAM)
  message(FATAL_ERROR "help2man is missing: run scripts/install-deps.sh")
endif()

function(quotio_man_page program summary include_file)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
  add_custom_command(OUTPUT ${page} ${page}.gz
    # The English page whatever the builder's language.
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 --unset=LANGUAGE SOURCE_DATE_EPOCH=${QUOTIO_SOURCE_DATE_EPOCH}
            ${HELP2MAN_PROGRAM} --no-info --section=1 --name=${summary}
            --include=${include_file} --output=${page} $<TARGET_FILE:${program}>
    # -n: no name or time stamp in the archive, so a rebuild gives the same bytes.
    COMMAND gzip -9nkf ${page}
    DEPENDS ${program} ${include_file} quotio_catalogs
    COMMENT "Making the man page ${program}.1"
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS ${page} ${page}.gz)
endfunction()

function(quotio_translated_man_page program language locale include_file)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${language}/${program}.1)
  # Without the locale help2man would quietly make an English page.
  string(REPLACE "UTF-8" "utf8" installed_name ${locale})
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND sh -c "locale -a | grep -qx ${installed_name} || { echo 'the locale ${locale} is missing: run scripts/install-deps.sh' >&2; exit 1; }"
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${language}
    # help2man sets LC_ALL to the locale for itself and the program.
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen --unset=LANGUAGE SOURCE_DATE_EPOCH=${QUOTIO_SOURCE_DATE_EPOCH}
            ${HELP2MAN_PROGRAM} --locale=${locale} --no-info --section=1
            --include=${include_file} --output=${page} $<TARGET_FILE:${program}>
    COMMAND gzip -9nkf ${page}
    DEPENDS ${program} ${include_file} quotio_catalogs
    COMMENT "Making the man page ${language}/${program}.1"
    VERBATIM)
  add_custom_target(${program}_man_page_${language} ALL DEPENDS ${page} ${page}.gz)
endfunction()
