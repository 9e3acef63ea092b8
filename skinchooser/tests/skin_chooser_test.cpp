// The skin chooser run modally over a small frame that plays the main
// frame's part: it owns the skin in use, opens the chooser as its skin
// command does, and answers WM_USER_CHANGESKIN as its change handler does
// (copy the chosen skin, give it back to the chooser with SetSkin).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/winbase.h"
#include "mfc/CFrameWnd.h"
#include "navcontrols/CQVResultItem.h"
#include "navcontrols/CQVResultList.h"
#include "registry/COXRegistry.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "skinchooser/CQVSkinChooserDialog.h"
#include "skin_fixture.h"

namespace qv::skin::test {
namespace {

namespace fs = std::filesystem;

constexpr UINT kTemplate = 136;
// Differs from SkinColor(44), which is (223, 74, 149), so colour 44 alone tells the blue skin from
// the test skin.
constexpr COLORREF kBlueBackground = RGB(10, 20, 230);

std::string Str(const CString& s) { return std::string(static_cast<LPCSTR>(s)); }

// Opens protected members of the chooser to the tests and inherits its constructors, so the dialog
// under test behaves exactly as the real one.
class CProbeChooser : public CQVSkinChooserDialog {
 public:
  using CQVSkinChooserDialog::CQVSkinChooserDialog;
  CQVResultList* List() const { return m_pList; }
  CQVSkin* Skin() const { return m_pSkin; }
  CString SkinsFolder() const { return m_strSkinsFolder; }
  CRect CloseRect() const { return m_rcClose; }
};

// Owns the skin in use and receives the chooser's commands. A chosen skin reaches m_skin by two
// routes: OnCommand while the dialog is open, or RunChooser after DoModal has answered 1.
class CTestFrame : public CFrameWnd {
 public:
  CQVSkin m_skin;
  // Set only while RunChooser is running, and null otherwise.
  CProbeChooser* m_pChooser = nullptr;
  // Off: the frame records the change but does not take the skin.
  bool m_follow = true;
  // lParam of every WM_USER_CHANGESKIN command, and the skin it left.
  std::vector<LPARAM> m_changes;
  std::vector<std::string> m_changedTo;

  // The skin command: 1 from DoModal applies the chosen skin.
  INT_PTR RunChooser(CWnd* parent) {
    // Stored in the member before DoModal, because script steps and OnCommand reach the dialog
    // through it while the modal loop runs.
    m_pChooser = new CProbeChooser(kTemplate, &m_skin, parent);
    m_pChooser->SetSkin(&m_skin);
    INT_PTR answer = m_pChooser->DoModal();
    // After a 2 nothing is copied: the skin was either applied through OnCommand already or the
    // dialog was cancelled, and then the last pick must not reach the frame. The copy has to come
    // before the delete.
    if (answer == 1) m_pChooser->GetSelectedSkin(m_skin);
    delete m_pChooser;
    m_pChooser = nullptr;
    return answer;
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The check for a nonzero id keeps a WM_COMMAND whose wParam is 0 from passing as a skin
    // change when the id is not registered.
    if (WM_USER_CHANGESKIN && wParam == WM_USER_CHANGESKIN) {
      // Recorded before m_follow is looked at, so a change the frame does not take is counted too.
      m_changes.push_back(lParam);
      if (m_follow && m_pChooser && m_pChooser->GetSafeHwnd()) {
        m_pChooser->GetSelectedSkin(m_skin);
        // The dialog receives the address of the frame's own skin, not of its chosen one. The
        // chooser's OnCancel later compares that skin's folder with the folder applied last.
        m_pChooser->SetSkin(&m_skin);
      }
      m_changedTo.push_back(Str(m_skin.GetName()));
      return TRUE;
    }
    return CFrameWnd::OnCommand(wParam, lParam);
  }
};

// Relies on the modal dialog being the active window, so it also works for a chooser without a
// parent; use it only from a script step.
HWND Chooser() { return GetActiveWindow(); }

std::string ItemText(HWND dlg, int id) {
  char buf[64] = {};
  GetWindowTextA(GetDlgItem(dlg, id), buf, sizeof buf);
  return buf;
}

bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)); }

