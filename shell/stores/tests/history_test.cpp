// The history store: file names, the 50-entry cap, back and forward, the
// menu, a kept history, replays through the host.

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogs/dialog.h"
#include "dialogs/menu.h"
#include "kernel/file_identity.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "mfc/CMenu.h"
#include "shell/profile/CProfileData.h"
#include "shell/stores/CQVEntryFile.h"
#include "shell/stores/CQVFavorites.h"
#include "shell/stores/CQVHistory.h"
#include "stores_fixture.h"
#include "testkit/testkit.h"

namespace qv::shell::test {
namespace {

// The fixture sets the documents path to C:\Documents\Vorna, and the store appends "\History\" to
// it. Tests turn such a path into a real one with m_prefix->host.
constexpr const char* kFolder = "C:\\Documents\\Vorna\\History\\";

// Opens the name list and the current index, so that the menu test can hold 60 entries, past the
// cap, without writing a file.
class CProbeHistory : public CQVHistory {
 public:
  CStringArray& Names() { return m_arNames; }
  void SetCurrent(int i) { m_nCurrent = i; }
};

class HistoryTest : public StoresTest {
 protected:
  void SetUp() override {
    // The base goes first: it writes the documents path to the registry and gives the host its
    // window and skin, and Init takes the folder from that path.
    StoresTest::SetUp();
    m_history.Init(&m_host);
  }
  // Shows a document titled title and records it.
  void Show(const std::string& title, LONG idl, LONG base = kArticleBase) {
    // The entry's title comes from the host's title band, not from the reference. The label "Doc"
    // plus idl lets Displayed tell which document came back.
    m_host.m_strBandTitle = title.c_str();
    m_history.AddEntry(MakeRef("Doc" + std::to_string(idl), idl, base), -1, 0);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < m_history.GetNames().GetSize(); ++i) out.push_back(Str(m_history.GetNames()[i]));
    return out;
  }
  // The reference text of the document a replay displayed last.
  std::string Displayed() const {
    // Searches from the newest call. "display " is 8 characters long and the reference runs to the
    // next blank, so this works only for labels without blanks: "display Doc20|20|21|0|501|0|0 1
    // ..." gives "Doc20|20|21|0|501|0|0".
    for (auto it = m_host.m_calls.rbegin(); it != m_host.m_calls.rend(); ++it)
      if (it->rfind("display ", 0) == 0) return it->substr(8, it->find(' ', 8) - 8);
    return "";
  }

