#pragma once
// CQVPreferencesDialog: five of the six preference flags kept in the
// binary value "Preferences" of the product's "options" key, as check boxes
// (template 149). DoModal answers 1 only when OK closed it and a flag
// changed; the caller then writes GetPreferences back.
//
//   byte 0  box 1027  stored only
//   byte 1  box 1028  hypertext look-up of a clicked word
//   byte 2  box 1030  warning before a web link opens
//   byte 3  box 1029  keep the history when the viewer closes
//   byte 4  box 1032  confirmation before the viewer closes
//   byte 5  (none)    written back as read

#include "basic/QVBitmapButton.h"
#include "mfc/afxcoll.h"
#include "skin/CQVSkinDialog.h"

class CQVPreferencesDialog : public CQVSkinDialog {
 public:
  static constexpr UINT kTemplate = 149;
  static constexpr int kByteCount = 6;
  enum : UINT { kBoxByte0 = 1027, kBoxHypertext = 1028, kBoxKeepHistory = 1029, kBoxWebLink = 1030,
                kBoxQuit = 1032 };

  // Reads the value, whatever its size: a value of fewer than six bytes
  // reads as all off, a longer one by its first six.
  CQVPreferencesDialog(UINT nIDTemplate, CQVSkin* pSkin, CWnd* pParent);
  ~CQVPreferencesDialog() override;

  INT_PTR DoModal() override;
  // Appends the six bytes, byte 0 first.
  void GetPreferences(CByteArray& bytes) const;

  void SetSkin(CQVSkin* pSkin) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  int m_bWebLink = 0;      // byte 2
  int m_bKeepHistory = 0;  // byte 3
  int m_bHypertext = 0;    // byte 1
  int m_bQuit = 0;         // byte 4
  int m_bByte5 = 0;
  int m_bByte0 = 0;
  int m_bWebLinkRead = 0;
  int m_bKeepHistoryRead = 0;
  int m_bHypertextRead = 0;
  int m_bQuitRead = 0;
  int m_bByte5Read = 0;
  int m_bByte0Read = 0;
  QVBitmapButton m_btnOK;
  QVBitmapButton m_btnCancel;
};
