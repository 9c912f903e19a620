# Shared build helpers for the engine's libraries, tools, tests and benchmarks.

set(ZUK_WARNINGS -Wall -Wextra -Werror)
# g++ 12 reports false -Wrestrict overlaps in std::string concatenation at -O3.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND ZUK_WARNINGS -Wno-restrict)
endif()

if(ZUK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZUK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZUK_FUZZ needs clang++ (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Libraries beside SDL, the C and C++ runtimes and what SDL itself loads are
# linked from their static archives where the system has them: every shared
# object a program loads costs its start the mapping, relocations and symbol
# lookups of one more object (about 0.1 to 0.2 ms each here), and the
# engine's start is measured against a program that loads SDL alone.
# Sanitizer and fuzz builds keep the shared libraries: their leak
# suppressions name fontconfig's and Tremor's libraries.
if(ZUK_SANITIZE OR ZUK_FUZZ)
  set(ZUK_STATIC_DEPS OFF)
else()
  option(ZUK_STATIC_DEPS "Link FreeType, fontconfig, PNG, Brotli, zlib, Tremor and stb from their static archives" ON)
endif()
# What the archives define stays the program's own: were it exported, a
# shared library loaded beside (libvorbis under libsndfile, FreeType under a
# decoration plugin) would bind to it instead of its own library.
if(ZUK_STATIC_DEPS)
  add_link_options(-Wl,--exclude-libs,ALL)
endif()

# zuk_link_archives(TARGET <imported target> ARCHIVES <name...> [LIBS <name...>])
# The imported target links the static archives lib<name>.a, in the order
# given (each before the archives it needs), then the shared libraries LIBS,
# in place of the shared libraries it named. Without ZUK_STATIC_DEPS, or with
# an archive missing, it keeps the shared ones.
function(zuk_link_archives)
  cmake_parse_arguments(ARG "" "TARGET" "ARCHIVES;LIBS" ${ARGN})
  if(NOT ZUK_STATIC_DEPS)
    return()
  endif()
  set(paths)
  foreach(name IN LISTS ARG_ARCHIVES)
    find_library(ZUK_ARCHIVE_${name} NAMES lib${name}.a)
    if(NOT ZUK_ARCHIVE_${name})
      message(STATUS "lib${name}.a not found: ${ARG_TARGET} links the shared libraries")
      return()
    endif()
    list(APPEND paths ${ZUK_ARCHIVE_${name}})
  endforeach()
  set_target_properties(${ARG_TARGET} PROPERTIES INTERFACE_LINK_LIBRARIES "${paths};${ARG_LIBS}")
endfunction()
# FreeType and what its archive needs.
set(ZUK_FREETYPE_ARCHIVES freetype png16 z brotlidec brotlicommon)
# fontconfig's imported target (each folder that looks it up has its own).
function(zuk_link_fontconfig_archives TARGET)
  zuk_link_archives(TARGET ${TARGET} ARCHIVES fontconfig ${ZUK_FREETYPE_ARCHIVES} LIBS expat m)
endfunction()

# zuk_library(NAME SOURCES ... [DEPS ...] [HOT])
# One static library per src/ folder. HOT marks pixel and codec code, which is
# compiled at -O3 whatever the build type, since debug builds must still run
# the per-pixel loops at a usable speed.
function(zuk_library name)
  cmake_parse_arguments(ARG "HOT" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ZUK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} ${ARG_DEPS})
  if(ARG_HOT)
    target_compile_options(${name} PRIVATE -O3)
  endif()
endfunction()

# zuk_tool_library(NAME SOURCES ... DEPS ...): authoring code shared by a
# command-line tool and the tests.
function(zuk_tool_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${ZUK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# zuk_program(NAME SOURCES ... DEPS ...)
function(zuk_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZUK_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# Every test runs through this launcher: HOME and the XDG folders lie in a
# private temporary folder of its own (tests/support/private_home.sh). Script
# tests put it before their command; GoogleTest programs get it as their
# emulator, which CTest and the test discovery put before the program.
set(ZUK_TEST_LAUNCHER bash ${PROJECT_SOURCE_DIR}/tests/support/private_home.sh)

# zuk_script_test(NAME SCRIPT ARGS...): a bash script run as a test with a
# private HOME.
function(zuk_script_test name script)
  add_test(NAME ${name} COMMAND ${ZUK_TEST_LAUNCHER} bash ${script} ${ARGN})
endfunction()

# zuk_test(NAME SOURCES ... DEPS ...): one GoogleTest program, registered with CTest.
function(zuk_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZUK_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ZUK_TEST_LAUNCHER}")
  include(GoogleTest)
  # Two properties with one value each: the discovered tests' property list
  # splits a two-entry ENVIRONMENT into a value and a bogus property name.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
               ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy")
endfunction()

# zuk_bench(NAME SOURCES ... DEPS ...): one Google Benchmark program.
function(zuk_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZUK_WARNINGS} -O3)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# zuk_fuzz(NAME SOURCES ... DEPS ...): one libFuzzer target; its seed corpus is
# written by the zukfuzzseeds tool at test time.
function(zuk_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZUK_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_property(GLOBAL APPEND PROPERTY ZUK_FUZZ_TARGETS ${name})
endfunction()

# Adds every listed sub-folder that has a CMakeLists.txt, so that each
# subsystem can arrive on its own without editing a central list.
function(zuk_add_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# zuk_add_all_subdirs(): every sub-folder with a CMakeLists.txt, in name order.
function(zuk_add_all_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# zuk_fuzz_seeds(SOURCES ... DEPS ...): seed writers linked into zukfuzzseeds.
function(zuk_fuzz_seeds)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  foreach(src ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY ZUK_FUZZ_SEED_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${src})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZUK_FUZZ_SEED_DEPS ${ARG_DEPS})
endfunction()
