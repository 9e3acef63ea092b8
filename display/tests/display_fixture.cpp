/*
 * Prepares one simulated Windows installation with an open content base for the whole test run,
 * and gives the tests a main frame that records what reaches it. The environment comes first: it
 * registers the message ids, starts COM and opens the base, and each TestFrame takes the server
 * from it. Make then creates the window and names the frame as display host. From there the code
 * under test reaches it in two ways, by direct calls that fill its fields and by window messages
 * that end up in received. The free functions build document references and inspect windows and
 * their pixels.
 */
#include "display_fixture.h"

#include <cstdlib>

#include "com/objbase.h"
#include "dialogs/msgbox.h"
#include "gdi/font.h"
#include "kernel/settings.h"
#include "resource/resource.h"
#include "shell/common/QVConstants.h"
#include "user/winmsg.h"

namespace qv::display::test {

namespace fs = std::filesystem;

const char kDataPath[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\DATA\\";

namespace {

DisplayEnvironment* g_environment = nullptr;

// The initialiser runs before main, so the environment is registered before GoogleTest starts the
// tests. GoogleTest owns and deletes it; g_environment is only a way to reach it.
const bool g_registered = [] {
  g_environment = new DisplayEnvironment;
  ::testing::AddGlobalTestEnvironment(g_environment);
  return true;
}();

fs::path Sample() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : ".") / "sample";
}

const char kResources[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\RES\\QVExplorerVorna2_Res040c.dll";

}  // namespace

DisplayEnvironment& DisplayEnvironment::Get() { return *g_environment; }

void DisplayEnvironment::SetUp() {
  qv::gdi::set_test_font(true);
  // Must be in place before TestFrame::Make creates a sound manager, so the tests make no sound.
  qv::settings::set_override(QVSOUNDMANAGER_OUTPUT_SETTING, "silent");
  m_prefix = std::make_unique<qv::ScopedTestPrefix>();
  const fs::path sample = Sample();
  ASSERT_TRUE(fs::exists(sample / "registry.reg")) << sample << ": build the target qv_sample";
  fs::copy_file(sample / "registry.reg", m_prefix->path() / "registry.reg", fs::copy_options::overwrite_existing);
  fs::copy(sample / "drive_c", m_prefix->path() / "drive_c",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  m_clock = std::make_unique<qv::testkit::VirtualClock>();
  ASSERT_TRUE(RegisterCommonMessages());
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  m_resources = LoadLibraryA(kResources);
  ASSERT_NE(m_resources, nullptr) << "the resource library";
  AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(m_resources));
  ASSERT_EQ(CoCreateInstance(CLSID_QVContentServer, nullptr, CLSCTX_ALL, IID_IQVContentServer, m_server.put_void()),
            S_OK);
  Bstr name("VORNA_MEDICAL");
  ASSERT_EQ(m_server->OpenBase(name, 0, 0), S_OK);
  // m_typeIds runs parallel to g_szDocTypes, with the same index for word and id. The ids are
  // asked from the server, so this comes after the base is open.
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) m_typeIds[i] = TypeId(g_szDocTypes[i]);
}

void DisplayEnvironment::TearDown() {
  // The base is closed and the server released while COM still runs, and the files go last. The
  // test covers a SetUp that stopped before the server was made.
  if (m_server) m_server->CloseBase();
  m_server.reset();
  CoUninitialize();
  m_clock.reset();
  m_prefix.reset();
  qv::settings::clear_override(QVSOUNDMANAGER_OUTPUT_SETTING);
  qv::gdi::set_test_font(false);
}

LONG DisplayEnvironment::TypeId(const char* word) const {
  // Callers get this 0 if the server writes no id.
  LONG id = 0;
  Bstr w(word);
  m_server->GetTypeId(w, &id);
  return id;
}

// ---- The test frame ----

TestFrame::TestFrame() { m_server = DisplayEnvironment::Get().Server(); }

