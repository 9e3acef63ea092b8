#include <gtest/gtest.h>

#include "commctrl/commctrl.h"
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

// List and combo boxes exchange their selection's index or text.
class CListsDialog : public CDialog {
 public:
  int m_listIndex = 0, m_dropIndex = 0;
  CString m_listText, m_listExact, m_dropText, m_editText;
  bool m_byIndex = true;
  BOOL OnInitDialog() override {
    for (int id : {201, 203})
      for (const char* s : {"Artère", "Artériole", "Veine"})
        SendDlgItemMessage(id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    for (int id : {202, 204})
      for (const char* s : {"Coeur", "Cœur", "Poumon"})
        SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* pDX) override {
    if (m_byIndex) {
      DDX_LBIndex(pDX, 201, m_listIndex);
      DDX_CBIndex(pDX, 202, m_dropIndex);
    } else {
      DDX_LBString(pDX, 201, m_listText);
      DDX_LBStringExact(pDX, 203, m_listExact);
      DDX_CBString(pDX, 202, m_dropText);
      DDX_CBStringExact(pDX, 204, m_editText);
    }
  }
};

TEST_F(MfcDialogTest, ListAndComboBoxExchange) {
  using namespace qv::resource;
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION;
  t.cx = 200, t.cy = 120;
  auto lb = [](uint32_t id, int16_t y) {
    DialogItem it = item(kClassListBox, "", id, WS_BORDER | WS_VSCROLL, 4, y);
    it.cy = 30;
    return it;
  };
  auto cb = [](uint32_t id, uint32_t style, int16_t y) {
    DialogItem it = item(kClassComboBox, "", id, style | WS_VSCROLL, 100, y);
    it.cy = 60;
    return it;
  };
  t.items = {lb(201, 4), cb(202, CBS_DROPDOWNLIST, 4), lb(203, 40), cb(204, CBS_DROPDOWN, 40)};
  auto bytes = write_dialog_template(t);
  CListsDialog dlg;
  dlg.m_listIndex = 2;
  dlg.m_dropIndex = 1;
  ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(bytes.data())));
  HWND h = dlg.m_hWnd;
  EXPECT_EQ(::SendDlgItemMessageA(h, 201, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendDlgItemMessageA(h, 202, CB_GETCURSEL, 0, 0), 1);
  SendDlgItemMessageA(h, 201, LB_SETCURSEL, 0, 0);
  SendDlgItemMessageA(h, 202, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.m_listIndex, 0);
  EXPECT_EQ(dlg.m_dropIndex, -1);

  struct Case {
    const char *list, *exact, *drop, *edit;    // loaded
    int list_sel, exact_sel, drop_sel, edit_sel;  // selections shown
    const char* edit_shown;                     // the editable combo's text
    const char* list_saved;
  } cases[] = {
      // A prefix selects the first match; the exact forms need the whole
      // text; no match leaves a selection as it was.
      {"Art", "Art", "Pou", "Pou", 0, -1, 2, -1, "Pou", "Artère"},
      {"artériole", "artériole", "cœur", "cœur", 1, 1, 1, 1, "Cœur", "Artériole"},
      {"Aorte", "Veine", "Aorte", "Foie", 1, 2, 1, -2, "Foie", "Artériole"},
  };
  dlg.m_byIndex = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    dlg.m_listText = c.list;
    dlg.m_listExact = c.exact;
    dlg.m_dropText = c.drop;
    dlg.m_editText = c.edit;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(SendDlgItemMessageA(h, 201, LB_GETCURSEL, 0, 0), c.list_sel);
    EXPECT_EQ(SendDlgItemMessageA(h, 203, LB_GETCURSEL, 0, 0), c.exact_sel);
    EXPECT_EQ(SendDlgItemMessageA(h, 202, CB_GETCURSEL, 0, 0), c.drop_sel);
    if (c.edit_sel != -2) {
      EXPECT_EQ(SendDlgItemMessageA(h, 204, CB_GETCURSEL, 0, 0), c.edit_sel);
    }
    char buf[64];
    GetDlgItemTextA(h, 204, buf, sizeof buf);
    EXPECT_STREQ(buf, c.edit_shown);
    // Saved back: the selected items' texts (empty without one), the edit field's text.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_listText, CString(c.list_saved));
    EXPECT_EQ(dlg.m_editText, CString(c.edit_shown));
  }
  dlg.DestroyWindow();
}

}  // namespace
