#pragma once
// The program's own message box: modal and topmost, painted in the colours
// of a skin, its text shown as tagged rich text, with one or two skinned
// buttons captioned in French or Spanish after the installed language.
// Answers 1 (OK, Retry, Yes, Enter) or 2 (Cancel, No, Escape), like IDOK
// and IDCANCEL. With the shared bWeb flag set it answers 1 at once without
// a window (unattended use); once a second it tests the candidate paths and
// closes itself with 1 when one of them exists.
//
// Usual use, on the stack:
//   CString found;
//   CQVMessageBox box(text, &found, path1, path2, path3, QV_MSGBOX_RETRYCANCEL, 0, nullptr);
//   if (box.DoModal() == 1) ...

#include "basic/QVBitmapButton.h"
#include "mfc/CGdiObject.h"
#include "skinwindows/CQVRetryPrompt.h"
#include "textengine/CQVTextEngine.h"

class CQVSkin;

// Button kinds.
#define QV_MSGBOX_OK 0           // "Ok"
#define QV_MSGBOX_RETRYCANCEL 1  // "Recommencer" / "Reintentar", "Annuler" / "Cancelar"
#define QV_MSGBOX_YESNO 2        // "Oui" / "Sí", "Non" / "No"
#define QV_MSGBOX_OKCANCEL 3     // "Ok", "Annuler" / "Cancelar"

class CQVMessageBox : public CQVRetryPrompt {
 public:
  // text: the message markup. result: receives a candidate path when the
  // poll ends the box (never null). path1..3: the candidates (empty strings
  // when the box should not poll). reserved: unused, 0. skin: copied when
  // given; otherwise the box uses the skin "ZOR 2002" of the installation
  // path1 belongs to, or the registry's skin.
  CQVMessageBox(const CString& text, CString* result, const CString& path1, const CString& path2,
                const CString& path3, int kind, int reserved, const CQVSkin* skin);
  ~CQVMessageBox() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  // The shared bWeb flag: every box answers 1 without being shown.
  static BOOL IsUnattended();

  // What a caller that passes a box's caption in the path slots (as the
  // search prompts do) gives: the caption when it holds a character no file
  // name can have (one of <>"|?*, a control character, or a ':' past the
  // drive letter's place) and is no Linux absolute path, so the poll can
  // never find it; otherwise an empty path, which is never polled true.
  static CString CaptionPath(const CString& caption);

 protected:
  void OnPaint() override;
  void OnNcPaint() override;

  QVBitmapButton m_btnFirst;   // id 1 (IDOK)
  QVBitmapButton m_btnSecond;  // id 2 (IDCANCEL)
  int m_bFrameDirty = 1;
  CQVSkin* m_pSkin = nullptr;  // private copy, owned
  CFont m_font;
  CQVTextEngine m_engine;
  int m_nKind;
};
