# quotio_add_tests(<name> LIBS <libs...> [QT])
#
# One test program per folder: every tests/*.cpp beside the calling
# CMakeLists.txt. A folder whose tests need their own main() (a QApplication,
# say) puts it in tests/main.cpp; the others get GoogleTest's. QT runs the
# tests on the offscreen platform. tests/data is reachable through the
# QUOTIO_TEST_DATA definition.
# quotio_no_leak_check(<target>): a program on Qt, built with the sanitizers,
# runs without the leak checker (see NoLeakCheck.cpp).
function(quotio_no_leak_check target)
  if(QUOTIO_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/NoLeakCheck.cpp)
  endif()
endfunction()

function(quotio_add_tests name)
  if(NOT QUOTIO_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock quotio_flags)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/main.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    QUOTIO_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    QUOTIO_BUILD_DIR="${PROJECT_BINARY_DIR}")
  set(env "")
  if(ARG_QT)
    set(env "QT_QPA_PLATFORM=offscreen")
    quotio_no_leak_check(${name})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
