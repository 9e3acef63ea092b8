#pragma once
// The content server object (CLSID_QVContentServer): one per process (see
// IQVContentServer.h). Every method takes the object's lock, so that a call
// from another thread waits instead of sharing the base's statements.

#include <mutex>
#include <span>

#include "QVBase.h"
#include "com/component.h"
#include "com/dispatch.h"
#include "interfaces/IQVContentServer.h"

namespace qv::contentserver {

class CQVResultSet;

// The server's key under HKEY_LOCAL_MACHINE: "Bases" holds one value per
// base name (the base file's path), "Renderers" one value per type word
// (the renderer's class id).
inline constexpr const char* kServerKey = "SOFTWARE\\Brevanix\\Shared\\QVContentServer";
inline constexpr const char* kBasesKey = "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Bases";
inline constexpr const char* kRenderersKey = "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Renderers";
// The most items one search gives.
inline constexpr size_t kResultCap = 10000;

class CQVContentServer : public qv::com::DispatchImpl<CQVContentServer, IQVContentServer> {
 public:
  static std::span<const qv::com::InterfaceEntry> InterfaceTable();
  // Empty: the interface is reached through its slots only.
  static std::span<const qv::com::DispatchEntry> DispatchTable();
  // The process's server (made when there is none, or after Shutdown),
  // as interface riid. Fails while the setting QVCONTENTSERVER_FAIL_SETTING
  // is on.
  static HRESULT GetInstance(REFIID riid, void** ppv);

  HRESULT OpenBase(BSTR name, LONG mode, LONG reserved) override;
  HRESULT CloseBase() override;
  HRESULT Unused09() override { return E_NOTIMPL; }
  HRESULT GetTreeChildren(BSTR kind, BSTR key, IQVResultSet** set) override;
  HRESULT Unused11() override { return E_NOTIMPL; }
  HRESULT FindByKeyword(BSTR kind, LONG idl, IQVResultSet** set) override;
  HRESULT GetDataElement2(LONG idArticle, LONG base, IUnknown** element) override;
  HRESULT Unused14() override { return E_NOTIMPL; }
  HRESULT Unused15() override { return E_NOTIMPL; }
  HRESULT Unused16() override { return E_NOTIMPL; }
  HRESULT GetBaseName(LONG base, BSTR* name) override;
  HRESULT GetTitle(LONG rich, LONG idArticle, LONG base, BSTR* title) override;
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT FindById(BSTR kind, LONG idl, IQVResultSet** set) override;
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT Unused22() override { return E_NOTIMPL; }
  HRESULT Unused23() override { return E_NOTIMPL; }
  HRESULT Unused24() override { return E_NOTIMPL; }
  HRESULT SetParamA(LONG value) override;
  HRESULT SetParamB(LONG value) override;
  HRESULT FindByIdInBase(BSTR kind, LONG base, LONG idArticle, IQVResultSet** set) override;
  HRESULT GetHabOfElement(IQVItemDescription* item, CLSID* clsid) override;
  HRESULT Shutdown() override;
  HRESULT GetLabels(IQVResultSet* set, BSTR* labels) override;
  HRESULT GetTypeId(BSTR word, LONG* id) override;
  HRESULT AnalyseQuery(BSTR query, BSTR* form1, BSTR* form2, BSTR* form3, BSTR* form4, BSTR* form5) override;
  HRESULT Search(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                 IQVResultSet** set) override;
  HRESULT SearchThematic(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                         IQVResultSet** set) override;
  HRESULT Unused35() override { return E_NOTIMPL; }
  HRESULT SearchFullText(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                         IQVResultSet** set) override;
  HRESULT Unused37() override { return E_NOTIMPL; }
  HRESULT SearchAnalysed(BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                         IQVResultSet** set) override;
  HRESULT LookupText(BSTR word, BSTR* text) override;
  HRESULT LookupCount(BSTR word, LONG* count) override;
  HRESULT GetParams(LONG* a, LONG* b) override;

 protected:
  CQVContentServer() = default;
  virtual ~CQVContentServer();

 private:
  enum class Kind { Simple, Thematic, FullText, Analysed };
  // S_OK when calls may use the base; the failure to answer otherwise.
  HRESULT Ready() const;
  HRESULT RunSearch(Kind kind, BSTR form1, BSTR form2, BSTR form5, BSTR form3, BSTR form4, LONG flags,
                    IQVResultSet** set);
  // A new set holding the given rows (flags 0), handed out in *set.
  HRESULT SetOfRows(const std::vector<QVDocRow>& rows, IQVResultSet** set);
  HRESULT HandOut(CQVResultSet* result, IQVResultSet** set);
  // Lookups with the lock held.
  void Labels(const CQVResultSet& set, std::u16string& out) const;

  mutable std::mutex m_lock;
  CQVBase m_base;
  bool m_shutdown = false;
  LONG m_paramA = 0;
  LONG m_paramB = 0;
};

}  // namespace qv::contentserver
