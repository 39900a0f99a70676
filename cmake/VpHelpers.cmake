# Shared build settings and the helpers every area uses.

add_library(vp_options INTERFACE)
target_compile_options(vp_options INTERFACE -Wall -Wextra)
if(VP_WERROR)
  target_compile_options(vp_options INTERFACE -Werror)
endif()

if(VP_SANITIZE STREQUAL "address")
  set(vp_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(VP_SANITIZE STREQUAL "thread")
  set(vp_sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT VP_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VP_SANITIZE must be empty, address or thread, not '${VP_SANITIZE}'")
endif()
if(VP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT VP_SANITIZE STREQUAL "address")
    message(FATAL_ERROR "VP_FUZZ needs clang and VP_SANITIZE=address (cmake --preset fuzz)")
  endif()
  # Coverage feedback for the fuzzer from all of our code; the fuzz targets link its runtime.
  target_compile_options(vp_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(vp_sanitize_flags)
  target_compile_options(vp_options INTERFACE ${vp_sanitize_flags})
  target_link_options(vp_options INTERFACE ${vp_sanitize_flags})
endif()

# vp_add_library(NAME SOURCES ... [LIBS ...]): a static library of one area, its headers found
# from the repository root ("gifmaking/ClipFile.h").
function(vp_add_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vp_options ${arg_LIBS})
endfunction()

# vp_add_test(NAME LABEL label SOURCES ... [LIBS ...]): one GoogleTest executable, its cases
# registered with CTest under the label (core, gui, x11, net, e2e).
function(vp_add_test name)
  cmake_parse_arguments(arg "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE vp_options ${arg_LIBS} GTest::gtest GTest::gmock)
  # A test brings its own main (main.cpp, or vp_gui_testing's QApplication main) or gets gtest's.
  if(NOT arg_LIBS MATCHES "vp_gui_testing" AND NOT arg_SOURCES MATCHES "main.cpp")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(serial "")
  if(arg_LABEL STREQUAL "x11")
    set(serial RUN_SERIAL TRUE) # one display and one pointer, shared by every X11 test
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS ${arg_LABEL} ${serial} DISCOVERY_TIMEOUT 60)
endfunction()
