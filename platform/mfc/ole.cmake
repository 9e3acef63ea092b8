# qv_mfc_ole: the OLE classes of the class library (COleVariant,
# COleException). The control container comes with the windowing layer.
qv_library(qv_mfc_ole SOURCES
  src/COleException.cpp
  src/COleVariant.cpp
  DEPS qv_mfc qv_com)

qv_test(qv_mfc_ole_tests SOURCES
  tests/ole_variant_test.cpp
  DEPS qv_mfc_ole)