// The entries' markup, in list order.
std::vector<std::string> Entries(CQVResultList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    CString text;
    list->GetItem(i)->GetPlainText(text);
    out.push_back(Str(text));
  }
  return out;
}

// Compares from the start of the entry up to the closing tag, so "test" would not match a skin
// named "test2". Gives -1 when there is no such entry.
int IndexOf(CQVResultList* list, const std::string& name) {
  std::vector<std::string> entries = Entries(list);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].rfind("<B>" + name + "</B>", 0) == 0) return static_cast<int>(i);
  return -1;
}

// A point on the first line of a skin's entry, in screen coordinates.
POINT EntryPoint(CQVResultList* list, const std::string& name) {
  int i = IndexOf(list, name);
  EXPECT_GE(i, 0) << name;
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded above
  // and the function returns by hand before GetItem sees a negative index.
  if (i < 0) return POINT{0, 0};
  CRect r = list->GetItem(i)->GetRect();
  // The entry's rectangle does not take scrolling into account, so the offset is subtracted: an
  // entry with top 100 in a list scrolled by 60 is clicked at y = 44.
  return qv::testkit::client_point(list->m_hWnd, r.left + 8, r.top + 4 - list->GetScrollOffset());
}

using Step = std::function<void()>;
using Steps = std::vector<Step>;

// Wraps one step as a list, so that it can stand beside Click and ClickEntry in Seq.
Steps Do(Step step) { return {std::move(step)}; }

