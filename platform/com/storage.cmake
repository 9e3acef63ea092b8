# qv_com_storage: compound files (StgOpenStorage, StgCreateDocfile, IStorage, IStream).
# Included from platform/com/CMakeLists.txt after core.cmake.
qv_library(qv_com_storage SOURCES
  src/storage/cfb_format.cpp
  src/storage/cfb_image.cpp
  src/storage/cfb_node.cpp
  src/storage/cfb_writer.cpp
  src/storage/document.cpp
  src/storage/storage_object.cpp
  src/storage/stream_object.cpp
  src/storage/enum_object.cpp
  src/storage/stg_api.cpp
  DEPS qv_com qv_kernel qv_base)

if(QV_TESTS)
  find_package(PkgConfig REQUIRED)
  # libgsf reads what we write and writes what we read: an independent oracle, for tests only.
  pkg_check_modules(QV_GSF REQUIRED IMPORTED_TARGET libgsf-1)
  qv_test(qv_com_tests SOURCES
    tests/storage_format_test.cpp
    tests/storage_api_test.cpp
    tests/storage_damage_test.cpp
    tests/storage_gsf_test.cpp
    tests/storage_fixtures.cpp
    DEPS qv_com_storage PkgConfig::QV_GSF)
  target_include_directories(qv_com_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/storage)

  # qv_storage_corpus <folder>: the tests' damaged images, written as the
  # compound_file fuzz target's regression inputs.
  add_executable(qv_storage_corpus tools/storage_corpus/main.cpp tests/storage_fixtures.cpp)
  qv_target_defaults(qv_storage_corpus)
  target_include_directories(qv_storage_corpus PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                                       ${CMAKE_CURRENT_SOURCE_DIR}/src/storage)
  target_link_libraries(qv_storage_corpus PRIVATE qv_com_storage)
endif()
