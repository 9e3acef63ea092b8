# The core of the class library: objects, strings, exceptions, geometry,
# collections, files, archives and dates.
qv_library(qv_mfc SOURCES
  src/AfxResourceHandle.cpp
  src/CArchive.cpp
  src/CArchiveObject.cpp
  src/CException.cpp
  src/CFile.cpp
  src/CFileFind.cpp
  src/CMemFile.cpp
  src/CObject.cpp
  src/COleDateTime.cpp
  src/Collections.cpp
  src/CStdioFile.cpp
  src/CString.cpp
  src/CStringFormat.cpp
  src/CTime.cpp
  DEPS qv_resource qv_kernel qv_base)

qv_test(qv_mfc_tests SOURCES
  tests/core_archive_test.cpp
  tests/core_collections_test.cpp
  tests/core_datetime_test.cpp
  tests/core_exception_test.cpp
  tests/core_file_test.cpp
  tests/core_object_test.cpp
  tests/core_rect_test.cpp
  tests/core_resource_test.cpp
  tests/core_string_test.cpp
  tests/core_test_classes.cpp
  DEPS qv_mfc)
if(TARGET qv_mfc_tests)
  # The resource module's tests load the resource layer's test library.
  add_dependencies(qv_mfc_tests qv_resource_testres)
  target_include_directories(qv_mfc_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform/resource/tests)
  target_compile_definitions(qv_mfc_tests PRIVATE
    QV_TEST_RESOURCE_LIBRARY="$<TARGET_FILE:qv_resource_testres>")
endif()
