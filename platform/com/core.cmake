# qv_com: COM objects, class registry and creation, automation types, events,
# component libraries; the registration program qvregsvr.

qv_library(qv_com SOURCES
  src/apartment.cpp
  src/classreg.cpp
  src/component.cpp
  src/connection.cpp
  src/dispatch.cpp
  src/guid.cpp
  src/safearray.cpp
  src/variant.cpp
  src/variant_convert.cpp
  DEPS qv_base qv_kernel qv_registry ${CMAKE_DL_LIBS})

# A component library: a loadable "<name>.so" (found by LoadLibrary as
# "<name>.dll") exporting DllGetClassObject and its siblings (see
# com/component.h). It links the platform and the system's libraries as the
# programs do, so it shares their one copy in the process that loads it.
#   qv_com_component(name SOURCES ... [DEPS ...])
function(qv_com_component name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  qv_target_defaults(${name})
  qv_use_pch(${name} library)
  target_link_options(${name} PRIVATE ${QV_NO_UNDEFINED})
  target_link_libraries(${name} PRIVATE ${A_DEPS} qv_com)
  set_target_properties(${name} PROPERTIES PREFIX "")
endfunction()


add_executable(qvregsvr tools/regsvr/main.cpp)
qv_target_defaults(qvregsvr)
target_link_libraries(qvregsvr PRIVATE qv_com)

if(QV_TESTS)
  # A small component the tests register and load, and a library that is none.
  qv_com_component(qvtestcomp SOURCES tests/testcomponent/testcomponent.cpp)
  # A component that reports the windows, registry and messages it sees.
  qv_com_component(qvtestprobe SOURCES tests/testcomponent/platformprobe.cpp DEPS qv_user qv_registry)
  add_library(qvtestnoexport MODULE tests/testcomponent/noexport.cpp)
  qv_target_defaults(qvtestnoexport)
  set_target_properties(qvtestnoexport PROPERTIES PREFIX "")
endif()

qv_test(qv_com_tests SOURCES
  tests/apartment_test.cpp
  tests/component_test.cpp
  tests/connection_test.cpp
  tests/creation_test.cpp
  tests/dispatch_test.cpp
  tests/guid_test.cpp
  tests/one_platform_test.cpp
  tests/regsvr_test.cpp
  tests/safearray_test.cpp
  tests/variant_test.cpp
  DEPS qv_com qv_user)
if(TARGET qv_com_tests)
  add_dependencies(qv_com_tests qvtestcomp qvtestprobe qvtestnoexport qvregsvr)
  target_include_directories(qv_com_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/testcomponent)
  target_compile_definitions(qv_com_tests PRIVATE
    QV_TEST_COMPONENT="$<TARGET_FILE:qvtestcomp>"
    QV_TEST_PROBE="$<TARGET_FILE:qvtestprobe>"
    QV_TEST_NOEXPORT="$<TARGET_FILE:qvtestnoexport>"
    QV_REGSVR="$<TARGET_FILE:qvregsvr>")
endif()
