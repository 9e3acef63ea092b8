# Helpers shared by every area of the tree.
#
#   qv_library(name SOURCES ... [DEPS ...] [PRIVATE_DEPS ...]) shared library, public include dir "include/"
#   qv_test(name SOURCES ... [DEPS ...])                     GoogleTest executable registered in CTest
#                                                            (calls with one name make one executable)
#   qv_fuzzer(name SOURCE file [DEPS ...] [CORPUS dir])      libFuzzer target, or a replay test of its corpus
#   qv_bench(name SOURCES ... [DEPS ...])                    Google Benchmark executable (QV_BENCH=ON)

# -Woverloaded-virtual: clang's -Wall has it, GCC's does not; the GCC build
# catches a hidden overload before the clang (fuzz) build does.
set(QV_COMMON_WARNINGS -Wall -Wextra -Woverloaded-virtual)
if(QV_WERROR)
  list(APPEND QV_COMMON_WARNINGS -Werror)
endif()
# Narrow literals are Windows-1252, like the texts the program reads.
set(QV_CHARSET_FLAGS -fexec-charset=CP1252)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang only knows UTF-8 literals: fine for fuzzing builds, not for the tests.
  set(QV_CHARSET_FLAGS "")
  if(QV_TESTS)
    message(WARNING "clang cannot compile narrow literals to CP1252; tests that use accented literals will fail")
  endif()
endif()

if(QV_SANITIZE)
  set(QV_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QV_SAN_FLAGS})
  add_link_options(${QV_SAN_FLAGS})
endif()

if(QV_FUZZ)
  # Coverage for every library, so the fuzzers see into the code they drive.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(qv_target_defaults target)
  target_compile_options(${target} PRIVATE ${QV_COMMON_WARNINGS} ${QV_CHARSET_FLAGS})
endfunction()

# Precompiled headers (cmake/pch/): four families, each parsed once by a
# target of its own and reused by every target of the family. A header may
# only name what every member may include, so the platform's libraries get
# the standard library and base/, the rest of the tree the common platform
# headers too; tests add GoogleTest. Libraries are compiled as -fPIC and
# programs as -fPIE, which a precompiled header must match.
option(QV_PCH "Use precompiled headers" ON)
set(QV_PCH_DIR ${CMAKE_SOURCE_DIR}/cmake/pch)

function(qv_pch_owner name header pic)
  add_library(${name} OBJECT ${QV_PCH_DIR}/pch.cpp)
  qv_target_defaults(${name})
  if(pic)
    target_compile_options(${name} PRIVATE -fno-semantic-interposition)
  else()
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
  target_include_directories(${name} PRIVATE ${QV_PCH_DIR})
  target_precompile_headers(${name} PRIVATE ${QV_PCH_DIR}/${header})
endfunction()

# Called once, before the areas: the families' targets must exist before a
# target reuses them (their include folders are resolved later).
function(qv_pch_owners)
  if(NOT QV_PCH)
    return()
  endif()
  qv_pch_owner(qv_pch_platform platform.h ON)
  target_include_directories(qv_pch_platform PRIVATE ${CMAKE_SOURCE_DIR}/platform/base/include)
  qv_pch_owner(qv_pch_system system.h ON)
  target_link_libraries(qv_pch_system PRIVATE qv_mfc qv_gdi qv_kernel qv_base)
  if(QV_TESTS)
    qv_pch_owner(qv_pch_platform_tests platform_tests.h OFF)
    target_include_directories(qv_pch_platform_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/base/include)
    target_link_libraries(qv_pch_platform_tests PRIVATE GTest::gtest)
    qv_pch_owner(qv_pch_system_tests system_tests.h OFF)
    target_link_libraries(qv_pch_system_tests PRIVATE qv_mfc qv_gdi qv_kernel qv_base GTest::gtest)
  endif()
endfunction()

# Gives target the precompiled header of its family: kind is "library" or
# "test"; the family follows the folder (platform/ or the rest).
function(qv_use_pch target kind)
  if(NOT QV_PCH)
    return()
  endif()
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/platform/" at)
  if(at EQUAL 0)
    set(family platform)
  else()
    set(family system)
  endif()
  if(kind STREQUAL "test")
    set(family ${family}_tests)
  endif()
  target_precompile_headers(${target} REUSE_FROM qv_pch_${family})
endfunction()

# Every library of the tree is shared: a program and each component it loads
# then hold one copy of every library's state (handles, windows, prefix,
# registry cache, atoms). They all go to <build>/lib, so a program's or a
# component's run path names one folder.
set(QV_LIBRARY_DIR ${CMAKE_BINARY_DIR}/lib)
# A library names everything it calls (its DEPS), so that it loads on its own
# wherever a component pulls it in. clang's sanitizers leave their runtime to
# the program, so the check is GCC's.
set(QV_NO_UNDEFINED "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QV_NO_UNDEFINED "LINKER:--no-undefined")
endif()

function(qv_shared_defaults target)
  qv_target_defaults(${target})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QV_LIBRARY_DIR})
  # Calls inside a library need not go through its own export table, and
  # its functions are bound when it is linked, not each time it is loaded.
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  target_link_options(${target} PRIVATE ${QV_NO_UNDEFINED} LINKER:-Bsymbolic-functions)
  qv_use_pch(${target} library)
endfunction()

function(qv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  qv_shared_defaults(${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# Every call with the same name adds to one executable: an area keeps one test
# program, however many libraries and folders it has.
function(qv_test name)
  if(NOT QV_TESTS)
    return()
  endif()
  # PROPERTIES go to every test of the program (for example a RESOURCE_LOCK);
  # they come with the call that creates the program.
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  if(TARGET ${name})
    if(A_PROPERTIES)
      message(FATAL_ERROR "qv_test(${name}): PROPERTIES belong to the call that creates the program")
    endif()
    target_sources(${name} PRIVATE ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_DEPS})
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  qv_target_defaults(${name})
  qv_use_pch(${name} test)
  target_link_libraries(${name} PRIVATE ${A_DEPS} qv_testmain GTest::gtest)
  # qv_testmain sets QV_SOURCE_DIR and QV_BINARY_DIR for the tests.
  if(A_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${A_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()

# A fuzz target defines LLVMFuzzerTestOneInput. With QV_FUZZ it links libFuzzer;
# otherwise it links a driver that replays every file of its corpus folder (the
# regression inputs) as an ordinary test.
function(qv_fuzzer name)
  cmake_parse_arguments(A "" "SOURCE;CORPUS" "DEPS" ${ARGN})
  if(NOT A_CORPUS)
    set(A_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  if(QV_FUZZ)
    add_executable(${name} ${A_SOURCE})
    # clang has no -fexec-charset for CP1252; fuzzing needs no particular literal encoding.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_DEPS})
  elseif(QV_TESTS)
    add_executable(${name}_replay ${A_SOURCE})
    qv_target_defaults(${name}_replay)
    # The tests' precompiled header, with GoogleTest's settings it was made with.
    qv_use_pch(${name}_replay test)
    target_compile_options(${name}_replay PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_OPTIONS>)
    target_compile_definitions(${name}_replay PRIVATE $<TARGET_PROPERTY:GTest::gtest,INTERFACE_COMPILE_DEFINITIONS>)
    target_link_libraries(${name}_replay PRIVATE ${A_DEPS} qv_fuzz_replay)
    add_test(NAME fuzz_replay.${name} COMMAND ${name}_replay ${A_CORPUS})
  endif()
endfunction()

function(qv_bench name)
  if(NOT QV_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  qv_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
