# qv_mfc_dialogs: CDialog with data exchange, CMenu, CFrameWnd with its
# control bars (CStatusBar, CToolBar, CReBar, CDialogBar) and
# CPageSetupDialog, over platform/dialogs.
qv_library(qv_mfc_dialogs SOURCES
  src/CControlBar.cpp
  src/CDialog.cpp
  src/CDialogData.cpp
  src/CFrameWnd.cpp
  src/CMenu.cpp
  src/CPageSetupDialog.cpp
  DEPS qv_mfc_wnd qv_dialogs qv_resource)

qv_test(qv_mfc_tests SOURCES
  tests/dialogs_dialog_test.cpp
  tests/dialogs_menu_test.cpp
  tests/dialogs_frame_test.cpp
  tests/dialogs_pagesetup_test.cpp
  DEPS qv_mfc_dialogs qv_mfc_controls qv_testkit)
if(QV_TESTS)
  add_dependencies(qv_mfc_tests qv_dialogs_testres)
  target_compile_definitions(qv_mfc_tests PRIVATE
    QV_DIALOGS_TEST_RESOURCES="$<TARGET_FILE:qv_dialogs_testres>")
endif()
