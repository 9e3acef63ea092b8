// Closing the family's running products by title: real windows in other
// processes (qvwindowstandin) that log what they receive. The waits of the
// closing steps run on the virtual clock.

#include "base/clock.h"
#include "user/winuser.h"
#include "kernel/kernel.h"
#include "testkit/testkit.h"
#include "tools_fixture.h"
#include "utildalvigne/UtilDalvigneExports.h"

namespace qv::tools::test {
namespace {

using Closing = UtilDalvigneTest;

TEST_F(Closing, TheKillStepsPostTheirMessageToTheTitledWindow) {
  StandInWindow any(m_prefix, "QVAnyApp", "Any product", false);
  ASSERT_TRUE(any.Started());
  EXPECT_EQ(Step<decltype(KillApp)>("KillApp")("Another product"), 0);
  EXPECT_NE(Step<decltype(KillApp)>("KillApp")("Any product"), 0);
  ASSERT_TRUE(any.WaitEnded());
  EXPECT_EQ(any.Log(), "WM_QUIT\n");

  StandInWindow bwc(m_prefix, "QVBwc", "Volmar de la Gastrelle", false);
  ASSERT_TRUE(bwc.Started());
  EXPECT_NE(Step<decltype(KillBWC)>("KillBWC")(), 0);
  ASSERT_TRUE(bwc.WaitEnded());
  EXPECT_EQ(bwc.Log(), "WM_QUIT\n");

  StandInWindow qin(m_prefix, "QVQin", "Lookhop QIN", false);
  ASSERT_TRUE(qin.Started());
  EXPECT_NE(Step<decltype(KillQIN)>("KillQIN")(), 0);
  ASSERT_TRUE(qin.WaitEnded());
  EXPECT_EQ(qin.Log(), "WM_COMMAND 40014\n");
}

// A product that ignores WM_CLOSE gets WM_QUIT after three seconds; the
// configuration names the windows to close, and only those.
TEST_F(Closing, KillParloveClosesTheConfiguredWindowsOneAtATime) {
  m_prefix.write("C:\\Setup\\Parlova.xml",
                 "<?xml version=\"1.0\"?>\n"
                 "<Config version=\"2.1\">\n"
                 " <Parlova>\n"
                 "  <Bilingual name=\"Parlova Bilingue\"/>\n"
                 "  <Bilingual name=\"\"/>\n"
                 "  <Word value=\"idr_mainframe\"><Translation value=\"Parlova Anglais\"/></Word>\n"
                 "  <Word value=\"IDR_OTHER\"><Translation value=\"Parlova Autre\"/></Word>\n"
                 " </Parlova>\n"
                 "</Config>\n");
  // All four ignore WM_CLOSE, so each one closed has to go through both messages. The title of the
  // fourth is not in the configuration, yet it is expected to be closed too.
  StandInWindow bilingual(m_prefix, "QVParlova1", "Parlova Bilingue", true);
  StandInWindow english(m_prefix, "QVParlova2", "Parlova Anglais", true);
  StandInWindow other(m_prefix, "QVParlova3", "Parlova Autre", true);
  StandInWindow main(m_prefix, "QVParlova4", "Parlova", true);
  ASSERT_TRUE(bilingual.Started() && english.Started() && other.Started() && main.Started());

  qv::testkit::VirtualClock clock;
  const uint64_t start = qv::clock::now_ms();
  Step<decltype(KillParlove)>("KillParlove")("C:\\Setup\\Parlova.xml");
  // Three windows, each given its three seconds.
  EXPECT_EQ(qv::clock::now_ms() - start, uint64_t{9000});
  for (StandInWindow* w : {&bilingual, &english, &main}) {
    ASSERT_TRUE(w->WaitEnded());
    EXPECT_EQ(w->Log(), "WM_CLOSE\nWM_QUIT\n");
  }
  // This one is still running; its destructor ends it.
  EXPECT_EQ(other.Log(), "");
}

TEST_F(Closing, KillParloveWithoutItsConfigurationClosesTheMainWindowOnly) {
  StandInWindow bilingual(m_prefix, "QVParlova1", "Parlova Bilingue", true);
  StandInWindow main(m_prefix, "QVParlova4", "Parlova", true);
  ASSERT_TRUE(bilingual.Started() && main.Started());
  qv::testkit::VirtualClock clock;
  Step<decltype(KillParlove)>("KillParlove")("C:\\Setup\\missing.xml");
  ASSERT_TRUE(main.WaitEnded());
  EXPECT_EQ(main.Log(), "WM_CLOSE\nWM_QUIT\n");
  // "Parlova Bilingue" begins with the main window's title, so the empty log also shows that a
  // title has to match whole.
  EXPECT_EQ(bilingual.Log(), "");
}

}  // namespace
}  // namespace qv::tools::test
