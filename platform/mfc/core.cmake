# The core of the class library: objects, strings, exceptions, geometry,
# collections, files, archives and dates.
qv_library(qv_mfc SOURCES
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
  DEPS qv_kernel qv_base)

qv_test(qv_mfc_tests SOURCES
  tests/core_archive_test.cpp
  tests/core_collections_test.cpp
  tests/core_datetime_test.cpp
  tests/core_exception_test.cpp
  tests/core_file_test.cpp
  tests/core_object_test.cpp
  tests/core_rect_test.cpp
  tests/core_string_test.cpp
  tests/core_test_classes.cpp
  DEPS qv_mfc)
