// The word look-up popup over the sample installation, with an owner that
// plays the main frame: the grouped list and its records, the first
// document after 500 ms, row clicks, empty look-ups, reuse, failures,
// buttons and the caption's close button.

#include <gtest/gtest.h>

#include <string>

#include "display/CQVPopupFrame.h"
#include "display/CQVPopupHost.h"
#include "display/CQVRendererPopup.h"
#include "docref/QVDocRefArray.h"
#include "display_fixture.h"
#include "light_fixture.h"
#include "navcontrols/CQVResultList.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"
#include "test_renderer.h"
#include "textengine/CQVTextEngine.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
// Defined only when the address sanitizer and its allocator header are present; without them the
// reuse test skips its heap measurement and keeps its other checks.
#define QV_COUNTS_HEAP 1
#endif

namespace qv::display::test {
namespace {

const char kRenderersKey[] = "SOFTWARE\\Brevanix\\Shared\\QVContentServer\\Renderers";

CString Str(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// The record is made on the heap and no test deletes it: it goes into an array whose records the
// popup takes over. The id is passed twice to Ref, so tests can recognise a record by its m_nIDL.
CQVDocRef* NewRef(LONG id, const char* type, LONG flags, const char* title) {
  auto* ref = new CQVDocRef(Ref(id, id, type, flags));
  ref->m_strTitle = title;
  return ref;
}

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestRenderers();
    ASSERT_TRUE(m_frame.Make(160, 120));
    ASSERT_TRUE(m_owner.Make(0, 0, 800, 600));
  }
  void TearDown() override {
    // The pointer is null when a test has already closed its popup, and deleting null does
    // nothing.
    delete m_owner.popup;
    m_owner.popup = nullptr;
    qv::testkit::run_until_idle();
    // Checked after each test: once the popup is gone, no test renderer may still be alive.
    EXPECT_EQ(Script().living, 0);
  }
  // A popup for the word with these records.
  CQVRendererPopup& Open(CQVDocRefArray& refs, const CString& word = "c\x9Cur") {
    m_owner.popup = new CQVPopupFrame(nullptr, &m_owner);
    CQVRendererPopup& content = *m_owner.popup->GetContent();
    // Records and word are set before Create, so the list is built from them. On a popup that
    // already exists, RecreateChildren has to follow, as in the reuse test.
    content.SetReferences(refs);
    content.SetWord(word);
    EXPECT_TRUE(m_owner.popup->Create());
    qv::testkit::run_until_idle();
    return content;
  }
  CQVRendererPopup& Content() { return *m_owner.popup->GetContent(); }
  CString RowText(int row) { return Content().GetList()->GetItem(row)->GetEngine()->GetText(); }
  std::vector<int> Kinds() {
    std::vector<int> kinds;
    for (int i = 0; i < Content().GetList()->GetItemCount(); ++i)
      kinds.push_back(Content().GetList()->GetItem(i)->GetKind());
    return kinds;
  }
  // Two results of groups 1 and 7: the sample's "Cœur artificiel" (the test
  // renderer) and its article on the heart (the word renderer).
  void TwoResults(CQVDocRefArray& refs) {
    refs.Add(NewRef(2001, "DIVERS", 0x200, "<B>C\x9Cur</B> artificiel"));
    refs.Add(NewRef(1001, "NOM-COMMUN-NOM", 0x300, "C\x9Cur (anatomie)"));
  }

