// The skins of the sample installation: where the registry says the program
// looks, every picture that docs/skins.md lists at its size and with the key
// colour where it says, and a color.txt the profile API reads completely.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/prefix.h"
#include "kernel/winbase.h"
#include "registry/winreg.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kSilver{192, 192, 192};

// A 24-bit BMP read for its size and pixels; nullopt for anything else.
struct Bmp {
  int width = 0, height = 0;
  std::string bytes;
  size_t offset = 0, stride = 0;
  Rgb at(int x, int y) const {  // y from the top; rows are stored bottom-up
    size_t p = offset + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3;
    return {static_cast<unsigned char>(bytes[p + 2]), static_cast<unsigned char>(bytes[p + 1]),
            static_cast<unsigned char>(bytes[p])};
  }
  bool contains(Rgb c) const {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (at(x, y) == c) return true;
    return false;
  }
};

uint32_t u32(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8 |
         static_cast<unsigned char>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

std::optional<Bmp> read_bmp(const fs::path& file, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "missing";
    return std::nullopt;
  }
  Bmp bmp;
  bmp.bytes.assign(std::istreambuf_iterator<char>(in), {});
  const std::string& b = bmp.bytes;
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0) {
    why = "not a BMP";
    return std::nullopt;
  }
  bmp.offset = u32(b, 10);
  bmp.width = static_cast<int32_t>(u32(b, 18));
  bmp.height = static_cast<int32_t>(u32(b, 22));
  uint32_t planes_bits = u32(b, 26);
  uint32_t compression = u32(b, 30);
  if (u32(b, 2) != b.size() || u32(b, 14) != 40 || planes_bits != (1u | 24u << 16) || compression != 0) {
    why = "not a plain 24-bit BI_RGB BMP";
    return std::nullopt;
  }
  if (bmp.width <= 0 || bmp.height <= 0) {
    why = "not a bottom-up picture";
    return std::nullopt;
  }
  bmp.stride = (static_cast<size_t>(bmp.width) * 3 + 3) / 4 * 4;
  if (bmp.offset < 54 || bmp.offset + bmp.stride * static_cast<size_t>(bmp.height) != b.size()) {
    why = "pixel data does not fill the file";
    return std::nullopt;
  }
  return bmp;
}

// One row of a table of docs/skins.md.
struct Entry {
  std::string file;  // as written, '\' separators for the interface folder
  int width, height;
  std::string layout;
  std::string key;  // none, corners, yes, silver
};

// The tables of docs/skins.md: the first one whose rows have a size column is
// the skin folder's, the next the interface folder's.
std::vector<std::vector<Entry>> read_tables() {
  std::ifstream in(fs::path(std::getenv("QV_SOURCE_DIR")) / "docs/skins.md");
  std::vector<std::vector<Entry>> tables;
  static const std::regex row(R"(^\| ([^ |]+) \| (\d+) x (\d+) \| ([^|]*) \| (none|corners|yes|silver) \|)");
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    std::smatch m;
    if (std::regex_search(line, m, row)) {
      if (!in_table) tables.emplace_back();
      in_table = true;
      tables.back().push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), m[4], m[5]});
    } else if (line.empty() || line[0] != '|') {
      in_table = false;
    }
  }
  return tables;
}

// A string value of HKEY_LOCAL_MACHINE\<key> in the sample registry.
std::string registry_string(const char* key, const char* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
  char buffer[512] = {};
  DWORD size = sizeof(buffer) - 1, type = 0;
  LONG rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? std::string(buffer) : std::string();
}

