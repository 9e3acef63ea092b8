# The CDC family and the GDI object wrappers.
qv_library(qv_mfc_gdi SOURCES
  src/CDC.cpp
  src/CGdiObject.cpp
  src/SharedMemoryDC.cpp
  DEPS qv_mfc qv_gdi qv_user qv_resource)

qv_test(qv_mfc_tests SOURCES
  tests/gdi_cdc_test.cpp
  DEPS qv_mfc_gdi qv_user qv_kernel)
