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

# qx_build_targets(VAR dir) — every library and program defined below dir.
function(qx_build_targets var dir)
  set(result)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    qx_build_targets(below ${sub})
    list(APPEND result ${below})
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      list(APPEND result ${t})
    endif()
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# qx_keep_out_of_unity_batches() — with QX_UNITY on, sources that include X11
# or ALSA headers are compiled on their own: those headers define macros (None,
# Bool, Status...) that break the Qt headers of the sources batched after them.
function(qx_keep_out_of_unity_batches dir)
  qx_build_targets(targets ${dir})
  foreach(t ${targets})
    get_target_property(srcs ${t} SOURCES)
    get_target_property(srcdir ${t} SOURCE_DIR)
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    foreach(src ${srcs})
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${srcdir})
      file(STRINGS ${src} system REGEX "^#include <(X11|alsa)/")
      if(system)
        set_source_files_properties(${src} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# qx_precompile_qt_targets() — with QX_PCH on, every library and program below
# this folder that has at least QX_PCH_MIN_SOURCES sources compiles the Qt
# (and, for tests, GoogleTest) headers once instead of once per source.
# Called at the end of the top-level CMakeLists, so that programs added later
# get it without asking.
set(QX_PCH_MIN_SOURCES 6 CACHE STRING "Smallest target that gets precompiled headers")
function(qx_precompile_qt_targets dir)
  qx_build_targets(targets ${dir})
  foreach(t ${targets})
    get_target_property(srcs ${t} SOURCES)
    list(FILTER srcs INCLUDE REGEX "\\.cpp$")
    list(LENGTH srcs n)
    if(n LESS QX_PCH_MIN_SOURCES)
      continue()
    endif()
    get_target_property(pch ${t} PRECOMPILE_HEADERS)
    if(pch)
      continue()
    endif()
    set(headers <QtCore/QObject> <QtCore/QString> <QtCore/QByteArray> <QtCore/QList>
                <QtCore/QHash> <QtCore/QMap> <QtCore/QDateTime> <QtCore/QFile> <QtCore/QDir>
                <functional> <memory> <vector> <string>)
    get_target_property(libs ${t} LINK_LIBRARIES)
    if(libs MATCHES "Qt6::Widgets|qxui")
      list(APPEND headers <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>)
    endif()
    if(libs MATCHES "GTest::gtest")
      list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${t} PRIVATE ${headers})
  endforeach()
endfunction()
