#pragma once
// The data element of one document (IQVContentServer::GetDataElement2): a
// copy of the document's parts, answering IQVItemDescription.

#include <span>
#include <string>

#include "QVBase.h"
#include "com/component.h"
#include "com/dispatch.h"
#include "interfaces/IQVItemDescription.h"

namespace qv::contentserver {

class CQVDataElement : public qv::com::DispatchImpl<CQVDataElement, IQVItemDescription> {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable();
  // Empty: the interface is reached through its slots only.
  static std::span<const qv::com::DispatchEntry> DispatchTable();
  // A new element (one reference), or null without memory.
  static CQVDataElement* Create(const QVDocument& doc, const std::string& typeWord, LONG base);

  HRESULT Unused07() override { return E_NOTIMPL; }
  HRESULT GetDefinition(LONG target) override;
  HRESULT GetIdentity(LONG* idl, LONG* idArticle, LONG* base) override;
  HRESULT GetTypeWord(BSTR* word) override;
  HRESULT GetTitle(BSTR* title) override;
  HRESULT GetMarkup(BSTR* markup) override;
  HRESULT GetMediaPath(BSTR* path) override;
  HRESULT GetLegend(BSTR* legend) override;
  HRESULT GetDefinitionText(BSTR* definition) override;

 protected:
  CQVDataElement(const QVDocument& doc, const std::string& typeWord, LONG base)
      : m_doc(doc), m_typeWord(typeWord), m_base(base) {}
  virtual ~CQVDataElement() = default;

 private:
  QVDocument m_doc;
  std::string m_typeWord;
  LONG m_base;
};

}  // namespace qv::contentserver
