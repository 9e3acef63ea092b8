// The side panels' tooltip texts: help bubbles switched by "InfoBulle", the
// text of each state, hiding.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include "QVCatalogueWriter.h"
#include "basic/CQVToolTip.h"
#include "display/CQVTipTexts.h"
#include "interfaces/IQVViewerAutomation.h"
#include "gdi/font.h"
#include "kernel/test_prefix.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::testkit;

const char kSharedData[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\DATA\\";

// The fixture gives the tips a private registry and data folder, and a virtual clock, so timers
// run only when a test advances it.
class TipTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qv::gdi::set_test_font(true);
    // Without the variable the path is relative to the current directory; if no file is there, the
    // message names the target to build.
    const char* binary = std::getenv("QV_BINARY_DIR");
    fs::path reg = fs::path(binary ? binary : "") / "sample" / "registry.reg";
    ASSERT_TRUE(fs::exists(reg)) << reg << ": build the target qv_sample_registry";
    fs::copy_file(reg, prefix.path() / "registry.reg", fs::copy_options::overwrite_existing);
    // The folder must exist before the catalogues are written. prefix.host turns the Windows path
    // into the host's, while the writers below take the Windows path itself.
    fs::create_directories(prefix.host(kSharedData));
    ASSERT_TRUE(qv::textengine::WriteCharCatalogue(std::string(kSharedData) + "Tag.Cat", {{"alpha", 0x61, "Symbol", 2}}));
    ASSERT_TRUE(qv::textengine::WriteAbbrevCatalogue(std::string(kSharedData) + "TagDalvignne.Cat",
                                                     {{"OMS", "OMS", "Organisation"}}));
    // The first text belongs to state FALSE, the second to TRUE.
    tips.SetTexts("Épingler", "Détacher");
  }
  void TearDown() override {
    tips.Hide();
    run_until_idle();
    // Drops the temporary CWnd objects that MFC made for window handles, once the pending messages
    // have been handled.
    CWnd::DeleteTempMap();
    qv::gdi::set_test_font(false);
  }

  // A negative value removes the setting; 0 and above are stored as a DWORD. A failed ASSERT here
  // leaves only this helper, and the calling test goes on.
  void SetInfoBulle(int value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, QV_KEY_OPTIONS, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    if (value < 0) {
      RegDeleteValueA(key, QV_VAL_INFO_BULLE);
    } else {
      DWORD v = static_cast<DWORD>(value);
      RegSetValueExA(key, QV_VAL_INFO_BULLE, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    }
    RegCloseKey(key);
  }

  // Declared first, so it is set up before the clock and the tips and outlives them both.
  qv::ScopedTestPrefix prefix;
  VirtualClock clock;
  CQVTipTexts tips;
};

TEST_F(TipTextsTest, DelaysAreThoseThePanelCountsIn) {
  EXPECT_EQ(1200, tips.GetDelay());
  EXPECT_EQ(4000, tips.GetDuration());
}

// A missing value (-1) counts as off, just like 0. In both cases no tooltip object is made at all,
// as the null pointer shows.
TEST_F(TipTextsTest, NothingIsShownWithoutHelpBubbles) {
  for (int value : {-1, 0}) {
    SetInfoBulle(value);
    tips.Show();
    EXPECT_FALSE(tips.IsShown()) << value;
    EXPECT_EQ(nullptr, tips.GetToolTip()) << value;
  }
}

TEST_F(TipTextsTest, ShowsTheTextOfTheStateAndFollowsItsChanges) {
  SetInfoBulle(1);
  move_to(200, 200);
  tips.Show();
  ASSERT_TRUE(tips.IsShown());
  CQVToolTip* tip = tips.GetToolTip();
  EXPECT_STREQ("Épingler", tip->GetTipText());
  tips.Show();  // a tip exists: no second one
  EXPECT_EQ(tip, tips.GetToolTip());
  // The changes reach the tip already on screen, so the same pointer is read throughout. With the
  // state TRUE, replacing "Détacher" by "Libérer" shows at once.
  tips.SetState(TRUE);
  EXPECT_STREQ("Détacher", tip->GetTipText());
  tips.SetTexts("Épingler", "Libérer");
  EXPECT_STREQ("Libérer", tip->GetTipText());
  tips.SetState(FALSE);
  EXPECT_STREQ("Épingler", tip->GetTipText());
  tips.Hide();
  EXPECT_FALSE(tips.IsShown());
  EXPECT_EQ(nullptr, tips.GetToolTip());
}

// The option is 0 while the state and texts are set and 1 before Show, so the setting has to be
// read at Show and the stored values used then.
TEST_F(TipTextsTest, StateAndTextsAreKeptWhileNoTipExists) {
  SetInfoBulle(0);
  tips.SetState(TRUE);
  tips.SetTexts("a", "b");
  EXPECT_TRUE(tips.GetState());
  SetInfoBulle(1);
  tips.Show();
  ASSERT_TRUE(tips.IsShown());
  EXPECT_STREQ("b", tips.GetToolTip()->GetTipText());
}

TEST_F(TipTextsTest, ATipThatClosedItselfIsNoLongerShown) {
  SetInfoBulle(1);
  tips.Show();
  ASSERT_TRUE(tips.IsShown());
  // 5000 ms is past the duration of 4000, so the tip closes by its timer. The object remains until
  // Hide, which is why IsShown and GetToolTip disagree here.
  advance(5000);  // the tooltip's own hide timer
  EXPECT_FALSE(tips.IsShown());
  EXPECT_NE(nullptr, tips.GetToolTip());  // still ours to delete
  tips.Hide();
  EXPECT_EQ(nullptr, tips.GetToolTip());
}

// The viewer serves the interface; here it is only declared.
static_assert(std::is_abstract_v<IQVViewerAutomation>);
static_assert(std::is_base_of_v<IDispatch, IQVViewerAutomation>);

}  // namespace