Steps Seq(std::initializer_list<Steps> parts) {
  Steps out;
  for (const Steps& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A click takes two idle turns: the pointer moves first, so that a control
// that captured it on hovering (the list, the buttons) lets it go before the
// button goes down (input is routed when it is queued).
Steps Click(std::function<POINT()> where, bool twice = false) {
  // Both steps share this point. It is worked out when the first one runs, not when the script is
  // built, because the dialog does not exist yet at that time.
  auto at = std::make_shared<POINT>();
  return {[=] {
            *at = where();
            qv::testkit::move_to(at->x, at->y);
          },
          [=] {
            if (twice)
              qv::testkit::double_click(at->x, at->y);
            else
              qv::testkit::click(at->x, at->y);
          }};
}

Steps ClickButton(int id) {
  return Click([id] {
    CRect r;
    GetWindowRect(GetDlgItem(Chooser(), id), &r);
    return POINT{r.CenterPoint().x, r.CenterPoint().y};
  });
}

// Adds the skins to choose from and the parent frame to the fixture. Tests build their script
// first and then call RunChooser, which returns only when a step has closed the dialog; what they
// want to know about the open dialog must be saved by a step.
class SkinChooserTest : public SkinWindowTest {
 protected:
  void SetUp() override {
    SkinWindowTest::SetUp();
    ASSERT_TRUE(RegisterCommonMessages());
    // Beside the skin in use ("test"): a blue skin, a folder without
    // color.txt and a plain file.
    WriteSkin("C:\\gui\\skins\\bleu", {{44, kBlueBackground}});
    // Writing this file is what creates the folder "nu", which thus exists without a color.txt.
    WriteFile("C:\\gui\\skins\\nu\\lisezmoi.txt", "");
    WriteFile("C:\\gui\\skins\\notes.txt", "");
    m_frame = new CTestFrame;
    ASSERT_TRUE(m_frame->Create(nullptr, "Vorna", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 640, 480)));
    qv::testkit::run_until_idle();
  }
  void TearDown() override {
    // Destroyed while the prefix and the resource module still exist. There is no delete, since an
    // MFC frame window frees itself when its window is destroyed.
    if (m_frame) m_frame->DestroyWindow();
    SkinWindowTest::TearDown();
  }
  // Template 136 of the sample installation's resource script.
  const char* ResourceLibrary() const override { return QV_SKIN_CHOOSER_TEST_RESOURCES; }
  CProbeChooser* Dlg() const { return m_frame->m_pChooser; }
  Steps ClickEntry(const std::string& name, bool twice = false) {
    return Click([this, name] { return EntryPoint(Dlg()->List(), name); }, twice);
  }
  std::string FrameSkin() const { return Str(m_frame->m_skin.GetName()); }

  CTestFrame* m_frame = nullptr;
};

TEST_F(SkinChooserTest, ListsTheSkinFoldersOfTheSampleInstallation) {
  // The sample's skins, where its registry puts them, beside a plain file.
  const char* binary = std::getenv("QV_BINARY_DIR");
  ASSERT_TRUE(binary);
  fs::path sample = fs::path(binary) / "sample";
  ASSERT_TRUE(fs::exists(sample / "registry.reg")) << "build the target qv_sample";
  fs::path registry = m_prefix->path() / "registry.reg";
  fs::path ours = m_prefix->path() / "registry.ours";
  // The fixture's registry file is set aside, the sample's takes its place just long enough to
  // read GUI_PATH, and then the fixture's comes back. The inner block ends the life of reg before
  // the files are swapped again.
  fs::copy_file(registry, ours);
  fs::copy_file(sample / "registry.reg", registry, fs::copy_options::overwrite_existing);
  CString gui;
  {
    COXRegistry reg;
    ASSERT_TRUE(reg.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ));
    ASSERT_TRUE(reg.GetStringValue(QV_VAL_GUI_PATH, gui));
  }
  fs::copy_file(ours, registry, fs::copy_options::overwrite_existing);
  const std::string skins = Str(gui) + "skins\\";
  fs::path target = m_prefix->host(skins);
  fs::create_directories(target);
  // The skins folder's path relative to the prefix is also its path inside the sample, which gives
  // the folder to copy from.
  fs::copy(sample / fs::relative(target, m_prefix->path()), target, fs::copy_options::recursive);
  WriteFile(skins + "lisezmoi.txt", "");
  SetString(QV_KEY_PRODUCT, QV_VAL_GUI_PATH, Str(gui).c_str());

  std::vector<std::string> entries;
  std::string folder;
  Script({[&] {
    entries = Entries(Dlg()->List());
    folder = Str(Dlg()->SkinsFolder());
    qv::testkit::press_key(VK_ESCAPE);
  }});
  EXPECT_EQ(m_frame->RunChooser(m_frame), 2);
  EXPECT_EQ(folder, skins);

  std::vector<std::string> expected;
  for (const char* name : {"défaut", "Océan"}) {
    char description[255] = {};
    // The default is empty here, unlike the chooser's "nom du skin", so a sample skin without a
    // description fails the assertion below. The buffer has the chooser's size of 255, so a long
    // text is cut at the same place.
    GetPrivateProfileStringA("Title", "Description", "", description, sizeof description,
                             (skins + name + "\\color.txt").c_str());
    ASSERT_STRNE(description, "") << name;
    expected.push_back(std::string("<B>") + name + "</B><BR>" + description);
  }
  // Both sides are sorted because the order in which the folder search returns its entries is not
  // part of the test.
  std::sort(entries.begin(), entries.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
}

TEST_F(SkinChooserTest, FolderWithoutColorTxtIsListedAsNomDuSkin) {
  std::vector<std::string> entries;
  Script({[&] {
    entries = Entries(Dlg()->List());
    qv::testkit::press_key(VK_ESCAPE);
  }});
  m_frame->RunChooser(m_frame);
  std::sort(entries.begin(), entries.end());
  // The whole list is compared, so it also shows that the plain file notes.txt has no entry.
  EXPECT_EQ(entries, (std::vector<std::string>{"<B>bleu</B><BR>Test", "<B>nu</B><BR>nom du skin",
                                               "<B>test</B><BR>Test"}));
}

TEST_F(SkinChooserTest, WithoutGuiPathTheSkinsAreInCSkins) {
  // The frame and its skin were created in SetUp, before these keys go; only the chooser's
  // constructor has to do without GUI_PATH.
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT), ERROR_SUCCESS);
  WriteSkin("C:\\skins\\alpha");
  std::vector<std::string> entries;
  std::string folder;
  Script(Seq({Do([&] {
                entries = Entries(Dlg()->List());
                folder = Str(Dlg()->SkinsFolder());
              }),
              ClickEntry("alpha"), ClickButton(IDOK)}));
  EXPECT_EQ(m_frame->RunChooser(m_frame), 1);
  EXPECT_EQ(folder, "c:\\skins");
  EXPECT_EQ(entries, std::vector<std::string>{"<B>alpha</B><BR>Test"});
  // The fallback folder has no trailing separator, so this path also shows that one is put between
  // "c:\\skins" and "alpha".
  EXPECT_EQ(Str(m_frame->m_skin.GetFolder()), "c:\\skins\\alpha\\");
}

