// The sample installation's language resource library: where the registry
// says it is, and holding what the program loads from it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "base/codepage.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "mfc/AfxResourceHandle.h"
#include "mfc/CString.h"
#include "resource/resource.h"

namespace fs = std::filesystem;

namespace {

// A string value of the product key in the sample registry (cp1252, with the
// .reg escapes undone).
std::string registry_value(const std::string& name) {
  std::ifstream in(fs::path(std::getenv("QV_SOURCE_DIR")) / "data/registry/vorna.reg", std::ios::binary);
  std::string line;
  bool in_key = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') in_key = line == "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brevanix\\Vorna_medical]";
    std::string prefix = "\"" + name + "\"=\"";
    if (!in_key || line.rfind(prefix, 0) != 0) continue;
    std::string raw = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
      out += raw[i];
    }
    return out;
  }
  return {};
}

class SampleResources : public ::testing::Test {
 protected:
  void SetUp() override {
    res_path = registry_value("RES_PATH");
    language = registry_value("Language");
    ASSERT_FALSE(res_path.empty());
    ASSERT_EQ(language, "040c");
    char name[512];
    std::snprintf(name, sizeof name, "%s%s_Res%s.dll", res_path.c_str(), "QVExplorerVorna2", language.c_str());
    library_name = name;
    // The build put the library where the sample prefix maps RES_PATH.
    std::string rel = res_path.substr(3);  // after "C:\"
    for (char& c : rel)
      if (c == '\\') c = '/';
    fs::path installed = fs::path(QV_SAMPLE_PREFIX_DIR) / "drive_c" / qv::cp1252_to_utf8(rel) /
                         "QVExplorerVorna2_Res040c.so";
    ASSERT_TRUE(fs::exists(installed)) << installed;
    fs::path to = prefix.host(res_path + "QVExplorerVorna2_Res040c.so");
    fs::create_directories(to.parent_path());
    fs::copy_file(installed, to);
    module = LoadLibraryA(library_name.c_str());
    ASSERT_NE(module, nullptr) << library_name << ": " << GetLastError();
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    if (module) FreeLibrary(module);
  }

  qv::ScopedTestPrefix prefix;
  std::string res_path, language, library_name;
  HMODULE module = nullptr;
};

}  // namespace

TEST_F(SampleResources, StringsOfTheSkinnedControls) {
  AfxSetResourceHandle(module);
  for (UINT id : {61908u, 62015u, 62016u, 62017u, 62018u}) {
    CString s;
    EXPECT_TRUE(s.LoadString(id)) << id;
  }
  CString tip;
  tip.LoadString(62015);
  EXPECT_EQ(tip, "Épingler le panneau de gauche");
}

TEST_F(SampleResources, SkinChooserTemplate) {
  auto t = qv::resource::load_dialog(module, MAKEINTRESOURCE(136));
  ASSERT_TRUE(t);
  std::map<uint32_t, std::string> buttons;
  for (const auto& item : t->items) {
    EXPECT_EQ(item.window_class, qv::resource::NameOrOrdinal::of(qv::resource::kClassButton));
    buttons[item.id] = item.title.text;
  }
  EXPECT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[1025], "Appliquer");
  EXPECT_EQ(buttons[2], "Annuler");
  EXPECT_EQ(buttons[1], "OK");
  // Apply starts disabled: nothing differs from the skin in use yet.
  for (const auto& item : t->items) {
    if (item.id == 1025) {
      EXPECT_TRUE(item.style & 0x08000000);
    }
  }
  // The list the dialog creates at (20, 20)-(250, 150) pixels fits above the
  // buttons (8-point MS Sans Serif: 6 x 13 pixel base units).
  EXPECT_GE(t->cx * 6 / 4, 250 + 20);
  for (const auto& item : t->items) EXPECT_GT(item.y * 13 / 8, 150);
}

