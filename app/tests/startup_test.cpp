// Start-up and shut-down of the viewer over a copy of the sample
// installation: the whole road to the shown main window, the update event,
// and the failures that end a start.

#include <sqlite3.h>

#include <fstream>

#include "app/CQVBareFrame.h"
#include "app/CQVSplashWnd.h"
#include "app/QVInstallValues.h"
#include "app/QVUpdateWatcher.h"
#include "dialogs/msgbox.h"
#include "interfaces/IQVContentServer.h"
#include "kernel/settings.h"
#include "kernel/synchapi.h"
#include "kernel/winbase.h"
#include "registry/COXRegistry.h"
#include "resource/resource.h"
#include "shell/common/QVConstants.h"
#include "startup_fixture.h"
#include "user/winuser.h"

namespace qv::app::test {
namespace {

namespace fs = std::filesystem;

CString WindowText(HWND hwnd) {
  char text[256] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// The frame the tests watch: the bare frame, counting what it is told.
class WatchedFrame : public CQVBareFrame {
 public:
  static inline int made = 0;
  static inline CString commandLine;
  static inline bool failCreate = false;
  static IQVAppFrame* Make() {
    ++made;
    return new WatchedFrame;
  }
  void ParseCommandLine(const CString& line) override { commandLine = line; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override { return failCreate ? -1 : CQVBareFrame::OnCreate(cs); }
};

class Startup : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    WatchedFrame::made = 0;
    WatchedFrame::commandLine = "<none>";
    WatchedFrame::failCreate = false;
    m_previous = QVSetMainFrameFactory(&WatchedFrame::Make);
  }
  void TearDown() override {
    StartupTest::TearDown();
    QVSetMainFrameFactory(m_previous);
  }
  fs::path Host(const std::string& windows) const { return m_prefix->host(windows); }
  QVMainFrameFactory m_previous = nullptr;
};

// The whole road: one visible main window titled with string 128, the
// splash gone, both registration requests done and cleared, the cache
// emptied as the installation asks, every type id mapped; the update event
// then closes the window and shut-down releases everything.
TEST_F(Startup, RunsToTheMainWindowAndEndsOnTheUpdateEvent) {
  const std::string cache = std::string(kDataPath) + "cache\\";
  m_prefix->write(cache + "~vignette1.jpg", "x");
  fs::create_directories(Host(cache + "empty"));
  m_prefix->write(cache + "full\\kept.txt", "kept");
  // The text-drawing component's class, unregistered: the shared pass
  // registers it again from its library.
  const char kQVTextKey[] = "SOFTWARE\\Classes\\CLSID\\{6EA4AF70-AE50-4382-9475-D09DF4170AC9}";
  DeleteKey(kQVTextKey);
  ASSERT_EQ("", ReadString((std::string(kQVTextKey) + "\\InprocServer32").c_str(), ""));

  ASSERT_TRUE(Start("-f Coeur"));
  ASSERT_NE(nullptr, m_app->m_pMainWnd);
  const HWND main = m_app->m_pMainWnd->GetSafeHwnd();
  const std::vector<HWND> shown = VisibleTopLevelWindows();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(main, shown[0]);
  CString title;
  title.LoadString(128);
  EXPECT_FALSE(title.IsEmpty());
  EXPECT_EQ(title, WindowText(main));
  EXPECT_EQ(1, WatchedFrame::made);
  EXPECT_EQ(CString("-f Coeur"), WatchedFrame::commandLine);

  EXPECT_EQ(std::string(kSharedBin) + "QVText.dll",
            ReadString((std::string(kQVTextKey) + "\\InprocServer32").c_str(), ""));
  EXPECT_EQ(0u, ReadDword(QV_KEY_SHARED, QV_VAL_REGISTER_DLL3));
  EXPECT_EQ(0u, ReadDword(QV_KEY_PRODUCT, QV_VAL_REGISTER_DLL));
  EXPECT_FALSE(fs::exists(Host(cache + "~vignette1.jpg")));
  EXPECT_FALSE(fs::exists(Host(cache + "empty")));
  EXPECT_TRUE(fs::exists(Host(cache + "full\\kept.txt")));

  ASSERT_NE(nullptr, m_app->GetContentServer());
  ASSERT_EQ(QV_DOCTYPE_COUNT, m_app->m_typeIds.GetSize());
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) EXPECT_NE(0, m_app->GetTypeId(i)) << g_szDocTypes[i];
  EXPECT_NE(nullptr, m_app->GetSoundManager());
  EXPECT_EQ(CString(kDataPath), g_strDataPath);
  EXPECT_EQ(500, g_nMaxRes);
  EXPECT_EQ(CString(kSharedBin), g_strSharedBinPath);

