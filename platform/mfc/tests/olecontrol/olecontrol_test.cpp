// Hosting a control by class id: its window, its dispatch members through
// InvokeHelper/GetProperty/SetProperty, its events through the container's
// event sink map, and its release with the windows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com/objbase.h"
#include "kernel/test_prefix.h"
#include "mfc/afxdisp.h"
#include "mfc/afxwin.h"
#include "registry/winreg.h"
#include "testcontrol.h"
#include "testkit/testkit.h"

namespace {

using namespace qv::testkit;

QV_DEFINE_GUID(CLSID_Unregistered, 0x6A3C1E2F, 0x52B4, 0x4C7E, 0x9D, 0x21, 0x3F, 0x0B, 0x7E, 0x55, 0xB0, 0x0F);

constexpr UINT kFlashId = 1036;
constexpr UINT kOtherId = 7;

bool RegisterClassPath(REFCLSID clsid, const std::string& path) {
  std::string sub = "CLSID\\" + qv::com::GuidToString(clsid) + "\\InprocServer32";
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                           static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

// Counts its references; the test sees when the control let it go.
class Witness final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!IsEqualIID(riid, IID_IUnknown)) {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    *ppv = this;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

// A wrapper as the program writes them for its controls.
class CTestCtrl : public COleControlWnd {
 public:
  void SetMovie(LPCSTR path) { SetProperty(kDispMovie, VT_BSTR, path); }
  CString GetMovie() const {
    CString result;
    GetProperty(kDispMovie, VT_BSTR, &result);
    return result;
  }
  LONG Play() {
    LONG plays = 0;
    InvokeHelper(kDispPlay, DISPATCH_METHOD, VT_I4, &plays, nullptr);
    return plays;
  }
  LONG Find(LPCSTR text, VARIANT* start) {
    static BYTE parms[] = VTS_BSTR VTS_PVARIANT;
    LONG position = 0;
    InvokeHelper(kDispFind, DISPATCH_METHOD, VT_I4, &position, parms, text, start);
    return position;
  }
};

struct Event {
  UINT id;
  std::string command;
  std::string args;
};

class CContainer : public CWnd, public COleEventSinkTarget {
 public:
  std::vector<Event> events;
  CWnd* destroyOnEvent = nullptr;  // a control the handler destroys

 protected:
  void OnFSCommand(LPCSTR command, LPCSTR args) {
    events.push_back({kFlashId, command, args});
    if (destroyOnEvent) destroyOnEvent->DestroyWindow();
  }
  BOOL OnOtherCommand(LPCSTR command, LPCSTR args) {
    events.push_back({kOtherId, command, args});
    return TRUE;
  }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CContainer, CWnd)
  ON_EVENT(CContainer, kFlashId, kDispFSCommand, OnFSCommand, VTS_BSTR VTS_BSTR)
  ON_EVENT(CContainer, kOtherId, kDispFSCommand, OnOtherCommand, VTS_BSTR VTS_BSTR)
END_EVENTSINK_MAP()

SCODE ThrownCode(const std::function<void()>& f) {
  try {
    f();
  } catch (COleException* e) {
    SCODE sc = e->m_sc;
    e->Delete();
    return sc;
  }
  return S_OK;
}

// Runs first in the process (the switch cannot be turned off again).
TEST(ControlContainer, CreatingFailsBeforeTheContainerIsEnabled) {
  if (AfxControlContainerEnabled()) GTEST_SKIP() << "enabled by an earlier test of this process";
  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  ASSERT_TRUE(RegisterClassPath(CLSID_QVTestControl, QV_TEST_CONTROL));
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CWnd ctrl;
  EXPECT_FALSE(qv::mfc::CreateControl(ctrl, CLSID_QVTestControl, "", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1));
  EXPECT_EQ(ctrl.m_hWnd, nullptr);
  AfxEnableControlContainer();
  EXPECT_TRUE(qv::mfc::CreateControl(ctrl, CLSID_QVTestControl, "", WS_CHILD, CRect(0, 0, 10, 10), &parent, 1));
  parent.DestroyWindow();
  run_until_idle();
  CoUninitialize();
}

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_TRUE(RegisterClassPath(CLSID_QVTestControl, QV_TEST_CONTROL));
    ASSERT_TRUE(RegisterClassPath(CLSID_QVTestNotAControl, QV_TEST_CONTROL));
    AfxEnableControlContainer();
    ASSERT_TRUE(container.CreateEx(0, nullptr, "container", WS_POPUP | WS_VISIBLE, 40, 50, 300, 200, nullptr,
                                   nullptr));
    run_until_idle();
  }
  void TearDown() override {
    if (container.m_hWnd) container.DestroyWindow();
    run_until_idle();
    CoUninitialize();
  }
  BOOL Create(CWnd& ctrl, REFCLSID clsid, UINT id = kFlashId, const RECT& rect = CRect(20, 30, 120, 90)) {
    return qv::mfc::CreateControl(ctrl, clsid, "", WS_CHILD | WS_VISIBLE, rect, &container, id);
  }

  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  CContainer container;
};

