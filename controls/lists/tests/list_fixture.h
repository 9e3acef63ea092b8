#pragma once
// Shared fixture of the list tests: a fresh prefix with the list's registry
// key and GUI folder, the fixed-metric test face, the virtual clock, and a
// visible parent window that records the list's notifications.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "lists/CQVList.h"
#include "qvtext/IQVtexte.h"
#include "testkit/testkit.h"

namespace qv::lists::test {

extern const char kGuiFolder[];

// What the parent heard.
struct Heard {
  UINT message;
  WPARAM wParam;
  UINT code;     // NMHDR code for WM_NOTIFY
  HWND from;     // NMHDR window
  UINT_PTR id;   // NMHDR control id
  int position;  // the dropped item's position (code 1135)
  int dragged;   // data of the dragged item (WM_USER+100)
};

class SpyParent : public CWnd {
 public:
  std::vector<Heard> heard;
  std::vector<UINT> codes() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// A list whose insides the tests can reach.
class TestList : public CQVList {
 public:
  using CQVList::CQVList;
  using CQVList::m_nCurrent;
  using CQVList::m_nTop;
  using CQVList::m_pRenderer;
  using CQVList::m_pScrollBar;
};

// The text-drawing object, scripted: measures with a fixed answer or fails.
class FakeRenderer : public IQVtexte {
 public:
  HRESULT metricsResult = S_OK;
  LONG metricsWidth = 0;  // width answered on success
  std::vector<std::string> drawn;
  ULONG refs = 1;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
#define QV_FAKE_UNUSED(n) \
  HRESULT Unused##n() override { return E_NOTIMPL; }
  QV_FAKE_UNUSED(07) QV_FAKE_UNUSED(09) QV_FAKE_UNUSED(10) QV_FAKE_UNUSED(11) QV_FAKE_UNUSED(12)
  QV_FAKE_UNUSED(13) QV_FAKE_UNUSED(15) QV_FAKE_UNUSED(16) QV_FAKE_UNUSED(17) QV_FAKE_UNUSED(18)
  QV_FAKE_UNUSED(19) QV_FAKE_UNUSED(20) QV_FAKE_UNUSED(21) QV_FAKE_UNUSED(22) QV_FAKE_UNUSED(24)
  QV_FAKE_UNUSED(25) QV_FAKE_UNUSED(26) QV_FAKE_UNUSED(27) QV_FAKE_UNUSED(28) QV_FAKE_UNUSED(29)
  QV_FAKE_UNUSED(30) QV_FAKE_UNUSED(31) QV_FAKE_UNUSED(32) QV_FAKE_UNUSED(33) QV_FAKE_UNUSED(34)
  QV_FAKE_UNUSED(35)
#undef QV_FAKE_UNUSED
  HRESULT SetColor(BYTE, BYTE, BYTE) override { return S_OK; }
  HRESULT SetFont(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, BSTR) override {
    return S_OK;
  }
  HRESULT DrawText(HDC, BSTR text, LONG, LONG, LONG, LONG) override;
  HRESULT GetMetricsLine(HDC, BSTR, LONG, LONG, LONG, LONG, LONG* width, LONG* height) override {
    if (metricsResult != S_OK) {
      *width = 1;  // garbage the list must not use
      return metricsResult;
    }
    *width = metricsWidth;
    *height = 12;
    return S_OK;
  }
  HRESULT SetMode(LONG, LONG) override { return S_OK; }
};

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the list's window (child of the parent at x, y, w x h, id 77).
  void CreateList(TestList& list, int w = 200, int h = 100, int x = 0, int y = 0);
  // Fills a list with "Item 1" .. "Item n" (or the texts given).
  static void Fill(CQVList& list, int n);
  // Paints now.
  static void PaintNow(CQVList& list);
  // Writes a 24-bit BMP into the GUI folder.
  void WriteBmp(const std::string& name, int w, int h, const std::function<COLORREF(int, int)>& pixel);
  // Screen point of the middle of a page row's rectangle.
  static POINT RowPoint(const CQVList& list, int row);

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<qv::testkit::VirtualClock> m_clock;
  SpyParent m_parent;
};

}  // namespace qv::lists::test
