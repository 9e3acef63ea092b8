// The tutorial's topic files (the sample installation's, and the faults a
// file is refused for) and its window: the topic's band and page, pages
// turned by the keys and the buttons.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "QVTopicFile.h"
#include "QVTutorialWindow.h"
#include "testkit/testkit.h"
#include "user/winuser.h"

namespace qv::tutorial {
namespace {

// Opens in binary so that the bytes reach ParseTopic as stored, line ends included. A file that
// cannot be opened gives an empty string, which ParseTopic refuses.
std::string Sample(const char* name) {
  std::ifstream in(std::string(QV_TUTORIAL_TOPICS) + "/" + name + ".dbd", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TopicFile, EverySampleTopicReads) {
  for (const char* name : {"hlpart", "hlpmed", "hlpatl", "hlpsta", "hlpchr", "hlpcit", "hlppar", "hlpsit"}) {
    SCOPED_TRACE(name);
    Topic topic;
    TopicError error;
    ASSERT_TRUE(ParseTopic(Sample(name), topic, &error)) << error.line << ": " << error.message;
    EXPECT_FALSE(topic.title.empty());
    EXPECT_GE(topic.pages.size(), 2u);
    for (const TopicPage& p : topic.pages) {
      EXPECT_FALSE(p.lines.empty());
      // A last line that is empty would mean that the blank lines at the end of a page were kept.
      EXPECT_FALSE(p.lines.back().empty());
    }
  }
  Topic topic;
  ASSERT_TRUE(ParseTopic(Sample("hlpchr"), topic));
  EXPECT_EQ(topic.title, "La chronologie");
  // The expected text is in Windows-1252, where é is the single byte E9. The literal is split
  // there because the "d" that follows would be read as part of the hex escape.
  EXPECT_EQ(topic.pages[0].lines[0], "La chronologie retrace l'histoire de la m\xE9" "decine, date par date.");
}

// Each case pairs a text with the line its error must name, 0 standing for a fault of the whole
// file. The case with a NUL gives its length, 26, since a plain C string would end at the NUL.
TEST(TopicFile, FaultsAreRefusedWithTheirLine) {
  const std::string longLine(kMaxLineLength + 1, 'x');
  std::string tooManyLines = "QVDBD 1\ntitre: t\npage: p\n";
  for (size_t i = 0; i <= kMaxLines; ++i) tooManyLines += "l\n";
  std::string tooManyPages = "QVDBD 1\ntitre: t\n";
  for (size_t i = 0; i <= kMaxPages; ++i) tooManyPages += "page: p\nl\n";
  const struct {
    std::string text;
    int line;
  } cases[] = {
      {"", 0},
      {"# rien\n\n", 0},
      {"QVDBD 2\ntitre: t\npage: p\nl\n", 1},
      {"QVDBD 1\npage: p\nl\n", 2},
      {"QVDBD 1\ntitre: t\ntitre: u\npage: p\n", 3},
      {"QVDBD 1\ntitre: t\ntexte\npage: p\n", 3},
      {"QVDBD 1\ntitre: t\n", 0},
      {"QVDBD 1\ntitre:\npage: p\n", 2},
      {"QVDBD 1\ntitre: t\npage:\n", 3},
      {"QVDBD 1\ntitre: t\npage: p\n" + longLine + "\n", 4},
      {tooManyLines, static_cast<int>(kMaxLines) + 4},
      {tooManyPages, static_cast<int>(2 * kMaxPages) + 3},
      {"QVDBD 1\ntitre: \xE2\x82\xAC ok\npage: \xE4\xB8\xAD\n", 0},  // no Windows-1252 form
      {std::string("QVDBD 1\ntitre: t\npage: p\0\n", 26), 0},
      {"\xFF\xFE", 0},
      {std::string(kMaxFileSize + 1, '#'), 0},
  };
  for (const auto& c : cases) {
    Topic topic;
    TopicError error;
    // The message shows 40 characters at most, as one of the cases is longer than 64 KB.
    EXPECT_FALSE(ParseTopic(c.text, topic, &error)) << c.text.substr(0, 40);
    EXPECT_EQ(error.line, c.line) << c.text.substr(0, 40) << ": " << error.message;
    EXPECT_FALSE(error.message.empty());
  }
  // Comments anywhere, CR LF lines, blank lines at a page's ends dropped;
  // the euro sign has a Windows-1252 form.
  Topic topic;
  ASSERT_TRUE(ParseTopic("# a\r\nQVDBD 1\r\ntitre:  Titre \xE2\x82\xAC \r\n\r\npage: Une\r\n\r\n# b\r\nligne\r\n\r\n"
                         "  \r\nsuite\r\n\r\npage: Deux\r\nx\r\n\r\n",
                         topic));
  EXPECT_EQ(topic.title, "Titre \x80");
  ASSERT_EQ(topic.pages.size(), 2u);
  // The blank line and the line of two spaces between "ligne" and "suite" both stay, as empty
  // strings; the comment line leaves no trace.
  EXPECT_EQ(topic.pages[0].lines, (std::vector<std::string>{"ligne", "", "", "suite"}));
  EXPECT_EQ(topic.pages[1].lines, std::vector<std::string>{"x"});
}

// Compares exact colours, so the blended edge pixels of smoothed text are not counted.
int CountPixels(HWND hwnd, COLORREF colour) {
  RECT r{};
  ::GetClientRect(hwnd, &r);
  int n = 0;
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x)
      if (qv::testkit::client_pixel(hwnd, x, y) == colour) ++n;
  return n;
}

TEST(TutorialWindow, ShowsTheTopicAndTurnsItsPages) {
  Topic topic;
  ASSERT_TRUE(ParseTopic(Sample("hlpart"), topic));
  TutorialWindow window(topic);
  ASSERT_TRUE(window.Create(640, 480));
  ::ShowWindow(window.Handle(), SW_SHOW);
  ::SetForegroundWindow(window.Handle());
  ::SetFocus(window.Handle());
  qv::testkit::run_until_idle();
  char caption[200] = {};
  ::GetWindowTextA(window.Handle(), caption, sizeof caption);
  EXPECT_EQ(std::string(caption), "Didacticiel - Les articles de l'encyclop\xE9" "die");
  // The band across the top, the page's title in its colour under it.
  EXPECT_GT(CountPixels(window.Handle(), TutorialWindow::kBand), 640 * 30);
  // This point lies left of the 16-pixel margin and above the title's top at y 12, so no letter
  // can cover the band there.
  EXPECT_EQ(qv::testkit::client_pixel(window.Handle(), 5, 5), TutorialWindow::kBand);
  EXPECT_EQ(window.Page(), 0u);
  qv::testkit::press_key(VK_RIGHT);
  EXPECT_EQ(window.Page(), 1u);
  qv::testkit::press_key(VK_END);
  // The index stops at 2 here and after the next key, so this test needs the sample topic to have
  // exactly three pages.
  EXPECT_EQ(window.Page(), 2u);
  qv::testkit::press_key(VK_RIGHT);
  EXPECT_EQ(window.Page(), 2u);
  // "< Précédente" at the foot, left of "Suivante >".
  RECT client{};
  ::GetClientRect(window.Handle(), &client);
  // Aims at the middle of the button: 16 margin, 110 for the next button, 8 gap and half of 110
  // from the right; 16 and half of 26 from the bottom. These repeat the constants of
  // QVTutorialWindow.cpp and must change with them.
  const POINT before = qv::testkit::client_point(window.Handle(), client.right - 16 - 110 - 8 - 55,
                                                 client.bottom - 16 - 13);
  qv::testkit::click(before.x, before.y);
  EXPECT_EQ(window.Page(), 1u);
  const POINT next = qv::testkit::client_point(window.Handle(), client.right - 16 - 55, client.bottom - 16 - 13);
  qv::testkit::click(next.x, next.y);
  EXPECT_EQ(window.Page(), 2u);
  qv::testkit::press_key(VK_HOME);
  EXPECT_EQ(window.Page(), 0u);
  // Escape closes the window.
  qv::testkit::press_key(VK_ESCAPE);
  qv::testkit::run_until_idle();
  // WM_DESTROY clears the handle. Quit-on-close was left off, so closing the window posts no
  // WM_QUIT to the test's thread.
  EXPECT_EQ(window.Handle(), nullptr);
}

}  // namespace
}  // namespace qv::tutorial