TestFrame::~TestFrame() {
  // The hook set in Make captures this frame and would otherwise be called after its end.
  qv::testkit::on_modal_idle(nullptr);
  // A test may have named another host meanwhile, and that one must stay.
  if (GetDisplayHost() == this) SetDisplayHost(nullptr);
  // The sound manager was given this window in Init, so it ends before the window is destroyed.
  if (m_sound) m_sound->Term();
  m_sound.reset();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL TestFrame::Make(int width, int height) {
  if (!CreateEx(0, nullptr, "Frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, nullptr, nullptr))
    return FALSE;
  SetDisplayHost(this);
  // Message boxes are answered with their first button and counted.
  qv::testkit::on_modal_idle([this] {
    const HWND shown = ::GetActiveWindow();
    if (!shown || shown == m_hWnd) return;
    // The hook runs again and again while a box is open. Comparing with the last entry counts each
    // box once, however often it is answered.
    if (boxes.empty() || boxes.back() != shown) boxes.push_back(shown);
    ::PostMessageA(shown, WM_COMMAND, IDOK, 0);
  });
  // Sound is optional: if the manager cannot be created or initialised, m_sound stays empty and
  // Make still succeeds.
  if (SUCCEEDED(CoCreateInstance(CLSID_QVSoundManager, nullptr, CLSCTX_ALL, IID_IQVSoundManager, m_sound.put_void())) &&
      FAILED(m_sound->Init(m_hWnd, 0, 2)))
    m_sound.reset();
  qv::testkit::run_until_idle();
  return TRUE;
}

void TestFrame::SetAssociatedSource(LONG id, IQVResultSet*) {
  associatedId = id;
  ++associatedCalls;
}

void TestFrame::SetPendingHypertext(const CString& reference, LONG a, LONG b) {
  hypertext = reference;
  hypertextA = a;
  hypertextB = b;
}

void TestFrame::SetPendingDocument(const CString& type, const CString& reference) {
  pendingType = type;
  pendingReference = reference;
}

BOOL TestFrame::GetDef(LONG id, LONG target, BOOL medical) {
  defs.insert(defs.end(), {id, target, static_cast<LONG>(medical)});
  return TRUE;
}

CWnd* TestFrame::SetLightViewerLegend(const CString& target, const CString& legend) {
  // Null tells the caller that there is no light viewer, and the stored legend stays untouched.
  // The legend then goes through SetPanelDocumentText.
  if (!m_pLightViewer) return nullptr;
  legendTarget = target;
  legendText = legend;
  return m_pLightViewer;
}

void TestFrame::SetPanelDocumentText(const CString& target, const CString& legend) {
  legendTarget = target;
  legendText = legend;
}

LRESULT TestFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && lParam) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // The id and code are copied out because the header belongs to the sender and may be gone once
    // this call returns. The stored lParam is not to be followed later.
    received.push_back({message, wParam, lParam, static_cast<UINT>(hdr->idFrom), static_cast<int>(hdr->code)});
    return 0;
  }
  if (message == WM_USER_CHANGETITLE && message) {
    titles.push_back(lParam ? CString(reinterpret_cast<LPCSTR>(lParam)) : CString());
    received.push_back({message, wParam, lParam});
    return 0;
  }
  if (message == WM_RESIZEFRAME && message) {
    ++resizes;
    received.push_back({message, wParam, lParam});
    // Imitates a main frame that answers a resize request by growing: with 30, a frame of 200 by
    // 100 becomes 230 by 130, and its first child is fitted to the new client area.
    if (m_nGrowBy) {
      CRect r;
      GetWindowRect(&r);
      SetWindowPos(nullptr, 0, 0, r.Width() + m_nGrowBy, r.Height() + m_nGrowBy, SWP_NOMOVE | SWP_NOZORDER);
      // The frame lays its view out again.
      if (CWnd* view = GetWindow(GW_CHILD)) {
        CRect client;
        GetClientRect(&client);
        view->MoveWindow(&client, TRUE);
      }
    }
    return 0;
  }
  if (message == WM_POPUPCONTEXTMENU && message) {
    received.push_back({message, wParam, lParam});
    return m_nContextCommand;
  }
  // Ids from 0xC000 up come from RegisterWindowMessage. The messages with an answer of their own
  // are handled above, before this general case can swallow them.
  if (message >= 0xC000 || message == WM_USER + 470 || message == WM_USER + 471) {
    received.push_back({message, wParam, lParam});
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

std::vector<Received> TestFrame::Of(UINT message) const {
  std::vector<Received> out;
  for (const Received& r : received)
    if (r.message == message) out.push_back(r);
  return out;
}

std::vector<int> TestFrame::NotifyCodes(UINT id) const {
  std::vector<int> out;
  // Messages are matched by the wParam they came with, and the codes keep their order of arrival.
  for (const Received& r : received)
    if (r.message == WM_NOTIFY && r.wParam == id) out.push_back(r.notifyCode);
  return out;
}

CQVDocRef Ref(LONG idl, LONG idArticle, const char* type, LONG flags, const char* label) {
  CString text;
  // Builds the bar-separated text that CQVDocRef parses, with the flags in it twice. For example,
  // label "Coeur", ids 42 and 7, flags 1 and a type id of 3 give "Coeur|42|7|1|3|0|1". A bar in
  // the label would shift the fields.
  text.Format("%s|%d|%d|%d|%d|0|%d", label, static_cast<int>(idl), static_cast<int>(idArticle),
              static_cast<int>(flags), static_cast<int>(DisplayEnvironment::Get().TypeId(type)),
              static_cast<int>(flags));
  CQVDocRef ref(text);
  ref.m_strTitle = label;
  return ref;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  // Direct children only, from the top of the z-order down.
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) out.push_back(child);
  return out;
}

int CountPixels(HWND hwnd, COLORREF c) {
  // Starts out empty, so a window without a client rectangle counts 0 pixels.
  RECT r{};
  ::GetClientRect(hwnd, &r);
  int n = 0;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x)
      if (qv::testkit::client_pixel(hwnd, x, y) == c) ++n;
  return n;
}

void SaveScreenshot(HWND hwnd, const std::string& name) {
  const char* binary = std::getenv("QV_BINARY_DIR");
  const fs::path folder = fs::path(binary ? binary : ".") / "screenshots";
  std::error_code ec;
  // With the error code an existing folder or a failure does not throw, so a missing picture never
  // fails a test.
  fs::create_directories(folder, ec);
  qv::testkit::screenshot(hwnd, folder / (name + ".png"));
}

}  // namespace qv::display::test
