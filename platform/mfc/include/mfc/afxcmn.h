#pragma once
// The class library's control classes: the standard controls and the
// common controls with image lists.
#include "commctrl/commctrl.h"
#include "mfc/afxwin.h"
#include "mfc/CButton.h"
#include "mfc/CBitmapButton.h"
#include "mfc/CStatic.h"
#include "mfc/CEdit.h"
#include "mfc/CListBox.h"
#include "mfc/CComboBox.h"
#include "mfc/CComboBoxEx.h"
#include "mfc/CProgressCtrl.h"
#include "mfc/CImageList.h"
#include "mfc/CToolBarCtrl.h"
#include "mfc/CReBarCtrl.h"
#include "mfc/CStatusBarCtrl.h"
