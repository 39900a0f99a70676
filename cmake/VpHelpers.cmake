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

# vp_add_translations(TARGET AREA): the area's shown texts in the other languages, embedded in
# TARGET (a Qt target of the area, or the program that shows them) and loaded at start.
#
# The scheme: the Chinese texts in the code are the source texts (tr("录像"),
# QCoreApplication::translate("<Area>", "..."), translatedText("<Area>", "...") in a window,
# VP_TRANSLATE_NOOP("<Area>", "...") in windowless code, with %1 ... for what is filled in). Each
# area has one .ts per language, translations/<area>_<language>.ts (so far: en), made by lupdate
# from every .cpp and .h under <area>/ with the options in translations/lupdate-options, which
# scripts/check-translations.sh passes too. After changing shown texts:
#   cmake --build build --target update_translations   # new texts appear as unfinished
# then write their English in the .ts (Qt Linguist, or by hand) and commit it; the build turns
# each .ts into a .qm embedded under :/i18n, where InstallTranslations (platform/qt) finds it.
# Under zh* and C/POSIX no translator of ours is installed, so the Chinese stays byte for byte.
set(VP_TRANSLATION_LANGUAGES en)
function(vp_add_translations target area)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${area}/*.cpp ${PROJECT_SOURCE_DIR}/${area}/*.h)
  file(STRINGS ${PROJECT_SOURCE_DIR}/translations/lupdate-options options REGEX "^[^#]")
  set(ts_files "")
  foreach(language ${VP_TRANSLATION_LANGUAGES})
    list(APPEND ts_files ${PROJECT_SOURCE_DIR}/translations/${area}_${language}.ts)
  endforeach()
  qt_add_translations(${target} TS_FILES ${ts_files} SOURCES ${sources}
    INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR} LUPDATE_OPTIONS ${options}
    LRELEASE_OPTIONS -silent RESOURCE_PREFIX /i18n)
endfunction()
