// Accelerator tables: which key and character messages an entry takes, and
// what TranslateAccelerator sends.

#include "wintest.h"

namespace {

using namespace wintest;
using namespace qv::testkit;

class AccelTest : public WindowTest {};

TEST_F(AccelTest, EntriesMatchKeysWithTheirExactShiftState) {
  ACCEL table[] = {
      {FVIRTKEY | FCONTROL, 'O', 100},
      {FVIRTKEY, VK_F5, 101},
      {FVIRTKEY | FSHIFT | FCONTROL, 'S', 102},
      {0, 'a', 103},
      {FALT, 'x', 104},
      {FVIRTKEY | FALT, VK_RETURN, 105},
  };
  HACCEL acc = CreateAcceleratorTableA(table, 6);
  ASSERT_NE(acc, nullptr);
  HWND h = popup(0, 0, 100, 100);
  std::vector<WPARAM> commands;
  g_handler = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_COMMAND) {
      EXPECT_EQ(l, 0);
      commands.push_back(w);
      return 0;
    }
    return std::nullopt;
  };
  struct Case {
    std::vector<UINT> held;  // keys down while the message is translated
    UINT message;
    WPARAM key;
    int command;  // 0: not translated
  } cases[] = {
      {{VK_CONTROL}, WM_KEYDOWN, 'O', 100},
      {{}, WM_KEYDOWN, 'O', 0},
      {{VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'O', 0},  // Shift not in the entry
      {{}, WM_KEYDOWN, VK_F5, 101},
      {{VK_SHIFT}, WM_KEYDOWN, VK_F5, 0},
      {{VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'S', 102},
      {{}, WM_CHAR, 'a', 103},
      {{}, WM_CHAR, 'A', 0},  // characters are case-sensitive
      {{}, WM_KEYDOWN, 'A', 0},  // a character entry is no key entry
      {{}, WM_SYSCHAR, 'x', 104},
      {{}, WM_CHAR, 'x', 0},
      {{}, WM_SYSKEYDOWN, VK_RETURN, 105},
      {{}, WM_KEYDOWN, VK_RETURN, 0},
      {{}, WM_KEYUP, VK_F5, 0},
  };
  for (const Case& c : cases) {
    for (UINT k : c.held) key_down(k);
    commands.clear();
    MSG msg{h, c.message, c.key, 1, 0, {0, 0}};
    int r = TranslateAcceleratorA(h, acc, &msg);
    for (UINT k : c.held) key_up(k);
    SCOPED_TRACE(testing::Message() << "message " << c.message << " key " << c.key);
    EXPECT_EQ(r != 0, c.command != 0);
    if (c.command) {
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0], MAKEWPARAM(c.command, 1));
    } else {
      EXPECT_TRUE(commands.empty());
    }
  }
  ACCEL copy[8]{};
  EXPECT_EQ(CopyAcceleratorTableA(acc, nullptr, 0), 6);
  EXPECT_EQ(CopyAcceleratorTableA(acc, copy, 8), 6);
  EXPECT_EQ(copy[2].key, 'S');
  EXPECT_EQ(copy[2].cmd, 102);
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
  MSG msg{h, WM_KEYDOWN, VK_F5, 1, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(h, acc, &msg), 0);  // gone
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ACCEL_HANDLE));
}

TEST_F(AccelTest, BadArguments) {
  ACCEL one{FVIRTKEY, VK_F1, 1};
  EXPECT_EQ(CreateAcceleratorTableA(&one, 0), nullptr);
  EXPECT_EQ(CreateAcceleratorTableA(nullptr, 1), nullptr);
  HACCEL acc = CreateAcceleratorTableA(&one, 1);
  MSG msg{nullptr, WM_KEYDOWN, VK_F1, 1, 0, {0, 0}};
  EXPECT_EQ(TranslateAcceleratorA(nullptr, acc, &msg), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(1)), nullptr);  // the program has no resources
  EXPECT_TRUE(DestroyAcceleratorTable(acc));
}

}  // namespace
