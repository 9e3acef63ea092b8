// Mouse, selection and links of the article text view, driven by injected
// input on the virtual clock: drag selection with the auto-scroll timer,
// releases that count as clicks, word double-clicks, hyperlink clicks and
// numeric targets, bubble texts, the double- and right-click notifications,
// the link cursor, and the engine-part overrides.
//
// The test face gives 8 pixels a character and lines 16 pixels high; the
// text area starts 30 pixels right of the view's left edge.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QVCatalogueWriter.h"
#include "commctrl/commctrl.h"
#include "interfaces/IQVViewerAutomation.h"
#include "gdi/font.h"
#include "kernel/test_prefix.h"
#include "mfc/CArchive.h"
#include "mfc/CMemFile.h"
#include "registry/winreg.h"
#include "scroll/CQVSkinScrollBar.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"
#include "textview/CQVBubble.h"
#include "textview/CQVTextView.h"

namespace {

namespace tk = qv::testkit;

constexpr UINT kViewId = 42;
constexpr int kCharWidth = 8;
constexpr int kLineHeight = 16;

// What the parent heard: notifications and hyperlinks.
struct Heard {
  UINT message;
  WPARAM wParam;
  UINT code = 0;          // WM_NOTIFY
  HWND from = nullptr;    // WM_NOTIFY
  UINT_PTR id = 0;        // WM_NOTIFY
  std::string target;     // WM_HYPERLINK
};

class SpyParent : public CWnd {
 public:
  std::vector<Heard> heard;
  // Deleted (window and object) when a hyperlink arrives, as an owner that
  // closes the view to follow the link.
  CQVTextView* deleteOnLink = nullptr;
  // The registered number, heard also while WM_HYPERLINK is cleared.
  UINT linkNumber = 0;
  std::vector<Heard> Links() const {
    std::vector<Heard> out;
    for (const Heard& h : heard)
      if (h.message == WM_HYPERLINK) out.push_back(h);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
      heard.push_back(Heard{message, wParam, hdr->code, hdr->hwndFrom, hdr->idFrom, {}});
      return 0;
    }
    if (message != 0 && (message == WM_HYPERLINK || message == linkNumber)) {
      const auto* target = reinterpret_cast<const CString*>(lParam);
      heard.push_back(Heard{message, wParam, 0, nullptr, 0, std::string(static_cast<LPCSTR>(*target))});
      delete std::exchange(deleteOnLink, nullptr);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The viewer's automation object, recording the popups asked for.
class RecordingAutomation : public IQVViewerAutomation {
 public:
  std::vector<std::pair<long, long>> popups;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
  HRESULT PopupWithIdl(LONG id, LONG reserved) override {
    popups.emplace_back(id, reserved);
    return S_OK;
  }
  HRESULT GetDef(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SearchFull(BSTR) override { return E_NOTIMPL; }
  HRESULT Reserved1(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT OpenBranch(LONG, LONG, BSTR) override { return E_NOTIMPL; }
  HRESULT SetServerParamB(LONG) override { return E_NOTIMPL; }
  HRESULT SetServerParamA(LONG) override { return E_NOTIMPL; }
  HRESULT DoHypertext(BSTR, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved2(LONG) override { return E_NOTIMPL; }
  HRESULT Reserved3(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetThumbnail(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT Reserved4(LONG) override { return E_NOTIMPL; }
  HRESULT OpenByType(BSTR, LONG, BSTR) override { return E_NOTIMPL; }
  HRESULT Reserved5(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved6(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SetBaseType(BSTR) override { return E_NOTIMPL; }
  HRESULT Reserved7(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Reserved8(LONG, LONG, LONG) override { return E_NOTIMPL; }
};

// A view that records the words its double-click hook receives.
class WordView : public CQVTextView {
 public:
  std::vector<std::string> words;
  std::vector<POINT> points;
  void OnWordDoubleClick(CString& word, POINT& screenPoint) override {
    words.emplace_back(static_cast<LPCSTR>(word));
    points.push_back(screenPoint);
  }
};

class TextViewMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::gdi::set_test_font(true);
    m_prefix = std::make_unique<qv::ScopedTestPrefix>();
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, QV_KEY_SHARED, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const char data[] = "C:\\data\\";
    RegSetValueExA(h, QV_VAL_DATA_PATH, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof(data));
    RegCloseKey(h);
    m_prefix->write("C:\\data\\GUI\\placeholder.txt", "");
    ASSERT_TRUE(qv::textengine::WriteCharCatalogue("C:\\data\\Tag.Cat", {{"alpha", 0x61, "Symbol", 2}}));
    ASSERT_TRUE(qv::textengine::WriteAbbrevCatalogue("C:\\data\\TagDalvignne.Cat", {{"OMS", "OMS", "Organisation"}}));
    ASSERT_TRUE(RegisterCommonMessages());
    ASSERT_NE(WM_HYPERLINK, 0u);
    m_clock = std::make_unique<tk::VirtualClock>();
    // The cursor stays where the last test left it: a move to the same
    // place would bring no message.
    tk::move_to(0, 0);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr, nullptr));
    tk::run_until_idle();
  }

  void TearDown() override {
    if (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) tk::release();
    if (m_parent.GetSafeHwnd()) m_parent.DestroyWindow();
    tk::run_until_idle();
    CWnd::DeleteTempMap();
    m_clock.reset();
    m_prefix.reset();
    qv::gdi::set_test_font(false);
  }

  // The view's window at (20, 50) of the parent, its text given and laid
  // out by the first paint.
  void Show(CQVTextView& view, const char* markup, int w = 400, int h = 200) {
    ASSERT_TRUE(view.Create(nullptr, "text", WS_CHILD | WS_VISIBLE, CRect(20, 50, 20 + w, 50 + h), &m_parent,
                            kViewId));
    BSTR text = CString(markup).AllocSysString();
    view.SetText(text);
    ::SysFreeString(text);
    view.UpdateWindow();
    tk::run_until_idle();
    ASSERT_FALSE(view.m_bLayoutPending);
  }

  // A client point in the middle of the character at a markup position.
  static POINT ClientOf(CQVTextView& view, int pos) {
    HDC dc = ::GetDC(nullptr);
    int x = -1, y = -1, line = -1;
    EXPECT_EQ(view.LocatePosition(dc, &x, &y, &line, pos, 0), 0);
    ::ReleaseDC(nullptr, dc);
    if (line < 0) return POINT{-1, -1};
    const RECT& rc = *static_cast<const RECT*>(view.m_arrLineRects[line]);
    return POINT{x + view.m_nMinX + kCharWidth / 2, rc.top - view.m_nScrollY + view.m_nMinY + kLineHeight / 2};
  }
  static POINT At(CQVTextView& view, int pos) {
    POINT c = ClientOf(view, pos);
    return tk::client_point(view.GetSafeHwnd(), c.x, c.y);
  }
  static int PosOf(const char* markup, const char* text) {
    return static_cast<int>(std::string(markup).find(text));
  }
  static std::pair<int, int> Selection(const CQVTextView& view) { return {view.m_nSelAnchor, view.m_nSelEnd}; }
  // A press that is never the second of a double click.
  static void Click(POINT p) {
    tk::advance(1000);
    tk::click(p.x, p.y);
  }

  std::unique_ptr<qv::ScopedTestPrefix> m_prefix;
  std::unique_ptr<tk::VirtualClock> m_clock;
  SpyParent m_parent;
};

const char kLinks[] =
    "Voir <A HREF=\"123\">la fiche</A> ou <A HREF=\"abc\">le site</A> et <A HREF=\"0\">zero</A> "
    "puis <A HREF=\"77 bis\">suite</A> fin";

TEST_F(TextViewMouseTest, LinkClickTellsTheParentAndOpensNumericTargets) {
  struct Case {
    const char* word;  // clicked
    bool automation;
    const char* target;  // heard in WM_HYPERLINK, null: nothing
    std::vector<std::pair<long, long>> popups;
  } cases[] = {
      {"fiche", true, "123", {{123, 1}}},
      {"fiche", false, "123", {}},
      {"site", true, "abc", {}},     // not a number
      {"zero", true, "0", {}},       // the number 0 opens nothing
      {"suite", true, "77 bis", {{77, 1}}},
      {"Voir", true, nullptr, {}},  // a plain word
      {"fin", true, nullptr, {}},
  };
  CQVTextView view;
  Show(view, kLinks);
  for (const Case& c : cases) {
    RecordingAutomation automation;
    view.m_pAutomation = c.automation ? &automation : nullptr;
    m_parent.heard.clear();
    Click(At(view, PosOf(kLinks, c.word) + 1));
    const std::vector<Heard> links = m_parent.Links();
    if (c.target) {
      ASSERT_EQ(links.size(), 1u) << c.word;
      EXPECT_EQ(links[0].wParam, 4u) << c.word;
      EXPECT_EQ(links[0].target, c.target) << c.word;
    } else {
      EXPECT_TRUE(links.empty()) << c.word;
    }
    EXPECT_EQ(automation.popups, c.popups) << c.word;
    EXPECT_EQ(Selection(view), std::make_pair(-1, -1)) << c.word;
    EXPECT_FALSE(view.m_wTimers & CQVTextView::kAutoScrollFlag) << c.word;
  }
  view.m_pAutomation = nullptr;
}

// A program that never registered the common message names still gets the
// registered WM_HYPERLINK number: the view registers the name itself.
TEST_F(TextViewMouseTest, LinkClickWithoutTheCommonNamesStillSendsTheRegisteredMessage) {
  const UINT registered = ::RegisterWindowMessageA("WM_HYPERLINK");
  ASSERT_EQ(registered, WM_HYPERLINK);
  CQVTextView view;
  Show(view, kLinks);
  m_parent.linkNumber = registered;
  m_parent.heard.clear();
  WM_HYPERLINK = 0;
  Click(At(view, PosOf(kLinks, "fiche") + 1));
  WM_HYPERLINK = registered;
  m_parent.linkNumber = 0;
  const std::vector<Heard> links = m_parent.Links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].wParam, 4u);
  EXPECT_EQ(links[0].target, "123");
}

TEST_F(TextViewMouseTest, ParentMayDeleteTheViewWhileItFollowsTheLink) {
  for (bool doubleClick : {false, true}) {
    RecordingAutomation automation;
    auto* view = new CQVTextView;
    view->m_pAutomation = &automation;
    view->m_pBubble = new CQVBubble;
    Show(*view, kLinks);
    const POINT p = At(*view, PosOf(kLinks, "fiche"));
    const HWND hwnd = view->GetSafeHwnd();
    m_parent.deleteOnLink = view;
    m_parent.heard.clear();
    tk::advance(1000);
    if (doubleClick)
      tk::double_click(p.x, p.y);
    else
      tk::click(p.x, p.y);
    EXPECT_EQ(m_parent.deleteOnLink, nullptr);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(m_parent.Links().size(), 1u);
    EXPECT_EQ(automation.popups, (std::vector<std::pair<long, long>>{{123, 1}}));
    tk::advance(1000);  // no timer of the dead view fires
  }
}

TEST_F(TextViewMouseTest, ReleasesThatSelectOneCharacterOrNoneAreClicks) {
  // Offsets inside "la fiche" (the link of target 123): a press, one move,
  // a release.
  const int base = PosOf(kLinks, "la fiche");
  struct Case {
    const char* name;
    int from, to;
    bool click;
    std::pair<int, int> selection;  // after the release
  } cases[] = {
      {"no move", 3, 3, true, {-1, -1}},
      {"one character back", 4, 3, true, {-1, -1}},
      {"two characters back select one", 5, 3, true, {-1, -1}},
      {"three characters back", 6, 3, false, {base + 6, base + 4}},
      {"one character on", 3, 4, false, {base + 3, base + 5}},
      {"three characters on", 3, 6, false, {base + 3, base + 7}},
  };
  CQVTextView view;
  Show(view, kLinks);
  for (const Case& c : cases) {
    m_parent.heard.clear();
    tk::advance(1000);
    POINT from = At(view, base + c.from), to = At(view, base + c.to);
    tk::move_to(from.x, from.y);
    tk::press();
    EXPECT_EQ(view.m_nSelAnchor, base + c.from) << c.name;
    EXPECT_TRUE(view.m_bSelecting) << c.name;
    tk::move_to(to.x, to.y);
    tk::release();
    EXPECT_EQ(m_parent.Links().size(), c.click ? 1u : 0u) << c.name;
    EXPECT_EQ(Selection(view), c.selection) << c.name;
    // The next press starts afresh.
    tk::advance(1000);
    tk::click(At(view, 1).x, At(view, 1).y);
    EXPECT_EQ(Selection(view), std::make_pair(-1, -1)) << c.name;
  }
}

TEST_F(TextViewMouseTest, DragBesideTheLastCharacterStopsAtTheTextEnd) {
  const char text[] = "abc def";
  CQVTextView view;
  Show(view, text);
  POINT from = At(view, 0);
  POINT beyond = tk::client_point(view.GetSafeHwnd(), 30 + 20 * kCharWidth, ClientOf(view, 0).y);
  tk::drag(from, beyond, 2);
  EXPECT_EQ(Selection(view), std::make_pair(0, 7));
}

TEST_F(TextViewMouseTest, DoubleClickSelectsTheWordAndTellsTheParent) {
  const char text[] = "Le coeur bat <A HREF=\"9\">vite</A> ici y va";
  WordView view;
  Show(view, text);
  tk::MessageSpy spy;
  spy.watch(view.GetSafeHwnd());
  spy.watch(m_parent.GetSafeHwnd());
  for (UINT m : {WM_SETCURSOR, WM_NCHITTEST, WM_MOUSEMOVE, WM_MOUSEACTIVATE, WM_PAINT, WM_ERASEBKGND, WM_NCPAINT,
                 WM_TIMER})
    spy.ignore(m);
  tk::advance(1000);
  POINT p = At(view, PosOf(text, "coeur") + 2);
  tk::move_to(p.x, p.y);
  spy.clear();
  tk::double_click(p.x, p.y);
  const HWND v = view.GetSafeHwnd();
  EXPECT_EQ("", spy.compare({
                    {WM_PARENTNOTIFY, tk::sent | tk::optional, 0, 0, m_parent.GetSafeHwnd()},
                    {WM_LBUTTONDOWN, tk::posted, 0, 0, v},
                    {WM_LBUTTONUP, tk::posted, 0, 0, v},
                    {WM_LBUTTONDBLCLK, tk::posted, 0, 0, v},
                    {WM_NOTIFY, tk::sent | tk::wparam, kViewId, 0, m_parent.GetSafeHwnd()},
                    {WM_LBUTTONUP, tk::posted, 0, 0, v},
                }))
      << spy.dump();
  EXPECT_EQ(Selection(view), std::make_pair(3, 8));
  ASSERT_EQ(view.words, std::vector<std::string>{"coeur"});
  EXPECT_EQ(view.points[0].x, p.x);
  EXPECT_EQ(view.points[0].y, p.y);
  ASSERT_EQ(m_parent.heard.size(), 1u);
  EXPECT_EQ(m_parent.heard[0].code, static_cast<UINT>(NM_DBLCLK));
  EXPECT_EQ(m_parent.heard[0].from, view.GetSafeHwnd());
  EXPECT_EQ(m_parent.heard[0].id, kViewId);

  // A double-click on a link is no word: the link opens (once for each
  // click of the pair) and the parent still hears NM_DBLCLK.
  m_parent.heard.clear();
  tk::advance(1000);
  p = At(view, PosOf(text, "vite") + 1);
  tk::double_click(p.x, p.y);
  std::vector<UINT> heard;
  for (const Heard& h : m_parent.heard) heard.push_back(h.message == WM_NOTIFY ? h.code : h.message);
  EXPECT_EQ(heard, (std::vector<UINT>{WM_HYPERLINK, WM_HYPERLINK, static_cast<UINT>(NM_DBLCLK)}));
  EXPECT_EQ(view.words.size(), 1u);

  // A word of one letter stays selected after the double-click's release.
  tk::advance(1000);
  p = At(view, PosOf(text, " y ") + 1);
  tk::double_click(p.x, p.y);
  EXPECT_EQ(Selection(view), std::make_pair(PosOf(text, " y ") + 1, PosOf(text, " y ") + 2));
  EXPECT_EQ(view.words.back(), "y");
}

TEST_F(TextViewMouseTest, RightClickOnlyTellsTheParent) {
  const char text[] = "Le coeur bat vite ici";
  CQVTextView view;
  Show(view, text);
  tk::drag(At(view, 3), At(view, 10), 2);
  const auto selection = Selection(view);
  ASSERT_EQ(selection, std::make_pair(3, 11));
  m_parent.heard.clear();
  tk::advance(1000);
  POINT p = At(view, 5);
  tk::click(p.x, p.y, tk::MouseButton::Right);
  ASSERT_EQ(m_parent.heard.size(), 1u);
  EXPECT_EQ(m_parent.heard[0].message, static_cast<UINT>(WM_NOTIFY));
  EXPECT_EQ(m_parent.heard[0].code, static_cast<UINT>(NM_RCLICK));
  EXPECT_EQ(m_parent.heard[0].from, view.GetSafeHwnd());
  EXPECT_EQ(m_parent.heard[0].id, kViewId);
  EXPECT_EQ(m_parent.heard[0].wParam, kViewId);
  EXPECT_EQ(Selection(view), selection);
}

// Thirty numbered lines, three of them links.
std::string LongText() {
  std::string s;
  for (int i = 0; i < 30; ++i) {
    if (i) s += "<BR>";
    if (i == 12)
      s += "ligne <A HREF=\"12\">douze</A>";
    else
      s += "ligne " + std::to_string(i);
  }
  return s;
}

TEST_F(TextViewMouseTest, HeldBelowTheViewScrollsEveryFiftyMilliseconds) {
  const std::string text = LongText();
  CQVTextView view;
  Show(view, text.c_str(), 300, 100);  // six lines and a bit
  CQVSkinScrollBar* bar = view.GetScrollBar();
  ASSERT_TRUE(bar && bar->GetSafeHwnd());
  ASSERT_EQ(bar->GetPos(), 0);
  const int anchor = PosOf(text.c_str(), "ligne 1<") + 2;
  POINT from = At(view, anchor);
  tk::move_to(from.x, from.y);
  tk::press();
  EXPECT_TRUE(view.m_wTimers & CQVTextView::kAutoScrollFlag);
  // 20 pixels below the view, over the text's columns.
  POINT below = tk::client_point(view.GetSafeHwnd(), 100, 100 + 20);
  tk::move_to(below.x, below.y);
  struct Step {
    int ms;
    int pos;
  } steps[] = {{49, 0}, {1, 1}, {50, 2}, {150, 5}};
  for (const Step& s : steps) {
    tk::advance(static_cast<uint64_t>(s.ms));
    EXPECT_EQ(bar->GetPos(), s.pos) << s.ms;
    EXPECT_EQ(view.m_nScrollPos, s.pos);
    EXPECT_EQ(view.m_nTopLine, s.pos);
  }
  // The selection follows the bottom-right corner: beyond the anchor.
  EXPECT_EQ(view.m_nSelAnchor, anchor);
  EXPECT_GT(view.m_nSelEnd, PosOf(text.c_str(), "ligne 6"));
  // Released outside the view: the next tick stops the timer.
  tk::release();
  tk::advance(50);
  EXPECT_FALSE(view.m_wTimers & CQVTextView::kAutoScrollFlag);
  EXPECT_FALSE(view.m_bSelecting);
  tk::advance(500);
  EXPECT_EQ(bar->GetPos(), 5);
  EXPECT_EQ(view.m_nSelAnchor, anchor);
}

TEST_F(TextViewMouseTest, HeldAboveTheViewScrollsBackToTheTopLeftCorner) {
  const std::string text = LongText();
  CQVTextView view;
  Show(view, text.c_str(), 300, 100);
  CQVSkinScrollBar* bar = view.GetScrollBar();
  ASSERT_TRUE(bar && bar->GetSafeHwnd());
  bar->ChangePos(3);
  tk::run_until_idle();
  ASSERT_EQ(view.m_nTopLine, 3);
  const int anchor = PosOf(text.c_str(), "ligne 5") + 3;
  POINT from = At(view, anchor);
  tk::move_to(from.x, from.y);
  tk::press();
  POINT above = tk::client_point(view.GetSafeHwnd(), 100, -20);
  tk::move_to(above.x, above.y);
  for (int top : {2, 1, 0}) {
    tk::advance(50);
    EXPECT_EQ(bar->GetPos(), top);
    EXPECT_EQ(view.m_nTopLine, top);
    // The moving end reaches the first character shown at the top left
    // (the text's start once at the top).
    const int first = static_cast<int>(view.m_arrLineStart[top]);
    EXPECT_EQ(view.m_nSelEnd, first == 0 ? 0 : first + 1) << top;
  }
  tk::advance(50);
  EXPECT_EQ(bar->GetPos(), 0);
  tk::release();
  tk::advance(50);
  EXPECT_FALSE(view.m_wTimers & CQVTextView::kAutoScrollFlag);
  EXPECT_EQ(Selection(view), std::make_pair(anchor, 0));
}

TEST_F(TextViewMouseTest, HeldBesideTheBandsOrWithoutScrollBarNothingScrolls) {
  const std::string text = LongText();
  CQVTextView view;
  Show(view, text.c_str(), 300, 100);
  CQVSkinScrollBar* bar = view.GetScrollBar();
  POINT from = At(view, 2);
  tk::move_to(from.x, from.y);
  tk::press();
  // Farther than 50 pixels below, and beside the text's columns.
  for (POINT c : {POINT{100, 100 + 60}, POINT{10, 100 + 20}}) {
    POINT p = tk::client_point(view.GetSafeHwnd(), c.x, c.y);
    tk::move_to(p.x, p.y);
    tk::advance(200);
    EXPECT_EQ(bar->GetPos(), 0);
  }
  tk::release();

  // A text that fits: no bar window, nothing moves.
  CQVTextView small;
  ASSERT_TRUE(small.Create(nullptr, "small", WS_CHILD | WS_VISIBLE, CRect(20, 200, 320, 300), &m_parent, 43));
  BSTR b = CString("deux mots").AllocSysString();
  small.SetText(b);
  ::SysFreeString(b);
  tk::run_until_idle();
  tk::advance(1000);
  from = At(small, 1);
  tk::move_to(from.x, from.y);
  tk::press();
  POINT below = tk::client_point(small.GetSafeHwnd(), 100, 120);
  tk::move_to(below.x, below.y);
  tk::advance(200);
  EXPECT_EQ(small.m_nScrollY, 0);
  tk::release();
  tk::advance(50);
  EXPECT_FALSE(small.m_wTimers & CQVTextView::kAutoScrollFlag);
}

const char kBubbles[] = "avant <BULLE=\"premier\">un</BULLE><BULLE=\"second\">deux</BULLE> apres";

HWND BubbleWindow(CQVTextView& view) { return view.m_pBubble ? view.m_pBubble->GetSafeHwnd() : nullptr; }

TEST_F(TextViewMouseTest, BubblesOpenAtOnceAndFollowTheZones) {
  CQVTextView view;
  view.m_pBubble = new CQVBubble;
  Show(view, kBubbles);
  const int un = PosOf(kBubbles, ">un<") + 1;
  const int deux = PosOf(kBubbles, ">deux<") + 1;

  POINT p = At(view, un);
  tk::move_to(p.x, p.y);
  HWND first = BubbleWindow(view);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(view.m_nCurBubble, 0);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(view.m_pBubble->GetText())), "premier");
  EXPECT_EQ(::GetParent(first), view.GetSafeHwnd());
  EXPECT_FALSE(view.m_pBubble->m_bScrollByLine);
  // Just below the zone, from its left edge: "avant " is 6 characters.
  CRect rc;
  view.m_pBubble->GetWindowRect(&rc);
  view.ScreenToClient(&rc);
  EXPECT_EQ(rc.left, 30 + 6 * kCharWidth);
  EXPECT_EQ(rc.top, kLineHeight + 1);

  // Within the zone: the same window.
  p = At(view, un + 1);
  tk::move_to(p.x, p.y);
  EXPECT_EQ(BubbleWindow(view), first);
  // Straight into the next zone: replaced.
  p = At(view, deux + 2);
  tk::move_to(p.x, p.y);
  ASSERT_NE(BubbleWindow(view), nullptr);
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_EQ(view.m_nCurBubble, 1);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(view.m_pBubble->GetText())), "second");
  // Out of every zone: the window goes, the object stays.
  p = At(view, PosOf(kBubbles, "apres") + 1);
  tk::move_to(p.x, p.y);
  EXPECT_EQ(BubbleWindow(view), nullptr);
  EXPECT_NE(view.m_pBubble, nullptr);
  EXPECT_EQ(view.m_nCurBubble, -1);

