# qv_mfc_wnd: windows, command targets, the application and its message
# loop, and the window DCs.
qv_library(qv_mfc_wnd SOURCES
  src/CCmdTarget.cpp
  src/CCmdUI.cpp
  src/CDataExchange.cpp
  src/CPaintDC.cpp
  src/AfxModuleState.cpp
  src/CWinApp.cpp
  src/CWinThread.cpp
  src/CWnd.cpp
  src/CWndMsg.cpp
  src/CWndOps.cpp
  src/AfxMessageBox.cpp
  DEPS qv_mfc_gdi qv_mfc qv_dialogs qv_user qv_kernel)

qv_test(qv_mfc_tests SOURCES
  tests/wnd_app_test.cpp
  tests/wnd_crack_test.cpp
  tests/wnd_create_test.cpp
  tests/wnd_route_test.cpp
  DEPS qv_mfc_wnd qv_testkit)
