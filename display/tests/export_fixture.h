#pragma once
// What the copy, basket and printing tests share: a prefix with the sample
// installation's registry, skins, resources and shared components (the
// rich-text control and its filter), the virtual clock and the test face;
// a test owner standing for the main frame; a renderer whose copy text and
// pages the tests set; and the outside readers (unrtf, poppler's tools).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/CQVArticleExport.h"
#include "display/IQVExportOwner.h"
#include "interfaces/IQVHabilleur.h"
#include "kernel/test_prefix.h"
#include "mfc/CWnd.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace qv::display::test {

extern const char kVorna[];     // the product folder
extern const char kDataPath[];  // its data folder (display_fixture.cpp)

// A renderer whose copy text and pages the test sets. Each page is white
// with a mark: a 40 x 40 square at (10, 10) whose red level is 10 x page.
class PageRenderer : public IQVHabilleur {
 public:
  PageRenderer() = default;
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override;
  HRESULT GetTypeInfoCount(UINT* n) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT SetItemDescription(IQVItemDescription*) override { return S_OK; }
  HRESULT SetSoundManager(IQVSoundManager*) override { return S_OK; }
  HRESULT Unused09() override { return E_NOTIMPL; }
  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT SetRegistryKey(BSTR) override { return S_OK; }
  HRESULT CreateWindowAtl(LONG, HWND, SHORT, SHORT, SHORT, SHORT) override { return E_NOTIMPL; }
  HRESULT ResizeWindow(SHORT*, SHORT*, SHORT*, SHORT*) override { return E_NOTIMPL; }
  HRESULT UpdateLayout() override { return S_OK; }
  HRESULT LoadDocument(BSTR) override { return S_OK; }
  HRESULT SetBrowser(IQVViewerAutomation*) override { return S_OK; }
  HRESULT SetTitle(BSTR) override { return S_OK; }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT Unused19() override { return E_NOTIMPL; }
  HRESULT SetContentServer(IQVContentServer*) override { return S_OK; }
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT GetCopyText(BSTR* text) override;
  HRESULT GetPreferredSize(LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT DrawPage(HDC dc, LONG page, LONG width, LONG height) override;
  HRESULT GetPageCount(LONG width, LONG height, LONG* count) override;
  HRESULT Unused26() override { return E_NOTIMPL; }
  HRESULT RefreshOptions() override { return S_OK; }

  // What the test sets.
  HRESULT copyResult = S_OK;
  CString copyText;
  HRESULT drawResult = S_OK;
  LONG pages = 1;
  std::function<void(LONG page)> onDraw;  // called as a page is drawn
  bool spill = false;  // also paints green outside its page, on every side
  bool background = true;  // paints its page white before its marks
  // What it was asked.
  std::vector<LONG> drawn;
  int living = 1;

 private:
  ULONG m_refs = 1;
};

// The main frame for the tests: a top-level window that answers the
// clipboard's rendering requests through the export object.
class TestOwner : public CWnd, public IQVExportOwner {
 public:
  TestOwner();
  ~TestOwner() override;
  BOOL Make();

  CWnd* GetMainWindow() override { return this; }
  IQVHabilleur* GetCentralRenderer() override { return central; }
  CSize GetCentralViewSize() override { return viewSize; }
  BOOL GetLightViewer(IQVHabilleur** renderer, CRect* rect, CString* legend) override;
  IQVExportList* GetResultsList() override { return results; }
  IQVExportList* GetMapDocList() override { return paths; }
  IQVExportList* GetOutline() override { return outline; }
  int GetWorld() override { return world; }
  int GetSearchMode() override { return 0; }
  CString GetDataPath() override { return kDataPath; }

  CQVArticleExport* exporter = nullptr;
  IQVHabilleur* central = nullptr;
  CSize viewSize{200, 150};
  BOOL hasLight = FALSE;
  IQVHabilleur* light = nullptr;
  CRect lightRect{0, 0, 120, 80};
  CString legend;
  IQVExportList* results = nullptr;
  IQVExportList* paths = nullptr;
  IQVExportList* outline = nullptr;
  int world = 0;
  std::vector<UINT> renderRequests;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A list that paginates its markup into a fixed number of pages.
class TestList : public IQVExportList {
 public:
  int GetItemCount() override { return items; }
  CString GetHtmlText() override { return html; }
  void PreparePrint(int, int, int* pPageCount, CString markup) override {
    prepared = markup;
    *pPageCount = pages;
  }
  void DrawPrintPage(HDC hdc, int page, int, int) override;
  int items = 3;
  int pages = 2;
  CString html = "<B>entry</B><BR>";
  CString prepared;
};

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Answers the modal windows that open, one action each, in order: each
  // gets the window.
  void Answer(std::vector<std::function<void(HWND)>> actions);
  // Host path of a Windows path of the prefix.
  std::filesystem::path Host(const std::string& windowsPath) const { return m_prefix->host(windowsPath); }
  // The PDF a print job wrote (empty path when none).
  std::filesystem::path PdfOf(const std::string& title) const;

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  std::unique_ptr<CQVSkin> m_skin;
  std::unique_ptr<TestOwner> m_owner;
  std::unique_ptr<CQVArticleExport> m_export;
  PageRenderer m_renderer;
  HMODULE m_resources = nullptr;
  int m_modalCount = 0;
};

// Runs a program; its standard output, or "" when it failed.
std::string RunProgram(const std::string& command);
bool HaveProgram(const char* name);
// Reads a PNG (RGB); false when it cannot be read.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
bool ReadPng(const std::filesystem::path& path, Image& image);

}  // namespace qv::display::test