TEST_F(ControlTest, CreatesTheControlsChildWindowAtTheRectangle) {
  CTestCtrl ctrl;
  ASSERT_TRUE(ctrl.CreateControl(CLSID_QVTestControl, "Flash", WS_CHILD | WS_VISIBLE, CRect(20, 30, 120, 90),
                                 &container, kFlashId));
  ASSERT_TRUE(::IsWindow(ctrl.m_hWnd));
  EXPECT_EQ(::GetParent(ctrl.m_hWnd), container.m_hWnd);
  EXPECT_EQ(ctrl.GetDlgCtrlID(), static_cast<int>(kFlashId));
  EXPECT_EQ(CWnd::FromHandlePermanent(ctrl.m_hWnd), &ctrl);
  char name[64] = {};
  ::GetClassNameA(ctrl.m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, TEST_CONTROL_CLASS);
  CString text;
  ctrl.GetWindowText(text);
  EXPECT_STREQ(text, "Flash");
  CRect rect;
  ctrl.GetWindowRect(&rect);
  container.ScreenToClient(&rect);
  EXPECT_EQ(rect, CRect(20, 30, 120, 90));
  EXPECT_NE(ctrl.GetControlUnknown(), nullptr);
  ASSERT_NE(ctrl.GetControlSite(), nullptr);
  EXPECT_EQ(ctrl.GetControlSite()->GetID(), kFlashId);

  // The control paints itself, and repaints with a new colour.
  run_until_idle();
  EXPECT_EQ(client_pixel(ctrl.m_hWnd, 5, 5), RGB(0, 0, 255));
  ctrl.SetProperty(kDispColor, VT_I4, static_cast<LONG>(RGB(255, 0, 0)));
  run_until_idle();
  EXPECT_EQ(client_pixel(ctrl.m_hWnd, 99, 59), RGB(255, 0, 0));
}

TEST_F(ControlTest, CreatedHiddenItShowsOnlyWhenAsked) {
  CTestCtrl ctrl;
  ASSERT_TRUE(qv::mfc::CreateControl(ctrl, CLSID_QVTestControl, "", WS_CHILD, CRect(0, 0, 50, 40), &container,
                                     kFlashId));
  EXPECT_FALSE(ctrl.IsWindowVisible());
  ctrl.ShowWindow(SW_SHOW);
  EXPECT_TRUE(ctrl.IsWindowVisible());
}