TEST_F(SkinChooserTest, OkWithoutTouchingTheListAnswersOneWithTheSkinInUse) {
  bool applyEnabled = true;
  Script(Seq({Do([&] { applyEnabled = Enabled(Chooser(), CQVSkinChooserDialog::kApplyId); }), ClickButton(IDOK)}));
  // Nothing was applied, so m_bNotApplied is still 1 and OK answers 1. The chosen skin is then the
  // one the dialog was constructed with.
  EXPECT_EQ(m_frame->RunChooser(m_frame), 1);
  EXPECT_FALSE(applyEnabled);
  EXPECT_EQ(FrameSkin(), "test");
  EXPECT_TRUE(m_frame->m_changes.empty());
}

TEST_F(SkinChooserTest, OkReturnsThePickedSkin) {
  Script(Seq({ClickEntry("bleu"), ClickButton(IDOK)}));
  EXPECT_EQ(m_frame->RunChooser(m_frame), 1);
  EXPECT_EQ(FrameSkin(), "bleu");
  EXPECT_EQ(m_frame->m_skin.GetColor(44), kBlueBackground);
  // The skin came through GetSelectedSkin after DoModal, not through a command.
  EXPECT_TRUE(m_frame->m_changes.empty());
}

TEST_F(SkinChooserTest, ThePickMadeLastIsChosenAlsoWhenItIsTheSkinInUse) {
  bool applyEnabled = false;
  // Apply is enabled by list position but acts by folder. Picking "test" moves the selection off
  // m_nAppliedIndex, which enables the button, yet OnApply returns early because the chosen folder
  // equals the applied one. So no command is sent and OK still answers 1.
  Script(Seq({ClickEntry("bleu"), ClickEntry("test"),
              Do([&] { applyEnabled = Enabled(Chooser(), CQVSkinChooserDialog::kApplyId); }),
              // Apply has nothing to apply: the pick is the skin in use.
              ClickButton(CQVSkinChooserDialog::kApplyId), ClickButton(IDOK)}));
  EXPECT_EQ(m_frame->RunChooser(m_frame), 1);
  EXPECT_TRUE(applyEnabled);
  EXPECT_TRUE(m_frame->m_changes.empty());
  EXPECT_EQ(FrameSkin(), "test");
  EXPECT_EQ(m_frame->m_skin.GetColor(44), SkinColor(44));
}

