#pragma once
// The renderers that show a whole world in the article text view (the
// atlas mode and the all-items displays of the chronology, quotations and
// web links): the world's whole document heads the page (the title the
// viewer gives, else its own, and its definition), then every entry of the
// world in the base's order, each with a link that opens the entry's
// document in a popup. The page is read when the window is made or when
// LoadDocument comes with no text; an item description plays no part.
// Without the base the page says so.

#include "CQVHabText.h"
#include "QVWorldEntries.h"

class CQVHabMonde : public CQVHabText {
 public:
  // The entries shown, and what reading them gave.
  const QVWorldEntries& World() const { return m_world; }
  HRESULT ReadResult() const { return m_hrRead; }

 protected:
  // The world's type word and the IdArticle of its whole document.
  CQVHabMonde(LPCSTR typeWord, LONG wholeId);
  ~CQVHabMonde() override;

  void OnWindowCreated() override;
  void OnItemChanged() override {}
  HRESULT OnLoadDocument(const CString& text, BOOL isNull) override;
  void PreferredSize(LONG& width, LONG& height) override;

  // One entry's markup.
  virtual CString EntryMarkup(const QVItemData& entry) const = 0;
  // What separates two entries.
  virtual CString Separator() const { return "<BR>"; }
  // A link to an entry's document (its IDL) around a text.
  static CString Link(const QVItemData& entry, const CString& text);

 private:
  void Read();

  LPCSTR m_pszTypeWord;
  LONG m_nWholeId;
  QVWorldEntries m_world;
  HRESULT m_hrRead = S_FALSE;
  BOOL m_bRead = FALSE;
};
