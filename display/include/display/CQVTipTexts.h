#pragma once
// The tooltip source of a side panel's pin button: an off-state text and an
// on-state text, shown in a CQVToolTip when the user has help bubbles on
// (DWORD "InfoBulle" under the options key, missing = 0). The view container
// owns one per side panel; the panel never deletes it.

#include "layout/sidepanel/CQVTipSource.h"
#include "mfc/CString.h"

class CQVToolTip;

class CQVTipTexts : public CQVTipSource {
 public:
  CQVTipTexts() = default;
  ~CQVTipTexts() override;
  CQVTipTexts(const CQVTipTexts&) = delete;
  CQVTipTexts& operator=(const CQVTipTexts&) = delete;

  int GetDelay() override { return m_nShowDelay; }       // 1200
  int GetDuration() override { return m_nHideDelay; }    // 4000
  void SetState(BOOL bOn) override;
  BOOL IsShown() override;
  // Makes the tip with the current state's text when none exists and help
  // bubbles are on.
  void Show() override;
  // Destroys the tip and deletes it.
  void Hide() override;

  // Keeps both texts when either changed; a tip on screen takes the text of
  // the current state.
  void SetTexts(const CString& off, const CString& on);

  const CString& GetText(BOOL bOn) const { return bOn ? m_strOn : m_strOff; }
  BOOL GetState() const { return m_bOn; }
  CQVToolTip* GetToolTip() const { return m_pToolTip; }

 private:
  // Gives the tip on screen the text of the current state.
  void ShowCurrentText();

  CQVToolTip* m_pToolTip = nullptr;
  CString m_strOff;
  CString m_strOn;
  int m_nShowDelay = 1200;
  int m_nHideDelay = 4000;
  BOOL m_bOn = FALSE;
};
