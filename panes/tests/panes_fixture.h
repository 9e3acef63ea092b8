#pragma once
// What the panes tests share: a prefix holding the sample installation
// (made once for the test program), and a real frame window that plays the
// application and the main frame as both hosts of the panes. The frame
// creates the two panels in two child windows, records what the panels send
// it (notifications, table requests, pending documents, status codes) and
// owns the search client, which works over the sample base's content server
// in the base tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "docref/QVDocRefArray.h"
#include "kernel/test_prefix.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWinThread.h"
#include "panes/CQVNavPanes.h"
#include "panes/IQVPanesHost.h"
#include "search/CQVSearchClient.h"
#include "search/IQVSearchHost.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

struct IQVContentServer;

namespace qv::panes::test {

inline constexpr const char* kData = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\";
inline constexpr const char* kGui = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\GUI\\";

// The sample installation in the prefix of the test program: registry,
// interface folder (skins), resource library, tag catalogues and the
// text-drawing component; withBase adds the data folder (base, plans,
// thumbnails) and the content server. Call once, from a static initializer.
bool UsePanesEnvironment(bool withBase);
const qv::ScopedTestPrefix& Prefix();
std::filesystem::path Sample();

// The type id of type index i as the content server gives it.
inline LONG TypeIdOf(int index) { return 1000 + 7 * index; }

// One notification the frame heard.
struct FrameNote {
  UINT_PTR id = 0;
  int code = 0;
  HWND from = nullptr;
  int extra = -2;  // the tree's world field, or a list's selection
};

class CPanesHostFrame : public CFrameWnd, public IQVSearchHost, public IQVPanesHost {
 public:
  CPanesHostFrame();
  ~CPanesHostFrame() override;

  // The two panels' parents, then the panels in them.
  BOOL CreatePanes(const CRect& left, const CRect& right);

  // ---- IQVSearchHost ----
  IQVContentServer* GetContentServer() override { return m_pServer; }
  LONG GetTypeId(int index) override;
  void SetStatusCode(UINT code) override { m_statuses.push_back(code); }
  int GetMaxResults() override { return 500; }
  BOOL IsDebug() override { return m_bDebug; }
  int GetCurrentWorld() override { return m_nWorld; }
  CString CorrectSpelling(const CString& query, const CString&) override { return query; }
  BOOL IsSearchCancelled() override { return m_bCancelled; }
  void SetSearchCancelled(BOOL cancelled) override { m_bCancelled = cancelled; }
  void SetQueryText(const CString& text) override { m_panes.SetQueryText(text); }
  void SetResultsGrouped(BOOL grouped) override;
  void PlayHomeMovie(const CString&) override {}
  CQVSkin* GetSkin() override { return &m_skin; }

  // ---- IQVPanesHost ----
  CQVSearchClient* GetSearchClient() override { return &m_client; }
  void SetPendingDocument(const CString& kind, const CString& name) override;
  CString GetSearchText() override { return m_strSearchText; }
  IQVViewerAutomation* GetViewerAutomation() override { return m_pAutomation; }
  CString GetDataPath() override { return kData; }
  CString GetGuiPath() override { return kGui; }

  // As the main frame does: the world of the frame and of the panes.
  void SetWorld(int world);

  // ---- Set by the tests ----
  IQVContentServer* m_pServer = nullptr;
  IQVViewerAutomation* m_pAutomation = nullptr;
  std::vector<LONG> m_typeIds;
  int m_nWorld = 0;
  BOOL m_bDebug = FALSE;
  BOOL m_bCancelled = FALSE;
  CString m_strSearchText;

  // ---- Recorded ----
  std::vector<UINT> m_statuses;
  std::vector<FrameNote> m_notes;
  std::vector<std::string> m_pending;  // "kind|name"
  int m_nTableRequests = 0;

  CQVSkin m_skin;
  CQVSearchClient m_client;
  CWnd m_leftParent;
  CWnd m_rightParent;
  CQVNavPanes m_panes;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The frame lives in the test, not on the heap.
  void PostNcDestroy() override {}
};

class PanesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the panels (left 250 x 400, right 230 x 400) and skins them.
  void CreatePanes();
  // A new record: title, IDL, IdArticle, type index, flags.
  static CQVDocRef* Record(const char* title, LONG idl, LONG idArticle, int type, LONG flags);
  // The entries of a list as "kind:level:text" with the markup of titles
  // and documents as the list holds it stripped to its text.
  static std::vector<std::string> Lines(const CQVResultList& list);
  // The titles of an array's records ("Ghost" for placeholders, "-" for
  // empty slots).
  static std::vector<std::string> Titles(const CQVDocRefArray& records);
  static void Pump() { qv::testkit::run_until_idle(); }
  // A PNG of the screen into the folder the environment variable
  // QV_PANES_SCREENSHOTS names (nothing without it), for looking at.
  static void SaveScreenshot(const char* name);

  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  std::unique_ptr<CWinThread> m_thread;
  std::unique_ptr<CPanesHostFrame> m_frame;
  CQVDocRefArray m_records;
  bool m_com = false;
};

}  // namespace qv::panes::test
