# QUOTIO_SOURCE_DATE_EPOCH: the one time a build writes into what it makes
# (the man pages' date, the packages' file times), so that the same sources
# give the same bytes. SOURCE_DATE_EPOCH when the builder sets it; else the
# time of the last commit; else, in a release tarball, the time `git archive`
# wrote into packaging/source-date-epoch.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUOTIO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
elseif(EXISTS ${PROJECT_SOURCE_DIR}/.git)
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE QUOTIO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/source-date-epoch QUOTIO_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
endif()
if(NOT QUOTIO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no source date: set SOURCE_DATE_EPOCH (seconds since 1970) for a tree without git")
endif()
