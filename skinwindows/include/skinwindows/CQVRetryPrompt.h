#pragma once
// Second layer of the message box: up to three candidate file paths tested
// at every tick of the timer; the first that exists is handed to the caller
// and ends the box with 1 (inserting the right disc answers a disc prompt).

#include "skinwindows/CQVMessageDialog.h"

class CQVRetryPrompt : public CQVMessageDialog {
 public:
  // result receives the path found by the poll; never null.
  CQVRetryPrompt(CString* result, const CString& path1, const CString& path2, const CString& path3);
  ~CQVRetryPrompt() override;

 protected:
  void OnTimer(UINT_PTR nIDEvent) override;

  CString* m_pResult;
  CString m_strPath1;
  CString m_strPath2;
  CString m_strPath3;
};
