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
  DEPS qv_mfc_wnd qv_mfc qv_com)

qv_test(qv_mfc_ole_tests SOURCES
  tests/ole_variant_test.cpp
  tests/ole_module_test.cpp
  DEPS qv_mfc_ole)

if(QV_TESTS AND EXISTS ${CMAKE_SOURCE_DIR}/platform/testkit/CMakeLists.txt)
  # A control the container tests create by class id: its own library, as
  # controls are. Its window calls bind to the host's windowing layer (the
  # test exports it), so the library carries no second copy of it.
  qv_com_component(qvtestcontrol SOURCES tests/olecontrol/testcontrol.cpp)
  target_include_directories(qvtestcontrol PRIVATE $<TARGET_PROPERTY:qv_user,INTERFACE_INCLUDE_DIRECTORIES>)
  qv_test(qv_mfc_olectl_tests SOURCES
    tests/olecontrol/olecontrol_test.cpp
    tests/olecontrol/eventsink_test.cpp
    DEPS qv_mfc_ole qv_testkit)
  qv_com_host(qv_mfc_olectl_tests)
  add_dependencies(qv_mfc_olectl_tests qvtestcontrol)
  target_compile_definitions(qv_mfc_olectl_tests PRIVATE QV_TEST_CONTROL="$<TARGET_FILE:qvtestcontrol>")
endif()