TEST_F(SkinChooserTest, AFolderWithoutColorTxtGivesBlackColours) {
  // "bleu" is picked first so that colours left over from it would show up in "nu".
  Script(Seq({ClickEntry("bleu"), ClickEntry("nu"), ClickButton(IDOK)}));
  EXPECT_EQ(m_frame->RunChooser(m_frame), 1);
  EXPECT_EQ(FrameSkin(), "nu");
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) EXPECT_EQ(m_frame->m_skin.GetColor(i), 0u) << i;
}

TEST_F(SkinChooserTest, ApplySendsTheChangeAndSelectionTogglesApply) {
  struct Seen {
    bool applyEnabled, cancelEnabled;
    std::string ok;
  };
  std::vector<Seen> seen;
  HWND dlg = nullptr;
  CQVSkin* dialogSkin = nullptr;
  CQVSkin* listSkin = nullptr;
  // Called at five points: on opening, after picking "bleu", after Apply, after picking "test" and
  // after picking "bleu" again.
  auto look = [&] {
    seen.push_back({Enabled(Chooser(), CQVSkinChooserDialog::kApplyId), Enabled(Chooser(), IDCANCEL),
                    ItemText(Chooser(), IDOK)});
  };
  Script(Seq({Do([&] {
                dlg = Chooser();
                look();
              }),
              ClickEntry("bleu"), Do(look), ClickButton(CQVSkinChooserDialog::kApplyId),
              Do([&] {
                look();
                // Saved while the dialog is open, because RunChooser deletes it before returning.
                dialogSkin = Dlg()->Skin();
                listSkin = Dlg()->List()->GetSkin();
              }),
              ClickEntry("test"), Do(look), ClickEntry("bleu"), Do(look), ClickButton(IDOK)}));
  EXPECT_EQ(m_frame->RunChooser(m_frame), 2);

  ASSERT_EQ(seen.size(), 5u);
  // Opened: Apply disabled. Another skin: enabled.
  EXPECT_FALSE(seen[0].applyEnabled);
  EXPECT_TRUE(seen[1].applyEnabled);
  EXPECT_EQ(seen[1].ok, "OK");
  // Applied: Apply and Cancel disabled, OK reads "Fermer".
  EXPECT_FALSE(seen[2].applyEnabled);
  EXPECT_FALSE(seen[2].cancelEnabled);
  EXPECT_EQ(seen[2].ok, "Fermer");
  // Another skin enables Apply; the applied one disables it again.
  EXPECT_TRUE(seen[3].applyEnabled);
  EXPECT_FALSE(seen[4].applyEnabled);

  // Picking the applied skin again and closing with OK sends no second command.
  ASSERT_EQ(m_frame->m_changes.size(), 1u);
  EXPECT_EQ(m_frame->m_changes[0], reinterpret_cast<LPARAM>(dlg));
  EXPECT_EQ(m_frame->m_changedTo, std::vector<std::string>{"bleu"});
  // The frame gave its skin back to the dialog and the list.
  EXPECT_EQ(dialogSkin, &m_frame->m_skin);
  EXPECT_EQ(listSkin, &m_frame->m_skin);
  // OK after an Apply does not apply a second time (DoModal 2); the frame
  // keeps the applied skin.
  EXPECT_EQ(FrameSkin(), "bleu");
}

TEST_F(SkinChooserTest, DoubleClickAppliesAtOnceAndTheDialogStaysOpen) {
  bool visible = false;
  std::string ok;
  size_t changes = 0;
  // The count, visibility and button text are read before Enter closes the dialog, which shows
  // that the double-click itself applied the skin.
  Script(Seq({ClickEntry("bleu", true), Do([&] {
                changes = m_frame->m_changes.size();
                visible = IsWindowVisible(Chooser());
                ok = ItemText(Chooser(), IDOK);
                qv::testkit::press_key(VK_RETURN);
              })}));
  EXPECT_EQ(m_frame->RunChooser(m_frame), 2);
  EXPECT_EQ(changes, 1u);
  EXPECT_TRUE(visible);
  EXPECT_EQ(ok, "Fermer");
  EXPECT_EQ(FrameSkin(), "bleu");
}

