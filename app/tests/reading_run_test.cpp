// A person reads, with the real program under Xvfb: clicks the search
// field, types "cœur" on the keyboard (xdotool; the "œ" has no key in the
// server's layout), presses Enter, sees the grouped results, clicks the
// first document and reads it with the query's word highlighted in yellow,
// in the running text and in the table's cells; opens a second document,
// goes back and forward; follows the article's link into the light viewer
// and double-clicks a word, which the pop-up looks up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "run_script_fixture.h"

namespace qv::app::test {
namespace {

// The maximised layout at 1024 x 768: the mode bar's search field, the
// results panel's first group header (light orange once the panel is in),
// its first row, and the view area right of the panel.
constexpr POINT kSearchField{100, 71};
constexpr POINT kResultsProbe{180, 121};
constexpr POINT kFirstResult{80, 143};
constexpr POINT kSecondResult{88, 160};
constexpr RECT kViewArea{256, 95, 1016, 740};
constexpr POINT kHomeProbe{100, 320};
// The history bar's buttons.
constexpr POINT kBack{425, 33};
constexpr POINT kForward{453, 33};
// In "Cœur (anatomie)" with the results panel over the view's left: the
// link "poumons" of the first paragraph; the table's second column.
constexpr POINT kLink{412, 155};
constexpr RECT kTableCells{256, 440, 460, 600};
// The full-text scope of the mode bar; the search field's text; the
// spelling list's header (white while it is shown over the results panel),
// its first suggestion and its "Fermer"; the first result row.
constexpr POINT kFullTextScope{123, 52};
constexpr RECT kSearchText{5, 62, 205, 82};
constexpr POINT kSpellingHeader{80, 100};
constexpr POINT kFirstSuggestion{70, 130};
constexpr POINT kSpellingClose{49, 210};
constexpr POINT kFirstFullTextResult{80, 152};
// The light viewer's "Fermer" (it opens in the middle of the view), and the
// word "entre" of the first paragraph.
constexpr POINT kLightViewerClose{560, 521};
constexpr POINT kWordEntre{294, 156};

bool Orange(COLORREF c) { return c != CLR_INVALID && GetRValue(c) > 220 && GetRValue(c) - GetBValue(c) > 50; }
// The text renderer's highlight of a query word.
bool Yellow(COLORREF c) { return GetRValue(c) > 230 && GetGValue(c) > 230 && GetBValue(c) < 80; }
// The frames of the light viewer and of the pop-up.
bool DarkBlue(COLORREF c) { return GetBValue(c) > 90 && GetBValue(c) - GetRValue(c) > 60 && GetGValue(c) < 120; }

using Shot = std::vector<COLORREF>;

// The share of equal pixels of two shots of the same area.
double Alike(const Shot& a, const Shot& b) {
  if (a.empty() || a.size() != b.size()) return 0;
  size_t same = 0;
  for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
  return static_cast<double>(same) / static_cast<double>(a.size());
}

class ReadingRun : public RunScript {
 protected:
  // Types text as a keyboard would (UTF-8), then presses a key (none when
  // null).
  bool Type(const std::string& utf8, const char* key) {
    // The layout types the search's letters with keys of its own, as a
    // French keyboard would (see Xvfb::bind_keys).
    if (!x.bind_keys({0x13BD /* oe */})) return false;
    // "type" takes every argument after it as text: the key is a command
    // of its own.
    const std::string display = "DISPLAY=" + x.display();
    std::string type = display + " xdotool type --delay 150 '" + utf8 + "'";
    if (key) type += " && " + display + " xdotool key " + key;
    return std::system(type.c_str()) == 0;
  }
  bool Key(const char* key) { return std::system(("DISPLAY=" + x.display() + " xdotool key " + key).c_str()) == 0; }
  // The highlighted pixels of an area now.
  long Highlighted(const RECT& area = kViewArea) {
    const std::vector<COLORREF> pixels = Pixels(area);
    return std::count_if(pixels.begin(), pixels.end(), Yellow);
  }
  static long Count(const Shot& shot, bool (*pred)(COLORREF)) { return std::count_if(shot.begin(), shot.end(), pred); }
  // The view area once the shot satisfies the test, or the last one read
  // when the time is up.
  template <class Pred>
  Shot WaitForView(int seconds, Pred done) {
    return WaitForArea(kViewArea, seconds, done);
  }
  template <class Pred>
  Shot WaitForArea(const RECT& area, int seconds, Pred done) {
    Shot seen = Pixels(area);
    for (const auto until = Clock::now() + std::chrono::seconds(seconds); !done(seen) && Clock::now() < until;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      seen = Pixels(area);
    }
    return seen;
  }
  // The view area once two shots half a second apart are equal (what
  // follows a display, the associated documents' strip, has come).
  Shot SettledView(int seconds) { return SettledArea(kViewArea, seconds); }
  Shot SettledArea(const RECT& area, int seconds) {
    Shot last = Pixels(area);
    return WaitForArea(area, seconds, [&](const Shot& now) {
      if (now.empty() || now != last) {
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        return false;
      }
      return true;
    });
  }
  bool DoubleClick(POINT at) {
    const std::string click = "DISPLAY=" + x.display() + " xdotool mousemove " + std::to_string(at.x) + " " +
                              std::to_string(at.y) + " sleep 0.3 click --repeat 2 --delay 80 1";
    return std::system(click.c_str()) == 0;
  }
  // The same once there are some, or when the time is up.
  long WaitForHighlights(int seconds) {
    long seen = Highlighted();
    for (const auto until = Clock::now() + std::chrono::seconds(seconds); seen == 0 && Clock::now() < until;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      seen = Highlighted();
    }
    return seen;
  }
};

TEST_F(ReadingRun, SearchReadGoBackAndForwardFollowALinkAndLookUpAWord) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  ASSERT_EQ(1024, window.right - window.left) << "the layout below is the maximised one";
  ASSERT_TRUE(Whiteish(WaitForPixel(kHomeProbe, 90, Whiteish))) << "the home page did not show; " << Tail(log);
  EXPECT_EQ(0, Highlighted()) << "nothing yellow before the search";

