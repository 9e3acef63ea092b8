#pragma once
// The stores over a test prefix (the skinned window tests' fixture: registry,
// skin, resource library), with a host that plays the main frame: it
// reports the state set in its fields and records what a replay asks of it.

#include <functional>
#include <string>
#include <vector>

#include "docref/QVDocRef.h"
#include "mfc/CFrameWnd.h"
#include "search/CQVSearchClient.h"
#include "search/IQVSearchHost.h"
#include "shell/stores/IQVViewStoreHost.h"
#include "skin/CQVSkin.h"
#include "skin_fixture.h"

namespace qv::shell::test {

inline std::string Str(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

// Type ids: index + kTypeBase; document type 20 is in world 1 (media), 28
// in world 2, anything else in world 0.
inline constexpr LONG kTypeBase = 500;
inline constexpr LONG kArticleBase = kTypeBase + 1;
inline constexpr LONG kMediaBase = kTypeBase + 20;

class CTestSearchHost : public IQVSearchHost {
 public:
  IQVContentServer* GetContentServer() override { return nullptr; }
  LONG GetTypeId(int index) override { return index >= 0 && index < 70 ? kTypeBase + index : 0; }
  void SetStatusCode(UINT) override {}
  int GetMaxResults() override { return 1000; }
  BOOL IsDebug() override { return FALSE; }
  int GetCurrentWorld() override { return 0; }
  CString CorrectSpelling(const CString& query, const CString&) override { return query; }
  BOOL IsSearchCancelled() override { return FALSE; }
  void SetSearchCancelled(BOOL) override {}
  void SetQueryText(const CString&) override {}
  void SetResultsGrouped(BOOL) override {}
  void PlayHomeMovie(const CString&) override {}
  CQVSkin* GetSkin() override { return nullptr; }
};

class CTestStoreHost : public IQVViewStoreHost {
 public:
  // State reported.
  CQVSearchClient m_client;
  CWnd* m_pWnd = nullptr;
  CQVSkin* m_pSkin = nullptr;
  BOOL m_bHistoryMenu = TRUE;
  int m_nWorld = 0;
  int m_nMode = 0;
  int m_nScope = 0;
  CString m_strSearch;
  CString m_strBandText = "Article";
  CString m_strBandTitle;
  int m_nTreeSelect = -1, m_nTreeParent = 0;
  int m_nResultSel = -1;
  int m_nTab = 1;
  CString m_strRendererState;
  int m_nDisplayResult = 0;

  // What a replay asked, one line per call.
  std::vector<std::string> m_calls;
  CString m_strPrevious, m_strNext;
  // Called by DisplayFromHistory (a favourite's display records history).
  std::function<void(const CQVDocRef&, BOOL)> m_onDisplay;

  CQVSearchClient* GetSearchClient() override { return &m_client; }
  CWnd* GetWindow() override { return m_pWnd; }
  CQVSkin* GetSkin() override { return m_pSkin; }
  BOOL HasHistoryMenu() override { return m_bHistoryMenu; }
  int GetModeBarWorld() override { return m_nWorld; }
  int GetModeBarMode() override { return m_nMode; }
  int GetSearchScope() override { return m_nScope; }
  CString GetSearchText() override { return m_strSearch; }
  CString GetTitleBandText() override { return m_strBandText; }
  CString GetTitleBandTitle() override { return m_strBandTitle; }
  void GetTreeSelection(int* pSelect, int* pParent) override {
    *pSelect = m_nTreeSelect;
    *pParent = m_nTreeParent;
  }
  int GetResultSelection() override { return m_nResultSel; }
  int GetAssociatedTab() override { return m_nTab; }
  BOOL GetRendererState(CString& strState) override {
    strState = m_strRendererState;
    return !m_strRendererState.IsEmpty();
  }
  void ShowWorldHome(int nWorld) override { Call("home " + std::to_string(nWorld)); }
  void SetTitleBandText(const CString& strText) override { Call("band " + Str(strText)); }
  void SetModeBarWorld(int nWorld) override { Call("world " + std::to_string(nWorld)); }
  void RestoreExplore(int nWorld, int nSelect, int nParent) override {
    Call("explore " + std::to_string(nWorld) + " " + std::to_string(nSelect) + " " + std::to_string(nParent));
  }
  void SetSearchText(const CString& strText) override { Call("search " + Str(strText)); }
  void SetSearchOptions(BOOL bGrouped, int nScope) override {
    Call("options " + std::to_string(bGrouped) + " " + std::to_string(nScope));
  }
  void ShowSearchResults(int nWorld, int nSelect) override {
    Call("results " + std::to_string(nWorld) + " " + std::to_string(nSelect) + " " +
         std::to_string(m_client.GetResultArray().GetSize()));
  }
  int DisplayFromHistory(const CQVDocRef& ref, int nSelect, int nTab, int nMode, const CString& strTitle,
                         const CString& strRendererState, BOOL bFromFavorite) override {
    Call("display " + Str(ref.m_strRef) + " " + std::to_string(nSelect) + " " + std::to_string(nTab) + " " +
         std::to_string(nMode) + " " + Str(strTitle) + " [" + Str(strRendererState) + "] " +
         std::to_string(bFromFavorite));
    if (m_onDisplay) m_onDisplay(ref, bFromFavorite);
    return m_nDisplayResult;
  }
  void SetNeighbourTitles(const CString& strPrevious, const CString& strNext) override {
    m_strPrevious = strPrevious;
    m_strNext = strNext;
  }

  // Fills the client's main array with n results.
  void SetResults(int n);

 private:
  void Call(const std::string& s) { m_calls.push_back(s); }
};

// Clicks a button of the message box shown (the frame keeps the focus, so
// keys would reach the frame).
void ClickBoxButton(int id);

// A document reference of the given base; IdArticle = IDL + 1.
CQVDocRef MakeRef(const std::string& label, LONG idl, LONG base);

class StoresTest : public qv::skin::test::SkinWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Names of the "*.vnx" files of a folder, sorted.
  std::vector<std::string> Files(const std::string& folder) const;

  CTestSearchHost m_searchHost;
  CTestStoreHost m_host;
  CFrameWnd* m_frame = nullptr;
  CQVSkin m_skin;
};

}  // namespace qv::shell::test
