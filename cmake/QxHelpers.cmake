# Small helpers shared by the folders' CMakeLists.

function(qx_optional_subdirectory dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# qx_glob_sources(VAR dir...) — every .cpp/.h below the given folders, re-globbed at build time.
function(qx_glob_sources var)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${dir}/*.cpp ${dir}/*.h ${dir}/*.c)
    list(APPEND result ${found})
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# qx_add_gtest(NAME DIR LIBS...) — one test program from every *_test.cpp below DIR;
# each test case becomes its own ctest entry. Nothing happens while DIR has no tests.
# Set QX_TEST_ENVIRONMENT (a list of NAME=VALUE) before the call to add to the tests' environment.
function(qx_add_gtest name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} qx_testsupport GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QX_SOURCE_DIR=${PROJECT_SOURCE_DIR};QX_BINARY_DIR=${PROJECT_BINARY_DIR};${QX_TEST_ENVIRONMENT}")
endfunction()
