#include <gtest/gtest.h>

#include "controls/commctrl.h"
#include "dialogs/dialogs.h"
#include "mfc/CDialog.h"
#include "resource/templates.h"
#include "testkit/testkit.h"

namespace {

qv::resource::DialogItem item(uint16_t cls, const char* text, uint32_t id, uint32_t style, int16_t x, int16_t y) {
  qv::resource::DialogItem it;
  it.window_class = qv::resource::NameOrOrdinal::of(cls);
  it.title = qv::resource::NameOrOrdinal::of(std::string(text));
  it.id = id;
  it.style = style | WS_CHILD | WS_VISIBLE;
  it.x = x, it.y = y, it.cx = 60, it.cy = 12;
  return it;
}

std::vector<uint8_t> form_template() {
  using namespace qv::resource;
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.cx = 200, t.cy = 120;
  t.title = "Form";
  t.items = {
      item(kClassEdit, "", 101, WS_TABSTOP | WS_BORDER, 4, 4),
      item(kClassEdit, "", 102, WS_TABSTOP | WS_BORDER, 4, 20),
      item(kClassButton, "Check", 103, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 36),
      item(kClassButton, "A", 104, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 4, 50),
      item(kClassButton, "B", 105, BS_AUTORADIOBUTTON, 4, 62),
      item(kClassButton, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 80, 90),
      item(kClassButton, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 140, 90),
  };
  return write_dialog_template(t);
}

class CFormDialog : public CDialog {
 public:
  CString m_name = "initial";
  int m_count = 7;
  int m_check = 0;
  int m_radio = 1;
  int m_inits = 0;
  CWnd m_edit;

  BOOL OnInitDialog() override {
    ++m_inits;
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 101, m_edit);
    DDX_Text(pDX, 101, m_name);
    DDX_Text(pDX, 102, m_count);
    DDX_Check(pDX, 103, m_check);
    DDX_Radio(pDX, 104, m_radio);
  }
};

class MfcDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qv::dialogs::register_classes()); }
  void TearDown() override {
    qv::testkit::on_modal_idle(nullptr);
    qv::testkit::run_until_idle();
  }
  // Steps run one per idle turn of the modal loops.
  void script(std::vector<std::function<void()>> steps) {
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto at = std::make_shared<size_t>(0);
    qv::testkit::on_modal_idle([shared, at] {
      if (*at < shared->size()) (*shared)[(*at)++]();
    });
  }
  qv::testkit::VirtualClock clock;
  std::vector<uint8_t> tmpl = form_template();
};

TEST_F(MfcDialogTest, DoModalExchangesDataBothWays) {
  CFormDialog dlg;
  ASSERT_TRUE(dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(tmpl.data())));
  CString shown_name, shown_count;
  UINT shown_radio = 0;
  script({[&] {
    HWND h = dlg.m_hWnd;
    char buf[64];
    GetDlgItemTextA(h, 101, buf, sizeof buf);
    shown_name = buf;
    GetDlgItemTextA(h, 102, buf, sizeof buf);
    shown_count = buf;
    shown_radio = IsDlgButtonChecked(h, 105);
    SetDlgItemTextA(h, 101, "Zoe");
    SetDlgItemTextA(h, 102, " 42 ");
    CheckDlgButton(h, 103, BST_CHECKED);
    CheckRadioButton(h, 104, 105, 104);
    qv::testkit::press_key(VK_RETURN);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_inits, 1);
  EXPECT_EQ(shown_name, "initial");
  EXPECT_EQ(shown_count, "7");
  EXPECT_EQ(shown_radio, static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dlg.m_name, "Zoe");
  EXPECT_EQ(dlg.m_count, 42);
  EXPECT_EQ(dlg.m_check, 1);
  EXPECT_EQ(dlg.m_radio, 0);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_edit.m_hWnd, nullptr);  // unbound when its window went
}

TEST_F(MfcDialogTest, EscapeCancelsWithoutSaving) {
  CFormDialog dlg;
  dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(tmpl.data()));
  script({[&] {
    SetDlgItemTextA(dlg.m_hWnd, 101, "changed");
    qv::testkit::press_key(VK_ESCAPE);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_name, "initial");
}

TEST_F(MfcDialogTest, InvalidNumberKeepsTheDialogOpen) {
  CFormDialog dlg;
  dlg.InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATE>(tmpl.data()));
  HWND box = nullptr;
  HWND focus_after = nullptr;
  script({[&] {
            SetDlgItemTextA(dlg.m_hWnd, 102, "twelve");
            qv::testkit::press_key(VK_RETURN);
          },
          [&] {
            box = GetActiveWindow();  // the message box of the failed exchange
            qv::testkit::press_key(VK_RETURN);
          },
          [&] {
            focus_after = GetFocus();
            SetDlgItemTextA(dlg.m_hWnd, 102, "12");
            qv::testkit::press_key(VK_RETURN);
          }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_NE(box, nullptr);
  EXPECT_EQ(dlg.m_count, 12);
  (void)focus_after;
}

}  // namespace
