/*
 * Gives each list test the surroundings it needs and records what the list tells its parent. SetUp
 * writes the GUI folder into the registry before the test body can construct a list, then starts
 * the clock and creates the parent window that CreateList puts the list in. Notifications reach
 * SpyParent::WindowProc and are kept in heard in order of arrival. TearDown destroys the window
 * and drains the queue while the clock and the prefix still exist.
 */
#include "list_fixture.h"

#include "gdi/font.h"
#include "mfc/CPaintDC.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "testkit/bmpfile.h"

namespace qv::lists::test {

// The trailing backslash matters: WriteBmp appends the file name directly.
const char kGuiFolder[] = "C:\\Listes\\Gui\\";

std::vector<UINT> SpyParent::codes() const {
  std::vector<UINT> out;
  for (const Heard& h : heard) out.push_back(h.message == WM_NOTIFY ? h.code : h.message);
  return out;
}

LRESULT SpyParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    Heard h{message, wParam, hdr->code, hdr->hwndFrom, hdr->idFrom, 0, 0};
    // The cast to the larger structure is made for this code alone; for other notifications
    // position stays 0.
    if (hdr->code == QVLN_ITEMDROPPED) h.position = reinterpret_cast<const QV_LIST_DROPPED*>(lParam)->position;
    heard.push_back(h);
    return 0;
  }
  if (message == QVLM_DRAGOUT) {
    const auto* item = reinterpret_cast<const QV_LIST_ITEM*>(lParam);
    heard.push_back(Heard{message, wParam, 0, nullptr, 0, 0, item ? item->data : -1});
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

HRESULT FakeRenderer::DrawText(HDC, BSTR text, LONG, LONG, LONG, LONG) {
  drawn.push_back(std::string(CString(text)));
  return S_OK;
}

void ListTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  ASSERT_TRUE(RegisterCommonMessages());
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\vorna\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // sizeof counts the terminating zero, which REG_SZ data has to include.
  RegSetValueExA(key, QV_VAL_GUI_PATH, 0, REG_SZ, reinterpret_cast<const BYTE*>(kGuiFolder), sizeof kGuiFolder);
  RegCloseKey(key);
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
  qv::testkit::run_until_idle();
}

void ListTest::TearDown() {
  // A test may have destroyed the parent already.
  if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
  qv::testkit::run_until_idle();
  CWnd::DeleteTempMap();
  m_clock.reset();
  m_prefix.reset();
  qv::gdi::set_test_font(false);
}

void ListTest::CreateList(TestList& list, int w, int h, int x, int y) {
  ASSERT_TRUE(list.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(x, y, x + w, y + h), &m_parent, 77));
  qv::testkit::run_until_idle();
}

void ListTest::Fill(CQVList& list, int n) {
  list.SetItemCount(static_cast<UINT>(n));
  // Data is ten times the item number, so 20 identifies "Item 2".
  for (int i = 1; i <= n; ++i) list.AddItem(CString("Item ") + std::to_string(i).c_str(), 0xFF, 0xFF, i * 10,
                                            nullptr, 0, 0);
}

void ListTest::PaintNow(CQVList& list) {
  list.Invalidate();
  list.UpdateWindow();
  qv::testkit::run_until_idle();
}

void ListTest::WriteBmp(const std::string& name, int w, int h, const std::function<COLORREF(int, int)>& pixel) {
  m_prefix->write(std::string(kGuiFolder) + name, qv::testkit::MakeBmp(w, h, pixel));
}

POINT ListTest::RowPoint(const CQVList& list, int row) {
  const RECT* r = list.GetRowRect(row);
  // A row without a rectangle gives -1, -1.
  if (!r) return POINT{-1, -1};
  // Near the left: a cut row runs past the window.
  return qv::testkit::client_point(list.GetSafeHwnd(), r->left + 10, (r->top + r->bottom) / 2);
}

}  // namespace qv::lists::test
