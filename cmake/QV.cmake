# Helpers shared by every area of the tree.
#
#   qv_library(name SOURCES ... [DEPS ...] [INCLUDE dir])   static library, public include dir "include/"
#   qv_test(name SOURCES ... [DEPS ...])                     GoogleTest executable registered in CTest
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

function(qv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  qv_target_defaults(${name})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

function(qv_test name)
  if(NOT QV_TESTS)
    return()
  endif()
  # PROPERTIES go to every test of the program (for example a RESOURCE_LOCK).
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  qv_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} qv_testmain GTest::gtest GTest::gmock)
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