  // A new text closes the bubble shown over the old one.
  p = At(view, un);
  tk::move_to(p.x, p.y);
  ASSERT_NE(BubbleWindow(view), nullptr);
  BSTR b = CString("autre <BULLE=\"nouveau\">texte</BULLE> sans rapport").AllocSysString();
  view.SetText(b);
  ::SysFreeString(b);
  tk::run_until_idle();
  EXPECT_EQ(BubbleWindow(view), nullptr);
  EXPECT_EQ(view.m_nCurBubble, -1);
  // The same place, now in the new zone 0: its own text.
  tk::move_to(p.x + 1, p.y);
  ASSERT_NE(BubbleWindow(view), nullptr);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(view.m_pBubble->GetText())), "nouveau");
}

TEST_F(TextViewMouseTest, WithoutABubbleObjectZonesShowNothing) {
  CQVTextView view;
  Show(view, kBubbles);
  POINT p = At(view, PosOf(kBubbles, ">un<") + 1);
  tk::move_to(p.x, p.y);
  EXPECT_EQ(view.m_nCurBubble, -1);
  EXPECT_EQ(::GetWindow(view.GetSafeHwnd(), GW_CHILD), nullptr);
}

TEST_F(TextViewMouseTest, CursorOverLinks) {
  const std::string text = LongText();
  CQVTextView view;
  HCURSOR hand = ::LoadCursorA(nullptr, IDC_HAND);
  HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR busy = ::LoadCursorA(nullptr, IDC_APPSTARTING);
  view.m_hCursorLink = hand;
  Show(view, text.c_str(), 300, 100);
  // Bring the link's line (12) into view: it is the fourth line shown.
  view.GetScrollBar()->ChangePos(9);
  tk::run_until_idle();
  ASSERT_EQ(view.m_nTopLine, 9);
  const int link = PosOf(text.c_str(), "douze") + 2;
  const int plain = PosOf(text.c_str(), "ligne 11") + 2;
  const POINT onLink = At(view, link);
  const POINT offLink = At(view, plain);
  const POINT linkClient = ClientOf(view, link);
  EXPECT_TRUE(view.IsOverLink(linkClient.x, linkClient.y));
  EXPECT_FALSE(view.IsOverLink(linkClient.x, linkClient.y - kLineHeight));

  auto setCursor = [&]() {
    return view.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(view.GetSafeHwnd()),
                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  };
  tk::move_to(onLink.x, onLink.y);
  EXPECT_EQ(qv::user::current_cursor(), hand);
  EXPECT_EQ(view.m_hCursorCurrent, hand);
  // Over the link the answer is FALSE and the cursor stays.
  EXPECT_EQ(setCursor(), FALSE);
  EXPECT_EQ(qv::user::current_cursor(), hand);

  tk::move_to(offLink.x, offLink.y);
  EXPECT_EQ(qv::user::current_cursor(), arrow);
  ::SetCursor(hand);
  EXPECT_EQ(setCursor(), TRUE);  // the class cursor, by default handling
  EXPECT_EQ(qv::user::current_cursor(), arrow);

  // Releasing over a link shows the busy cursor until the next move.
  Click(onLink);
  EXPECT_EQ(qv::user::current_cursor(), busy);
  EXPECT_EQ(m_parent.Links().size(), 1u);
  tk::move_to(onLink.x + 1, onLink.y);
  EXPECT_EQ(qv::user::current_cursor(), hand);

  // Without a link cursor the normal one is kept over links.
  view.m_hCursorLink = nullptr;
  tk::move_to(onLink.x, onLink.y);
  EXPECT_EQ(qv::user::current_cursor(), arrow);
}