  ASSERT_TRUE(Click(kSearchField));
  ASSERT_TRUE(Type("c\xC5\x93ur", "Return"));
  EXPECT_TRUE(Orange(WaitForPixel(kResultsProbe, 60, Orange))) << "no grouped results; " << Tail(log);

  ASSERT_TRUE(Click(kFirstResult));
  // "cœur" is written three times in the running text of the first article
  // ("Cœur (anatomie)"); each is highlighted over some 400 pixels.
  const long highlighted = WaitForHighlights(60);
  EXPECT_GT(highlighted, 300) << "the article shows no highlighted word; " << Tail(log);
  // Two of the table's cells hold "cœur".
  EXPECT_GT(Highlighted(kTableCells), 200) << "no highlighted word in the table";
  const Shot first = SettledView(30);

  // A second document, then back to the first and forward to the second.
  ASSERT_TRUE(Click(kSecondResult));
  ASSERT_LT(Alike(first, WaitForView(30, [&](const Shot& v) { return Alike(first, v) < 0.97; })), 0.97)
      << "the second document did not show; " << Tail(log);
  const Shot second = SettledView(30);
  ASSERT_TRUE(Click(kBack));
  EXPECT_GT(Alike(first, WaitForView(30, [&](const Shot& v) { return Alike(first, v) > 0.99; })), 0.99)
      << "back did not show the first document again; " << Tail(log);
  ASSERT_TRUE(Click(kForward));
  EXPECT_GT(Alike(second, WaitForView(30, [&](const Shot& v) { return Alike(second, v) > 0.99; })), 0.99)
      << "forward did not show the second document again; " << Tail(log);
  ASSERT_TRUE(Click(kBack));
  const Shot again = WaitForView(30, [&](const Shot& v) { return Alike(first, v) > 0.99; });
  ASSERT_GT(Alike(first, again), 0.99) << Tail(log);

