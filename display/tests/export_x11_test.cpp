// A copy read by another X program (xclip) through the x11 presenter's
// CLIPBOARD selection, the text rendered on demand (under Xvfb; skipped
// without Xvfb or xclip).

#include <atomic>
#include <chrono>
#include <thread>

#include "export_fixture.h"
#include "kernel/settings.h"
#include "testkit/xvfb.h"
#include "dialogs/clipboard.h"
#include "user/user.h"

namespace qv::display::test {
namespace {

TEST_F(ExportTest, AnotherXProgramReadsTheCopiedText) {
  if (!qv::testkit::on_path("Xvfb") || !HaveProgram("xclip")) GTEST_SKIP() << "Xvfb or xclip missing";
  qv::testkit::Xvfb x;
  ASSERT_TRUE(x.start());
  qv::settings::set_override("Presenter", "x11");
  qv::user::set_presenter(nullptr);
  std::string old = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  setenv("DISPLAY", x.display().c_str(), 1);
  std::string why;
  const bool started = qv::user::init_presenter(&why);
  std::string read;
  if (started) {
    CString title;
    m_renderer.copyText = "Le <B>c\x9C" "ur</B> \xE0 gauche, long assez pour la notice.";
    EXPECT_TRUE(m_export->CopyToClipboard(title, &m_renderer, 0));
    std::atomic<bool> done = false;
    std::thread other([&] {
      read = RunProgram("timeout 10 xclip -o -selection clipboard");
      done = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done && std::chrono::steady_clock::now() < until) {
      qv::testkit::run_until_idle();  // the presenter answers while the queue is read
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    other.join();
  }
  qv::user::set_presenter(qv::user::make_headless_presenter());
  qv::settings::clear_override("Presenter");
  if (old.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", old.c_str(), 1);
  ASSERT_TRUE(started) << why;
  // cp1252 arrives as UTF-8; the markup as its plain text.
  EXPECT_EQ(read.substr(0, 30), "Le c\xC5\x93ur \xC3\xA0 gauche, long assez");
  EXPECT_EQ(m_owner->renderRequests, std::vector<UINT>{CF_TEXT});
}

}  // namespace
}  // namespace qv::display::test