TEST_F(TextViewMouseTest, LinkRegionsCoverWrappedLinks) {
  // A link that wraps over three lines of a narrow view.
  const char text[] =
      "debut <A HREF=\"5\">un lien assez long pour couvrir trois lignes de cette vue</A> fin";
  CQVTextView view;
  Show(view, text, 30 + 20 * kCharWidth, 200);
  ASSERT_GE(view.m_arrLineRects.GetSize(), 3);
  ASSERT_EQ(view.m_arrLinkZones.GetSize(), 1);
  const auto* zone = static_cast<const CQVLinkZone*>(view.m_arrLinkZones[0]);
  ASSERT_GE(zone->m_nEndLine, zone->m_nStartLine + 2);
  for (const char* word : {"lien", "couvrir", "vue"}) {
    POINT c = ClientOf(view, PosOf(text, word) + 1);
    EXPECT_TRUE(view.IsOverLink(c.x, c.y)) << word;
  }
  for (const char* word : {"debut", "fin"}) {
    POINT c = ClientOf(view, PosOf(text, word) + 1);
    EXPECT_FALSE(view.IsOverLink(c.x, c.y)) << word;
  }
}

TEST_F(TextViewMouseTest, InputBeforeTheNextLayoutStaysInsideTheNewText) {
  // Input is handled before the paint that lays a new text out: the lines
  // of the old text still stand.
  const std::string text = LongText();
  CQVTextView view;
  view.m_pBubble = new CQVBubble;
  Show(view, text.c_str(), 300, 100);
  const POINT far = At(view, PosOf(text.c_str(), "ligne 5") + 4);
  const POINT near = At(view, PosOf(text.c_str(), "ligne 0") + 3);
  BSTR b = CString("court").AllocSysString();
  view.SetText(b);
  ::SysFreeString(b);
  ASSERT_TRUE(view.m_bLayoutPending);
  m_parent.heard.clear();
  tk::advance(1000);
  // All queued at once: the paint comes after them.
  using qv::user::MouseButton;
  qv::user::inject_mouse_move(near);
  qv::user::inject_mouse_button(MouseButton::Left, true);
  qv::user::inject_mouse_move(far);
  qv::user::inject_mouse_button(MouseButton::Left, false);
  qv::user::inject_mouse_button(MouseButton::Left, true);
  qv::user::inject_mouse_button(MouseButton::Left, false);
  tk::MessageSpy spy;
  spy.watch(view.GetSafeHwnd());
  tk::run_until_idle();
  // The input came before the paint.
  const auto seen = spy.messages();
  bool painted = false, inputAfterPaint = false;
  for (const auto& m : seen) {
    if (m.message == WM_PAINT) painted = true;
    if (painted && (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK || m.message == WM_LBUTTONUP))
      inputAfterPaint = true;
  }
  EXPECT_TRUE(painted) << spy.dump();
  EXPECT_FALSE(inputAfterPaint) << spy.dump();
  EXPECT_LE(view.m_nSelAnchor, 5);
  EXPECT_LE(view.m_nSelEnd, 5);
  EXPECT_TRUE(m_parent.Links().empty());
  tk::run_until_idle();
  EXPECT_FALSE(view.m_bLayoutPending);
  EXPECT_EQ(BubbleWindow(view), nullptr);
}

