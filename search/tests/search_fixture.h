#pragma once
// What the search tests share: a prefix holding the parts of the sample
// installation they need (made once for the test program), and a real frame
// window that plays the application and the main frame as the search host,
// with scripted answers to the prompts (message boxes and the list dialog
// of the spelling corrections).

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "mfc/CFrameWnd.h"
#include "mfc/CWinThread.h"
#include "navcontrols/CQVResultList.h"
#include "search/IQVSearchHost.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace qv::search::test {

// The installation's paths (Windows-1252).
inline constexpr const char* kData = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\";
inline constexpr const char* kBin = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\bin\\";
inline constexpr const char* kSharedBin = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\";

// The prefix of the test program: the sample registry, skins, resource
// library (its strings loaded by the tests) and tag catalogues; withBase
// adds the base, the content server, the spelling engine and the lexicons.
// Call once, before main runs the tests (a static initializer).
bool UseSearchEnvironment(bool withBase);
const qv::ScopedTestPrefix& Prefix();
// The sample installation's folder.
std::filesystem::path Sample();

// The type id of type index i as the content server gives it.
inline LONG TypeIdOf(int index) { return 1000 + 7 * index; }

class CSearchHostFrame : public CFrameWnd, public IQVSearchHost {
 public:
  CSearchHostFrame();
  ~CSearchHostFrame() override;

  // ---- IQVSearchHost ----
  IQVContentServer* GetContentServer() override { return m_pServer; }
  LONG GetTypeId(int index) override;
  void SetStatusCode(UINT code) override { m_statuses.push_back(code); }
  int GetMaxResults() override { return m_nMaxRes; }
  BOOL IsDebug() override { return m_bDebug; }
  int GetCurrentWorld() override { return m_nWorld; }
  // As the main frame does: each misspelled word, masked, to the spelling
  // engine with the world's lexicon, its suggestions offered in the list
  // dialog (none when the first is empty or the word itself), the picked
  // one put in the lower-cased query.
  CString CorrectSpelling(const CString& query, const CString& misspelled) override;
  BOOL IsSearchCancelled() override { return m_bCancelled; }
  void SetSearchCancelled(BOOL cancelled) override { m_bCancelled = cancelled; }
  void SetQueryText(const CString& text) override { m_queryTexts.push_back(std::string(text)); }
  void SetResultsGrouped(BOOL grouped) override;
  void PlayHomeMovie(const CString& file) override { m_movies.push_back(std::string(file)); }
  CQVSkin* GetSkin() override { return &m_skin; }

  // ---- Set by the tests ----
  IQVContentServer* m_pServer = nullptr;
  std::vector<LONG> m_typeIds;  // 70, TypeIdOf by default
  int m_nMaxRes = 500;
  int m_nWorld = 0;
  BOOL m_bDebug = FALSE;
  BOOL m_bCancelled = FALSE;
  // When set, answers CorrectSpelling instead of the engine and the dialog.
  std::function<CString(const CString& query, const CString& misspelled)> m_correctHook;

  // ---- Recorded ----
  std::vector<UINT> m_statuses;
  std::vector<std::string> m_queryTexts;
  std::vector<std::string> m_movies;
  // Each CorrectSpelling call: "query / misspelled".
  std::vector<std::string> m_corrections;
  // The suggestions each word got, joined by "|".
  std::vector<std::string> m_suggestions;
  CQVResultList m_results;
  CQVSkin m_skin;

 protected:
  // The frame lives in the test, not on the heap.
  void PostNcDestroy() override {}
};

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Answers to the prompts, in order: for a message box 1 (Yes) or 2 (No);
  // for the list dialog the row to pick (1-based) or 0 for its close
  // button. A prompt without an answer left fails the test and is closed.
  void Answer(std::vector<int> answers);
  // What each prompt showed: a box's text, "list:" and the list dialog's
  // title and rows joined by "|", or "plain:" and a plain message box's text
  // (those are closed with OK without taking an answer).
  std::vector<std::string> m_prompts;

  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  std::unique_ptr<CWinThread> m_thread;
  CSearchHostFrame m_frame;

 private:
  std::shared_ptr<std::deque<int>> m_answers = std::make_shared<std::deque<int>>();
};

}  // namespace qv::search::test
