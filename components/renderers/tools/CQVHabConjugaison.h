#pragma once
// The conjugation table (CLSID_QVHabConjugaison): a verb typed in a field
// (or picked in the list of the verbs it knows) conjugated in every tense
// the tool knows, two columns of tenses under the verb's group, auxiliary
// and participles. LoadDocument with a verb shows it at once.
//
// Keyboard: letters type the verb, shown as soon as it is one of the
// table; Backspace erases; Enter tells when the verb is unknown; Escape
// goes back to the list. State text: "verbe=<infinitive>".

#include <vector>

#include "CQVHabOutil.h"
#include "QVConjugator.h"

class CQVHabConjugaison : public CQVHabOutil {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabConjugaison>(); }

  // The verb conjugated (empty while the list is shown).
  CString ShownVerb() const { return m_bShown ? m_conjugation.infinitive : CString(); }
  const CString& TypedText() const { return m_strTyped; }
  // The message above the list ("" when none).
  const CString& Message() const { return m_strMessage; }

  void Paint(HDC dc, const CRect& rect) override;
  void OnClick(CPoint point) override;
  void OnKey(UINT key) override;
  void OnCharacter(char c) override;

 protected:
  CQVHabConjugaison();
  ~CQVHabConjugaison() override;

  HRESULT OnLoadDocument(const CString& text, BOOL isNull) override;
  void PreferredSize(LONG& width, LONG& height) override;
  HRESULT CopyText(CString& text) override;
  CString SaveState() override;
  HRESULT RestoreState(const CString& state) override;

 private:
  // Shows the verb when it is in the table; FALSE otherwise.
  BOOL Show(const CString& verb);
  void ShowList(const CString& message);
  void PaintConjugation(HDC dc, const CRect& rect);
  void PaintList(HDC dc, const CRect& rect);
  // The lines of a tense block: a tense, or the imperative (kTenseCount).
  std::vector<CString> Lines(int tense) const;

  QVConjugation m_conjugation;
  BOOL m_bShown = FALSE;
  CString m_strTyped;
  CString m_strMessage;
  std::vector<CRect> m_verbRects;  // the list's verbs as the last paint placed them
};