const char* const kColorKeys[48] = {
    "SKIN_BORDER1_COLOR", "SKIN_BORDER2_COLOR", "SKIN_BORDER3_COLOR", "SKIN_BORDER4_COLOR",
    "SKIN_BORDER5_COLOR", "SKIN_BORDER6_COLOR", "SKIN_BORDER7_COLOR", "SKIN_BKG_CAPTION_COLOR",
    "SKIN_DISABLE_BKG_CAPTION_COLOR", "SKIN_TEXT_CAPTION_COLOR", "SKIN_DISABLE_TEXT_CAPTION_COLOR",
    "SKIN_BKG_MENU_COLOR", "SKIN_TEXT_MENU_COLOR", "SKIN_DISABLE_TEXT_MENU_COLOR",
    "SKIN_SELECTED_TEXT_MENU_COLOR", "SKIN_SELECTED_BKG_MENU_COLOR", "SKIN_LINE1_MENU_COLOR",
    "SKIN_LINE2_MENU_COLOR", "SKIN_BKG_TOOLBAR_COLOR", "SKIN_BKG_SCROLL_COLOR", "SKIN_TEXT_TAB_COLOR",
    "SKIN_SELECTED_TEXT_TAB_COLOR", "SKIN_DISABLE_TEXT_TAB_COLOR", "SKIN_LINE_TAB_COLOR",
    "SKIN_BKG_TAB_COLOR", "SKIN_SELECTED_BKG_TAB_COLOR", "SKIN_TEXT_TITLE_CONTROL_COLOR",
    "SKIN_DISABLE_TEXT_TITLE_CONTROL_COLOR", "SKIN_TEXT_CONTROL_COLOR", "SKIN_SELECTED_TEXT_CONTROL_COLOR",
    "SKIN_DISABLE_TEXT_CONTROL_COLOR", "SKIN_LINE_CONTROL_COLOR", "SKIN_BKG_CONTROL_COLOR",
    "SKIN_SELECTED_BKG_CONTROL_COLOR", "SKIN_BKG_SEARCH_COLOR", "SKIN_BKG_TITLE_COLOR",
    "SKIN_TEXT_TITLE_COLOR", "SKIN_WORLD_TITLE_COLOR", "SKIN_TEXT_HAB_COLOR",
    "SKIN_SELECTED_TEXT_HAB_COLOR", "SKIN_DISABLE_TEXT_HAB_COLOR", "SKIN_LINE_HAB_COLOR",
    "SKIN_BKG_HAB_COLOR", "SKIN_SELECTED_BKG_HAB_COLOR", "SKIN_BKG_DIALOG_COLOR", "SKIN_BTN_3D_COLOR",
    "SKIN_BKG_MEDIA_HAB_COLOR", "SKIN_TEXT_TITLE_HAB_COLOR",
};

// The skins the sample installs (cp1252 names).
const char* const kSkins[] = {"défaut", "Océan"};

class SampleSkins : public ::testing::Test {
 protected:
  void SetUp() override {
    sample_ = fs::path(std::getenv("QV_BINARY_DIR")) / "sample";
    ASSERT_TRUE(fs::exists(sample_ / "registry.reg")) << "build the target qv_sample first";
    qv::prefix::set_root(sample_);
    gui_ = registry_string("SOFTWARE\\Brevanix\\Vorna_medical", "GUI_PATH");
    ASSERT_FALSE(gui_.empty());
    ASSERT_EQ(gui_.back(), '\\');
    tables_ = read_tables();
    ASSERT_EQ(tables_.size(), 2u) << "docs/skins.md: the skin table and the interface table";
  }
  void TearDown() override { qv::prefix::set_root({}); }

  fs::path host(const std::string& windows_path) const {
    fs::path out;
    EXPECT_TRUE(qv::prefix::to_host(windows_path, out)) << windows_path;
    return out;
  }

  // Checks one listed picture in a folder (Windows path ending with '\').
  void check_picture(const std::string& folder, const Entry& e) const {
    SCOPED_TRACE(folder + e.file);
    std::string why;
    auto bmp = read_bmp(host(folder + e.file), why);
    ASSERT_TRUE(bmp) << why;
    EXPECT_EQ(bmp->width, e.width);
    EXPECT_EQ(bmp->height, e.height);
    if (e.key == "none") {
      EXPECT_FALSE(bmp->contains(kMagenta)) << "an opaque picture holds the key colour";
    } else if (e.key == "yes") {
      EXPECT_TRUE(bmp->contains(kMagenta));
    } else if (e.key == "silver") {
      EXPECT_TRUE(bmp->contains(kSilver));
      EXPECT_FALSE(bmp->contains(kMagenta));
    } else {  // corners: the top-left pixel of every image of the strip
      int cell = e.width;
      std::smatch m;
      static const std::regex strip(R"(strip of (\d+) (?:images|pieces) (\d+) x (\d+))");
      if (std::regex_search(e.layout, m, strip)) {
        cell = std::stoi(m[2]);
        EXPECT_EQ(std::stoi(m[1]) * cell, e.width) << "strip width";
        EXPECT_EQ(std::stoi(m[3]), e.height) << "strip height";
      }
      for (int x0 = 0; x0 < e.width; x0 += cell) {
        EXPECT_EQ(bmp->at(x0, 0), kMagenta) << "image at x " << x0;
        int drawn = 0;
        for (int y = 0; y < e.height; ++y)
          for (int x = x0; x < x0 + cell && x < e.width; ++x) drawn += !(bmp->at(x, y) == kMagenta);
        EXPECT_GT(drawn, cell * e.height / 12) << "image at x " << x0 << " is nearly empty";
      }
    }
  }

