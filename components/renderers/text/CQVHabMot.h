#pragma once
// The word renderer (CLSID_QVHabMot): an article of the encyclopedia in the
// article text view. Its document is the element's markup; LoadDocument
// takes
//   "Mot:w1/w2/.../"  the query words to highlight (the first one is
//                     brought into view),
//   an id            the document of that IDL (the element's own: nothing),
//   an anchor        the element whose ID attribute it is, brought into view,
//   a label          the document whose title it is, found by a search.
// Links open their document in a popup (IQVViewerAutomation::PopupWithIdl),
// a double-clicked word is looked up (DoHypertext). In the central view it
// hands the viewer the article's outline ("<PLAN>" and the markup) and its
// associated documents once its window is made and for each new element.

#include "CQVHabText.h"

class CQVHabMot : public CQVHabText {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabMot>(); }

  void OnWord(const CString& word, POINT screenPoint) override;

 protected:
  void OnItemChanged() override;
  void OnWindowCreated() override;
  HRESULT OnLoadDocument(const CString& text, BOOL isNull) override;

 private:
  // The element of a document id (IDL), through the content server.
  HRESULT LoadById(LONG idl);
  HRESULT LoadByLabel(const CString& label);
  // Loads a result text ("label|IDL|IdArticle|flags|base|...").
  HRESULT LoadResult(const CString& result);
  // The outline and the associated documents, for the central view.
  void TellViewer() override;
};
