// The Flash control stand-in loaded as the viewer loads it: registered by
// its library (and by the set-up program), created by class id in a
// container window, driven through its dispatch members, drawing its movie
// and firing FSCommand when a movie button is clicked.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "com/objbase.h"
#include "flash/QVFlashPlayer.h"
#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/COleControlWnd.h"
#include "mfc/COleEventSinkTarget.h"
#include "mfc/afxdisp.h"
#include "mfc/afxwin.h"
#include "registry/winreg.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::testkit;

// Ends in a backslash so that file names can be appended directly.
const char kPlayerFolder[] = "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\bin\\FlashPlayer\\";

// The built sample on the host, found through QV_BINARY_DIR or else under the current directory.
// SetUp copies it into the test's prefix.
fs::path SampleFolder() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : ".") /
         fs::path(u8"sample/drive_c/Program Files/Dalvigne Multimédia/Vorna2/bin/FlashPlayer");
}

// Reads a string value under HKEY_LOCAL_MACHINE; a null name means the key's default value. A
// missing key, a missing value and an empty string all come back as "", which
// ExpectRegistered(false) relies on.
std::string ReadValue(const std::string& key, LPCSTR name) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return {};
  char buffer[512] = {};
  DWORD size = sizeof buffer;
  const LONG rc = RegQueryValueExA(h, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS ? std::string(buffer) : std::string();
}

// The container: receives the control's FSCommand events.
class CTestHost : public CWnd, public COleEventSinkTarget {
 public:
  void OnFSCommand(LPCSTR command, LPCSTR args) { commands.emplace_back(command, args); }
  std::vector<std::pair<std::string, std::string>> commands;
  DECLARE_EVENTSINK_MAP()
};

// 1036 must equal the id given to CreateControl and 150 the event's dispatch id, or OnFSCommand is
// not called. The VTS_BSTR pair must match the handler's two string parameters.
BEGIN_EVENTSINK_MAP(CTestHost, CWnd)
ON_EVENT(CTestHost, 1036, 150, OnFSCommand, VTS_BSTR VTS_BSTR)
END_EVENTSINK_MAP()

class CFlashCtrl : public COleControlWnd {
 public:
  void SetMovie(LPCSTR path) { SetProperty(QVFLASH_DISPID_MOVIE, VT_BSTR, path); }
  void SetScaleMode(LONG mode) { SetProperty(QVFLASH_DISPID_SCALEMODE, VT_I4, mode); }
  void GotoFrame(LONG frame) {
    // InvokeHelper takes variable arguments, so it learns their types only from this byte string,
    // which must agree in number and order with what follows.
    static const BYTE parms[] = VTS_I4;
    InvokeHelper(QVFLASH_DISPID_GOTOFRAME, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, frame);
  }
  void Play() { InvokeHelper(QVFLASH_DISPID_PLAY, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }
  LONG CurrentFrame() {
    // -1 is no frame number, so a call that left the result unwritten would show up in the tests.
    LONG frame = -1;
    InvokeHelper(QVFLASH_DISPID_CURRENTFRAME, DISPATCH_METHOD, VT_I4, &frame, nullptr);
    return frame;
  }
  void SetVariable(LPCSTR name, LPCSTR value) {
    static const BYTE parms[] = VTS_BSTR VTS_BSTR;
    InvokeHelper(QVFLASH_DISPID_SETVARIABLE, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, name, value);
  }
  CString GetVariable(LPCSTR name) {
    static const BYTE parms[] = VTS_BSTR;
    // For VT_BSTR the result pointer must be a CString, which InvokeHelper fills.
    CString value;
    InvokeHelper(QVFLASH_DISPID_GETVARIABLE, DISPATCH_METHOD, VT_BSTR, &value, parms, name);
    return value;
  }
};

// The stage has the size of the control in the drawing test, 400 x 300, so client pixels equal
// stage points. Frame 0 is all red. Frame 4 has a blue square, a green button over x 200 to 300
// and y 100 to 150, and white between them, so each pixel probe tells which element was drawn.
const char kMovie[] =
    "QVMOVIE 1\n"
    "stage 400 300\n"
    "background #FFFFFF\n"
    "rate 10\n"
    "frame 0 label intro\n"
    "  rect 0 0 400 300 fill=#FF0000\n"
    "end\n"
    "frame 4 label page stop\n"
    "  rect 0 0 100 100 fill=#0000FF\n"
    "  button 200 100 100 50 command=clic arg=\"1019\" fill=#00FF00 \"\"\n"
    "  field 0 200 400 100 var=cit \"\"\n"
    "end\n";

// The control refused the call (the wrapper threw).
template <class F>
bool Refused(F call) {
  try {
    call();
  } catch (COleException* e) {
    // MFC exceptions caught by pointer are released with their Delete member. Exceptions of other
    // types pass through and fail the test.
    e->Delete();
    return true;
  }
  return false;
}

class FlashPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The library's host file ends in .so, though Register loads it as QVFlash.dll. Checking here
    // names the target to build instead of failing later in the copy or the load.
    ASSERT_TRUE(fs::exists(SampleFolder() / "QVFlash.so")) << "build the target qv_sample";
    prefix.write(std::string(kPlayerFolder) + "movie.swf", kMovie);
    fs::copy(SampleFolder(), prefix.host(kPlayerFolder),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    AfxEnableControlContainer();
  }
  // gtest calls this before it destroys the fixture, so prefix and clock still exist while COM
  // shuts down.
  void TearDown() override { CoUninitialize(); }

