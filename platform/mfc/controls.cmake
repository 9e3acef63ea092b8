# qv_mfc_controls: the control classes over the control library: CButton,
# CBitmapButton, CStatic, CEdit, CListBox, CComboBox, CComboBoxEx,
# CProgressCtrl, CImageList, CToolBarCtrl, CReBarCtrl, CStatusBarCtrl.
qv_library(qv_mfc_controls SOURCES
  src/CButton.cpp
  src/CBitmapButton.cpp
  src/CStatic.cpp
  src/CEdit.cpp
  src/CListBox.cpp
  src/CComboBox.cpp
  src/CComboBoxEx.cpp
  src/CProgressCtrl.cpp
  src/CImageList.cpp
  src/CToolBarCtrl.cpp
  src/CReBarCtrl.cpp
  src/CStatusBarCtrl.cpp
  DEPS qv_mfc_wnd qv_controls)

qv_test(qv_mfc_tests SOURCES
  tests/controls_wrappers_test.cpp
  DEPS qv_mfc_controls qv_testkit)