TEST_F(TextViewMouseTest, HighlightOverridesRepaintAndLayOutAgain) {
  const char text[] = "Le coeur bat vite ici";
  CQVTextView view;
  Show(view, text);
  view.SetSelectionStart(3);
  view.SetSelectionEnd(8);
  EXPECT_EQ(view.AddHighlight(0x00FFFF), 0);
  EXPECT_EQ(view.m_arrLights.GetSize(), 1);
  EXPECT_EQ(Selection(view), std::make_pair(-1, -1));
  EXPECT_FALSE(view.m_bLayoutPending);

  view.SetSelectionStart(3);
  view.SetSelectionEnd(5);
  EXPECT_EQ(view.RemoveHighlight(), -1);
  EXPECT_TRUE(view.m_bLayoutPending);
  tk::run_until_idle();
  EXPECT_FALSE(view.m_bLayoutPending);

  // Stored and loaded through an archive: the load lays out again.
  CMemFile file;
  {
    CArchive store(&file, CArchive::store);
    view.SerializeHighlights(store);
    store.Close();
  }
  EXPECT_FALSE(view.m_bLayoutPending);
  file.SeekToBegin();
  {
    CArchive load(&file, CArchive::load);
    view.SerializeHighlights(load);
    load.Close();
  }
  EXPECT_TRUE(view.m_bLayoutPending);
  EXPECT_EQ(view.m_arrLights.GetSize(), 1);
  tk::run_until_idle();

  EXPECT_EQ(view.EnableHighlights(FALSE), 0);
  EXPECT_FALSE(view.m_bHighlights);
  EXPECT_TRUE(view.m_bLayoutPending);
  view.SetSelectionStart(3);
  view.SetSelectionEnd(8);
  EXPECT_EQ(view.AddHighlight(0x00FFFF), 1);
}

}  // namespace
