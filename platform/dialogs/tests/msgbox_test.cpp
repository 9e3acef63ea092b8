#include <cstring>

#include "dlgtest.h"

namespace {

using dlgtest::DialogTest;

struct Seen {
  HWND box = nullptr;
  std::string text, caption;
  std::vector<std::pair<int, std::string>> buttons;
  HWND focus = nullptr;
  bool owner_enabled = true;
};

// Records the box the first time the modal loop idles, then runs `answer`.
Seen run_box(HWND owner, const char* text, const char* caption, UINT type, const std::function<void(HWND)>& answer,
             int* result) {
  Seen s;
  qv::testkit::on_modal_idle([&] {
    if (s.box) return;
    s.box = GetActiveWindow();
    s.owner_enabled = IsWindowEnabled(owner);
    char buf[256];
    GetDlgItemTextA(s.box, IDC_MSGBOX_TEXT, buf, sizeof buf);
    s.text = buf;
    GetWindowTextA(s.box, buf, sizeof buf);
    s.caption = buf;
    for (HWND c = GetWindow(s.box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      GetClassNameA(c, buf, sizeof buf);
      if (strcmp(buf, "Button") != 0) continue;
      GetWindowTextA(c, buf, sizeof buf);
      s.buttons.emplace_back(GetDlgCtrlID(c), buf);
    }
    s.focus = GetFocus();
    answer(s.box);
  });
  *result = MessageBoxA(owner, text, caption, type);
  qv::testkit::on_modal_idle(nullptr);
  return s;
}

class MessageBoxTest : public DialogTest {};

TEST_F(MessageBoxTest, ButtonsAndAnswersOfEachKind) {
  struct Case {
    UINT type;
    std::vector<int> ids;
    UINT key;  // key pressed
    int expected;
  } cases[] = {
      {MB_OK, {IDOK}, VK_RETURN, IDOK},
      {MB_OK, {IDOK}, VK_ESCAPE, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, VK_ESCAPE, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, VK_RETURN, IDCANCEL},
      {MB_YESNO, {IDYES, IDNO}, VK_RETURN, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, VK_RETURN, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, VK_RETURN, IDCANCEL},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, VK_ESCAPE, IDCANCEL},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, VK_RETURN, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, VK_RETURN, IDIGNORE},
  };
  for (const auto& c : cases) {
    int r = 0;
    Seen s = run_box(owner, "Question?", "Title", c.type | MB_ICONQUESTION, [&](HWND) { qv::testkit::press_key(c.key); }, &r);
    EXPECT_EQ(r, c.expected) << c.type;
    ASSERT_EQ(s.buttons.size(), c.ids.size()) << c.type;
    for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(s.buttons[i].first, c.ids[i]) << c.type;
    EXPECT_EQ(s.text, "Question?");
    EXPECT_EQ(s.caption, "Title");
    EXPECT_FALSE(s.owner_enabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(s.box));
  }
}

TEST_F(MessageBoxTest, EscapeDoesNothingWithoutCancelButton) {
  // Escape first (ignored), then "N" (the No button's mnemonic).
  int r = 0;
  Seen s2;
  int phase = 0;
  qv::testkit::on_modal_idle([&] {
    HWND box = GetActiveWindow();
    if (phase == 0) {
      s2.box = box;
      qv::testkit::press_key(VK_ESCAPE);
    } else if (phase == 1) {
      EXPECT_TRUE(IsWindow(s2.box));
      qv::testkit::press_key('N');
    }
    ++phase;
  });
  r = MessageBoxA(owner, "Sure?", nullptr, MB_YESNO);
  EXPECT_EQ(r, IDNO);
  EXPECT_GE(phase, 2);
}

