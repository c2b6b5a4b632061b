# quotio_add_tests(<name> LIBS <libs...> [QT] [OWN_MAIN])
#
# One test program per folder: every tests/*_test.cpp beside the calling
# CMakeLists.txt. Helpers the tests share (reference code, a recording
# canvas) are libraries of that folder's CMake file, passed in LIBS. With
# OWN_MAIN the folder's tests/main.cpp supplies main() (a QApplication, say);
# without it the program gets GoogleTest's. QT runs the tests on the offscreen
# platform. The headers of tests/support are reachable in every test program.
# quotio_no_leak_check(<target>): a program on Qt, built with the sanitizers,
# runs without the leak checker (see NoLeakCheck.cpp).
function(quotio_no_leak_check target)
  if(QUOTIO_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/NoLeakCheck.cpp)
  endif()
endfunction()

# The tests' shared support (the private session bus, the Qt tests' main),
# header-only; the benchmarks use it too.
add_library(quotio_test_support INTERFACE)
target_include_directories(quotio_test_support INTERFACE ${PROJECT_SOURCE_DIR}/tests/support)

function(quotio_add_tests name)
  if(NOT QUOTIO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT;OWN_MAIN" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  set(main ${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp)
  if(ARG_OWN_MAIN)
    list(APPEND sources ${main})
  elseif(EXISTS ${main})
    message(FATAL_ERROR "${main} would be left out: ${name} gets GoogleTest's main (give OWN_MAIN to use it)")
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quotio_test_support GTest::gtest GTest::gmock quotio_flags)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(env "")
  if(ARG_QT)
    set(env "QT_QPA_PLATFORM=offscreen")
    quotio_no_leak_check(${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
