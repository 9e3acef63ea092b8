# qv_mfc_ole: the OLE classes of the class library (COleVariant,
# COleException) and the control container (AfxEnableControlContainer,
# COleControlSite, COleControlWnd, event sink maps; see mfc/afxdisp.h).
qv_library(qv_mfc_ole SOURCES
  src/COleControlSite.cpp
  src/COleControlWnd.cpp
  src/COleEventSinkTarget.cpp
  src/COleException.cpp
  src/COleVariant.cpp
  src/AfxOleLock.cpp
  src/COleMessageFilter.cpp
  DEPS qv_mfc_wnd qv_mfc qv_com)

qv_test(qv_mfc_tests SOURCES
  tests/ole_variant_test.cpp
  tests/ole_module_test.cpp
  DEPS qv_mfc_ole)

if(QV_TESTS)
  # A control the container tests create by class id: its own library, as
  # controls are.
  qv_com_component(qvtestcontrol SOURCES tests/olecontrol/testcontrol.cpp DEPS qv_user qv_gdi)
  qv_test(qv_mfc_tests SOURCES
    tests/olecontrol/olecontrol_test.cpp
    tests/olecontrol/eventsink_test.cpp
    DEPS qv_mfc_ole qv_testkit)
  add_dependencies(qv_mfc_tests qvtestcontrol)
  target_compile_definitions(qv_mfc_tests PRIVATE QV_TEST_CONTROL="$<TARGET_FILE:qvtestcontrol>")
endif()
