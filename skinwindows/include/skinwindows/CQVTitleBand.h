#pragma once
// The main frame's title band: the current document's title as rich text
// laid out by its own engine, standing on the baseline of a short plain text
// drawn right-aligned in the skin's font, over "SKIN_BKG_TITLE.bmp"
// stretched to the band. The frame's background runs on behind it (it is a
// CQVDialogBar). The frame calls SetSkin at every skin change, SetTitle when
// the shown document changes and SetText for the plain text.

#include "mfc/CGdiObject.h"
#include "skin/CQVDialogBar.h"

class CQVSkin;
class CQVTextEngine;

class CQVTitleBand : public CQVDialogBar {
 public:
  CQVTitleBand();
  ~CQVTitleBand() override;

  // skin must not be null. Takes the title colour (36), the background
  // bitmap and the skin's font; the frame redraws afterwards.
  void SetSkin(CQVSkin* skin);
  // A title containing "pas de Libell" (no label) shows as one space.
  void SetTitle(const CString& title);
  // Repaints at once; the title is not laid out again. Either call with
  // what is shown already does nothing.
  void SetText(const CString& text);
  // The title as shown (the frame copies and prints it).
  CString GetTitle() const { return m_strTitle; }
  CString GetText() const { return m_strText; }

 protected:
  void OnSize(UINT nType, int cx, int cy) override;
  void OnPaint() override;

  CString m_strTitle;
  CString m_strText;
  CQVTextEngine* m_pEngine = nullptr;
  int m_bRelayout = 1;
  BOOL m_bTitleSet = FALSE;
  BOOL m_bTextSet = FALSE;
  CFont m_fontSkin;
  CFont m_fontTitle;
  HBITMAP m_hBackground = nullptr;
  CSize m_sizeBackground{0, 0};
};