// The search's strings: every one loads; those formatted with an insert
// hold it; the prompts' caption holds a character no file name has.
TEST_F(SampleResources, StringsOfTheSearch) {
  AfxSetResourceHandle(module);
  std::vector<UINT> ids = {3008, 3025, 3029, 3030, 3034, 61805};
  for (UINT id = 61410; id <= 61425; ++id)
    if (id < 61417 || id > 61419) ids.push_back(id);
  for (UINT id = 61501; id <= 61508; ++id) ids.push_back(id);
  for (UINT id = 61601; id <= 61607; ++id) ids.push_back(id);
  for (UINT id : ids) {
    CString s;
    EXPECT_TRUE(s.LoadString(id) && !s.IsEmpty()) << id;
  }
  for (UINT id : {3008u, 3025u, 3029u, 3034u, 61413u, 61420u, 61421u, 61422u, 61423u, 61424u, 61425u}) {
    CString s;
    s.LoadString(id);
    EXPECT_GE(s.Find("%1"), 0) << id;
  }
  CString both;
  both.LoadString(3008);
  EXPECT_GE(both.Find("%2"), 0);
  CString caption;
  caption.LoadString(3030);
  EXPECT_GT(caption.Find(':'), 1);
}

// The navigation panes' strings: world names, section titles, the panels'
// tabs and tips, every one present.
TEST_F(SampleResources, StringsOfThePanes) {
  AfxSetResourceHandle(module);
  std::vector<UINT> ids = {61315, 61401, 61405, 61406, 61407, 61408, 62005, 62007, 62008, 62009};
  for (UINT id = 61301; id <= 61311; ++id) ids.push_back(id);
  for (UINT id : ids) {
    CString s;
    EXPECT_TRUE(s.LoadString(id) && !s.IsEmpty()) << id;
  }
}

TEST_F(SampleResources, ListDialogTemplate) {
  auto t = qv::resource::load_dialog(module, MAKEINTRESOURCE(163));
  ASSERT_TRUE(t);
  // 23 characters of 6 pixels wide and 150 pixels high (6 x 13 pixel base units).
  EXPECT_EQ(t->cx * 6 / 4, 138);
  EXPECT_EQ((t->cy * 13 + 4) / 8, 150);
  ASSERT_EQ(t->items.size(), 1u);
  EXPECT_EQ(t->items[0].id, 2u);
  // The close button stays below the list, in the bottom 30 pixels.
  EXPECT_GE(t->items[0].y * 13 / 8, 120);
}

TEST_F(SampleResources, LinkCursor) {
  auto group = qv::resource::load_icon_group(module, MAKEINTRESOURCE(166), true);
  ASSERT_TRUE(group);
  ASSERT_EQ(group->size(), 1u);
  const auto& image = (*group)[0];
  EXPECT_EQ(image.entry.width, 32);
  EXPECT_EQ(image.entry.height, 64);
  EXPECT_LT(image.hotspot_x, 32);
  EXPECT_LT(image.hotspot_y, 32);
  EXPECT_EQ(image.bits.size(), 40u + 8 + 2 * 32 * 4);
}

// The shell's small dialogs: each template has the controls its dialog
// takes over, and the strings of the history and favourites load.
TEST_F(SampleResources, ShellDialogTemplatesAndStrings) {
  const std::map<int, std::vector<uint32_t>> controls = {
      {100, {1, 1055, 1056, 1057}},
      {145, {1, 2, 1026}},
      {149, {1, 2, 1027, 1028, 1029, 1030, 1032}},
      {151, {1, 2, 1031}},
      {152, {1, 2, 1031}},
      {170, {1, 1058, 1059}},
  };
  for (const auto& [id, wanted] : controls) {
    auto t = qv::resource::load_dialog(module, MAKEINTRESOURCE(id));
    ASSERT_TRUE(t) << id;
    for (uint32_t control : wanted) {
      bool found = false;
      for (const auto& item : t->items) found = found || item.id == control;
      EXPECT_TRUE(found) << id << " " << control;
    }
  }
  // The favourites manager's list, made by the dialog at (20, 20)-(215, 185)
  // pixels, leaves room for the frame around it and the buttons beside it.
  auto manager = qv::resource::load_dialog(module, MAKEINTRESOURCE(170));
  ASSERT_TRUE(manager);
  EXPECT_GE(manager->cy * 13 / 8, 185 + 4);
  for (const auto& item : manager->items) EXPECT_GT(item.x * 6 / 4, 215 + 2);

  AfxSetResourceHandle(module);
  for (UINT id : {62104u, 62105u, 62108u, 32750u, 32752u}) {
    CString s;
    EXPECT_TRUE(s.LoadString(id) && !s.IsEmpty()) << id;
  }
}
