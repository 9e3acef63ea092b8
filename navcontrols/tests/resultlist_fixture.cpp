/*
 * Gives the result list tests surroundings of their own: a temporary prefix filled from the built
 * sample, a virtual clock, a main window and a parent window for the list. SetUp() builds these in
 * order of need, and TearDown() destroys the windows before it lets go of the files. Both windows
 * pass their messages through Record(), which keeps notifications and two registered messages for
 * a test to read with codes() and count(). Other helpers create and paint a list, and turn its
 * coordinates into pointer positions or pixels.
 */
#include "resultlist_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "gdi/font.h"
#include "mfc/CPaintDC.h"
#include "shell/common/QVConstants.h"
#include "textengine/CQVTextEngine.h"

namespace qv::navcontrols::test {

namespace fs = std::filesystem;

namespace {

const char kGui[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\GUI\\";

// With QV_BINARY_DIR unset this is the relative path "sample", looked up from the working
// directory.
fs::path SampleRoot() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : "") / "sample";
}

}  // namespace

std::vector<UINT> Recorder::codes() const {
  std::vector<UINT> out;
  for (const Heard& h : heard)
    if (h.message == WM_NOTIFY) out.push_back(h.code);
  return out;
}

int Recorder::count(UINT message) const {
  int n = 0;
  for (const Heard& h : heard) n += h.message == message;
  return n;
}

// True means the message was kept, and the window procedures then answer 0 without calling their
// base class. A WM_NOTIFY with a null lParam has no header to read and goes on to the base class.
bool Recorder::Record(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    const auto* record = reinterpret_cast<const QV_RESULTLIST_NOTIFY*>(lParam);
    Heard h;
    h.message = message;
    h.wParam = wParam;
    h.lParam = lParam;
    h.from = record->hdr.hwndFrom;
    h.id = record->hdr.idFrom;
    h.code = record->hdr.code;
    // Only the list sends the long record; other senders' headers end here.
    if (h.id == ResultListTest::kListId) {
      h.selection = record->nSelection;
      h.reserved = record->nReserved;
    }
    heard.push_back(h);
    return true;
  }
  // A number that is still 0 would match WM_NULL, hence the test for 0 before the comparison.
  if ((WM_DOHYPERTEXT != 0 && message == WM_DOHYPERTEXT) || (WM_POPUPWITHIDL != 0 && message == WM_POPUPWITHIDL)) {
    Heard h;
    h.message = message;
    h.wParam = wParam;
    h.lParam = lParam;
    if (message == WM_DOHYPERTEXT && lParam) {
      // The text is copied now because the kept lParam is only an address, which may not outlive
      // the call.
      BSTR word = *reinterpret_cast<BSTR*>(lParam);
      h.word = std::string(CString(word));
    }
    heard.push_back(h);
    return true;
  }
  return false;
}

LRESULT SpyParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (Record(message, wParam, lParam)) return 0;
  return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT SpyFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (Record(message, wParam, lParam)) return 0;
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

void ResultListTest::SetUp() {
  qv::gdi::set_test_font(true);
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  const fs::path sample = SampleRoot();
  ASSERT_TRUE(fs::exists(sample / "registry.reg")) << sample << ": build the target qv_sample";
  fs::copy_file(sample / "registry.reg", m_prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  for (const char* folder : {"skins", "EN"}) {
    // host() gives the folder's place under the prefix; the same relative path under the sample is
    // the source, so both trees must have one layout.
    fs::path copy = m_prefix->host(std::string(kGui) + folder);
    fs::path original = sample / fs::relative(copy, m_prefix->path());
    ASSERT_TRUE(fs::exists(original)) << original;
    fs::create_directories(copy.parent_path());
    fs::copy(original, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  ASSERT_TRUE(RegisterCommonMessages());
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  m_thread = std::make_unique<CWinThread>();
  ASSERT_TRUE(m_frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400)));
  if (m_thread) m_thread->m_pMainWnd = &m_frame;
  ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, m_frame.GetSafeHwnd(),
                                nullptr));
  // The pointer starts away from the windows, so that the first move reaches them.
  qv::testkit::move_to(1, 1);
  qv::testkit::run_until_idle();
}

// GoogleTest also calls this after a fatal failure in SetUp(), hence the tests for a thread or
// window that was never made.
void ResultListTest::TearDown() {
  // Not the main window when it goes, or its end would post the quit message.
  if (m_thread) m_thread->m_pMainWnd = nullptr;
  if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
  if (m_frame.GetSafeHwnd()) m_frame.DestroyWindow();
  qv::testkit::run_until_idle();
  m_thread.reset();
  CWnd::DeleteTempMap();
  m_skin.reset();
  m_clock.reset();
  m_prefix.reset();
  qv::gdi::set_test_font(false);
}

void ResultListTest::CreateList(CQVResultList& list, int w, int h) {
  ASSERT_TRUE(list.Create(nullptr, "Results", WS_CHILD | WS_VISIBLE, CRect(kListX, kListY, kListX + w, kListY + h),
                          &m_parent, kListId));
  qv::testkit::run_until_idle();
}

void ResultListTest::PaintNow(CQVResultList& list) {
  list.Invalidate();
  list.UpdateWindow();
  qv::testkit::run_until_idle();
}

POINT ResultListTest::At(const CQVResultList& list, int x, int y) {
  return qv::testkit::client_point(list.GetSafeHwnd(), x, y);
}

POINT ResultListTest::ItemPoint(const CQVResultList& list, int i) {
  const CRect r = list.GetItem(i)->GetRect();
  // Entry rectangles ignore scrolling, so the offset comes off y: an entry from 34 to 51 in a list
  // scrolled by 34 gives 42 - 34 = 8.
  return At(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2 - list.GetScrollOffset());
}

COLORREF ResultListTest::Pixel(const CQVResultList& list, int x, int y) {
  return qv::testkit::client_pixel(list.GetSafeHwnd(), x, y);
}

CQVSkin& ResultListTest::Skin() {
  // Built at the first call, which must come after SetUp() has copied the skins; the reference
  // holds until TearDown().
  if (!m_skin) m_skin = std::make_unique<CQVSkin>(CString(kGui) + "skins\\défaut");
  return *m_skin;
}

std::string ResultListTest::Markup(const CQVResultList& list, int i) {
  CString text;
  list.GetItem(i)->GetPlainText(text);
  return std::string(text);
}

}  // namespace qv::navcontrols::test