  CProbeHistory m_history;
};

// A file name is the cleaned title, a try number, the world plus 2, and the extension. Type index
// 1 is world 0 and gives 2, index 20 is world 1 and gives 3, index 28 is world 2 and gives 4. Tags
// and characters such as ? : * | are dropped, ligatures become two letters, and the title is cut
// at 50 characters.
TEST_F(HistoryTest, FileNamesFromTitlesAndWorlds) {
  // The literal after \x8C is split in two because the d that follows is a hex digit and would be
  // read as part of the escape.
  struct Case {
    const char* title;
    LONG base;
    const char* file;
  } cases[] = {
      {"C\x9Cur: anatomie?", kArticleBase, "Coeur anatomie.0.2.vnx"},
      {"<B>\x8C" "dème</B> du *poumon*", kMediaBase, "OEdème du poumon.0.3.vnx"},
      {"a/b\\c|d\"e", kTypeBase + 28, "abcde.0.4.vnx"},
      {"Une phrase bien plus longue que cinquante caractères, coupée net.", kArticleBase,
       "Une phrase bien plus longue que cinquante caractèr.0.2.vnx"},
  };
  LONG idl = 1;
  for (const Case& c : cases) {
    // The identifier moves on by 10, so no case is taken for the document shown before it.
    Show(c.title, idl += 10, c.base);
    EXPECT_EQ(Str(g_strLastHistoryFile), std::string(kFolder) + c.file) << c.title;
    EXPECT_TRUE(std::filesystem::exists(m_prefix->host(Str(g_strLastHistoryFile)))) << c.title;
  }
  // An empty title takes the title band's text line.
  m_host.m_strBandText = "Planche";
  Show("", 500);
  EXPECT_EQ(Str(g_strLastHistoryFile), std::string(kFolder) + "Planche.0.2.vnx");
}

// The middle number of a name is the try: a second document with the same title in the same world
// moves from Coeur.0.2 to Coeur.1.2. Another world changes the last number, so its tries start at
// 0 again.
TEST_F(HistoryTest, TheSameTitleTakesTheNextTryAndTheSameDocumentIsNotAddedTwice) {
  Show("Coeur", 1);
  Show("Coeur", 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Coeur.0.2"}));
  Show("Coeur", 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Coeur.0.2", "Coeur.1.2"}));
  // The same identifiers in another base are another document.
  Show("Coeur", 3, kMediaBase);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Coeur.0.2", "Coeur.1.2", "Coeur.0.3"}));
  // Neighbour titles reach the host without the try and world numbers. The entry just added is the
  // newest, so there is no next title.
  EXPECT_EQ(Str(m_host.m_strPrevious), "Coeur");
  EXPECT_EQ(Str(m_host.m_strNext), "");
}

TEST_F(HistoryTest, FiftyEntriesAtMostAndForwardEntriesAreDroppedFirst) {
  // Identifiers run from 10 to 500, and 1000 and 2000 follow below, so no document repeats and
  // every call adds an entry.
  for (int i = 0; i < 50; ++i) Show("Doc" + std::to_string(i), 10 * i + 10);
  EXPECT_EQ(Files(kFolder).size(), 50u);
  Show("Doc50", 1000);
  EXPECT_EQ(Files(kFolder).size(), 50u);
  // The 51st entry pushes out the oldest, Doc0, from the list and from the disk.
  EXPECT_EQ(Names().front(), "Doc1.0.2");
  EXPECT_FALSE(std::filesystem::exists(m_prefix->host(std::string(kFolder) + "Doc0.0.2.vnx")));

  // Two back, then a new document: the two newer entries go.
  m_history.Navigate(-1, FALSE);
  m_history.Navigate(-1, FALSE);
  // The list now runs from Doc1 at index 0 to Doc50 at index 49, so two steps back from 49 reach
  // 47, which is Doc48.
  EXPECT_EQ(m_history.GetCurrent(), 47);
  Show("Nouveau", 2000);
  // Dropping indexes 48 and 49 leaves 48 entries and the new one makes 49. Had the cap been
  // applied first, Doc1 would have been lost without need.
  EXPECT_EQ(Names().size(), 49u);
  EXPECT_EQ(Names().back(), "Nouveau.0.2");
  EXPECT_EQ(Names()[47], "Doc48.0.2");
  EXPECT_FALSE(std::filesystem::exists(m_prefix->host(std::string(kFolder) + "Doc49.0.2.vnx")));
  EXPECT_FALSE(std::filesystem::exists(m_prefix->host(std::string(kFolder) + "Doc50.0.2.vnx")));
  EXPECT_EQ(Files(kFolder).size(), 49u);
}

TEST_F(HistoryTest, BackAndForwardAreClampedAndReplayTheEntry) {
  // On an empty history the result is 0 and the host gets no call.
  EXPECT_EQ(m_history.Navigate(-1, FALSE), 0);  // nothing to go to
  EXPECT_TRUE(m_host.m_calls.empty());
  Show("Un", 10);
  Show("Deux", 20);
  Show("Trois", 30);
  // n is an offset when absolute is FALSE and an index when it is TRUE. Both are held within 0 to
  // 2: from index 0, +5 ends at 2, and index -4 ends at 0.
  struct Step {
    int n;
    BOOL absolute;
    int current;
    const char* shown;
  } steps[] = {{-1, FALSE, 1, "Doc20"}, {-1, FALSE, 0, "Doc10"}, {-1, FALSE, 0, "Doc10"},
               {+5, FALSE, 2, "Doc30"}, {+1, FALSE, 2, "Doc30"}, {1, TRUE, 1, "Doc20"},
               {-4, TRUE, 0, "Doc10"},  {9, TRUE, 2, "Doc30"}};
  for (const Step& s : steps) {
    // Without this, a step that replays nothing would pass on the display line of the step before.
    // A step stopped at an end still has to replay: the third one stays at 0 and shows Doc10
    // again.
    m_host.m_calls.clear();
    m_history.Navigate(s.n, s.absolute);
    EXPECT_EQ(m_history.GetCurrent(), s.current) << s.n;
    // Entry i was recorded with identifier 10 * i + 10 and article number one higher, so index 1
    // expects Doc20|20|21.
    EXPECT_EQ(Displayed(), std::string(s.shown) + "|" + std::to_string(s.current * 10 + 10) + "|" +
                               std::to_string(s.current * 10 + 11) + "|0|" + std::to_string(kArticleBase) + "|0|0")
        << s.n;
    // Not from a favourite.
    EXPECT_EQ(m_host.m_calls.back().back(), '0');
  }
  EXPECT_EQ(Str(m_host.m_strPrevious), "Deux");
  EXPECT_EQ(Str(m_host.m_strNext), "");
  // A replayed document is the one recorded last: showing it adds nothing.
  m_history.Navigate(0, TRUE);
  Show("Un", 10);
  // The current entry is the oldest here, with two newer ones after it. A real addition would drop
  // those two and leave 2 names, so 3 shows that nothing was added or dropped.
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(HistoryTest, TheRendererStateGoesToTheEntryWrittenLast) {
  m_host.m_strRendererState = "page=3";
  // The host does have a state here, so the 0 comes from the missing entry.
  EXPECT_EQ(m_history.SaveRendererState(), 0);  // no entry yet
  Show("Un", 10);
  m_host.m_strRendererState = "";
  EXPECT_EQ(m_history.SaveRendererState(), 0);  // no state
  m_host.m_strRendererState = "page=4\r\nDATA=x";
  EXPECT_EQ(m_history.SaveRendererState(), 1);
  // Carriage return and line feed each become a blank, which keeps the state on one line:
  // otherwise DATA=x would be read as a second key.
  EXPECT_NE(m_prefix->read(Str(g_strLastHistoryFile)).find("[HAB]\r\nDATA=page=4  DATA=x\r\n"), std::string::npos);
}

// The store keeps the entry it wrote or replayed last and adds the
// renderer's state to it in memory: the file must come out as the profile
// call that adds the key to the file on disk makes it, and a file changed
// behind the store's back still gets the profile call.
TEST_F(HistoryTest, TheRendererStateIsWrittenAsTheProfileCallWritesIt) {
  // The profile call's result, on a copy of the file as it is now.
  auto byProfileCall = [this](const std::string& path, const char* state) {
    // The copy lies outside the history folder, so the profile call never touches the entry under
    // test.
    const std::string copy = "C:\\Documents\\copy.vnx";
    // A missing entry gives an empty copy, from which the profile call makes a file with just the
    // [HAB] section. The removed file further down relies on this.
    m_prefix->write(copy, std::filesystem::exists(m_prefix->host(path)) ? m_prefix->read(path) : "");
    CProfileData profile;
    profile.SetFile(copy.c_str());
    EXPECT_TRUE(profile.SetString("HAB", "DATA", CQVEntryFile::OneLine(state)));
    return m_prefix->read(copy);
  };
  auto save = [this, &byProfileCall](const char* state) {
    SCOPED_TRACE(state);
    const std::string path = Str(m_history.GetFile());
    // Has to come before SaveRendererState: it works on the entry as it is before the state is
    // added.
    const std::string expected = byProfileCall(path, state);
    m_host.m_strRendererState = state;
    EXPECT_EQ(m_history.SaveRendererState(), 1);
    EXPECT_EQ(m_prefix->read(path), expected);
  };
  // Mode 0 with a search text and 250 results makes a long entry, so the state is added to a file
  // that holds much more than the document.
  m_host.m_nMode = 0;
  m_host.m_strSearch = "coeur";
  m_host.SetResults(250);
  Show("Coeur", 7);
  const std::string coeur = Str(g_strLastHistoryFile);
  save("page=3");
  save("page=5\r\nDATA=x");  // replaces the first
  m_host.m_nMode = 1;
  Show("Deux", 20);
  const std::string deux = Str(g_strLastHistoryFile);
  // The blanks around the value do not survive: the replay below reports [page=7].
  save("  page=7 ");

  // Back and forward replay what was written; the replayed entry takes the
  // next state.
  m_host.m_calls.clear();
  m_history.Navigate(-1, FALSE);
  ASSERT_FALSE(m_host.m_calls.empty());
  EXPECT_NE(m_host.m_calls.back().find(" [page=5  DATA=x] "), std::string::npos) << m_host.m_calls.back();
  // The client still held its 250 results before the replay, so this count shows that a replay
  // replaces them and does not add to them.
  EXPECT_EQ(m_host.m_client.GetResultArray().GetSize(), 250);
  // Going back made the first entry current, so the state belongs there although the second was
  // recorded later. The last replay of this group proves it by reading page=9.
  save("page=9");
  m_history.Navigate(+1, FALSE);
  EXPECT_NE(m_host.m_calls.back().find(" [page=7] "), std::string::npos) << m_host.m_calls.back();
  m_history.Navigate(-1, FALSE);
  EXPECT_NE(m_host.m_calls.back().find(" [page=9] "), std::string::npos) << m_host.m_calls.back();

  // Saved again unchanged, the file is left as it is; a replayed file whose
  // lines end otherwise is written as the profile call writes it.
  qv::prefix::file_identity first, again;
  // Taken while the file already holds page=9, so neither of the next two saves has anything to
  // change.
  ASSERT_TRUE(qv::prefix::identity_of(coeur, first));
  save("page=9");
  save("page=9");
  ASSERT_TRUE(qv::prefix::identity_of(coeur, again));
  EXPECT_EQ(first, again);
  m_prefix->write(coeur, "[DOCUMENT]\nTYPE=Article\n[HAB]\nDATA=page=13\n");
  m_history.Navigate(0, TRUE);
  // The state is already in the file, but its lines end with a bare line feed. Skipping the write
  // because the value is equal would leave those endings as they are.
  save("page=13");
  EXPECT_EQ(m_prefix->read(coeur), "[DOCUMENT]\r\nTYPE=Article\r\n[HAB]\r\nDATA=page=13\r\n");

  // Rewritten by someone else, then removed: the state goes to the file as
  // it is on disk.
  m_prefix->write(coeur, "[DOCUMENT]\r\nTYPE=Other\r\n");
  // There was no replay since the file changed, so a save from memory alone would bring back
  // TYPE=Article.
  save("page=10");
  EXPECT_TRUE(DeleteFileA(coeur.c_str()));
  save("page=11");
  // Nothing of the removed entry returns, neither its document section nor the earlier state.
  EXPECT_EQ(m_prefix->read(coeur), "[HAB]\r\nDATA=page=11\r\n");

  // A read-only entry is left as it is.
  m_history.Navigate(+1, FALSE);
  const std::string before = m_prefix->read(deux);
  ASSERT_TRUE(SetFileAttributesA(deux.c_str(), FILE_ATTRIBUTE_READONLY));
  m_host.m_strRendererState = "page=12";
  EXPECT_EQ(m_history.SaveRendererState(), 0);
  EXPECT_EQ(m_prefix->read(deux), before);
  ASSERT_TRUE(SetFileAttributesA(deux.c_str(), FILE_ATTRIBUTE_NORMAL));
}

// Records a search with 137 results, the last one selected, and replays it from the file.
TEST_F(HistoryTest, ASearchEntryReplaysItsResultsAndSelection) {
  m_host.m_nMode = 0;
  m_host.m_nWorld = 1;
  m_host.m_strSearch = "coeur$poumon";
  m_host.m_nResultSel = 136;
  m_host.m_nTab = 2;
  m_host.m_nScope = 2;
  m_host.SetResults(137);
  m_host.m_strRendererState = "page=3";
  Show("Coeur", 7);
  m_history.SaveRendererState();

  // Empties the client, so the records checked at the end can only have come from the entry.
  m_host.m_client.ClearResults();
  m_host.m_calls.clear();
  m_history.Navigate(0, TRUE);
  const std::string ref = "Doc7|7|8|0|" + std::to_string(kArticleBase) + "|0|0";
  // The order matters: the results line records the size of the client's array at the time of the
  // call, so 137 there shows that the array was filled before ShowSearchResults ran.
  EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"band Article", "world 1", "search coeur$poumon",
                                                      "options 0 2", "results 1 136 137",
                                                      "display " + ref + " 136 2 0 Coeur [page=3] 0"}));
  CQVDocRefArray& records = m_host.m_client.GetResultArray();
  ASSERT_EQ(records.GetSize(), 137);
  for (int i = 0; i < 137; ++i) {
    const CQVDocRef* r = static_cast<const CQVDocRef*>(records[i]);
    EXPECT_EQ(Str(r->m_strTitle), "<B>Titre " + std::to_string(i) + "</B> (" + std::to_string(i) + ")");
    EXPECT_EQ(r->m_nIDL, 1000 + i);
    // The flags are the last field of the reference text that SetResults builds, so they run from
    // 0 to 22 and start again.
    EXPECT_EQ(r->m_nFlags, i % 23);
  }
}

TEST_F(HistoryTest, TreeAndHomeEntriesReplayThroughTheHost) {
  m_host.m_nMode = 1;
  m_host.m_nWorld = 3;
  m_host.m_nTreeSelect = 12;
  m_host.m_nTreeParent = 4;
  Show("Planche", 40);
  // A reference without a reference text is stored by its numbers.
  CQVDocRef bare;
  // m_strRef stays empty, so the replay has to build a reference from the numbers: |41|42|5|501|0,
  // with nothing before the first bar.
  bare.m_nIDL = 41;
  bare.m_nIdArticle = 42;
  bare.m_nId3 = 5;
  bare.m_nBase = kArticleBase;
  m_host.m_strBandTitle = "Sans texte";
  m_history.AddEntry(bare, -1, 1);
  // The home page of world 1.
  m_host.m_nWorld = 1;
  CQVDocRef home;
  // Of the reference, just the IDL is set. The replay of this entry is a single ShowWorldHome
  // call, with no band, tree or display call.
  home.m_nIDL = 99;
  m_host.m_strBandTitle = "Accueil";
  m_history.AddEntry(home, -1, 0);

  m_host.m_calls.clear();
  m_history.Navigate(0, TRUE);
  const std::string ref = "Doc40|40|41|0|" + std::to_string(kArticleBase) + "|0|0";
  // The explore call carries world 3, selection 12 and parent 4. The display line repeats the tree
  // selection, not the -1 given to AddEntry, and has tab 0 although the host reports tab 1.
  EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"band Article", "world 3", "world 3", "explore 3 12 4",
                                                      "display " + ref + " 12 0 1 Planche [] 0"}));
  m_host.m_calls.clear();
  m_history.Navigate(1, TRUE);
  ASSERT_FALSE(m_host.m_calls.empty());
  EXPECT_EQ(m_host.m_calls.back(), "display |41|42|5|" + std::to_string(kArticleBase) + "|0 12 0 1 Sans texte [] 0");
  m_host.m_calls.clear();
  m_history.Navigate(2, TRUE);
  EXPECT_EQ(m_host.m_calls, (std::vector<std::string>{"home 1"}));
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(HistoryTest, TheMenuListsNewestFirstInColumnsOfTwentyFive) {
  // Names go straight into the list, since AddEntry would stop at 50. The last number cycles from
  // 2 to 9.
  for (int i = 0; i < 60; ++i) m_history.Names().Add(CString(("E" + std::to_string(i) + ".0." + std::to_string(2 + i % 8)).c_str()));
  // The newest entry is index 59, so the 26th newest is 59 - 25 = 34, at menu position 25.
  m_history.SetCurrent(34);  // the 26th newest
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_EQ(m_history.FillMenu(nullptr), -1);
  EXPECT_EQ(m_history.FillMenu(&menu), 0);
  ASSERT_EQ(menu.GetMenuItemCount(), 60u);
  std::vector<int> breaks;
  for (int pos = 0; pos < 60; ++pos) {
    MENUITEMINFOA mi{};
    char text[64] = {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_TYPE | MIIM_ID | MIIM_CHECKMARKS;
    mi.dwTypeData = text;
    mi.cch = sizeof text;
    ASSERT_TRUE(GetMenuItemInfoA(menu.GetSafeHmenu(), pos, TRUE, &mi));
    // Newest first: position 0 holds entry 59 and position 59 holds entry 0.
    const int i = 59 - pos;
    // The command id follows the entry's index and not its menu position, so subtracting 32900
    // from an id gives the entry.
    EXPECT_EQ(mi.wID, 32900u + i);
    // The label loses the try and world numbers, and the current entry is marked after a tab.
    EXPECT_EQ(std::string(text), "E" + std::to_string(i) + (i == 34 ? "\t<" : ""));
    // The checked-bitmap field carries the last number of the name as a plain integer, not a
    // bitmap handle.
    EXPECT_EQ(reinterpret_cast<INT_PTR>(mi.hbmpChecked), 2 + i % 8);
    if (mi.fType & MFT_MENUBARBREAK) breaks.push_back(pos);
  }
  // The 26th newest is the current entry: only the 51st starts a column.
  EXPECT_EQ(breaks, std::vector<int>{50});
  m_history.SetCurrent(59);
  // Filling again replaces the old items. Had the new ones been appended, the first 60 positions
  // would still show the single break at 50.
  m_history.FillMenu(&menu);
  breaks.clear();
  for (int pos = 0; pos < 60; ++pos)
    if (GetMenuState(menu.GetSafeHmenu(), pos, MF_BYPOSITION) & MF_MENUBARBREAK) breaks.push_back(pos);
  EXPECT_EQ(breaks, (std::vector<int>{25, 50}));
  menu.DestroyMenu();
}

TEST_F(HistoryTest, AKeptHistoryIsLoadedAndTrimmedToFifty) {
  for (int i = 0; i < 55; ++i) m_prefix->write(std::string(kFolder) + "K" + std::to_string(100 + i) + ".0.2.vnx", "");
  m_prefix->write(std::string(kFolder) + "notes.txt", "");
  m_prefix->write(std::string(kFolder) + "upper.0.2.VNX", "");
  // m_history read the folder in SetUp, when it was still empty, so a new store is needed to load
  // these files.
  CProbeHistory kept;
  kept.Init(&m_host);
  EXPECT_EQ(kept.GetNames().GetSize(), 50);
  EXPECT_EQ(kept.GetCurrent(), 49);
  // Files counts the lower-case .vnx names, 55 at first, so the entries over the cap were removed
  // from the disk and not just from the list.
  EXPECT_EQ(Files(kFolder).size(), 50u);

  // Without the history menu nothing is loaded.
  m_host.m_bHistoryMenu = FALSE;
  CProbeHistory none;
  none.Init(&m_host);
  EXPECT_EQ(none.GetNames().GetSize(), 0);
  EXPECT_EQ(none.GetCurrent(), 0);
}

TEST_F(HistoryTest, DeleteAllEntriesStopsAtAFileThatCannotBeRemoved) {
  Show("Un", 10);
  Show("Deux", 20);
  EXPECT_TRUE(m_history.DeleteAllEntries());
  EXPECT_TRUE(Files(kFolder).empty());

  Show("Trois", 30);
  Show("Quatre", 40);
  // Both entries are made read-only, so the first removal fails whichever file the store starts
  // with.
  ASSERT_TRUE(SetFileAttributesA((std::string(kFolder) + "Quatre.0.2.vnx").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesA((std::string(kFolder) + "Trois.0.2.vnx").c_str(), FILE_ATTRIBUTE_READONLY));
  bool shown = false;
  // Set up before the call because the message box holds DeleteAllEntries until it is answered. An
  // active window other than the frame shows that the box is up.
  Script({[&] {
    shown = GetActiveWindow() != m_frame->GetSafeHwnd();
    ClickBoxButton(IDOK);
  }});
  EXPECT_FALSE(m_history.DeleteAllEntries());
  EXPECT_TRUE(shown);
  EXPECT_EQ(Files(kFolder).size(), 2u);
}

TEST_F(HistoryTest, HistoryAndFavouritesNeverShareTheFallBackFolder) {
  // An empty value replaces the path set by the fixture. The folder is settled in Init, so new
  // stores are made after the change.
  SetString(QV_KEY_PRODUCT, QV_VAL_DOCUMENTS_PATH, "");
  CProbeHistory history;
  history.Init(&m_host);
  CQVFavorites favorites;
  favorites.Init(&m_host);
  // Both stores fall back to the same root, and their own subfolder names keep the files apart.
  EXPECT_EQ(Str(history.GetFolder()), "c:\\temp\\History\\");
  EXPECT_EQ(Str(favorites.GetFolder()), "c:\\temp\\Favoris\\");
  // The reader's documents folder when the shell names one.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, QV_KEY_SHELL_FOLDERS, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const char documents[] = "C:\\Users\\lecteur\\Documents";
  // sizeof counts the terminating zero, which a REG_SZ value has to include.
  RegSetValueExA(key, QV_VAL_PERSONAL, 0, REG_SZ, reinterpret_cast<const BYTE*>(documents), sizeof documents);
  RegCloseKey(key);
  CProbeHistory second;
  second.Init(&m_host);
  // With the product's path still empty, the shell's folder is preferred to c:\temp.
  EXPECT_EQ(Str(second.GetFolder()), "C:\\Users\\lecteur\\Documents\\History\\");
}

}  // namespace
}  // namespace qv::shell::test