  // Serves both exports, as they share one signature. The library is held just for this call, so
  // CreateControl later has to find the class through the registry. A missing library or export
  // gives E_FAIL.
  HRESULT Register(const char* entry) {
    HMODULE lib = LoadLibraryA((std::string(kPlayerFolder) + "QVFlash.dll").c_str());
    if (!lib) return E_FAIL;
    auto proc = reinterpret_cast<LPFNDLLREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(lib, entry)));
    const HRESULT hr = proc ? proc() : E_FAIL;
    FreeLibrary(lib);
    return hr;
  }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
};

// The keys the viewer's Flash check reads: the ProgID's class, the version
// under Active Setup (8 or later) and a library that is not swflash.ocx.
void ExpectRegistered(bool registered) {
  const std::string clsid = ReadValue("SOFTWARE\\Classes\\ShockwaveFlash.ShockwaveFlash\\CLSID", nullptr);
  if (!registered) {
    EXPECT_EQ(clsid, "");
    EXPECT_EQ(ReadValue("SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\" +
                            qv::com::GuidToString(CLSID_QVFlashPlayer),
                        "Version"),
              "");
    return;
  }
  EXPECT_EQ(clsid, qv::com::GuidToString(CLSID_QVFlashPlayer));
  // The key is built from the class id read through the ProgID, so the entries are checked as one
  // chain.
  const std::string version = ReadValue("SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\" + clsid, "Version");
  EXPECT_EQ(version, QVFLASH_VERSION);
  // atoi stops at the first character that is no digit, so this compares the major number.
  EXPECT_GE(std::atoi(version.c_str()), 8);
  const std::string library = ReadValue("SOFTWARE\\Classes\\CLSID\\" + clsid + "\\InprocServer32", nullptr);
  EXPECT_NE(library.find("QVFlash.dll"), std::string::npos) << library;
  EXPECT_EQ(library.find("swflash.ocx"), std::string::npos);
}

TEST_F(FlashPlayer, RegistersTheKeysTheFlashCheckReads) {
  ExpectRegistered(false);
  ASSERT_EQ(Register("DllRegisterServer"), S_OK);
  ExpectRegistered(true);
  ASSERT_EQ(Register("DllUnregisterServer"), S_OK);
  ExpectRegistered(false);
}

// The set-up program registers the control with "/Q" and refuses anything
// else.
TEST_F(FlashPlayer, SetupProgramRegistersSilently) {
  const std::string program = prefix.host(std::string(kPlayerFolder) + "Setup").string();
  // The program runs as a separate process, so QV_PREFIX points it at this test's prefix. The
  // single quotes hold together paths with spaces.
  const std::string env = "QV_PREFIX='" + prefix.path().string() + "' ";
  EXPECT_NE(std::system((env + "'" + program + "' /X 2>/dev/null").c_str()), 0);
  // The refused run must leave the registry untouched, which can be seen only before the accepted
  // run.
  ExpectRegistered(false);
  EXPECT_EQ(std::system((env + "'" + program + "' /q").c_str()), 0);
  ExpectRegistered(true);
}

TEST_F(FlashPlayer, DrawsItsMovieAndFiresFSCommand) {
  ASSERT_EQ(Register("DllRegisterServer"), S_OK);
  CLSID clsid{};
  ASSERT_EQ(CLSIDFromProgID(u"ShockwaveFlash.ShockwaveFlash", &clsid), S_OK);
  CTestHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
  {
    // This block ends the control's life before the host window is destroyed.
    CFlashCtrl flash;
    ASSERT_TRUE(flash.CreateControl(clsid, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &host, 1036));
    flash.SetMovie((std::string(kPlayerFolder) + "movie.swf").c_str());
    run_until_idle();
    EXPECT_EQ(client_pixel(flash.m_hWnd, 200, 150), RGB(255, 0, 0));
    // Playing stops on the stop frame.
    flash.Play();
    // At ten frames a second, frame 4 is due after about 400 ms; 1000 ms leaves time to run past
    // it if the stop did not hold.
    advance(1000);
    run_until_idle();
    EXPECT_EQ(flash.CurrentFrame(), 4);
    EXPECT_EQ(client_pixel(flash.m_hWnd, 50, 50), RGB(0, 0, 255));
    EXPECT_EQ(client_pixel(flash.m_hWnd, 250, 125), RGB(0, 255, 0));
    EXPECT_EQ(client_pixel(flash.m_hWnd, 350, 50), RGB(255, 255, 255));
    // A click on the button: FSCommand with its argument; elsewhere nothing.
    const POINT button = client_point(flash.m_hWnd, 250, 125);
    click(button.x, button.y);
    // (350, 50) lies outside the button, so this click must add nothing to the one command counted
    // below.
    const POINT off = client_point(flash.m_hWnd, 350, 50);
    click(off.x, off.y);
    run_until_idle();
    // ASSERT, since commands[0] is read next.
    ASSERT_EQ(host.commands.size(), 1u);
    EXPECT_EQ(host.commands[0].first, "clic");
    EXPECT_EQ(host.commands[0].second, "1019");
    // Going to a frame, a variable, the scale mode's range.
    flash.GotoFrame(0);
    EXPECT_EQ(flash.CurrentFrame(), 0);
    // The markup must come back unchanged, although frame 0 has no field showing cit.
    flash.SetVariable("cit", "<B>x</B>");
    EXPECT_EQ(flash.GetVariable("cit"), "<B>x</B>");
    EXPECT_TRUE(Refused([&] { flash.SetScaleMode(7); }));
    flash.SetScaleMode(2);
    // A movie that cannot be read fails.
    EXPECT_TRUE(Refused([&] { flash.SetMovie("C:\\nowhere.swf"); }));
    flash.DestroyWindow();
  }
  host.DestroyWindow();
}

TEST_F(FlashPlayer, FailureSettingRefusesCreation) {
  // Registered first, so that the refusal comes from the setting and not from an unknown class.
  ASSERT_EQ(Register("DllRegisterServer"), S_OK);
  qv::settings::set_override(QVFLASH_FAIL_SETTING, "1");
  CTestHost host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "Host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CFlashCtrl flash;
  // EXPECT rather than ASSERT, so a failed check still reaches clear_override.
  EXPECT_FALSE(flash.CreateControl(CLSID_QVFlashPlayer, "", WS_CHILD, CRect(0, 0, 10, 10), &host, 1036));
  // A refused creation must leave no child window in the host.
  EXPECT_EQ(::GetWindow(host.m_hWnd, GW_CHILD), nullptr);
  qv::settings::clear_override(QVFLASH_FAIL_SETTING);
  host.DestroyWindow();
}

}  // namespace
