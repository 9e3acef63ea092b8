// A person reads, with the real program under Xvfb: clicks the search
// field, types "cœur" on the keyboard (xdotool; the "œ" has no key in the
// server's layout), presses Enter, sees the grouped results, clicks the
// first document and reads it with the query's word highlighted in yellow.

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
constexpr RECT kViewArea{256, 95, 1016, 740};
constexpr POINT kHomeProbe{100, 320};

bool Orange(COLORREF c) { return c != CLR_INVALID && GetRValue(c) > 220 && GetRValue(c) - GetBValue(c) > 50; }
// The text renderer's highlight of a query word.
bool Yellow(COLORREF c) { return GetRValue(c) > 230 && GetGValue(c) > 230 && GetBValue(c) < 80; }

class ReadingRun : public RunScript {
 protected:
  // Types text as a keyboard would (UTF-8), then presses a key.
  bool Type(const std::string& utf8, const char* key) {
    // "type" takes every argument after it as text: the key is a command
    // of its own.
    const std::string display = "DISPLAY=" + x.display();
    const std::string type = display + " xdotool type --delay 150 '" + utf8 + "' && " + display + " xdotool key " + key;
    return std::system(type.c_str()) == 0;
  }
  // The highlighted pixels of the view area now.
  long Highlighted() {
    const std::vector<COLORREF> pixels = Pixels(kViewArea);
    return std::count_if(pixels.begin(), pixels.end(), Yellow);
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

TEST_F(ReadingRun, TypeAWordOpenTheFirstResultAndReadItHighlighted) {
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

  ASSERT_TRUE(Click(CloseCentre(window)));
  EXPECT_EQ(0, WaitExit(60)) << Tail(log);
}

}  // namespace
}  // namespace qv::app::test
