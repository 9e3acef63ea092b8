// The engine's host: an engine world without an installation gives the
// engine its catalogues, data folder and error reports, with no prefix,
// registry or catalogue file.

#include <gtest/gtest.h>

#include <string>

#include "QVEngineWorld.h"
#include "dialogs/msgbox.h"
#include "textengine/CQVTextEngine.h"
#include "textengine/QVTextEngineHost.h"

namespace qv::textengine::test {
namespace {

TEST(EngineHostTest, AWorldWithoutAnInstallationServesTheEngine) {
  qv::dialogs::clear_answered_message_boxes();
  {
    EngineWorld world(EngineWorldOptions{400, 300, true, false, {{"alpha", 0x61, "Symbol", 2}},
                                         {{"OMS", "OMS", "Organisation mondiale"}}, "D:\\pictures\\"});
    EXPECT_EQ(&Host(), &world);
    CQVTextEngine e(world.dc(), FALSE);
    EXPECT_STREQ(static_cast<LPCSTR>(e.m_strDataPath), "D:\\pictures\\");
    const std::string markup = "&alpha; &OMS; <TABLE BORDER=2><TR><TD COLSPAN=3>x</TD><TD>y</TD></TR></TABLE>";
    e.SetText(markup.c_str());
    int index = -1;
    WORD kind = 0;
    ASSERT_TRUE(e.ParseTagAt(0, &index, &kind));
    EXPECT_EQ(kind, QVTAG_ENTITY);
    ASSERT_TRUE(e.ParseTagAt(static_cast<int>(markup.find("&OMS;")), &index, &kind));
    EXPECT_EQ(kind, QVTAG_ABBREV);
    e.SetRect(0, 0, 400, 300);
    EXPECT_EQ(e.Layout(world.dc()), 0);
    // The table error goes to the host, not to a message box.
    ASSERT_EQ(world.reports().size(), 1u);
    EXPECT_EQ(world.reports()[0], "Erreur de tableau sur cellule: <TD>y");
    EXPECT_TRUE(qv::dialogs::answered_message_boxes().empty());
  }
  EXPECT_EQ(dynamic_cast<EngineWorld*>(&Host()), nullptr);  // the default again
}

}  // namespace
}  // namespace qv::textengine::test
