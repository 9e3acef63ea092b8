// The small dialogs run modally from their templates: preferences, the two
// notices, the favourites manager, the name dialog's title, the links.

#include <gtest/gtest.h>

#include <vector>

#include "commctrl/stdctrl.h"
#include "dialogs/dialog.h"
#include "kernel/winbase.h"
#include "registry/COXRegistry.h"
#include "shell/dialogs/CQVFavoritesDialog.h"
#include "shell/dialogs/CQVFavoritesList.h"
#include "shell/dialogs/CQVLinkDialog.h"
#include "shell/dialogs/CQVLinkNoticeDialog.h"
#include "shell/dialogs/CQVNameDialog.h"
#include "shell/dialogs/CQVNoticeDialog.h"
#include "shell/dialogs/CQVPreferencesDialog.h"
#include "shell/common/QVConstants.h"
#include "navcontrols/CQVResultItem.h"
#include "stores_fixture.h"
#include "testkit/testkit.h"

namespace qv::shell::test {
namespace {

using Bytes = std::vector<BYTE>;
// Runs the small dialogs for real and checks what they return and leave behind. A test hands
// Script a list of steps, then calls DoModal, which blocks while the steps click boxes and press
// keys in the active window. So Script has to come before DoModal, and what a step learns from the
// window must be copied into locals for the checks that follow. The preferences value in the
// registry and the files of the favourites folder are the state that outlives a dialog.
constexpr UINT kBoxes[] = {CQVPreferencesDialog::kBoxByte0, CQVPreferencesDialog::kBoxHypertext,
                           CQVPreferencesDialog::kBoxWebLink, CQVPreferencesDialog::kBoxKeepHistory,
                           CQVPreferencesDialog::kBoxQuit};

// Works on whichever window is active, so it belongs in a script step while the dialog is up.
// SendMessageA returns after the click has been handled, so the box has its new state when the
// step ends.
void Click(UINT id) { SendMessageA(GetDlgItem(GetActiveWindow(), static_cast<int>(id)), BM_CLICK, 0, 0); }

class DialogsTest : public StoresTest {
 protected:
  // The ASSERT macros return from this helper alone; the calling test goes on with the failure
  // recorded. They also require the void return type.
  void StorePreferences(const Bytes& bytes) {
    COXRegistry options;
    ASSERT_TRUE(options.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, QV_KEY_READWRITE));
    ASSERT_TRUE(options.SetBinaryValue(QV_VAL_PREFERENCES, bytes.data(), static_cast<DWORD>(bytes.size())));
  }
  // A key that cannot be opened gives an empty vector, which the tests read as "nothing stored".
  Bytes StoredPreferences() {
    COXRegistry options;
    Bytes bytes;
    if (options.Open(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, KEY_READ)) options.GetBinaryValue(QV_VAL_PREFERENCES, bytes);
    return bytes;
  }
  // The preferences command: 1 from the dialog writes its six bytes.
  INT_PTR RunPreferences(std::vector<std::function<void()>> steps, std::vector<UINT>* ticked = nullptr) {
    // Put in front of the caller's steps so that it sees the boxes as the dialog first shows them,
    // before a scripted click changes one. With no vector to fill it returns at once, but still
    // takes up one step.
    steps.insert(steps.begin(), [ticked] {
      if (!ticked) return;
      // Ids are collected in the order of kBoxes, not in the order of clicks, so expected lists
      // must follow that order.
      for (UINT id : kBoxes)
        if (IsDlgButtonChecked(GetActiveWindow(), static_cast<int>(id)) == BST_CHECKED) ticked->push_back(id);
    });
    Script(std::move(steps));
    CQVPreferencesDialog dialog(CQVPreferencesDialog::kTemplate, &m_skin, m_frame);
    dialog.SetSkin(&m_skin);
    const INT_PTR answer = dialog.DoModal();
    // The dialog hands its bytes over and this helper stores them. With the answer 2 nothing is
    // written and the earlier value stays.
    if (answer == 1) {
      CByteArray bytes;
      // Read after DoModal has returned, so the object has to keep the state of the boxes beyond
      // the life of its window.
      dialog.GetPreferences(bytes);
      StorePreferences(Bytes(bytes.GetData(), bytes.GetData() + bytes.GetSize()));
    }
    return answer;
  }
};

TEST_F(DialogsTest, Preferences) {
  // No value: all unticked; OK without a change writes nothing.
  std::vector<UINT> ticked;
  // Enter on an unchanged dialog answers 2, the same as Escape, which is why no value appears in
  // the registry below.
  EXPECT_EQ(RunPreferences({[] { qv::testkit::press_key(VK_RETURN); }}, &ticked), 2);
  EXPECT_TRUE(ticked.empty());
  EXPECT_TRUE(StoredPreferences().empty());

  // Keeping the history.
  EXPECT_EQ(RunPreferences({[] { Click(CQVPreferencesDialog::kBoxKeepHistory); },
                            [] { qv::testkit::press_key(VK_RETURN); }}),
            1);
  // The history box is byte 3. The other bytes are written as 0 although no value existed before.
  EXPECT_EQ(StoredPreferences(), (Bytes{0, 0, 0, 1, 0, 0}));

  // All on; the quit confirmation off; byte 5 stays.
  StorePreferences({1, 1, 1, 1, 1, 1});
  // The probe step appends, so the vector has to be emptied before each further run that uses it.
  ticked.clear();
  EXPECT_EQ(RunPreferences({[] { Click(CQVPreferencesDialog::kBoxQuit); }, [] { qv::testkit::press_key(VK_RETURN); }},
                           &ticked),
            1);
  // Six bytes but five boxes: byte 5 has none, so it can only be carried through unchanged.
  EXPECT_EQ(ticked.size(), 5u);
  // Unticking the quit box turns byte 4 from 1 to 0; byte 5 is still the 1 that was stored.
  EXPECT_EQ(StoredPreferences(), (Bytes{1, 1, 1, 1, 0, 1}));

  // Cancel after changes.
  EXPECT_EQ(RunPreferences({[] { Click(CQVPreferencesDialog::kBoxWebLink); },
                            [] { qv::testkit::press_key(VK_ESCAPE); }}),
            2);
  // The web link box was clicked before Escape, yet byte 2 is still 1.
  EXPECT_EQ(StoredPreferences(), (Bytes{1, 1, 1, 1, 0, 1}));

  // A longer value is read by its first six bytes; a short one as all off.
  StorePreferences({0, 1, 0, 1, 0, 0, 7, 7});
  ticked.clear();
  RunPreferences({[] { qv::testkit::press_key(VK_ESCAPE); }}, &ticked);
  // Bytes 1 and 3 of 0,1,0,1,0,0 are set, which are these two boxes. The two 7s behind them have
  // no effect.
  EXPECT_EQ(ticked, (std::vector<UINT>{CQVPreferencesDialog::kBoxHypertext, CQVPreferencesDialog::kBoxKeepHistory}));
  // Five bytes is one short of the six needed, so even a value of ones shows no tick.
  StorePreferences({1, 1, 1, 1, 1});
  ticked.clear();
  RunPreferences({[] { qv::testkit::press_key(VK_ESCAPE); }}, &ticked);
  EXPECT_TRUE(ticked.empty());
}

TEST_F(DialogsTest, TheQuitNoticeClearsByteFourOnlyWhenTickedAndConfirmed) {
  // Escape answers 2 and Enter 1. Only the row with both the tick and Enter expects byte 4 to
  // change, from 1 to 0.
  struct Case {
    bool tick;
    bool ok;
    INT_PTR answer;
    Bytes stored;
  } cases[] = {
      {true, false, 2, {1, 1, 1, 1, 1, 1}},
      {false, true, 1, {1, 1, 1, 1, 1, 1}},
      {true, true, 1, {1, 1, 1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    // Stored afresh for each row, so that a change made in one row cannot pass for the result of
    // the next.
    StorePreferences({1, 1, 1, 1, 1, 1});
    // The steps hold the row by reference. That works because DoModal runs them before this pass
    // of the loop ends.
    Script({[&] {
              if (c.tick) Click(CQVNoticeDialog::kDontShowBox);
            },
            [&] { qv::testkit::press_key(c.ok ? VK_RETURN : VK_ESCAPE); }});
    CQVNoticeDialog notice(CQVNoticeDialog::kTemplate, &m_skin, m_frame);
    EXPECT_EQ(notice.DoModal(), c.answer);
    // Nothing is stored by the test between DoModal and this check, unlike in RunPreferences: the
    // notice writes the value itself.
    EXPECT_EQ(StoredPreferences(), c.stored);
  }
  // A value of fewer than five bytes is written back as read.
  StorePreferences({1, 1, 1});
  Script({[] { Click(CQVNoticeDialog::kDontShowBox); }, [] { qv::testkit::press_key(VK_RETURN); }});
  CQVNoticeDialog notice(CQVNoticeDialog::kTemplate, &m_skin, m_frame);
  EXPECT_EQ(notice.DoModal(), 1);
  // With three bytes there is no byte 4 to clear, and the value must not be lengthened to make
  // one.
  EXPECT_EQ(StoredPreferences(), (Bytes{1, 1, 1}));
}

TEST_F(DialogsTest, TheWebLinkNoticeStoresNothingItself) {
  StorePreferences({0, 0, 1, 0, 0, 0});
  for (bool ok : {true, false}) {
    Script({[] { Click(CQVNoticeDialog::kDontShowBox); }, [ok] { qv::testkit::press_key(ok ? VK_RETURN : VK_ESCAPE); }});
    CQVLinkNoticeDialog notice(nullptr);
    notice.SetSkin(&m_skin);
    EXPECT_EQ(notice.DoModal(), ok ? 1 : 2);
    // The box is ticked in both runs, but after Escape the tick is reported as 0. It counts only
    // together with Enter.
    EXPECT_EQ(notice.IsDontShowChecked(), ok ? 1 : 0);
    EXPECT_EQ(StoredPreferences(), (Bytes{0, 0, 1, 0, 0, 0}));
  }
}

// Adds a folder of favourites and a dialog that the steps can reach through m_dialog. The helpers
// below use that pointer unchecked, so they may be called only from steps that Run is executing.
class FavoritesDialogTest : public DialogsTest {
 protected:
  // Ends in a backslash, so file names are appended to it directly.
  static constexpr const char* kFolder = "C:\\Documents\\Vorna\\Favoris\\";
  void SetUp() override {
    DialogsTest::SetUp();
    for (const char* name : {"Heart.3.vnx", "_Lung.2.vnx", "Liver.2.vnx"}) m_prefix->write(std::string(kFolder) + name, "");
  }
  // The dialog is held in a member rather than a local so that steps capturing the fixture can
  // reach it. The pointer is set before DoModal and is null again once Run returns.
  INT_PTR Run(std::vector<std::function<void()>> steps) {
    Script(std::move(steps));
    m_dialog = new CQVFavoritesDialog(CQVFavoritesDialog::kTemplate, &m_skin, m_frame, kFolder);
    m_dialog->SetSkin(&m_skin);
    const INT_PTR answer = m_dialog->DoModal();
    delete m_dialog;
    m_dialog = nullptr;
    return answer;
  }
  // Gives the texts in list order, without sorting. A test that does not care about the order
  // sorts them itself.
  std::vector<std::string> Labels() const {
    std::vector<std::string> out;
    CQVFavoritesList* list = m_dialog->GetList();
    for (int i = 0; i < list->GetItemCount(); ++i) {
      CString text;
      list->GetItem(i)->GetPlainText(text);
      out.push_back(Str(text));
    }
    return out;
  }
  void Select(int i) { m_dialog->GetList()->SetCurSel(i, TRUE); }
  // Sends the message a button sends its parent when clicked: id in the low word, BN_CLICKED in
  // the high word, control handle as lParam. It goes straight to the dialog, so a disabled button
  // would not hold it back; Enabled has to be checked apart.
  void Command(UINT id) {
    m_dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(::GetDlgItem(m_dialog->GetSafeHwnd(), static_cast<int>(id))));
  }
  bool Enabled(UINT id) const { return IsWindowEnabled(::GetDlgItem(m_dialog->GetSafeHwnd(), static_cast<int>(id))); }

  CQVFavoritesDialog* m_dialog = nullptr;
};

TEST_F(FavoritesDialogTest, ListsTheFavouritesButNotTheShortcuts) {
  std::vector<std::string> labels;
  // Both start as the opposite of what is expected, so the test fails if the step does not run.
  bool deleteEnabled = true, deleteAllEnabled = false;
  Run({[&] {
    labels = Labels();
    deleteEnabled = Enabled(CQVFavoritesDialog::kDeleteId);
    deleteAllEnabled = Enabled(CQVFavoritesDialog::kDeleteAllId);
    qv::testkit::press_key(VK_RETURN);
  }});
  std::sort(labels.begin(), labels.end());
  // Heart.3.vnx is shown as Heart, without digit and extension. The name with the leading
  // underscore is left out.
  EXPECT_EQ(labels, (std::vector<std::string>{"Heart", "Liver"}));
  // Nothing is selected when the dialog opens, so there is nothing for this button to delete.
  EXPECT_FALSE(deleteEnabled);
  EXPECT_TRUE(deleteAllEnabled);
}

TEST_F(FavoritesDialogTest, DeletingTheLastItemSelectsTheOneBeforeAndTheOnlyItemDisablesBoth) {
  std::vector<std::string> after;
  int selected = -2;
  bool deleteEnabled = false, deleteAllEnabled = true;
  // Two favourites are listed, so index 1 is the last. After its deletion one is left and the
  // selection moves to index 0.
  Run({[&] { Select(1); },
       [&] {
         EXPECT_TRUE(Enabled(CQVFavoritesDialog::kDeleteId));
         Command(CQVFavoritesDialog::kDeleteId);
         after = Labels();
         selected = m_dialog->GetList()->GetCurSel();
       },
       [&] {
         // No new selection is made here: this deletes the item that the first deletion left
         // selected.
         Command(CQVFavoritesDialog::kDeleteId);
         deleteEnabled = Enabled(CQVFavoritesDialog::kDeleteId);
         deleteAllEnabled = Enabled(CQVFavoritesDialog::kDeleteAllId);
         qv::testkit::press_key(VK_RETURN);
       }});
  EXPECT_EQ(after.size(), 1u);
  EXPECT_EQ(selected, 0);
  EXPECT_FALSE(deleteEnabled);
  EXPECT_FALSE(deleteAllEnabled);
  // The hidden shortcut favourite is not in the list, so emptying the list leaves its file in
  // place.
  EXPECT_EQ(Files(kFolder), std::vector<std::string>{"_Lung.2.vnx"});
}

TEST_F(FavoritesDialogTest, AReadOnlyFavouriteStopsDeleteAll) {
  m_prefix->write(std::string(kFolder) + "a.vnx", "");  // too short for a world digit
  std::vector<std::string> names;
  Run({[&] {
    names.clear();
    // Taken from the dialog, since the order of the list decides which file is met first and which
    // second.
    for (INT_PTR i = 0; i < m_dialog->GetNames().GetSize(); ++i) names.push_back(Str(m_dialog->GetNames()[i]));
    // The second listed favourite cannot be removed.
    SetFileAttributesA((std::string(kFolder) + names[1]).c_str(), FILE_ATTRIBUTE_READONLY);
    Command(CQVFavoritesDialog::kDeleteAllId);
    // Three were listed. The first is deleted and the read-only second stops the run before the
    // third, so two remain.
    EXPECT_EQ(Labels().size(), 2u);
    EXPECT_TRUE(Enabled(CQVFavoritesDialog::kDeleteAllId));
    qv::testkit::press_key(VK_RETURN);
  }});
  ASSERT_EQ(names.size(), 3u);
  const std::vector<std::string> left = Files(kFolder);
  EXPECT_EQ(left.size(), 3u);  // two favourites and the shortcut's
  // The first name is gone for good; the failure at the second does not bring it back.
  EXPECT_EQ(std::count(left.begin(), left.end(), names[0]), 0);
}

TEST_F(DialogsTest, TheNameDialogTakesItsCaptionOrKeepsTheTemplates) {
  for (const char* caption : {"Ajouter aux favoris", ""}) {
    std::string title;
    Script({[&] {
      char text[128] = {};
      // The title is copied while the window exists, since it can no longer be asked for after
      // DoModal.
      GetWindowTextA(GetActiveWindow(), text, sizeof text);
      title = text;
      qv::testkit::press_key(VK_ESCAPE);
    }});
    CQVNameDialog dialog(m_frame);
    dialog.SetCaption(caption);
    dialog.SetSkin(&m_skin);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // An empty caption does not blank the title; the one from the template stays.
    EXPECT_EQ(title, *caption ? caption : "Favori");
  }
}

TEST_F(DialogsTest, TheLinksDialogShowsTheSameThreeLinksEachTime) {
  // A new dialog object is made in each run, so text left over from the first run would show up in
  // the second.
  for (int run = 0; run < 2; ++run) {
    std::vector<std::string> links;
    Script({[&] {
      // The texts are gathered in the order of kLinkIds, and the expected list below depends on
      // that order.
      for (UINT id : CQVLinkDialog::kLinkIds) {
        char text[128] = {};
        GetDlgItemTextA(GetActiveWindow(), static_cast<int>(id), text, sizeof text);
        links.push_back(text);
      }
      qv::testkit::press_key(VK_RETURN);
    }});
    CQVLinkDialog dialog(CQVLinkDialog::kTemplate, &m_skin, m_frame);
    dialog.SetSkin(&m_skin);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(links, (std::vector<std::string>{"http://www.dalvigne.fr", "http://www.brevanix.fr/vorna",
                                               "mailto:support@dalvigne.fr"}));
  }
}

}  // namespace
}  // namespace qv::shell::test
