# Helpers shared by every folder's CMakeLists: a subsystem library is every .cpp of
# its folder, a test area is every .cpp of its test folder, so adding a class or a
# test file needs no edit here.

# qm_subsystem_library(<target> DEPS <libs...>)
function(qm_subsystem_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/core ${PROJECT_SOURCE_DIR}/interfaces)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# qm_bind_locally(<shared library target>): the library's calls to its own functions go
# straight to them, as they would in a program: no other library or program is meant to
# replace its exported functions, so the compiler may inline them within a file and the
# linker binds the calls between its files without the procedure linkage table.
function(qm_bind_locally target)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  target_link_options(${target} PRIVATE "LINKER:-Bsymbolic-functions")
endfunction()

# qm_general_allocator(<program target>): the program allocates through mimalloc instead of
# the C library's malloc. The host program makes and frees many small objects (document
# objects, list rows, strings), and the C library's allocator spends much of its time merging
# freed blocks; mimalloc's free lists per size and per page avoid that. Linked into the
# program, it replaces malloc and operator new for every library the program loads, the
# bundles opened with dlopen included. The sanitizer builds keep their own allocator.
if(NOT QM_SANITIZE AND NOT QM_FUZZ)
  find_library(QM_MIMALLOC_LIBRARY NAMES mimalloc)
  find_path(QM_MIMALLOC_INCLUDE_DIR NAMES mimalloc.h)
  set(QM_HEAP_PAGES_SOURCE ${CMAKE_CURRENT_LIST_DIR}/QmHeapPages.cpp)
  if(NOT QM_MIMALLOC_LIBRARY OR NOT QM_MIMALLOC_INCLUDE_DIR)
    set(QM_MIMALLOC_LIBRARY "")
    message(WARNING "mimalloc not found (Debian: libmimalloc-dev): the programs use the C library's malloc")
  endif()
endif()
function(qm_general_allocator target)
  if(QM_MIMALLOC_LIBRARY AND NOT QM_SANITIZE AND NOT QM_FUZZ)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" ${QM_MIMALLOC_LIBRARY} "-Wl,--pop-state")
    # Its memory in transparent huge pages: one page fault for 2 MB instead of 512.
    target_sources(${target} PRIVATE ${QM_HEAP_PAGES_SOURCE})
    target_include_directories(${target} PRIVATE ${QM_MIMALLOC_INCLUDE_DIR})
  endif()
endfunction()

# Environment every test runs in: fixed zone and locale, and special folders that
# never point into the user's home.
set(QM_TEST_ENV "TZ=UTC;LC_ALL=C;QM_PREFS_DIR=${CMAKE_BINARY_DIR}/testroot/prefs;QM_TEMP_DIR=${CMAKE_BINARY_DIR}/testroot/temp;QM_APPS_DIR=${CMAKE_BINARY_DIR}/testroot/apps")

# Test programs are built without optimisation and without debug information in every
# configuration: the code under test keeps its configuration's level and line tables in the
# libraries, and the test code itself (GoogleTest's macros and templates) costs most of the
# compile time and gains nothing from either. Failures name their file and line through
# GoogleTest; sanitizer reports still name the test's functions and its variables.
set(QM_TEST_COMPILE_OPTIONS -O0 -g0)

# The headers every test program parses: precompiled once (qm_test_pch) and reused by every
# test program; they are included ahead of each test file.
set(QM_TEST_PCH <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <map> <memory> <functional>
    <cstdint> <cstdio> <cstdlib> <cstring>)

# qm_test_area(<name> DEPS <libs...>): one test program for a folder of tests.
function(qm_test_area name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # The program sets its own environment (tests/support/qm_test_environment.cpp): a list
  # handed to the discovered tests' ENVIRONMENT property keeps only its first entry.
  add_executable(test_${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/qm_test_environment.cpp)
  target_compile_options(test_${name} PRIVATE ${QM_TEST_COMPILE_OPTIONS})
  # One precompiled header serves every test program.
  if(NOT TARGET qm_test_pch)
    add_library(qm_test_pch OBJECT ${PROJECT_SOURCE_DIR}/tests/support/qm_test_pch.cpp)
    target_compile_options(qm_test_pch PRIVATE ${QM_TEST_COMPILE_OPTIONS})
    target_link_libraries(qm_test_pch PRIVATE GTest::gtest GTest::gmock)
    # Compiled as the test programs are (position-independent executable code), so that
    # the compiler accepts the header for them.
    set_target_properties(qm_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(qm_test_pch PRIVATE -fPIE)
    target_precompile_headers(qm_test_pch PRIVATE ${QM_TEST_PCH})
  endif()
  target_precompile_headers(test_${name} REUSE_FROM qm_test_pch)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(test_${name} PRIVATE QM_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
                                                  QM_TEST_ROOT="${CMAKE_BINARY_DIR}/testroot")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60)
endfunction()

# qm_fuzz_target(<name> SOURCE <file> CORPUS <dir> DEPS <libs...> [DICT <parts...>])
# With QM_FUZZ (clang) it builds a libFuzzer program; in every build it also builds a
# replay program that feeds each file of the seed corpus to the same entry point, run
# as an ordinary test. The replay's main is compiled once for all of them. DICT names
# dictionaries of tests/fuzz/dict (without ".dict"): they are joined into fuzz_<name>.dict
# beside the program, which the campaign script gives libFuzzer with -dict=.
function(qm_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS;DICT" ${ARGN})
  if(ARG_DICT)
    set(joined "")
    foreach(part ${ARG_DICT})
      set(file ${PROJECT_SOURCE_DIR}/tests/fuzz/dict/${part}.dict)
      if(NOT EXISTS ${file})
        message(FATAL_ERROR "fuzz target ${name}: no dictionary ${file}")
      endif()
      file(READ ${file} text)
      string(APPEND joined "${text}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    endforeach()
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}.dict "${joined}")
  endif()
  if(NOT TARGET qm_fuzz_replay_main)
    add_library(qm_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  endif()
  add_executable(replay_${name} ${ARG_SOURCE} $<TARGET_OBJECTS:qm_fuzz_replay_main>)
  target_compile_options(replay_${name} PRIVATE ${QM_TEST_COMPILE_OPTIONS})
  target_link_libraries(replay_${name} PRIVATE ${ARG_DEPS})
  add_test(NAME fuzz_replay_${name} COMMAND replay_${name} ${ARG_CORPUS})
  set_tests_properties(fuzz_replay_${name} PROPERTIES ENVIRONMENT "${QM_TEST_ENV}" TIMEOUT 120)
  if(QM_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCE})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  endif()
endfunction()

# Every program and library is linked so that the dynamic loader does less at each start:
# relative relocations packed as bitmaps (DT_RELR: one word covers up to 63 pointers, which
# the loader applies in a tight loop instead of reading one 24-byte record each), and the
# exported names' hash tables built for short chains.
# Linkers that do not know the packing (older binutils or lld) link as before.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" QM_LINKER_PACKS_RELOCATIONS)
add_link_options("LINKER:-O1")
if(QM_LINKER_PACKS_RELOCATIONS)
  add_link_options("LINKER:-z,pack-relative-relocs")
endif()
