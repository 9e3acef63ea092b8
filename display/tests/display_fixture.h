#pragma once
// What the central view's and the served object's tests share: the sample
// installation copied once into a test prefix (registry, base, media,
// components, resources, skins), the content server opened on its base,
// the virtual clock, the silent sound output and the fixed-metric test
// face; and a test frame that stands for the main frame and the
// application (IQVDisplayHost) and records what the view and the served
// object tell it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "com/comptr.h"
#include "display/IQVDisplayHost.h"
#include "docref/QVDocRef.h"
#include "interfaces/IQVContentServer.h"
#include "interfaces/IQVSoundManager.h"
#include "kernel/test_prefix.h"
#include "mfc/afxwin.h"
#include "testkit/testkit.h"

namespace qv::display::test {

using qv::com::ComPtr;

// The prefix, the resource library and the content server for the whole
// test program.
class DisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
  static DisplayEnvironment& Get();

  IQVContentServer* Server() const { return m_server.get(); }
  const qv::ScopedTestPrefix& Prefix() const { return *m_prefix; }
  // The id of a type word (0 when unknown) and of a type index.
  LONG TypeId(const char* word) const;
  LONG TypeIdOfIndex(int index) const { return index >= 0 && index < 70 ? m_typeIds[index] : 0; }

 private:
  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  ComPtr<IQVContentServer> m_server;
  HMODULE m_resources = nullptr;
  LONG m_typeIds[70] = {};
};

// The data folder of the sample installation (Windows form).
extern const char kDataPath[];

// A message the frame received (notification, registered message...).
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT notifyId = 0;  // WM_NOTIFY: the header's id and code
  int notifyCode = 0;
};

// The main frame and the application for the tests.
class TestFrame : public CWnd, public IQVDisplayHost {
 public:
  TestFrame();
  ~TestFrame() override;
  BOOL Make(int width, int height);

  // ---- IQVDisplayHost ----
  IQVContentServer* GetContentServer() override { return m_server; }
  IQVSoundManager* GetSoundManager() override { return m_sound.get(); }
  LONG GetTypeId(int index) override { return DisplayEnvironment::Get().TypeIdOfIndex(index); }
  BOOL IsDebug() override { return m_bDebug; }
  void SetStatusCode(UINT code) override { statuses.push_back(code); }
  CString GetDataPath() override { return kDataPath; }
  CString GetAnalysedForm2() override { return m_strForm2; }
  CString GetSearchFieldText() override { return m_strField; }
  BOOL IsSearchCancelled() override { return m_bSearchCancelled; }
  void SetAssociatedSource(LONG id, IQVResultSet* set) override;
  CWnd* GetMainFrame() override { return this; }
  void SetPendingHypertext(const CString& reference, LONG a, LONG b) override;
  void SetFullTextRequest(const CString& text) override { fullText = text; }
  void SetBranchRequest(const CString& key) override { branch = key; }
  void SetPendingDocument(const CString& type, const CString& reference) override;
  BOOL GetDef(LONG id, LONG target, BOOL medical) override;
  void InitSound() override { ++initSounds; }
  void SetStatusText(const CString& text) override { statusText = text; }
  void SetDocumentTitle(const CString& text) override { documentTitle = text; }
  void SetCommandTarget(const CString& target) override { commandTarget = target; }
  CWnd* SetLightViewerLegend(const CString& target, const CString& legend) override;
  void SetPanelDocumentText(const CString& target, const CString& legend) override;

  // What the tests set.
  IQVContentServer* m_server = nullptr;
  ComPtr<IQVSoundManager> m_sound;
  BOOL m_bDebug = FALSE;
  CString m_strForm2;
  CString m_strField;
  BOOL m_bSearchCancelled = FALSE;
  CWnd* m_pLightViewer = nullptr;  // a window standing for the light viewer
  int m_nGrowBy = 0;               // WM_RESIZEFRAME grows the frame by this
  LONG m_nContextCommand = 0;      // the answer to WM_POPUPCONTEXTMENU

  // What the frame was told.
  std::vector<UINT> statuses;
  std::vector<Received> received;
  std::vector<CString> titles;  // WM_USER_CHANGETITLE
  CString fullText, branch, statusText, documentTitle, commandTarget;
  CString hypertext, pendingType, pendingReference, legendTarget, legendText;
  LONG hypertextA = 0, hypertextB = 0, associatedId = 0;
  int initSounds = 0, associatedCalls = 0, resizes = 0;
  // Modal boxes shown (each answered with Enter), by their window.
  std::vector<HWND> boxes;
  std::vector<LONG> defs;  // id, target, medical per GetDef

  // The messages of one kind received (registered numbers included).
  std::vector<Received> Of(UINT message) const;
  // The WM_NOTIFY codes received with an id.
  std::vector<int> NotifyCodes(UINT id) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Test helpers.
class Bstr {
 public:
  explicit Bstr(const CString& text) : m_b(text.AllocSysString()) {}
  Bstr() = default;
  ~Bstr() { SysFreeString(m_b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return m_b; }
  BSTR* put() {
    SysFreeString(m_b);
    m_b = nullptr;
    return &m_b;
  }
  CString Text() const { return m_b ? CString(m_b, static_cast<int>(SysStringLen(m_b))) : CString(); }

 private:
  BSTR m_b = nullptr;
};

// A reference of the sample base: IDL, IdArticle, base of a type word, flags.
CQVDocRef Ref(LONG idl, LONG idArticle, const char* type, LONG flags = 0, const char* label = "");
// The child windows of a window (direct children).
std::vector<HWND> Children(HWND parent);
// Number of pixels of colour c in a window's client area.
int CountPixels(HWND hwnd, COLORREF c);
// Writes a screenshot of a window to <build>/screenshots/<name>.png.
void SaveScreenshot(HWND hwnd, const std::string& name);

}  // namespace qv::display::test
