# qv_mfc_olestorage: COleStreamFile, the CFile over a structured-storage stream.
qv_library(qv_mfc_olestorage SOURCES
  src/COleStreamFile.cpp
  DEPS qv_mfc qv_com_storage)

qv_test(qv_mfc_tests SOURCES
  tests/olestorage_stream_file_test.cpp
  DEPS qv_mfc_olestorage)
