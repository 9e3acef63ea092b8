#pragma once
// What the bar tests share: a fresh prefix with a generated skin folder
// (colours set in code, pictures written as BMP files), the virtual clock,
// a parent window that records what its children tell it, and the help
// bubble option.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "imaging/TransparentBitmap.h"
#include "testkit/bmpfile.h"
#include "basic/CQVToolTip.h"
#include "kernel/test_prefix.h"
#include "mfc/CWnd.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "testkit/testkit.h"

namespace bars_test {

using qv::testkit::MakeBmp;

// Every colour of the generated skin is distinct: colour n is RGB(n * 5, 100, 200 - n).
inline COLORREF SkinColour(int n) { return RGB(n * 5, 100, 200 - n); }

class BarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix.write("C:\\skin\\readme.txt", "generated skin");
    skin = std::make_unique<CQVSkin>(CString("C:\\skin\\"));
    for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) skin->SetColor(i, SkinColour(i));
  }
  void TearDown() override { qv::testkit::run_until_idle(); }

  void WriteBmp(const std::string& name, int w, int h, const std::function<COLORREF(int, int)>& colour) {
    prefix.write("C:\\skin\\" + name, MakeBmp(w, h, colour));
  }
  void SetInfoBulle(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, QV_VAL_INFO_BULLE, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }

  qv::ScopedTestPrefix prefix;
  qv::testkit::VirtualClock clock;
  std::unique_ptr<CQVSkin> skin;
};

struct Note {
  UINT message;
  WPARAM wParam;
  UINT code;   // WM_NOTIFY: the code
  int value;   // WM_NOTIFY of the status bar: the position
};

// A visible top-level window that records the messages its children send
// it (tab selection, WM_NOTIFY, WM_KEYDOWN, WM_COMMAND).
class SpyParent : public CWnd {
 public:
  std::vector<Note> notes;
  std::vector<UINT> watched{1801, WM_NOTIFY, WM_KEYDOWN, WM_COMMAND};

  BOOL Make(const RECT& r) {
    return CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), "spy",
                    WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, r, nullptr, 0);
  }
  int Count(UINT message) const {
    int n = 0;
    for (const auto& x : notes) n += x.message == message;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    for (UINT w : watched)
      if (w == message) {
        Note n{message, wParam, 0, 0};
        if (message == WM_NOTIFY && lParam) {
          auto* hdr = reinterpret_cast<NMHDR*>(lParam);
          n.code = hdr->code;
          if (hdr->code == 1000) n.value = *reinterpret_cast<int*>(reinterpret_cast<BYTE*>(lParam) + sizeof(NMHDR));
        }
        notes.push_back(n);
      }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The tooltip window on the screen, null when none is shown.
inline HWND FindTooltip() {
  for (HWND h = ::GetWindow(::GetDesktopWindow(), GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (dynamic_cast<CQVToolTip*>(CWnd::FromHandlePermanent(h)) && ::IsWindowVisible(h)) return h;
  return nullptr;
}

inline bool Near(COLORREF a, COLORREF b, int tolerance = 8) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

}  // namespace bars_test
