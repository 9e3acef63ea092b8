// The Flash player check: version comparison, the registered control's
// fitness from the registry, and start-up with the control missing, with
// and without its set-up.

#include "app/QVFlashCheck.h"
#include "dialogs/msgbox.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "startup_fixture.h"

namespace qv::app::test {
namespace {

namespace fs = std::filesystem;

TEST(CompareVersions, Table) {
  struct Case {
    const char* first;
    const char* second;
    int expected;
  } cases[] = {
      {"8,0,22,0", "8", 0},  {"6,0,79,0", "8", 1}, {"", "", 2},         {"1.2", "1.10", 1},
      {"2", "10", 1},        {"8.0", "8", 0},      {"10", "8", 0},      {"7,0,19,0", "8", 1},
      {"8", "8.0", 1},       {"8,0", "8.0", 2},    {"9.1.5", "9.1.5", 2}, {"abc", "0", 2},
      {"", "1", 1},          {"1", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, CompareVersions(c.first, c.second)) << c.first << " / " << c.second;
  EXPECT_EQ(-1, CompareVersions(nullptr, "8"));
  EXPECT_EQ(-1, CompareVersions("8", nullptr));
}

const char kClsid[] = "{8CC16CAE-F6FC-4768-B476-E7F0A2ECE378}";

class FlashCheck : public StartupTest {
 protected:
  static void SetControl(const char* version, const char* server) {
    COXRegistry reg;
    ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, (std::string(QV_KEY_ACTIVE_SETUP) + kClsid).c_str()));
    ASSERT_TRUE(reg.SetStringValue("Version", version));
    ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE,
                           (std::string(QV_KEY_CLASSES_CLSID) + kClsid + QV_KEY_INPROCSERVER).c_str()));
    ASSERT_TRUE(reg.SetStringValue("", server));
  }
  static void RemoveControl() {
    DeleteKey("SOFTWARE\\Classes\\ShockwaveFlash.ShockwaveFlash");
    DeleteKey((std::string(QV_KEY_ACTIVE_SETUP) + kClsid).c_str());
    DeleteKey((std::string(QV_KEY_CLASSES_CLSID) + kClsid).c_str());
  }
  void InstallSetup() {
    const fs::path setup = m_prefix->host(std::string(kProductBin) + "FlashPlayer\\Setup");
    fs::create_directories(setup.parent_path());
    // The prefix's bin folders are hard links to the build's sample: replace
    // the link, never write through it.
    fs::remove(setup);
    fs::copy_file(QV_TEST_FLASH_SETUP, setup);
  }
};

TEST_F(FlashCheck, FitnessFromTheRegistry) {
  // The sample installation's control.
  EXPECT_TRUE(IsFlashPlayerFit("8"));
  EXPECT_FALSE(IsFlashPlayerFit("10"));
  struct Case {
    const char* version;
    const char* server;
    bool fit;
  } cases[] = {
      {"8,0,22,0", "C:\\bin\\QVFlash.dll", true},
      {"6,0,79,0", "C:\\bin\\QVFlash.dll", false},
      {"8,0,22,0", "C:\\WINDOWS\\system32\\Macromed\\Flash\\SWFLASH.OCX", false},
      {"9", "c:\\x\\SwFlash.ocx", false},
      {"", "C:\\bin\\QVFlash.dll", false},
  };
  for (const auto& c : cases) {
    SetControl(c.version, c.server);
    EXPECT_EQ(c.fit, IsFlashPlayerFit("8") != FALSE) << c.version << " " << c.server;
  }
  RemoveControl();
  EXPECT_FALSE(IsFlashPlayerFit("8"));
}

// Missing, no set-up: string 62201 and no start.
TEST_F(FlashCheck, MissingWithoutItsSetUpEndsTheStart) {
  RemoveControl();
  fs::remove(m_prefix->host(std::string(kProductBin) + "FlashPlayer\\Setup"));
  EXPECT_FALSE(Start());
  const auto boxes = qv::dialogs::answered_message_boxes();
  ASSERT_EQ(1u, boxes.size());
  // String 62201 of the resource library.
  EXPECT_NE(std::string::npos, boxes[0].text.find("lecteur Flash")) << boxes[0].text;
  EXPECT_TRUE(VisibleTopLevelWindows().empty());
}

// Too old, with its set-up in the program's folder: the set-up runs (from
// any current folder), the control is fit afterwards and the viewer starts.
TEST_F(FlashCheck, TooOldRunsItsSetUpAndStarts) {
  SetControl("6,0,79,0", "C:\\bin\\QVFlash.dll");
  InstallSetup();
  ::SetCurrentDirectoryA("C:\\");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(qv::dialogs::answered_message_boxes().empty());
  EXPECT_EQ("9,0,47,0", ReadString((std::string(QV_KEY_ACTIVE_SETUP) + kClsid).c_str(), "Version"));
}

// The installation's own set-up (the Flash component's, when the sample
// installation holds it) registers a fit control.
TEST_F(FlashCheck, MissingRunsTheInstallationsSetUp) {
  const fs::path setup = m_prefix->host(std::string(kProductBin) + "FlashPlayer\\Setup");
  if (!fs::exists(setup)) GTEST_SKIP() << "the sample installation has no Flash set-up";
  RemoveControl();
  EXPECT_FALSE(IsFlashPlayerFit("8"));
  ASSERT_TRUE(Start());
  EXPECT_TRUE(IsFlashPlayerFit("8"));
  EXPECT_TRUE(qv::dialogs::answered_message_boxes().empty());
}

}  // namespace
}  // namespace qv::app::test