  // Status texts reach the frame; a number that is no status clears it.
  auto* frame = static_cast<WatchedFrame*>(m_app->GetAppFrame());
  m_app->SetStatusCode(V2_ISREADY);
  CString ready;
  ready.LoadString(61702);
  EXPECT_EQ(ready, frame->GetStatusText());
  m_app->SetStatusCode(V2_ISREADY + 1000);
  EXPECT_EQ(CString(), frame->GetStatusText());

  m_prefix->write(cache + "~vignette2.jpg", "x");
  SignalUpdateFromAnotherThread();
  EXPECT_EQ(0, RunLoop());
  EXPECT_FALSE(::IsWindow(main));
  EXPECT_EQ(nullptr, m_app->GetContentServer());
  EXPECT_EQ(nullptr, m_app->GetSoundManager());
  EXPECT_EQ(nullptr, m_app->m_hResourceLibrary);
  EXPECT_FALSE(fs::exists(Host(cache + "~vignette2.jpg")));
  EXPECT_TRUE(qv::dialogs::answered_message_boxes().empty());
}

// A signal that comes while start-up runs is kept and closes the viewer as
// soon as its main window exists.
TEST_F(Startup, AnUpdateDuringStartUpClosesTheViewerOnceItsWindowExists) {
  HANDLE event = ::CreateEventA(nullptr, TRUE, TRUE, QV_UPDATE_EVENT_NAME);
  ASSERT_TRUE(Start());
  EXPECT_EQ(0, RunLoop());
  EXPECT_EQ(nullptr, m_app->GetContentServer());
  ::CloseHandle(event);
}

// Registry settings that change the road: maximised, Debug, no requests.
TEST_F(Startup, SettingsOfTheInstallation) {
  {
    COXRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_ALL_ACCESS));
    reg.SetDWORDValue(QV_VAL_MAX_SIZE, 1);
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_ALL_ACCESS));
    reg.SetDWORDValue(QV_VAL_DEBUG, 3);
    reg.SetStringValue(QV_VAL_MAX_RES, "12x");
    reg.SetStringValue(QV_VAL_GUI_PATH, "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\GUI");
  }
  ASSERT_TRUE(Start());
  EXPECT_TRUE(m_app->m_pMainWnd->IsZoomed());
  EXPECT_TRUE(m_app->IsDebug());
  EXPECT_EQ(12, g_nMaxRes);
  // A folder read without its separator gets one.
  EXPECT_EQ(CString("C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\GUI\\"), g_strGuiPath);
}

// No registry at all: every value takes its default, the resource library
// (a bare name) is not found, and the start ends before any window with a
// message in both languages; the flags cannot be cleared.
TEST_F(Startup, NoRegistryAtAll) {
  std::ofstream(m_prefix->path() / "registry.reg", std::ios::trunc) << "REGEDIT4\n";
  EXPECT_FALSE(Start());
  EXPECT_EQ(CString(QV_DEFAULT_BIN_PATH), g_strBinPath);
  EXPECT_EQ(CString(QV_DEFAULT_DATA_PATH), g_strDataPath);
  EXPECT_EQ(CString(), g_strSharedBinPath);
  EXPECT_EQ(500, g_nMaxRes);
  EXPECT_EQ(CString("QVExplorerVorna2_Res040c.dll"), m_app->GetResourceLibraryPath());
  const auto boxes = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_NE(std::string::npos, boxes[0].text.find("QVExplorerVorna2_Res040c.dll"));
  EXPECT_NE(std::string::npos, boxes[0].text.find("could not be loaded"));
  EXPECT_NE(std::string::npos, boxes[0].text.find("Impossible de charger"));
  EXPECT_TRUE(VisibleTopLevelWindows().empty());
  EXPECT_EQ(static_cast<DWORD>(-1), ReadDword(QV_KEY_PRODUCT, QV_VAL_REGISTER_DLL));
  EXPECT_EQ(0, WatchedFrame::made);
}

// The resource library missing: no window at all, the bilingual message
// names the library, and the failure is logged.
TEST_F(Startup, NoResourceLibrary) {
  for (const auto& entry : fs::directory_iterator(Host(kResPath))) fs::remove(entry.path());
  EXPECT_FALSE(Start());
  const auto boxes = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_NE(std::string::npos, boxes[0].text.find("RES\\QVExplorerVorna2_Res040c.dll")) << boxes[0].text;
  EXPECT_EQ(CString("QVExplorerVorna2"), CString(boxes[0].caption.c_str()));
  EXPECT_TRUE(VisibleTopLevelWindows().empty());
  EXPECT_EQ(0, WatchedFrame::made);
  EXPECT_EQ(nullptr, m_app->m_hResourceLibrary);
}