TEST_F(MessageBoxTest, ClickOnButtonAndSizeFollowsText) {
  int r = 0;
  RECT small{}, large{};
  Seen s = run_box(owner, "Hi", "T", MB_OKCANCEL, [&](HWND box) {
    GetWindowRect(box, &small);
    HWND cancel = GetDlgItem(box, IDCANCEL);
    RECT br;
    GetWindowRect(cancel, &br);
    qv::testkit::click((br.left + br.right) / 2, (br.top + br.bottom) / 2);
  }, &r);
  EXPECT_EQ(r, IDCANCEL);
  std::string longer(300, 'w');
  for (size_t i = 10; i < longer.size(); i += 11) longer[i] = ' ';
  run_box(owner, longer.c_str(), "T", MB_OK | MB_ICONSTOP, [&](HWND box) {
    GetWindowRect(box, &large);
    qv::testkit::press_key(VK_RETURN);
  }, &r);
  EXPECT_EQ(r, IDOK);
  EXPECT_GT(large.right - large.left, small.right - small.left);
  EXPECT_GT(large.bottom - large.top, small.bottom - small.top);
  EXPECT_LE(large.right - large.left, 640);
}

TEST_F(MessageBoxTest, NothingElseRunsInsideTheOwner) {
  // A posted message to the owner is dispatched by the box's loop, as on
  // Windows; input to the disabled owner is not.
  int r = 0;
  int owner_clicks = 0;
  dlgtest::g_owner.handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_LBUTTONDOWN) ++owner_clicks;
    return std::nullopt;
  };
  int phase = 0;
  qv::testkit::on_modal_idle([&] {
    if (phase++ == 0) {
      POINT p = qv::testkit::client_point(owner, 5, 300);
      qv::testkit::click(p.x, p.y);
    } else if (phase == 2) {
      qv::testkit::press_key(VK_RETURN);
    }
  });
  r = MessageBoxA(owner, "x", "y", MB_OK | MB_TOPMOST | MB_TASKMODAL);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(owner_clicks, 0);
}

// Who answers a box: a test script, else unattended mode, else nobody on the
// headless screen (refused at once instead of waiting for ever).
TEST_F(MessageBoxTest, UnattendedAnswersAndHeadlessRefusal) {
  const bool was = qv::dialogs::unattended_message_boxes();
  qv::dialogs::set_unattended_message_boxes(true);
  qv::dialogs::clear_answered_message_boxes();
  struct Case {
    UINT type;
    int expected;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON4, IDOK},  // no fourth button: the first
      {MB_ABORTRETRYIGNORE | MB_ICONHAND, IDABORT},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "Texte", "Titre", c.type), c.expected) << c.type;
  EXPECT_EQ(MessageBoxA(nullptr, "Sans titre", nullptr, MB_OK), IDOK);
  auto answered = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(answered.size(), 6u);
  EXPECT_EQ(answered[1].text, "Texte");
  EXPECT_EQ(answered[1].caption, "Titre");
  EXPECT_EQ(answered[1].type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
  EXPECT_EQ(answered[1].answer, IDNO);
  EXPECT_EQ(answered[5].caption, "Error");
  EXPECT_EQ(FindWindowA(nullptr, "Titre"), nullptr);  // never shown

  // A script still drives a real box.
  int result = 0;
  Seen s = run_box(nullptr, "Vrai", "Scripted", MB_YESNO, [](HWND) { qv::testkit::press_key(VK_RETURN); }, &result);
  EXPECT_NE(s.box, nullptr);
  EXPECT_EQ(result, IDYES);
  EXPECT_EQ(s.caption, "Scripted");
  EXPECT_EQ(qv::dialogs::answered_message_boxes().size(), 6u);

  // Attended, headless, no script: refused.
  qv::dialogs::set_unattended_message_boxes(false);
  SetLastError(0);
  EXPECT_EQ(MessageBoxA(nullptr, "Personne", "Refus", MB_OKCANCEL), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(qv::dialogs::answered_message_boxes().size(), 6u);
  qv::dialogs::set_unattended_message_boxes(was);
  qv::dialogs::clear_answered_message_boxes();
}

}  // namespace