TEST_F(SkinChooserTest, CancelKeepsTheSkinInUse) {
  // Each pass runs a new chooser with a new script. A pick changes only the dialog's own
  // m_skinChosen, and OnCancel sends nothing because the applied folder is still that of the
  // frame's skin.
  for (bool escape : {false, true}) {
    Script(Seq({ClickEntry("bleu"), escape ? Do([] { qv::testkit::press_key(VK_ESCAPE); }) : ClickButton(IDCANCEL)}));
    EXPECT_EQ(m_frame->RunChooser(m_frame), 2) << escape;
    EXPECT_EQ(FrameSkin(), "test") << escape;
    EXPECT_TRUE(m_frame->m_changes.empty()) << escape;
  }
}

TEST_F(SkinChooserTest, CancelSendsTheAppliedSkinAgainWhenTheFrameDidNotTakeIt) {
  // With the frame not following, Apply makes "bleu" the applied folder while the dialog's skin
  // stays "test". OnCancel sees the two differ, loads "bleu" again in place of the later pick "nu"
  // and sends a second command.
  m_frame->m_follow = false;
  // Cancel is disabled after an Apply; the caption's close button cancels.
  Script(Seq({ClickEntry("bleu"), ClickButton(CQVSkinChooserDialog::kApplyId), ClickEntry("nu"), Click([this] {
                CRect window, close = Dlg()->CloseRect();
                GetWindowRect(Chooser(), &window);
                // The close rectangle is relative to the window's corner, so the window's origin
                // is added to get screen coordinates.
                return POINT{window.left + close.CenterPoint().x, window.top + close.CenterPoint().y};
              })}));
  EXPECT_EQ(m_frame->RunChooser(m_frame), 2);
  ASSERT_EQ(m_frame->m_changes.size(), 2u);
  // Both commands carry the handle of the same dialog window.
  EXPECT_EQ(m_frame->m_changes[0], m_frame->m_changes[1]);
}

TEST_F(SkinChooserTest, WithoutParentApplyDoesNothing) {
  std::string ok;
  Script(Seq({ClickEntry("bleu"), ClickButton(CQVSkinChooserDialog::kApplyId),
              Do([&] { ok = ItemText(Chooser(), IDOK); }), ClickButton(IDOK)}));
  // Without a parent OnApply returns before it renames OK or clears m_bNotApplied. OK therefore
  // still answers 1, and the frame takes "bleu" from RunChooser.
  EXPECT_EQ(m_frame->RunChooser(nullptr), 1);
  EXPECT_EQ(ok, "OK");
  EXPECT_TRUE(m_frame->m_changes.empty());
  EXPECT_EQ(FrameSkin(), "bleu");
}

TEST_F(SkinChooserTest, BackgroundAndSunkenEdgeAroundTheList) {
  std::vector<COLORREF> px;
  Script({[&] {
    HWND h = Chooser();
    // Outside the list, then the two rings left and right of it (the list
    // lies at (20, 20)-(250, 150)).
    for (POINT p : {POINT{8, 8}, POINT{19, 80}, POINT{18, 80}, POINT{250, 80}, POINT{251, 80}})
      px.push_back(qv::testkit::client_pixel(h, p.x, p.y));
    qv::testkit::press_key(VK_ESCAPE);
  }});
  m_frame->RunChooser(m_frame);
  // The inner ring has colour 2 at x = 19 and colour 0 at x = 250, the outer one colour 3 at x =
  // 18 and colour 1 at x = 251. A rectangle's right edge is exclusive, so the list's last column
  // is 249 and the rings begin at 250.
  EXPECT_EQ(px, (std::vector<COLORREF>{SkinColor(44), SkinColor(2), SkinColor(3), SkinColor(0), SkinColor(1)}));
}

}  // namespace
}  // namespace qv::skin::test