TEST_F(ControlTest, PropertiesAndMethodsByDispatchId) {
  CTestCtrl ctrl;
  ASSERT_TRUE(Create(ctrl, CLSID_QVTestControl));

  ctrl.SetMovie("C:\\Movies\\accueil été.swf");
  EXPECT_STREQ(ctrl.GetMovie(), "C:\\Movies\\accueil été.swf");

  ctrl.SetProperty(kDispScaleMode, VT_I4, 2);
  LONG mode = -1;
  ctrl.GetProperty(kDispScaleMode, VT_I4, &mode);
  EXPECT_EQ(mode, 2);
  // A result converts to the type asked for.
  SHORT shortMode = -1;
  ctrl.GetProperty(kDispScaleMode, VT_I2, &shortMode);
  EXPECT_EQ(shortMode, 2);
  CString modeText;
  ctrl.GetProperty(kDispScaleMode, VT_BSTR, &modeText);
  EXPECT_STREQ(modeText, "2");

  BOOL menu = TRUE;
  ctrl.SetProperty(kDispMenu, VT_BOOL, FALSE);
  ctrl.GetProperty(kDispMenu, VT_BOOL, &menu);
  EXPECT_FALSE(menu);
  ctrl.SetProperty(kDispMenu, VT_BOOL, TRUE);
  ctrl.GetProperty(kDispMenu, VT_BOOL, &menu);
  EXPECT_TRUE(menu);

  // A method's return value; a method without a wanted result.
  EXPECT_EQ(ctrl.Play(), 1);
  ctrl.InvokeHelper(kDispPlay, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
  EXPECT_EQ(ctrl.Play(), 3);

  // A by-reference argument the control changes, and the return value.
  VARIANT start;
  VariantInit(&start);
  start.vt = VT_I4;
  start.lVal = 0;
  EXPECT_EQ(ctrl.Find("Movies", &start), 3);
  EXPECT_EQ(start.vt, VT_I4);
  EXPECT_EQ(start.lVal, 9);
  EXPECT_EQ(ctrl.Find("Movies", &start), -1);
  EXPECT_EQ(start.lVal, 9);

  // The whole result as a VARIANT, owned by the caller.
  VARIANT movie;
  VariantInit(&movie);
  ctrl.GetProperty(kDispMovie, VT_VARIANT, &movie);
  EXPECT_EQ(movie.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(movie.bstrVal), 25u);
  VariantClear(&movie);
}

TEST_F(ControlTest, FailuresThrowTheControlsError) {
  CTestCtrl ctrl;
  ASSERT_TRUE(Create(ctrl, CLSID_QVTestControl));
  EXPECT_EQ(ThrownCode([&] { ctrl.SetProperty(kDispScaleMode, VT_I4, 7); }), E_INVALIDARG);
  LONG mode = -1;
  ctrl.GetProperty(kDispScaleMode, VT_I4, &mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(ThrownCode([&] { ctrl.InvokeHelper(999, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }),
            DISP_E_MEMBERNOTFOUND);
  static BYTE tooMany[] = VTS_I4 VTS_I4;
  EXPECT_EQ(ThrownCode([&] { ctrl.InvokeHelper(kDispPlay, DISPATCH_METHOD, VT_EMPTY, nullptr, tooMany, 1, 2); }),
            DISP_E_BADPARAMCOUNT);
  // A text that is no number cannot become one.
  ctrl.SetMovie("home");
  EXPECT_EQ(ThrownCode([&] { ctrl.GetProperty(kDispMovie, VT_I4, &mode); }), DISP_E_TYPEMISMATCH);
  static BYTE unknownCode[] = "\x07";  // VT_DATE is not taken
  EXPECT_EQ(ThrownCode([&] { ctrl.InvokeHelper(kDispPlay, DISPATCH_METHOD, VT_EMPTY, nullptr, unknownCode, 0.0); }),
            DISP_E_BADVARTYPE);
  // A window that hosts no control.
  CTestCtrl none;
  EXPECT_EQ(ThrownCode([&] { none.Play(); }), E_UNEXPECTED);
  EXPECT_EQ(none.GetControlUnknown(), nullptr);
}

TEST_F(ControlTest, AClickDeliversFSCommandToTheContainersHandler) {
  CTestCtrl flash;
  CTestCtrl other;
  ASSERT_TRUE(Create(flash, CLSID_QVTestControl));
  ASSERT_TRUE(Create(other, CLSID_QVTestControl, kOtherId, CRect(150, 30, 250, 90)));
  flash.SetProperty(kDispCommand, VT_BSTR, "aide");
  other.SetProperty(kDispCommand, VT_BSTR, "menu é");

  POINT p = client_point(flash.m_hWnd, 12, 7);
  click(p.x, p.y);
  ASSERT_EQ(container.events.size(), 1u);
  EXPECT_EQ(container.events[0].id, kFlashId);
  EXPECT_EQ(container.events[0].command, "aide");
  EXPECT_EQ(container.events[0].args, "12,7");

  p = client_point(other.m_hWnd, 3, 40);
  click(p.x, p.y);
  ASSERT_EQ(container.events.size(), 2u);
  EXPECT_EQ(container.events[1].id, kOtherId);
  EXPECT_EQ(container.events[1].command, "menu é");
  EXPECT_EQ(container.events[1].args, "3,40");
}

TEST_F(ControlTest, AHandlerMayDestroyTheControlThatFiredTheEvent) {
  Witness witness;
  CTestCtrl ctrl;
  ASSERT_TRUE(Create(ctrl, CLSID_QVTestControl));
  ctrl.SetProperty(kDispWitness, VT_UNKNOWN, static_cast<IUnknown*>(&witness));
  container.destroyOnEvent = &ctrl;
  POINT p = client_point(ctrl.m_hWnd, 2, 2);
  click(p.x, p.y);
  ASSERT_EQ(container.events.size(), 1u);
  EXPECT_EQ(ctrl.m_hWnd, nullptr);
  EXPECT_EQ(witness.refs, 1u);
  EXPECT_EQ(::GetWindow(container.m_hWnd, GW_CHILD), nullptr);
}

TEST_F(ControlTest, EventsOfAControlWithoutAnEntryAreDropped) {
  CTestCtrl ctrl;
  ASSERT_TRUE(Create(ctrl, CLSID_QVTestControl, 99));
  POINT p = client_point(ctrl.m_hWnd, 1, 1);
  click(p.x, p.y);
  EXPECT_TRUE(container.events.empty());
}

TEST_F(ControlTest, AClassThatIsNoControlOrUnknownFailsCleanly) {
  for (const CLSID* clsid : {&CLSID_Unregistered, &CLSID_QVTestNotAControl}) {
    CTestCtrl ctrl;
    EXPECT_FALSE(Create(ctrl, *clsid));
    EXPECT_EQ(ctrl.m_hWnd, nullptr);
    EXPECT_EQ(::GetWindow(container.m_hWnd, GW_CHILD), nullptr);
    EXPECT_EQ(ctrl.GetControlUnknown(), nullptr);
  }
  // Neither without a parent window, nor twice on one object.
  CTestCtrl orphan;
  EXPECT_FALSE(orphan.CreateControl(CLSID_QVTestControl, "", WS_CHILD, CRect(0, 0, 5, 5), nullptr, 1));
  CTestCtrl twice;
  ASSERT_TRUE(Create(twice, CLSID_QVTestControl));
  HWND first = twice.m_hWnd;
  EXPECT_FALSE(Create(twice, CLSID_QVTestControl));
  EXPECT_EQ(twice.m_hWnd, first);
  EXPECT_EQ(::GetWindow(first, GW_HWNDNEXT), nullptr);  // no second child
}

TEST_F(ControlTest, TheControlGoesWithTheContainerWindow) {
  Witness witness;
  CTestCtrl ctrl;
  ASSERT_TRUE(Create(ctrl, CLSID_QVTestControl));
  ctrl.SetProperty(kDispWitness, VT_UNKNOWN, static_cast<IUnknown*>(&witness));
  EXPECT_EQ(witness.refs, 2u);
  HWND hwnd = ctrl.m_hWnd;

  container.DestroyWindow();
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(ctrl.m_hWnd, nullptr);
  EXPECT_EQ(COleControlSite::FromHandle(hwnd), nullptr);
  EXPECT_EQ(witness.refs, 1u);  // the control object is gone
  EXPECT_EQ(ThrownCode([&] { ctrl.Play(); }), E_UNEXPECTED);
}

TEST_F(ControlTest, TheControlGoesWithItsOwnWindowAndAgainCanBeMade) {
  Witness witness;
  auto ctrl = std::make_unique<CTestCtrl>();
  ASSERT_TRUE(Create(*ctrl, CLSID_QVTestControl));
  ctrl->SetProperty(kDispWitness, VT_UNKNOWN, static_cast<IUnknown*>(&witness));
  ctrl.reset();  // deleting the wrapper destroys the window
  EXPECT_EQ(witness.refs, 1u);
  EXPECT_EQ(::GetWindow(container.m_hWnd, GW_CHILD), nullptr);

  CTestCtrl again;
  ASSERT_TRUE(Create(again, CLSID_QVTestControl));
  again.SetProperty(kDispWitness, VT_UNKNOWN, static_cast<IUnknown*>(&witness));
  ASSERT_TRUE(again.DestroyWindow());
  EXPECT_EQ(witness.refs, 1u);
}

TEST_F(ControlTest, APlainWindowObjectHostsThroughTheFreeFunctions) {
  CWnd plain;
  ASSERT_TRUE(Create(plain, CLSID_QVTestControl));
  LONG mode = -1;
  qv::mfc::GetProperty(plain, kDispScaleMode, VT_I4, &mode);
  EXPECT_EQ(mode, 0);
  EXPECT_NE(qv::mfc::GetControlUnknown(plain), nullptr);
  plain.DestroyWindow();
  EXPECT_EQ(qv::mfc::GetControlUnknown(plain), nullptr);
}

}  // namespace