  TestFrame m_frame;
  LightOwner m_owner;
  ScopedRegValue m_divers{kRenderersKey, "DIVERS", ClassText(CLSID_TestRenderer)};
};

TEST_F(PopupTest, ResultsAreGroupedUnderHeadingsWithOneSharedPlaceholder) {
  CQVDocRefArray refs;
  TwoResults(refs);
  // The pointers are taken before Open, which empties the array. Comparing them with the held
  // records later shows that the popup keeps the same objects and not copies.
  auto* first = static_cast<CQVDocRef*>(refs[0]);
  auto* second = static_cast<CQVDocRef*>(refs[1]);
  CQVRendererPopup& popup = Open(refs);
  EXPECT_EQ(refs.GetSize(), 0);  // the popup took the records
  EXPECT_EQ(Kinds(), (std::vector<int>{10, 4, 1, 10, 4, 1}));
  EXPECT_NE(RowText(0).Find("c\x9Cur"), -1);
  EXPECT_NE(RowText(1).Find(Str(61502)), -1);
  EXPECT_NE(RowText(3).Find(Str(61410)), -1);
  EXPECT_NE(RowText(4).Find(Str(61502)), -1);
  EXPECT_NE(RowText(5).Find("anatomie"), -1);
  // The held array has an entry for each list row but the first, so row 2 is held[1] and row 5 is
  // held[4]. One ghost object fills the three heading places; code that frees the array must
  // delete it once, not once per entry.
  const CQVDocRefArray& held = popup.GetReferences();
  ASSERT_EQ(held.GetSize(), 5);
  auto* ghost = static_cast<CQVDocRef*>(held[0]);
  EXPECT_TRUE(ghost->IsGhost());
  EXPECT_EQ(held[1], first);
  EXPECT_EQ(held[2], ghost);
  EXPECT_EQ(held[3], ghost);
  EXPECT_EQ(held[4], second);
  // Rows map to records: headings select nothing.
  CQVDocRef out;
  // The argument is an index into the held array, not a list row: 0 is the ghost, 5 is past the
  // end, and 4 is the record shown in row 5.
  EXPECT_FALSE(popup.SelectReference(0, out));
  EXPECT_FALSE(popup.SelectReference(5, out));
  EXPECT_TRUE(popup.SelectReference(4, out));
  EXPECT_EQ(out.m_nIDL, 1001);
}

TEST_F(PopupTest, TheGroupOfAResultStaysInTheTwelveGroups) {
  // The cases fit this rule: bits 9 to 11 give a number, 0x100 or 0x002 adds 6, and the result is
  // capped at 11. So 0x300 gives 1 + 6 = 7, and 0xF02 gives 7 + 6 = 13, cut to 11. With all bits
  // set, -1 ends at 11 too.
  const struct {
    LONG flags;
    int group;
  } cases[] = {{0, 0}, {0x200, 1}, {0x300, 7}, {0x002, 6}, {0xA00, 5}, {0xB00, 11}, {0xE00, 7}, {0xF02, 11}, {-1, 11}};
  for (const auto& c : cases) EXPECT_EQ(CQVRendererPopup::GroupOf(c.flags), c.group) << c.flags;
  EXPECT_EQ(CQVRendererPopup::StripTags("<B>C\x9Cur</B>"), "C\x9Cur");
  // From a "<" to the next ">", wherever it is; a "<" without one stays.
  EXPECT_EQ(CQVRendererPopup::StripTags("a < b <I>c</I>"), "a c");
  EXPECT_EQ(CQVRendererPopup::StripTags("<I>x</I> y < 3"), "x y < 3");
  // Tags are cut one at a time and need no partner, so a lone opening tag goes as well.
  EXPECT_EQ(CQVRendererPopup::StripTags("x <B>y"), "x y");
}

TEST_F(PopupTest, TheFirstDocumentIsShownAfterHalfASecond) {
  CQVDocRefArray refs;
  TwoResults(refs);
  // Set before the popup opens, because the renderer is asked for its size when it is mounted.
  Script().preferredWidth = 100;
  Script().preferredHeight = 200;
  CQVRendererPopup& popup = Open(refs);
  // One millisecond short of the delay nothing may be mounted; the next single step of the clock
  // must do it.
  qv::testkit::advance(499);
  qv::testkit::run_until_idle();
  EXPECT_EQ(popup.GetHost()->GetRenderer(), nullptr);
  qv::testkit::advance(1);
  qv::testkit::run_until_idle();
  ASSERT_NE(popup.GetHost()->GetRenderer(), nullptr);
  ASSERT_NE(popup.GetCurrentReference(), nullptr);
  EXPECT_EQ(popup.GetCurrentReference()->m_nIDL, 2001);
  EXPECT_TRUE(popup.GetList()->GetItem(2)->IsSelected());
  // Only the first six calls are compared, in order; later ones are left open. The size check
  // before the comparison keeps begin() + 6 inside the vector.
  const std::vector<std::string> expected = {
      "SetRegistryKey:SOFTWARE\\Brevanix\\Vorna_medical",
      "SetItemId:2001",
      "SetTitle:C\x9Cur artificiel",
      "SetItemDescription",
      "LoadDocument:2001",
      "SetBrowser:null",
  };
  ASSERT_GE(Script().calls.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(Script().calls.begin(), Script().calls.begin() + 6), expected);
  // The caption shows the bare title; the popup keeps a size that holds
  // the renderer's preferred one.
  EXPECT_EQ(m_owner.popup->GetCaption(), "C\x9Cur artificiel");
  EXPECT_EQ(popup.GetPreferredSize(), CRect(0, 0, 215, 230));
  SaveScreenshot(m_owner.popup->m_hWnd, "popup_first");
}

TEST_F(PopupTest, ClickingAnotherRowReplacesTheRenderer) {
  CQVDocRefArray refs;
  TwoResults(refs);
  CQVRendererPopup& popup = Open(refs);
  // The skin is a local and dies before TearDown deletes the popup, so the popup must let go of it
  // at the end of the test.
  CQVSkin skin;
  m_owner.popup->SetSkin(&skin);
  qv::testkit::advance(500);
  qv::testkit::run_until_idle();
  ASSERT_EQ(Script().living, 1);
  // The row reaches the frame, which shows it.
  ASSERT_TRUE(popup.GetList()->SetCurSel(5, TRUE));
  qv::testkit::run_until_idle();
  EXPECT_EQ(m_owner.rows, std::vector<int>{5});
  // The article uses the word renderer, which this counter does not include, so 0 means the test
  // renderer was released.
  EXPECT_EQ(Script().living, 0);
  ASSERT_NE(popup.GetHost()->GetRenderer(), nullptr);
  EXPECT_EQ(popup.GetCurrentReference()->m_nIDL, 1001);
  EXPECT_NE(::GetWindow(popup.GetHost()->m_hWnd, GW_CHILD), nullptr);
  SaveScreenshot(m_owner.popup->m_hWnd, "popup_article");
  m_owner.popup->SetSkin(nullptr);
}

TEST_F(PopupTest, NothingFoundSaysSoOrThatTheReaderRefusedTheList) {
  for (const BOOL cancelled : {FALSE, TRUE}) {
    SCOPED_TRACE(cancelled);
    // Must be set before Open, since the text of the second row is chosen while the list is built.
    m_frame.m_bSearchCancelled = cancelled;
    CQVDocRefArray none;
    Open(none, "zzz");
    EXPECT_EQ(Kinds(), (std::vector<int>{10, 4}));
    EXPECT_NE(RowText(0).Find("zzz"), -1);
    CString expected;
    if (cancelled)
      expected.FormatMessage(Str(3029), "X");
    else
      expected.FormatMessage(Str(3008), "X", static_cast<LPCSTR>(Str(61804)));
    // X fills the first slot of the message, and only the text after it is compared, so what the
    // popup puts in that slot does not matter here.
    const CString tail = expected.Mid(expected.Find('X') + 1);
    // An empty tail would be found in any row and the check below would prove nothing.
    ASSERT_FALSE(tail.IsEmpty());
    EXPECT_NE(RowText(1).Find(tail), -1) << RowText(1);
    // No first document to show.
    qv::testkit::advance(1000);
    qv::testkit::run_until_idle();
    EXPECT_EQ(Content().GetHost()->GetRenderer(), nullptr);
    // Open overwrites the owner's pointer without deleting, so the popup of this pass has to go
    // before the next one.
    delete m_owner.popup;
    m_owner.popup = nullptr;
  }
}

TEST_F(PopupTest, AReusedPopupFreesWhatItHeld) {
  CQVDocRefArray refs;
  TwoResults(refs);
  Open(refs);
  CQVSkin skin;
  m_owner.popup->SetSkin(&skin);
  auto cycle = [&] {
    CQVDocRefArray more;
    // The flags repeat every four records and fall into groups 0, 7, 2 and 9. For i = 3, 0x600 |
    // 0x100 gives 3 + 6 = 9.
    for (int i = 0; i < 12; ++i) more.Add(NewRef(2001, "DIVERS", (i % 4) << 9 | (i & 1 ? 0x100 : 0), "Un titre"));
    Content().SetReferences(more);
    Content().SetWord("autre");
    Content().RecreateChildren();
    qv::testkit::advance(500);
    qv::testkit::run_until_idle();
  };
  for (int i = 0; i < 3; ++i) cycle();
  // Twelve records plus five heading places: one for each of the four groups and one for the
  // heading that opens the second half of the groups. Records of earlier cycles must not be
  // counted.
  EXPECT_EQ(Content().GetReferences().GetSize(), 12 + 5);
  EXPECT_EQ(Script().living, 1);
#ifdef QV_COUNTS_HEAP
  // Measured after three cycles, so memory that is allocated once and then kept does not count as
  // growth. Ten more cycles may add less than 4096 bytes together, about 400 each.
  const size_t before = __sanitizer_get_current_allocated_bytes();
  for (int i = 0; i < 10; ++i) cycle();
  const size_t after = __sanitizer_get_current_allocated_bytes();
  EXPECT_LT(after, before + 4096) << after - before;
#endif
  m_owner.popup->SetSkin(nullptr);
}

TEST_F(PopupTest, AFailedMountLeavesTheListUsable) {
  CQVDocRefArray refs;
  TwoResults(refs);
  CQVRendererPopup& popup = Open(refs);
  {
    // No renderer named for the first result.
    ScopedRegValue type(kRenderersKey, "DIVERS", CString());
    m_frame.statuses.clear();
    qv::testkit::advance(500);
    qv::testkit::run_until_idle();
    EXPECT_EQ(popup.GetHost()->GetRenderer(), nullptr);
    // The status must return to ready even though no renderer could be mounted, and it must be
    // reported exactly once.
    EXPECT_EQ(m_frame.statuses, std::vector<UINT>{V2_ISREADY});
  }
  {
    // Here the renderer is found but its window fails. MountRenderer must hand back that same
    // error and leave the host empty.
    Script().windowResult = E_OUTOFMEMORY;
    CQVDocRef shown;
    CString title, state;
    ASSERT_TRUE(popup.SelectReference(1, shown));
    EXPECT_EQ(popup.MountRenderer(shown, title, state), E_OUTOFMEMORY);
    EXPECT_EQ(popup.GetHost()->GetRenderer(), nullptr);
    Script().windowResult = S_OK;
  }
  // ShowReference takes a list row, unlike SelectReference above: row 5 is the record at index 4.
  // It must still mount after both failures.
  popup.ShowReference(5);
  EXPECT_NE(popup.GetHost()->GetRenderer(), nullptr);
  EXPECT_EQ(popup.GetCurrentReference()->m_nIDL, 1001);
}

TEST_F(PopupTest, TheButtonsAndTheCaptionTellTheOwner) {
  for (const int which : {0, 1, 2}) {
    SCOPED_TRACE(which);
    CQVDocRefArray refs;
    TwoResults(refs);
    CQVRendererPopup& popup = Open(refs);
    m_owner.notes.clear();
    // The handle is kept now because the owner no longer has the popup after the click, while the
    // note is still checked against it.
    HWND frame = m_owner.popup->m_hWnd;
    if (which == 2) {
      m_owner.popup->SendMessage(WM_NCPAINT, 1, 0);
      const CRect close = m_owner.popup->GetCloseRect();
      CRect window;
      m_owner.popup->GetWindowRect(&window);
      // The close rectangle is relative to the window's corner, not to the client area, so the
      // window's screen position is added.
      qv::testkit::click(window.left + close.CenterPoint().x, window.top + close.CenterPoint().y);
    } else {
      HWND button = which == 0 ? popup.GetOpenInViewButton().m_hWnd : popup.GetCloseButton().m_hWnd;
      RECT r{};
      ::GetClientRect(button, &r);
      const POINT p = qv::testkit::client_point(button, r.right / 2, r.bottom / 2);
      qv::testkit::click(p.x, p.y);
    }
    qv::testkit::run_until_idle();
    // Opening in the view reports 1; the close button and the caption's close button both report
    // -1.
    const int code = which == 0 ? 1 : -1;
    EXPECT_EQ(m_owner.Codes(WM_HYPERTEXT_WND, CQVRendererPopup::kNotifyId), std::vector<int>{code});
    ASSERT_FALSE(m_owner.notes.empty());
    EXPECT_EQ(m_owner.notes.back().from, frame);
    // The owner's pointer is null again after each of the three ways, so the next pass can open a
    // new popup without deleting one.
    EXPECT_EQ(m_owner.popup, nullptr);
  }
}

}  // namespace
}  // namespace qv::display::test
