#pragma once
// A result set: an ordered list of result texts (document references in the
// text form "label|IDL|IdArticle|flags|base|0", see IQVContentServer.h).
// The content server hands sets out; callers also create empty ones by the
// class id QVResultSet (a setting of the installation; the sample
// installation registers CLSID_QVResultSet below in QVContentServer.dll):
//   CoCreateInstance(CLSID_QVResultSet, nullptr, 7, IID_IQVResultSet, (void**)&p)
//
// IQVResultSet derives from IUnknown. The slots the viewer does not call
// keep their places (UnusedNN, E_NOTIMPL).
//
// Two items are the same document when their IDL, IdArticle and base agree
// (label and flags may differ). Add keeps every item; EndAdd, Prepare and
// EndMerge drop the later repeats of a document, keeping the first; Append
// adds the items of another set in order, leaving out those whose document
// the set already holds (or that repeat an earlier one of the other set).
// An item text that is not a reference (no "|" and numbers) is kept as it
// is and never counts as a repeat of another.

#include "base/windef.h"
#include "base/winerror.h"
#include "com/oaidl.h"

// {65151783-3BB1-4F61-BE22-FF3119BE65A2}
QV_DEFINE_GUID(IID_IQVResultSet, 0x65151783, 0x3BB1, 0x4F61, 0xBE, 0x22, 0xFF, 0x31, 0x19, 0xBE, 0x65, 0xA2);
// {B8ADCE69-457D-484A-B163-6C3FF8D62FA8}
QV_DEFINE_GUID(CLSID_QVResultSet, 0xB8ADCE69, 0x457D, 0x484A, 0xB1, 0x63, 0x6C, 0x3F, 0xF8, 0xD6, 0x2F, 0xA8);

struct IQVResultSet : public IUnknown {
  virtual HRESULT Unused03() = 0;
  virtual HRESULT Unused04() = 0;
  virtual HRESULT Unused05() = 0;
  virtual HRESULT Unused06() = 0;
  // The number of items.
  virtual HRESULT GetCount(LONG* count) = 0;
  // Appends one item (its text as given). E_INVALIDARG for a null or empty
  // text.
  virtual HRESULT Add(BSTR text) = 0;
  // Item index (from 0). E_INVALIDARG and a null text for an index out of
  // range.
  virtual HRESULT GetItem(LONG index, BSTR* text) = 0;
  virtual HRESULT Unused10() = 0;
  virtual HRESULT Unused11() = 0;
  virtual HRESULT Unused12() = 0;
  virtual HRESULT Unused13() = 0;
  // Appends the items of another set (see above); appending a set to itself
  // adds nothing. E_INVALIDARG for a null set.
  virtual HRESULT Append(IQVResultSet* other) = 0;
  // Ends a run of Add calls: drops repeats (see above).
  virtual HRESULT EndAdd() = 0;
  // Readies the set for reading its labels (IQVContentServer::GetLabels):
  // drops repeats as EndAdd does.
  virtual HRESULT Prepare() = 0;
  virtual HRESULT Unused17() = 0;
  virtual HRESULT Unused18() = 0;
  // Ends a merge (Append calls): drops repeats as EndAdd does.
  virtual HRESULT EndMerge() = 0;

 protected:
  ~IQVResultSet() = default;
};