// No content server: a silent end, the splash gone.
TEST_F(Startup, NoContentServer) {
  qv::settings::set_override(QVCONTENTSERVER_FAIL_SETTING, "1");
  EXPECT_FALSE(Start());
  EXPECT_TRUE(qv::dialogs::answered_message_boxes().empty());
  EXPECT_TRUE(VisibleTopLevelWindows().empty());
  EXPECT_EQ(0, WatchedFrame::made);
}

// A frame whose window cannot be made ends the start cleanly.
TEST_F(Startup, AFrameThatCannotBeCreated) {
  WatchedFrame::failCreate = true;
  EXPECT_FALSE(Start());
  EXPECT_EQ(1, WatchedFrame::made);
  EXPECT_EQ(nullptr, m_app->m_pMainWnd);
  EXPECT_EQ(nullptr, m_app->GetAppFrame());
  EXPECT_TRUE(VisibleTopLevelWindows().empty());
}

// One type word the base does not know: its id is 0, the others are mapped.
TEST_F(Startup, OneTypeIdFailing) {
  sqlite3* db = nullptr;
  const fs::path base = Host(std::string(kDataPath) + "VORNA_MEDICAL.qvdb");
  ASSERT_EQ(SQLITE_OK, sqlite3_open(base.c_str(), &db));
  ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "UPDATE types SET word = 'RETIRE' WHERE word = 'QTVR'", nullptr, nullptr,
                                    nullptr));
  sqlite3_close(db);
  ASSERT_TRUE(Start());
  int zeros = 0;
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) zeros += m_app->GetTypeId(i) == 0;
  EXPECT_EQ(1, zeros);
  EXPECT_EQ(0, m_app->GetTypeId(34));  // "QTVR"
  EXPECT_NE(0, m_app->GetTypeId(35));
}

// A request without the shared program folder registers nothing (not the
// current folder's libraries) and stays for the next start.
TEST_F(Startup, NoSharedFolderKeepsTheRequest) {
  {
    COXRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, KEY_ALL_ACCESS));
    reg.DeleteValue(QV_VAL_BIN_PATH);
  }
  ASSERT_TRUE(Start());
  EXPECT_EQ(1u, ReadDword(QV_KEY_SHARED, QV_VAL_REGISTER_DLL3));
  EXPECT_EQ(0u, ReadDword(QV_KEY_PRODUCT, QV_VAL_REGISTER_DLL));
}

// The splash: the picture's size, centred, removed by the destructor.
TEST_F(Startup, SplashShowsThePictureCentred) {
  ASSERT_TRUE(AfxWinInit(nullptr, nullptr, nullptr, SW_SHOW));
  m_app->ReadInstallPaths();
  HMODULE res = ::LoadLibraryA((std::string(kResPath) + "QVExplorerVorna2_Res040c.dll").c_str());
  ASSERT_NE(nullptr, res);
  AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(res));
  {
    CQVSplashWnd splash;
    splash.Show();
    ASSERT_NE(nullptr, splash.GetSafeHwnd());
    const HWND hwnd = splash.GetSafeHwnd();
    CRect r;
    splash.GetWindowRect(&r);
    EXPECT_EQ(splash.GetPictureSize().cx, r.Width());
    EXPECT_GT(r.Width(), 100);
    EXPECT_EQ((::GetSystemMetrics(SM_CXSCREEN) - r.Width()) / 2, r.left);
    CString title;
    title.LoadString(128);
    EXPECT_EQ(title, WindowText(hwnd));
    // The white tile of the picture is on the screen.
    EXPECT_EQ(RGB(255, 255, 255), qv::testkit::client_pixel(hwnd, 45, 55));
    splash.Show();  // again: the same window
    EXPECT_EQ(hwnd, splash.GetSafeHwnd());
  }
  EXPECT_TRUE(VisibleTopLevelWindows().empty());
  // Without the picture there is no window.
  fs::remove(Host(std::string(kDataPath) + "GUI\\Ge\\splachscreen.bmp"));
  CQVSplashWnd none;
  none.Show();
  EXPECT_EQ(nullptr, none.GetSafeHwnd());
  AfxSetResourceHandle(nullptr);
  ::FreeLibrary(res);
}

}  // namespace
}  // namespace qv::app::test
