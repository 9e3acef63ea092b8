// The two skins of the sample installation, read from a copy of the built
// sample (its registry and the skins' color.txt) in a fresh prefix.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/test_prefix.h"
#include "registry/COXRegistry.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace {

namespace fs = std::filesystem;

// Gives the test macros a std::string, which they compare and print by content.
std::string Str(const CString& s) { return std::string(static_cast<LPCSTR>(s)); }

// Without QV_BINARY_DIR the path is the relative "sample", and SetUp stops at its first assertion
// if no registry.reg is there.
fs::path SamplePrefix() {
  const char* binary = std::getenv("QV_BINARY_DIR");
  return fs::path(binary ? binary : "") / "sample";
}

// Binary mode keeps the bytes and line ends as they are in the file.
std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// color.txt read on its own: keys of each section in file order.
struct ColorFile {
  std::string description;
  std::string fontFace;
  // Points as written in the file, before the conversion to pixels that CQVSkin makes.
  int fontPoints = 0;
  int fontWeight = 0;
  // A vector rather than a map, because the order of the keys is checked too.
  std::vector<std::pair<std::string, COLORREF>> colors;
};

// Parses the text without the profile functions, so the expected values do not depend on the code
// being tested.
ColorFile ParseColorFile(const std::string& text) {
  ColorFile out;
  std::string section;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline removes only the line feed, so the carriage return of a Windows line end is taken
    // off here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line.front() == '[') {
      // For "[Font]" the bracket is found at 5, and substr(1, 4) gives "Font".
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    std::vector<std::string> fields;
    std::istringstream parts(value);
    // "Verdana,8,700" gives three fields. A colour with another number of fields is not stored,
    // and the count check in ExpectAsInColorTxt then fails.
    for (std::string f; std::getline(parts, f, ',');) fields.push_back(f);
    if (section == "Title" && key == "Description") {
      out.description = value;
    } else if (section == "Font" && key == "SKIN_WORLD_FONT" && fields.size() == 3) {
      out.fontFace = fields[0];
      out.fontPoints = std::stoi(fields[1]);
      out.fontWeight = std::stoi(fields[2]);
    } else if (section == "Color" && fields.size() == 3) {
      out.colors.push_back({key, RGB(std::stoi(fields[0]), std::stoi(fields[1]), std::stoi(fields[2]))});
    }
  }
  return out;
}

// Gives each test its own prefix holding the sample's registry and both color.txt files, with the
// parsed contents kept in m_files for comparison.
class SampleSkins : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path sample = SamplePrefix();
    ASSERT_TRUE(fs::exists(sample / "registry.reg")) << sample << ": build the target qv_sample";
    // This must come before the registry is opened, so that the sample's keys are the ones read.
    fs::copy_file(sample / "registry.reg", m_prefix.path() / "registry.reg", fs::copy_options::overwrite_existing);

    COXRegistry registry;
    ASSERT_TRUE(registry.Open(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, KEY_READ));
    ASSERT_TRUE(registry.GetStringValue(QV_VAL_GUI_PATH, m_gui));
    for (const char* name : {"défaut", "Océan"}) {
      fs::path copy = m_prefix.host(m_gui + "skins\\" + name + "\\color.txt");
      // The copy's path relative to the prefix is applied to the sample folder, which gives the
      // same file in the original.
      fs::path original = sample / fs::relative(copy, m_prefix.path());
      ASSERT_TRUE(fs::exists(original)) << original;
      fs::create_directories(copy.parent_path());
      fs::copy_file(original, copy);
      m_files[name] = ParseColorFile(ReadFile(original));
    }
  }

  // Checks a loaded skin against its color.txt.
  void ExpectAsInColorTxt(const CQVSkin& skin, const std::string& name) {
    // at throws for a name that SetUp did not parse, which fails the test.
    const ColorFile& file = m_files.at(name);
    EXPECT_EQ(Str(skin.GetName()), name);
    EXPECT_EQ(Str(skin.GetFolder()), m_gui + "skins\\" + name + "\\");
    EXPECT_FALSE(file.description.empty());
    EXPECT_EQ(Str(skin.GetDescription()), file.description);

    CString face;
    int height = 0, weight = 0;
    skin.GetFont(face, height, weight);
    // The formula below holds for positive sizes only, since CQVSkin converts no others.
    ASSERT_GT(file.fontPoints, 0) << name;
    EXPECT_EQ(Str(face), file.fontFace);
    // Adding 36, half of 72, rounds to the nearest pixel: 10 points give (960 + 36) / 72 = 13, so
    // the height is -13.
    EXPECT_EQ(height, -((file.fontPoints * 96 + 36) / 72)) << name;  // points at 96 dpi, rounded
    EXPECT_EQ(weight, file.fontWeight);

    // The file lists the 48 keys in index order.
    ASSERT_EQ(file.colors.size(), size_t{QV_SKIN_COLOR_COUNT}) << name;
    for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) {
      EXPECT_EQ(file.colors[i].first, CQVSkin::s_colorKeys[i]) << name << " " << i;
      EXPECT_EQ(skin.GetColor(i), file.colors[i].second) << name << " " << file.colors[i].first;
    }
  }

  qv::ScopedTestPrefix m_prefix;
  // Ends in a separator, as the paths built from it rely on.
  std::string m_gui;
  std::map<std::string, ColorFile> m_files;
};

TEST_F(SampleSkins, TheDefaultSkinIsTheRegisteredOne) {
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), m_gui + "skins\\défaut");
  // The default constructor loads the folder that GetDefaultFolder gives, so it must match the
  // same color.txt.
  CQVSkin skin;
  ExpectAsInColorTxt(skin, "défaut");
}

TEST_F(SampleSkins, BothSkinsLoadAsTheirColorTxtSays) {
  // The paths have no final backslash; with one, GetName would be empty.
  CQVSkin defaut(CString((m_gui + "skins\\défaut").c_str()));
  CQVSkin ocean(CString((m_gui + "skins\\Océan").c_str()));
  ExpectAsInColorTxt(defaut, "défaut");
  ExpectAsInColorTxt(ocean, "Océan");

  // Two different skins: their faces and colour sets differ.
  CString faceD, faceO;
  int h = 0, w = 0;
  defaut.GetFont(faceD, h, w);
  ocean.GetFont(faceO, h, w);
  EXPECT_NE(Str(faceD), Str(faceO));
  int differing = 0;
  // Each index where the colours differ adds 1, so at least 25 of the 48 must differ.
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) differing += defaut.GetColor(i) != ocean.GetColor(i);
  EXPECT_GT(differing, QV_SKIN_COLOR_COUNT / 2);

  // Loading one object from one skin to the other takes all of the second.
  CQVSkin skin(defaut);
  // The object starts as a copy of the first skin, so a field that Load left alone would still
  // show the first skin's value.
  skin.Load(CString((m_gui + "skins\\Océan").c_str()));
  ExpectAsInColorTxt(skin, "Océan");
}

}  // namespace