  fs::path sample_;
  std::string gui_;
  std::vector<std::vector<Entry>> tables_;
};

TEST_F(SampleSkins, RegistrySkinIsInstalled) {
  std::string skin = registry_string("SOFTWARE\\Brevanix\\Vorna_medical\\options", "SKIN");
  ASSERT_FALSE(skin.empty());
  std::string folder = gui_ + "skins\\" + skin + "\\";
  EXPECT_NE(GetFileAttributesA((folder + "color.txt").c_str()), INVALID_FILE_ATTRIBUTES) << folder;
  EXPECT_EQ(skin, kSkins[0]);
}

TEST_F(SampleSkins, SkinFoldersHoldEveryListedPictureAndNothingElse) {
  ASSERT_GT(tables_[0].size(), 100u);
  for (const char* skin : kSkins) {
    std::string folder = gui_ + "skins\\" + skin + "\\";
    std::set<std::string> listed;
    for (const Entry& e : tables_[0]) {
      listed.insert(e.file);
      check_picture(folder, e);
    }
    for (const auto& item : fs::directory_iterator(host(folder))) {
      std::string name = item.path().filename().string();
      if (item.path().extension() == ".bmp") {
        EXPECT_TRUE(listed.count(name)) << name << " is not in docs/skins.md";
      }
    }
  }
}

TEST_F(SampleSkins, InterfacePictures) {
  for (const Entry& e : tables_[1]) check_picture(gui_, e);
}

TEST_F(SampleSkins, ColorFileReadsCompletely) {
  for (const char* skin : kSkins) {
    std::string file = gui_ + "skins\\" + skin + "\\color.txt";
    SCOPED_TRACE(file);
    char value[255];
    ASSERT_GT(GetPrivateProfileStringA("Title", "Description", "", value, sizeof(value), file.c_str()), 0u);

    ASSERT_GT(GetPrivateProfileStringA("Font", "SKIN_WORLD_FONT", "", value, sizeof(value), file.c_str()), 0u);
    char face[255] = {};
    int points = 0, weight = 0;
    ASSERT_EQ(std::sscanf(value, "%254[^,],%d,%d", face, &points, &weight), 3) << value;
    EXPECT_GT(points, 0);
    EXPECT_TRUE(weight == 400 || weight == 700) << weight;

    std::set<std::string> keys;
    for (const char* key : kColorKeys) {
      ASSERT_GT(GetPrivateProfileStringA("Color", key, "", value, sizeof(value), file.c_str()), 0u) << key;
      int r = -1, g = -1, b = -1;
      char rest = 0;
      ASSERT_EQ(std::sscanf(value, "%d,%d,%d%c", &r, &g, &b, &rest), 3) << key << "=" << value;
      for (int c : {r, g, b}) EXPECT_TRUE(c >= 0 && c <= 255) << key << "=" << value;
      keys.insert(key);
    }
    // No key beyond the 48.
    char list[4096];
    DWORD n = GetPrivateProfileStringA("Color", nullptr, "", list, sizeof(list), file.c_str());
    size_t count = 0;
    for (const char* p = list; p < list + n && *p; p += std::strlen(p) + 1) {
      EXPECT_TRUE(keys.count(p)) << p;
      ++count;
    }
    EXPECT_EQ(count, 48u);
  }
}

TEST_F(SampleSkins, SkinsDifferInColoursAndPictures) {
  auto color = [&](const char* skin, const char* key) {
    char value[255];
    GetPrivateProfileStringA("Color", key, "", value, sizeof(value), (gui_ + "skins\\" + skin + "\\color.txt").c_str());
    return std::string(value);
  };
  for (const char* key : {"SKIN_BKG_CAPTION_COLOR", "SKIN_BKG_CONTROL_COLOR", "SKIN_SELECTED_BKG_CONTROL_COLOR"})
    EXPECT_NE(color(kSkins[0], key), color(kSkins[1], key)) << key;
  for (const Entry& e : tables_[0]) {
    std::string why;
    auto a = read_bmp(host(gui_ + "skins\\" + kSkins[0] + "\\" + e.file), why);
    auto b = read_bmp(host(gui_ + "skins\\" + kSkins[1] + "\\" + e.file), why);
    ASSERT_TRUE(a && b) << e.file;
    EXPECT_NE(a->bytes, b->bytes) << e.file << " is the same in both skins";
  }
}

}  // namespace
