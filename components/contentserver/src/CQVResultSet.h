#pragma once
// The result set object (CLSID_QVResultSet). Its item texts lie one after
// the other in one buffer; each item keeps the numbers read from its text
// and, for items the server made, the row of its document, so that labels
// are read back without parsing or searching; when the server had the
// document's whole row at hand, its display text and order too, so that
// labels need no read at all while that base stays open.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "com/component.h"
#include "interfaces/IQVResultSet.h"

// The object behind an IQVResultSet of this library (QueryInterface with
// this id answers the CQVResultSet itself, without a reference).
// {4F0C7C52-8F5B-4D7A-9D43-6E2B1A9C3E11}
QV_DEFINE_GUID(IID_CQVResultSetImpl, 0x4F0C7C52, 0x8F5B, 0x4D7A, 0x9D, 0x43, 0x6E, 0x2B, 0x1A, 0x9C, 0x3E, 0x11);

namespace qv::contentserver {

// What a result text names: its numbers, when it is a reference (a label,
// "|", then at least IDL, IdArticle, a third number and the base).
struct QVItemRef {
  bool valid = false;
  int32_t idl = 0;
  int32_t idArticle = 0;
  int32_t base = 0;
  int32_t flags = 0;
};

// Reads a result text as the viewer's document reference does: the label
// up to the first "|", then up to six numbers; the flags are the sixth
// number unless it is missing or -1, then the third.
QVItemRef ParseItemText(std::u16string_view text);

class CQVResultSet : public IQVResultSet {
 public:
  struct Item {
    uint32_t offset = 0;
    uint32_t length = 0;
    QVItemRef ref;
    int64_t row = 0;  // the document's row, 0 when not known
    // The document's display text (label, else title) in m_docText, and
    // its order; kept only while `generation` is the open base's.
    uint32_t docOffset = 0;
    uint32_t docLength = 0;
    int32_t ord = 0;
    uint32_t generation = 0;  // 0: not kept
  };

  static std::span<const qv::com::InterfaceEntry> InterfaceTable();
  // A new empty set (one reference), or null without memory.
  static CQVResultSet* Create();
  // The set behind an interface when it is one of this library's, else null.
  static CQVResultSet* FromInterface(IQVResultSet* set);

  // IQVResultSet
  HRESULT Unused03() override { return E_NOTIMPL; }
  HRESULT Unused04() override { return E_NOTIMPL; }
  HRESULT Unused05() override { return E_NOTIMPL; }
  HRESULT Unused06() override { return E_NOTIMPL; }
  HRESULT GetCount(LONG* count) override;
  HRESULT Add(BSTR text) override;
  HRESULT GetItem(LONG index, BSTR* text) override;
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Unused11() override { return E_NOTIMPL; }
  HRESULT Unused12() override { return E_NOTIMPL; }
  HRESULT Unused13() override { return E_NOTIMPL; }
  HRESULT Append(IQVResultSet* other) override;
  HRESULT EndAdd() override;
  HRESULT Prepare() override;
  HRESULT Unused17() override { return E_NOTIMPL; }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT EndMerge() override;

  // The server's own additions: "label|idl|idArticle|flags|base|0"; "|"
  // characters of the label are left out.
  void AddResult(std::string_view labelUtf8, int32_t idl, int32_t idArticle, int32_t flags, int32_t base,
                 int64_t row);
  // The document of the item added last, as read from the base of
  // `generation` (see CQVBase::Generation): its display text and order.
  void KeepDocument(std::string_view displayUtf8, int32_t ord, uint32_t generation);
  void Reserve(size_t items, size_t characters);
  const std::vector<Item>& Items() const { return m_items; }
  std::u16string_view TextOf(const Item& item) const {
    return std::u16string_view(m_text).substr(item.offset, item.length);
  }
  std::string_view DocTextOf(const Item& item) const {
    return std::string_view(m_docText).substr(item.docOffset, item.docLength);
  }

 protected:
  CQVResultSet() = default;
  virtual ~CQVResultSet() = default;

 private:
  struct KeyHash {
    size_t operator()(const QVItemRef& r) const;
  };
  struct KeyEqual {
    bool operator()(const QVItemRef& a, const QVItemRef& b) const {
      return a.idl == b.idl && a.idArticle == b.idArticle && a.base == b.base;
    }
  };

  void Push(std::u16string_view text, const QVItemRef& ref, int64_t row);
  void Push(const CQVResultSet& from, const Item& item);
  void DropRepeats();
  void BuildKeys();
  void Compact();

  std::u16string m_text;
  std::string m_docText;
  std::vector<Item> m_items;
  // The documents present, kept once Append or a repeat check has needed them.
  std::unordered_set<QVItemRef, KeyHash, KeyEqual> m_keys;
  bool m_keysBuilt = false;
};

}  // namespace qv::contentserver
