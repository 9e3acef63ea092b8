// The favourites store: names, copies of the history entry, the questions
// it asks, the menu, and replays.

#include <gtest/gtest.h>

#include "dialogs/dialog.h"
#include "dialogs/menu.h"
#include "kernel/processapi.h"
#include "kernel/shellapi.h"
#include "kernel/shelllink.h"
#include "kernel/winbase.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "mfc/CMenu.h"
#include "shell/stores/CQVFavorites.h"
#include "shell/stores/CQVHistory.h"
#include "shell/dialogs/CQVNameDialog.h"
#include "stores_fixture.h"
#include "testkit/testkit.h"

namespace qv::shell::test {
namespace {

// Exercises the favourites store together with the history it copies from. Both are set up on the
// same test host; Show records a history entry, and adding a favourite then copies the latest one
// under the name typed into a dialog. The scripted steps answer those dialogs and note what they
// displayed, so a test can check both the questions and the files that result. Script must be
// called before the store call that opens a dialog, and Show before a favourite can be made.
constexpr const char* kFolder = "C:\\Documents\\Vorna\\Favoris\\";

// The buffer is zeroed first, so a failed call gives an empty string. Titles longer than 255
// characters are cut.
std::string WindowText(HWND hwnd) {
  char text[256] = {};
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

// Holds a history and a favourites store that share one host, plus records of the dialogs met.
// Those records grow over the whole test and are not reset by Script, which is why later checks
// look at back().
class FavoritesTest : public StoresTest {
 protected:
  void SetUp() override {
    StoresTest::SetUp();
    m_history.Init(&m_host);
    m_favorites.Init(&m_host);
  }
  // AddEntry receives no title, so it is set on the host first. The reference is named after idl,
  // which lets a test recognise the entry in a file: 10 gives Doc10.
  void Show(const std::string& title, LONG idl, LONG base) {
    m_host.m_strBandTitle = title.c_str();
    m_history.AddEntry(MakeRef("Doc" + std::to_string(idl), idl, base), -1, 0);
  }
  // A script step that answers the name dialog with a name, or cancels it
  // (null), noting its title.
  std::function<void()> Answer(const char* name) {
    // Keeps the pointer and not a copy of the name, so the text must live until the step runs; the
    // tests pass literals.
    return [this, name] {
      HWND dlg = GetActiveWindow();
      m_titles.push_back(WindowText(dlg));
      char proposed[256] = {};
      // The proposed name is read before the edit field is overwritten below.
      GetDlgItemTextA(dlg, CQVNameDialog::kNameEdit, proposed, sizeof proposed);
      m_proposed.push_back(proposed);
      if (!name) {
        qv::testkit::press_key(VK_ESCAPE);
        return;
      }
      SetDlgItemTextA(dlg, CQVNameDialog::kNameEdit, name);
      qv::testkit::press_key(VK_RETURN);
    };
  }
  // A step that answers a message box (Enter: OK or Yes; Escape: No).
  std::function<void()> Box(bool yes) {
    // The title is noted before the click closes the box, so the size of m_boxes is the number of
    // boxes answered.
    return [this, yes] {
      m_boxes.push_back(WindowText(GetActiveWindow()));
      ClickBoxButton(yes ? IDOK : IDCANCEL);
    };
  }

  CQVHistory m_history;
  CQVFavorites m_favorites;
  std::vector<std::string> m_titles, m_proposed, m_boxes;
};

TEST_F(FavoritesTest, BeforeAnyHistoryEntryOnlyTheMessageIsShown) {
  // One step for the message box and none for a name dialog, which must not appear when there is
  // nothing to copy.
  Script({Box(true)});
  CString file;
  EXPECT_EQ(m_favorites.AddFavorite(file, CQVFavorites::kAddCaption), 0);
  EXPECT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_titles.empty());
  EXPECT_TRUE(Files(kFolder).empty());
}

TEST_F(FavoritesTest, AFavouriteIsACopyOfTheLastEntryNamedByTheReader) {
  // Set on the host, not in the entry: the favourite has to pick the state up at the moment it is
  // made.
  m_host.m_strRendererState = "zoom=2";
  Show("<B>C\x9Cur</B>", 10, kMediaBase);
  Script({Answer("C\x9Cur")});
  CString file;
  EXPECT_EQ(m_favorites.AddFavorite(file, CQVFavorites::kAddCaption), 1);
  // The ligature typed in the name is spelt oe in the file name, and the 3 comes from the media
  // base of the entry shown.
  EXPECT_EQ(Str(file), "Coeur.3.vnx");
  EXPECT_TRUE(m_favorites.IsAdded());
  EXPECT_EQ(m_titles, std::vector<std::string>{"Ajouter aux favoris"});
  // The proposal is made from the title, without its tags and with the ligature spelt out.
  EXPECT_EQ(m_proposed, std::vector<std::string>{"Coeur"});
  // The history entry and the renderer's state.
  const std::string copy = m_prefix->read(std::string(kFolder) + "Coeur.3.vnx");
  const std::string entry = m_prefix->read(Str(g_strLastHistoryFile));
  // The copy begins with the exact bytes of the history entry; the renderer's state is found
  // beyond what was copied.
  EXPECT_EQ(copy.substr(0, entry.size()), entry);
  EXPECT_NE(copy.find("[HAB]\r\nDATA=zoom=2"), std::string::npos);

  // The desktop shortcut's favourite is hidden from the menu.
  Script({Answer("Coeur")});
  // No question about replacing is scripted: the leading underscore makes this a different file
  // from Coeur.3.vnx.
  EXPECT_EQ(m_favorites.AddFavorite(file, CQVFavorites::kShortcutCaption), 1);
  EXPECT_EQ(Str(file), "_Coeur.3.vnx");
  EXPECT_EQ(m_titles.back(), "Créer un raccourci sur le bureau");
  EXPECT_EQ(Files(kFolder), (std::vector<std::string>{"Coeur.3.vnx", "_Coeur.3.vnx"}));

  // Cancel.
  Script({Answer(nullptr)});
  EXPECT_EQ(m_favorites.AddToFavorites(), 0);
  // The flag was set by the earlier success and has to be cleared by a cancelled attempt.
  EXPECT_FALSE(m_favorites.IsAdded());
}

// A desktop shortcut: a hidden favourite and a link to the viewer that
// opens it, named after it, with the world's icon; launching it runs the
// viewer with " -f" and the favourite's file.
TEST_F(FavoritesTest, DesktopShortcutsOpenTheirHiddenFavourite) {
  constexpr const char* kDesktop = "C:\\Users\\Lecteur\\Bureau";
  // Written to make the desktop folder exist; the content does not matter.
  m_prefix->write(std::string(kDesktop) + "\\desktop.ini", "");
  COXRegistry product, folders;
  ASSERT_TRUE(product.Create(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT));
  product.SetStringValue(QV_VAL_BIN_PATH, "C:\\Vorna2\\bin\\");
  product.SetStringValue(QV_VAL_GUI_PATH, "C:\\Vorna2\\GUI\\");
  // The key is created without its desktop value, so the first attempt below finds no folder to
  // put a link in.
  ASSERT_TRUE(folders.Create(HKEY_CURRENT_USER, QV_KEY_SHELL_FOLDERS));

  // No desktop folder: nothing is asked, nothing is written.
  Show("C\x9Cur", 10, kMediaBase);
  Script({});
  EXPECT_EQ(m_favorites.CreateDesktopShortcut(), 0);
  EXPECT_TRUE(m_titles.empty());

  folders.SetStringValue(QV_VAL_DESKTOP, kDesktop);
  Script({Answer("C\x9Cur")});
  EXPECT_EQ(m_favorites.CreateDesktopShortcut(), 1);
  EXPECT_EQ(Files(kFolder), std::vector<std::string>{"_Coeur.3.vnx"});
  qv::shelllink::Link link;
  ASSERT_TRUE(qv::shelllink::load(std::string(kDesktop) + "\\Coeur.lnk", link));
  EXPECT_EQ(link.target, "C:\\Vorna2\\bin\\QVExplorerVorna2.exe");
  // The file name follows -f without a blank, and it is a bare name with its underscore, not a
  // path.
  EXPECT_EQ(link.arguments, " -f_Coeur.3.vnx");
  // The icon lies under the GUI path from the registry, and its name follows the media world of
  // the entry.
  EXPECT_EQ(link.icon_path, "C:\\Vorna2\\GUI\\GE\\raccourciMedia.ico");
  EXPECT_EQ(link.icon_index, 0);

  // The same name again: the favourite is replaced on Yes, the link is Coeur2.
  Script({Answer("Coeur"), Box(true)});
  EXPECT_EQ(m_favorites.CreateDesktopShortcut(), 1);
  // The first link is kept and the new one gets a number. Only the favourite behind them is
  // replaced.
  EXPECT_TRUE(qv::shelllink::load(std::string(kDesktop) + "\\Coeur2.lnk", link));

  // Has to exist before ShellExecuteA is called, since the launch request is read from it
  // afterwards.
  qv::process::Recorder recorder;
  // ShellExecuteA reports success by a value above 32; smaller values are error codes.
  EXPECT_GT(reinterpret_cast<UINT_PTR>(
                ShellExecuteA(nullptr, "open", (std::string(kDesktop) + "\\Coeur.lnk").c_str(), nullptr, nullptr, 1)),
            32u);
  ASSERT_EQ(recorder.requests().size(), 1u);
  EXPECT_EQ(recorder.requests()[0].windows_program, "C:\\Vorna2\\bin\\QVExplorerVorna2.exe");
  // The blank at the start of the link's arguments only separates them from the program, so it is
  // gone from the list.
  EXPECT_EQ(recorder.requests()[0].args, std::vector<std::string>{"-f_Coeur.3.vnx"});
}

TEST_F(FavoritesTest, AnExistingFavouriteIsReplacedOnlyWhenTheReaderAgrees) {
  Show("Coeur", 10, kArticleBase);
  Script({Answer("Coeur")});
  ASSERT_EQ(m_favorites.AddToFavorites(), 1);
  // Kept to prove below that a refused replacement leaves the file byte for byte as it was.
  const std::string first = m_prefix->read(std::string(kFolder) + "Coeur.2.vnx");
  ASSERT_NE(first.find("Doc10|"), std::string::npos);

  Show("Poumon", 20, kArticleBase);
  // No, then another name.
  Script({Answer("Coeur"), Box(false), Answer("Poumon")});
  CString file;
  EXPECT_EQ(m_favorites.AddFavorite(file, CQVFavorites::kAddCaption), 1);
  EXPECT_EQ(Str(file), "Poumon.2.vnx");
  EXPECT_EQ(m_boxes.size(), 1u);
  // The second dialog proposes the name just typed, not the title Poumon of the entry being added.
  EXPECT_EQ(m_proposed.back(), "Coeur");
  EXPECT_EQ(m_prefix->read(std::string(kFolder) + "Coeur.2.vnx"), first);

  // No, then cancel: nothing changes.
  Script({Answer("Coeur"), Box(false), Answer(nullptr)});
  EXPECT_EQ(m_favorites.AddToFavorites(), 0);
  EXPECT_EQ(m_prefix->read(std::string(kFolder) + "Coeur.2.vnx"), first);

  // Yes: the new entry replaces it whole.
  Script({Answer("Coeur"), Box(true)});
  EXPECT_EQ(m_favorites.AddToFavorites(), 1);
  const std::string replaced = m_prefix->read(std::string(kFolder) + "Coeur.2.vnx");
  // Both halves matter: Doc10 must be gone and Doc20 present, so the new entry is not merely added
  // to the old file.
  EXPECT_EQ(replaced.find("Doc10|"), std::string::npos);
  EXPECT_NE(replaced.find("Doc20|"), std::string::npos);
}

TEST_F(FavoritesTest, AnEmptyNameStopsAfterItsMessage) {
  Show("Coeur", 10, kArticleBase);
  // None of these characters is kept in a name, so nothing is left of it. The message follows, and
  // the name dialog does not come back.
  Script({Answer(".:*? /<>|"), Box(true)});
  CString file;
  EXPECT_EQ(m_favorites.AddFavorite(file, CQVFavorites::kAddCaption), 0);
  EXPECT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(Files(kFolder).empty());
}

TEST_F(FavoritesTest, TheMenuIsSortedWithoutHiddenFavouritesAndStopsAtAHundred) {
  for (const char* name : {"liver.2", "Heart.3", "_Lung.2", "heart.4", "Aorte.9"})
    m_prefix->write(std::string(kFolder) + name + ".vnx", "");
  // Not expected in the menu: the extension is matched with its case.
  m_prefix->write(std::string(kFolder) + "odd.2.VNX", "");
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // The first four items are fixed and must survive FillMenu. The fifth, added below, stands for a
  // favourite of an earlier filling and must be removed.
  for (UINT id = 1; id <= 4; ++id) menu.AppendMenu(MF_STRING, id, "fixe");
  menu.AppendMenu(MF_STRING, 77, "ancien");
  m_favorites.FillMenu(&menu);
  // Four fixed items plus Aorte, Heart, heart and liver. The old item, the underscore name and the
  // upper-case extension are not there.
  ASSERT_EQ(menu.GetMenuItemCount(), 8u);
  std::vector<std::string> labels;
  for (int pos = 4; pos < 8; ++pos) {
    MENUITEMINFOA mi{};
    char text[64] = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_TYPE | MIIM_ID | MIIM_CHECKMARKS;
    mi.dwTypeData = text;
    mi.cch = sizeof text;
    ASSERT_TRUE(GetMenuItemInfoA(menu.GetSafeHmenu(), pos, TRUE, &mi));
    // Command ids start at 32800 and follow the position in the menu, with the first favourite at
    // position 4.
    EXPECT_EQ(mi.wID, 32800u + (pos - 4));
    // The digit of the file name is carried in the handle for the checked mark, so it is read back
    // as a number and not used as a bitmap.
    labels.push_back(std::string(text) + "/" + std::to_string(reinterpret_cast<INT_PTR>(mi.hbmpChecked)));
  }
  // "Heart" and "heart" compare equal: the one listed later goes after.
  std::sort(labels.begin() + 1, labels.begin() + 3);
  EXPECT_EQ(labels, (std::vector<std::string>{"Aorte/9", "Heart/3", "heart/4", "liver/2"}));

  // Makes 124 visible favourites in total, so 24 of them have to be left out.
  for (int i = 0; i < 120; ++i) m_prefix->write(std::string(kFolder) + "F" + std::to_string(1000 + i) + ".2.vnx", "");
  m_favorites.FillMenu(&menu);
  EXPECT_EQ(menu.GetMenuItemCount(), 104u);
  EXPECT_EQ(m_favorites.GetNames().GetSize(), 100);
  // Position 103 is favourite number 99 counted from 0, and 32800 + 99 = 32899.
  EXPECT_EQ(GetMenuItemID(menu.GetSafeHmenu(), 103), 32899u);
  menu.DestroyMenu();
}

TEST_F(FavoritesTest, OpeningAFavouriteReplaysItAsAFavourite) {
  Show("Coeur", 10, kArticleBase);
  Script({Answer("Coeur")});
  ASSERT_EQ(m_favorites.AddToFavorites(), 1);
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // Filled before OpenFavoriteAt is used, since its index counts the listed favourites.
  m_favorites.FillMenu(&menu);
  // Replaying a favourite records it in the history, as the frame does.
  m_host.m_onDisplay = [this](const CQVDocRef& ref, BOOL fromFavorite) {
    if (fromFavorite) m_history.AddEntry(ref, -1, 0);
  };
  // Makes another document the latest entry, so that Doc10 in the call below can only come from
  // the favourite.
  Show("Autre", 30, kArticleBase);
  const INT_PTR before = m_history.GetNames().GetSize();
  // Cleared so that the calls checked below belong to the replay alone.
  m_host.m_calls.clear();
  m_host.m_nDisplayResult = 0;
  EXPECT_EQ(m_favorites.OpenFavoriteAt(0), 0);
  ASSERT_FALSE(m_host.m_calls.empty());
  // The first 13 characters are the word display, a blank and the name of the document.
  EXPECT_EQ(m_host.m_calls.back().substr(0, 13), "display Doc10");
  EXPECT_EQ(m_host.m_calls.back().back(), '1');
  EXPECT_EQ(m_history.GetNames().GetSize(), before + 1);
  // There is one favourite, so 0 is the only valid index, and its neighbours on both sides are
  // refused.
  EXPECT_EQ(m_favorites.OpenFavoriteAt(1), -1);
  EXPECT_EQ(m_favorites.OpenFavoriteAt(-1), -1);

  // The command line's form: a bare file name of the folder, nothing else.
  m_host.m_calls.clear();
  EXPECT_EQ(m_favorites.OpenFavorite("Coeur.2.vnx"), 0);
  EXPECT_FALSE(m_host.m_calls.empty());
  m_host.m_calls.clear();
  // Backslashes, a drive, a slash, an empty name and leading dots are refused. The last one has no
  // separator at all and is still turned away.
  for (const char* outside : {"..\\History\\Coeur.0.2.vnx", "C:\\x.vnx", "a/b.vnx", "", "..x.vnx"})
    EXPECT_EQ(m_favorites.OpenFavorite(outside), -1) << outside;
  // The refusals come before anything is displayed, so the host has seen no call.
  EXPECT_TRUE(m_host.m_calls.empty());
  menu.DestroyMenu();
}

}  // namespace
}  // namespace qv::shell::test