  // The link "poumons" opens its document in the light viewer, framed in
  // dark blue over the article.
  const long plain = Count(again, DarkBlue);
  ASSERT_TRUE(Click(kLink));
  const auto framed = [&](const Shot& v) { return Count(v, DarkBlue) > plain + 5000; };
  EXPECT_TRUE(framed(WaitForView(30, framed))) << "the link opened nothing; " << Tail(log);
  ASSERT_TRUE(Click(kLightViewerClose));
  const Shot closed = WaitForView(30, [&](const Shot& v) { return !framed(v); });
  EXPECT_FALSE(framed(closed)) << "the light viewer stayed";

  // A double-click on "entre" looks it up: the pop-up with its results.
  ASSERT_TRUE(DoubleClick(kWordEntre));
  EXPECT_TRUE(framed(WaitForView(30, framed))) << "the double-click looked nothing up; " << Tail(log);

  ASSERT_TRUE(Click(CloseCentre(window)));
  EXPECT_EQ(0, WaitExit(60)) << Tail(log);
}

// In the full text, "alzeimer" finds nothing: the spelling list offers
// "alzheimer". Closing it keeps the query; choosing it corrects the query
// and searches, and the first result opens.
TEST_F(ReadingRun, AMisspelledQueryOffersTheSpellingList) {
  RECT window{};
  ASSERT_TRUE(Start(&window)) << "the viewer ended or showed no window; " << Tail(log);
  ASSERT_TRUE(Whiteish(WaitForPixel(kHomeProbe, 90, Whiteish))) << "the home page did not show; " << Tail(log);
  const Shot home = Pixels(kViewArea);
  const auto white = [](COLORREF c) { return c == RGB(255, 255, 255); };
  const auto notWhite = [](COLORREF c) { return c != CLR_INVALID && c != RGB(255, 255, 255); };

  ASSERT_TRUE(Click(kFullTextScope));
  ASSERT_TRUE(Click(kSearchField));
  ASSERT_TRUE(Type("alzeimer", nullptr));
  const Shot typed = SettledArea(kSearchText, 10);
  ASSERT_TRUE(Key("Return"));
  ASSERT_TRUE(white(WaitForPixel(kSpellingHeader, 60, white))) << "no spelling list; " << Tail(log);

  // Closed: the query stays as typed (a caret aside).
  ASSERT_TRUE(Click(kSpellingClose));
  ASSERT_TRUE(notWhite(WaitForPixel(kSpellingHeader, 30, notWhite))) << "the list stayed";
  const Shot kept = WaitForArea(kSearchText, 10, [&](const Shot& v) { return Alike(typed, v) > 0.99; });
  EXPECT_GT(Alike(typed, kept), 0.99) << "closing the list changed the query";

  // Again, and the suggestion chosen: another text in the field, and
  // results.
  ASSERT_TRUE(Click(kSearchField));
  ASSERT_TRUE(Key("Return"));
  ASSERT_TRUE(white(WaitForPixel(kSpellingHeader, 60, white))) << "no spelling list the second time; " << Tail(log);
  ASSERT_TRUE(Click(kFirstSuggestion));
  ASSERT_TRUE(notWhite(WaitForPixel(kSpellingHeader, 30, notWhite))) << "the list stayed";
  const Shot corrected = WaitForArea(kSearchText, 30, [&](const Shot& v) { return Alike(typed, v) < 0.99; });
  EXPECT_LT(Alike(typed, corrected), 0.99) << "the field still holds the misspelled query";
  SettledArea(RECT{5, 110, 248, 200}, 30);
  ASSERT_TRUE(Click(kFirstFullTextResult));
  EXPECT_LT(Alike(home, WaitForView(30, [&](const Shot& v) { return Alike(home, v) < 0.9; })), 0.9)
      << "the corrected search gave no document to open; " << Tail(log);

  ASSERT_TRUE(Click(CloseCentre(window)));
  EXPECT_EQ(0, WaitExit(60)) << Tail(log);
}

}  // namespace
}  // namespace qv::app::test
