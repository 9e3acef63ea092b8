#pragma once
// The markup renderer (CLSID_QVHabMarkup): the documents the encyclopedia
// shows as they are written, in the article text view: atlas pages,
// figures, chronology entries, quotations, web links and maps. It shows the
// element's markup (quotations set as a quotation and its author) and hands
// a map's or an atlas page's legend to the viewer. Chronology entries,
// quotations and web links are given by their label instead: LoadDocument
// with an IdArticle, or several joined by "|" (a chronology look-up), shown
// one after the other.

#include "CQVHabText.h"

class CQVHabMarkup : public CQVHabText {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable() { return InterfacesOf<CQVHabMarkup>(); }

  // The markup shown for an element's markup of a type word.
  static CString Presented(const CString& typeWord, const CString& markup);

 protected:
  void OnItemChanged() override;
  void OnWindowCreated() override;
  HRESULT OnLoadDocument(const CString& text, BOOL isNull) override;

 private:
  // The element (IdArticle, type id) through the content server.
  BOOL Fetch(IQVContentServer* server, LONG idArticle, LONG base, QVItemData& out);
  void SendItemLegend();
  // The types tried for a label, the last element's first.
  std::vector<LONG> LabelTypes(IQVContentServer* server);
  LONG m_nLastBase = 0;
};
