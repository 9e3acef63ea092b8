// A skin read from color.txt files and registries built in a fresh prefix.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gdi/wingdi.h"
#include "kernel/test_prefix.h"
#include "registry/COXRegistry.h"
#include "registry/winreg.h"
#include "shell/common/QVConstants.h"
#include "skin/CQVSkin.h"

namespace {

// What a colour becomes when color.txt exists but lacks its key.
constexpr COLORREF kWhite = 0xFFFFFF;

std::string Str(const CString& s) { return std::string(static_cast<LPCSTR>(s)); }

// A negative height is in pixels. A positive one is still in points, as when no color.txt was
// read.
struct Font {
  std::string face;
  int height;
  int weight;
};

// Collects the three output values of GetFont so that a test can check them in one expression.
Font FontOf(const CQVSkin& skin) {
  CString face;
  int height = 0, weight = 0;
  skin.GetFont(face, height, weight);
  return {Str(face), height, weight};
}

// A [Color] section where index i is RGB(i, 2i, 255 - i), except the keys
// listed in `replace` (index, value) and those in `omit`.
std::string ColorSection(const std::vector<std::pair<int, std::string>>& replace = {},
                         const std::vector<int>& omit = {}) {
  std::string text = "[Color]\r\n";
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) {
    bool skip = false;
    // omit is tested first, so an index given in both lists is left out.
    for (int o : omit) skip = skip || o == i;
    if (skip) continue;
    // Index 9, for example, gives "9,18,246".
    std::string value = std::to_string(i) + "," + std::to_string(2 * i) + "," + std::to_string(255 - i);
    // When an index is listed twice in replace, the last entry wins.
    for (const auto& [index, v] : replace)
      if (index == i) value = v;
    text += std::string(CQVSkin::s_colorKeys[i]) + "=" + value + "\r\n";
  }
  return text;
}

// The colour ColorSection writes for index i. With i at most 47 each component stays within 0 to
// 255, and no two indexes share a colour, so a value stored at the wrong index is noticed.
COLORREF Generated(int i) { return RGB(i, 2 * i, 255 - i); }

// gtest builds a new fixture for each test, so files and registry keys written by one test are not
// seen by the next.
class SkinTest : public ::testing::Test {
 protected:
  // Writes color.txt into a skin folder of the prefix.
  void WriteColors(const std::string& folder, const std::string& text) { m_prefix.write(folder + "\\color.txt", text); }

  qv::ScopedTestPrefix m_prefix;
};

// Load sets the name and folder before it looks for color.txt and returns when there is none, so
// the description, font and colours keep what the constructor gave them.
TEST_F(SkinTest, FolderWithoutColorTxtKeepsTheConstructionValues) {
  CQVSkin skin(CString("C:\\skins\\vide"));
  EXPECT_EQ(Str(skin.GetName()), "vide");
  EXPECT_EQ(Str(skin.GetFolder()), "C:\\skins\\vide\\");
  EXPECT_EQ(Str(skin.GetDescription()), "Description du thème");
  Font f = FontOf(skin);
  EXPECT_EQ(f.face, "");
  // Still the initial value in points: the conversion to pixels happens in ReadFont, which was not
  // reached.
  EXPECT_EQ(f.height, 10);
  EXPECT_EQ(f.weight, 400);
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) EXPECT_EQ(skin.GetColor(i), 0u) << i;
}

// Every index gets its own colour, so a key read into a neighbour's place fails here.
TEST_F(SkinTest, ReadsEveryColourKeyIntoItsIndex) {
  WriteColors("C:\\skins\\bleu", "[Title]\r\nDescription=Thème bleu\r\n[Font]\r\nSKIN_WORLD_FONT=Verdana,8,700\r\n" +
                                     ColorSection());
  CQVSkin skin(CString("C:\\skins\\bleu"));
  EXPECT_EQ(Str(skin.GetDescription()), "Thème bleu");
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) EXPECT_EQ(skin.GetColor(i), Generated(i)) << CQVSkin::s_colorKeys[i];
  // Known keys at their documented places.
  EXPECT_STREQ(CQVSkin::s_colorKeys[0], "SKIN_BORDER1_COLOR");
  // Fixed names at fixed positions catch a shifted key table, which the loop above cannot see
  // because the file is written from the same table.
  EXPECT_STREQ(CQVSkin::s_colorKeys[7], "SKIN_BKG_CAPTION_COLOR");
  EXPECT_STREQ(CQVSkin::s_colorKeys[32], "SKIN_BKG_CONTROL_COLOR");
  EXPECT_STREQ(CQVSkin::s_colorKeys[44], "SKIN_BKG_DIALOG_COLOR");
  EXPECT_STREQ(CQVSkin::s_colorKeys[47], "SKIN_TEXT_TITLE_HAB_COLOR");
}

// One text for the key at index 9 and the colour it must give.
struct ColorCase {
  const char* value;  // nullptr: the key is absent
  COLORREF expected;
};

TEST_F(SkinTest, ColourValues) {
  // Each component keeps its low 8 bits: 300 is 256 + 44 and gives 44, 511 gives 255 and -1 gives
  // 255. In "12, 34 ,56" the blank after 34 stands where a comma is expected, so reading stops and
  // blue stays 255.
  const ColorCase cases[] = {
      {nullptr, kWhite},                    // missing key
      {"", kWhite},                         // key without a value
      {"200", RGB(200, 255, 255)},          // missing components stay 255
      {"10,20", RGB(10, 20, 255)},
      {"300,0,0", RGB(44, 0, 0)},           // low byte only
      {"256,511,-1", RGB(0, 255, 255)},
      {"12, 34 ,56", RGB(12, 34, 255)},     // blanks before a number only
      {"12,x,7", RGB(12, 255, 255)},        // reading stops at the first field that does not parse
      {"abc", kWhite},
      {"+7,-0,0008", RGB(7, 0, 8)},
      {"1,2,3,4", RGB(1, 2, 3)},
  };
  for (const ColorCase& c : cases) {
    std::vector<std::pair<int, std::string>> replace;
    std::vector<int> omit;
    // An absent key and an empty value are different cases: the first takes the default text
    // "255,255,255", the second leaves the three starting values of 255 untouched.
    if (c.value) replace.push_back({9, c.value});
    else omit.push_back(9);
    WriteColors("C:\\skins\\cas", ColorSection(replace, omit));
    // A new skin for each case, so no colour is left over from the one before.
    CQVSkin skin(CString("C:\\skins\\cas"));
    EXPECT_EQ(skin.GetColor(9), c.expected) << (c.value ? c.value : "(absent)");
    // The neighbours must keep their generated colours whatever the text at index 9 was.
    EXPECT_EQ(skin.GetColor(8), Generated(8));
    EXPECT_EQ(skin.GetColor(10), Generated(10));
  }
}

// Digits beyond 32 bits wrap around instead of overflowing a signed integer, and the fields after
// them are still read.
TEST_F(SkinTest, HugeNumbersStayDefined) {
  WriteColors("C:\\skins\\cas", "[Color]\r\nSKIN_BORDER1_COLOR=99999999999999999999999,1,2\r\n"
                                "[Font]\r\nSKIN_WORLD_FONT=Arial,99999999999999999999,-99999999999999999999\r\n");
  CQVSkin skin(CString("C:\\skins\\cas"));
  // A COLORREF holds red in its lowest byte, so the mask drops the wrapped red value and compares
  // green 1 and blue 2.
  EXPECT_EQ(skin.GetColor(0) & 0xFFFF00, RGB(0, 1, 2));
  Font f = FontOf(skin);
  // Only the face is checked, as height and weight come from wrapped numbers.
  EXPECT_EQ(f.face, "Arial");
}

// Here the file exists, so Load goes on and each missing key takes its default, unlike a folder
// without color.txt, where the old values stay.
TEST_F(SkinTest, AMissingSectionGivesTheDefaults) {
  WriteColors("C:\\skins\\vide", "; nothing but a comment\r\n");
  CQVSkin skin(CString("C:\\skins\\vide"));
  EXPECT_EQ(Str(skin.GetDescription()), "nom du skin");
  Font f = FontOf(skin);
  EXPECT_EQ(f.face, "Arial");
  // 10 * 96 / 72 is 13.33, which rounds to 13.
  EXPECT_EQ(f.height, -13);  // 10 points on the 96-dpi screen
  EXPECT_EQ(f.weight, 400);
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) EXPECT_EQ(skin.GetColor(i), kWhite) << i;
}

// One font value and the face, height and weight it must give.
struct FontCase {
  const char* value;  // nullptr: no [Font] section
  Font expected;
};

TEST_F(SkinTest, FontValues) {
  const std::string face40(40, 'F');
  // A LOGFONT face has room for 32 characters including the final zero, so 31 of the 40 remain.
  const std::string face31(31, 'F');
  const std::string longFace = face40 + ",12,700";
  // At 96 dpi a point size is multiplied by 96 / 72: 12 gives 16, 9 gives 12, and 8 gives 10.67,
  // rounded to 11. Where no height is read, the initial 10 points are still converted, which gives
  // -13.
  const FontCase cases[] = {
      {nullptr, {"Arial", -13, 400}},
      {"Verdana,0,700", {"Verdana", 0, 700}},     // 0 is not converted
      {"Verdana,12,400", {"Verdana", -16, 400}},  // 12 points at 96 dpi
      {"Verdana,8,700", {"Verdana", -11, 700}},
      {"Courier New,9,400", {"Courier New", -12, 400}},
      {"Verdana,-11,700", {"Verdana", -11, 700}},  // already pixels
      {"Tahoma", {"Tahoma", -13, 400}},            // only the face changes
      {"Verdana,12", {"Verdana", -16, 400}},
      {"Verdana,abc,700", {"Verdana", -13, 400}},  // reading stops at the height
      {"", {"", -13, 400}},                        // an empty value changes nothing
      {",12,700", {"", -13, 400}},                 // no face: nothing is read
      {longFace.c_str(), {face31, -16, 700}},      // the face fits a LOGFONT
  };
  for (const FontCase& c : cases) {
    std::string text = "[Title]\r\nDescription=x\r\n";
    if (c.value) text += std::string("[Font]\r\nSKIN_WORLD_FONT=") + c.value + "\r\n";
    WriteColors("C:\\skins\\police", text);
    // A new object each time: on a reused one the height would already be in pixels, and the -13
    // cases would not hold.
    CQVSkin skin(CString("C:\\skins\\police"));
    Font f = FontOf(skin);
    const char* label = c.value ? c.value : "(absent)";
    EXPECT_EQ(f.face, c.expected.face) << label;
    EXPECT_EQ(f.height, c.expected.height) << label;
    EXPECT_EQ(f.weight, c.expected.weight) << label;
    // Strictly less, which leaves room for the final zero when the face is copied to a LOGFONT.
    EXPECT_LT(f.face.size(), size_t{LF_FACESIZE}) << label;
  }
}

// The read buffer has 255 characters, and the last one is taken by the final zero.
TEST_F(SkinTest, ValuesAreCutAt254Characters) {
  std::string longText(300, 'd');
  WriteColors("C:\\skins\\long", "[Title]\r\nDescription=" + longText + "\r\n");
  CQVSkin skin(CString("C:\\skins\\long"));
  EXPECT_EQ(Str(skin.GetDescription()), std::string(254, 'd'));
}

// The name is what follows the last backslash of the path as given. A path that ends in a
// backslash, or has none, therefore gives an empty name, while the folder ends in exactly one
// backslash in each case.
TEST_F(SkinTest, NameAndFolderOfTheGivenPath) {
  struct {
    const char* path;
    const char* name;
    const char* folder;
  } cases[] = {
      {"D:\\data\\skins\\bleu", "bleu", "D:\\data\\skins\\bleu\\"},
      {"D:\\data\\skins\\bleu\\", "", "D:\\data\\skins\\bleu\\"},
      {"bleu", "", "bleu\\"},
  };
  for (const auto& c : cases) {
    CQVSkin skin(CString(c.path));
    EXPECT_EQ(Str(skin.GetName()), c.name) << c.path;
    EXPECT_EQ(Str(skin.GetFolder()), c.folder) << c.path;
  }
}

// Covers an object loaded twice: first into a folder without color.txt, then into one that has a
// file but no font section.
TEST_F(SkinTest, ReloadingWithoutColorTxtKeepsColoursButTakesTheFolder) {
  WriteColors("C:\\skins\\bleu", "[Title]\r\nDescription=Bleu\r\n[Font]\r\nSKIN_WORLD_FONT=Verdana,8,700\r\n" +
                                     ColorSection());
  CQVSkin skin(CString("C:\\skins\\bleu"));
  // Name and folder change before the search for color.txt fails, so they name the new folder
  // while everything else is still from the old one.
  skin.Load(CString("C:\\skins\\absent"));
  EXPECT_EQ(Str(skin.GetName()), "absent");
  EXPECT_EQ(Str(skin.GetFolder()), "C:\\skins\\absent\\");
  EXPECT_EQ(Str(skin.GetDescription()), "Bleu");
  EXPECT_EQ(FontOf(skin).face, "Verdana");
  EXPECT_EQ(FontOf(skin).height, -11);
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) EXPECT_EQ(skin.GetColor(i), Generated(i)) << i;

  // Another color.txt replaces them.
  WriteColors("C:\\skins\\rouge", "[Title]\r\nDescription=Rouge\r\n[Color]\r\nSKIN_BORDER1_COLOR=255,0,0\r\n");
  skin.Load(CString("C:\\skins\\rouge"));
  EXPECT_EQ(Str(skin.GetDescription()), "Rouge");
  EXPECT_EQ(skin.GetColor(0), RGB(255, 0, 0));
  // The file gives one colour only. The other keys do not keep the previous skin's colours but
  // take the default.
  EXPECT_EQ(skin.GetColor(1), kWhite);
  // The face is read again (default "Arial"); the height was pixels already.
  EXPECT_EQ(FontOf(skin).face, "Arial");
  // The default "Arial" has no size, so -11 stays, and being negative it is not converted a second
  // time.
  EXPECT_EQ(FontOf(skin).height, -11);
  // The weight is also left from the first skin, since the default text does not name one.
  EXPECT_EQ(FontOf(skin).weight, 700);
}

// An index outside 0 to 47 is ignored when setting and answers 0 when reading.
TEST_F(SkinTest, ColourIndexesOutOfRange) {
  CQVSkin skin(CString("C:\\skins\\vide"));
  skin.SetColor(5, RGB(1, 2, 3));
  EXPECT_EQ(skin.GetColor(5), RGB(1, 2, 3));
  skin.SetColor(47, RGB(4, 5, 6));
  EXPECT_EQ(skin.GetColor(47), RGB(4, 5, 6));
  // The first index on either side of the range, the one after that, and the two extremes of int.
  for (int index : {-1, 48, 49, INT32_MIN, INT32_MAX}) {
    // White differs from the 0 that is expected back, so a value that was stored would show.
    skin.SetColor(index, kWhite);
    EXPECT_EQ(skin.GetColor(index), 0u) << index;
  }
  // Checks that none of the rejected writes landed in a valid entry.
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i)
    EXPECT_EQ(skin.GetColor(i), i == 5 ? RGB(1, 2, 3) : i == 47 ? RGB(4, 5, 6) : 0u) << i;
}

// Compares everything CQVSkin exposes through its getters, so a field forgotten in CopyFrom shows
// up here.
void ExpectSameSkin(const CQVSkin& a, const CQVSkin& b) {
  EXPECT_EQ(Str(a.GetName()), Str(b.GetName()));
  EXPECT_EQ(Str(a.GetFolder()), Str(b.GetFolder()));
  EXPECT_EQ(Str(a.GetDescription()), Str(b.GetDescription()));
  Font fa = FontOf(a), fb = FontOf(b);
  EXPECT_EQ(fa.face, fb.face);
  EXPECT_EQ(fa.height, fb.height);
  EXPECT_EQ(fa.weight, fb.weight);
  for (int i = 0; i < QV_SKIN_COLOR_COUNT; ++i) EXPECT_EQ(a.GetColor(i), b.GetColor(i)) << i;
}

TEST_F(SkinTest, CopyAndAssignment) {
  WriteColors("C:\\skins\\bleu", "[Title]\r\nDescription=Bleu\r\n[Font]\r\nSKIN_WORLD_FONT=Verdana,8,700\r\n" +
                                     ColorSection());
  CQVSkin source(CString("C:\\skins\\bleu"));

  CQVSkin copy(source);
  ExpectSameSkin(copy, source);
  // Changing the copy must not reach the source, which would happen if both shared one colour
  // array.
  copy.SetColor(3, RGB(9, 9, 9));
  EXPECT_EQ(source.GetColor(3), Generated(3));  // copies are independent

  // The target starts with another name, folder, font and colours, so a field the assignment
  // missed would differ.
  CQVSkin assigned(CString("C:\\skins\\vide"));
  CQVSkin& result = (assigned = source);
  // The operator must return the object itself, not a copy.
  EXPECT_EQ(&result, &assigned);
  ExpectSameSkin(assigned, source);
  // The copy keeps answering 0 out of range.
  EXPECT_EQ(assigned.GetColor(48), 0u);

  // Assigning through a reference avoids the warning some compilers give for a plain
  // self-assignment. The operator returns early in this case and leaves the object as it was.
  CQVSkin& self = assigned;
  assigned = self;
  ExpectSameSkin(assigned, source);
}

// ---- The default folder from the registry ----

void SetString(LPCSTR keyPath, LPCSTR name, LPCSTR value, DWORD type = REG_SZ) {
  HKEY key = nullptr;
  // An existing key is opened rather than replaced, so a second call changes one value and keeps
  // the others. A failed assertion leaves this helper, but the calling test continues.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size counts the final zero, as the registry expects for string data.
  ASSERT_EQ(RegSetValueEx(key, name, 0, type, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(std::string(value).size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Makes a key without values, so that opening it succeeds but reading from it finds nothing.
void CreateKey(LPCSTR keyPath) {
  COXRegistry reg;
  ASSERT_TRUE(reg.Create(HKEY_LOCAL_MACHINE, keyPath));
}

// Neither key can be opened, so both the skins folder and the skin name take their built-in
// values.
TEST_F(SkinTest, DefaultFolderWithoutRegistryKeys) {
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), "c:\\skins\\défaut");
}

// Both keys open but hold no values, so the strings stay empty and the result is the same as
// without keys.
TEST_F(SkinTest, DefaultFolderWithKeysButNoValues) {
  CreateKey(QV_KEY_PRODUCT);
  CreateKey(QV_KEY_OPTIONS);
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), "c:\\skins\\défaut");
}

// An empty value counts as a missing one. GetDefaultFolder must test for it before it looks at the
// last character of the path.
TEST_F(SkinTest, DefaultFolderWithEmptyValues) {
  SetString(QV_KEY_PRODUCT, QV_VAL_GUI_PATH, "");
  SetString(QV_KEY_OPTIONS, QV_VAL_SKIN, "");
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), "c:\\skins\\défaut");
}

// The registry is read at each call, so every change made here shows in the next answer without a
// new object.
TEST_F(SkinTest, DefaultFolderFromGuiPathAndSkin) {
  SetString(QV_KEY_PRODUCT, QV_VAL_GUI_PATH, "C:\\Vorna\\GUI\\");
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), "C:\\Vorna\\GUI\\skins\\défaut");
  SetString(QV_KEY_OPTIONS, QV_VAL_SKIN, "Océan");
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), "C:\\Vorna\\GUI\\skins\\Océan");
  // A GUI_PATH written without its final separator still gives one.
  SetString(QV_KEY_PRODUCT, QV_VAL_GUI_PATH, "C:\\Vorna\\GUI");
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), "C:\\Vorna\\GUI\\skins\\Océan");
  // REG_EXPAND_SZ is read as it stands.
  SetString(QV_KEY_PRODUCT, QV_VAL_GUI_PATH, "D:\\Autre\\", REG_EXPAND_SZ);
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), "D:\\Autre\\skins\\Océan");
}

// A number stored where a path is expected counts as no path, so the fallback folder is used. The
// skin name comes from another key and is still taken.
TEST_F(SkinTest, DefaultFolderIgnoresAValueOfAnotherType) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, QV_KEY_PRODUCT, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD number = 7;
  ASSERT_EQ(RegSetValueEx(key, QV_VAL_GUI_PATH, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
            ERROR_SUCCESS);
  RegCloseKey(key);
  SetString(QV_KEY_OPTIONS, QV_VAL_SKIN, "bleu");
  EXPECT_EQ(Str(CQVSkin::GetDefaultFolder()), "c:\\skins\\bleu");
}

// With no registry keys the constructor must find color.txt under the fallback folder.
TEST_F(SkinTest, DefaultConstructorLoadsTheFallbackFolder) {
  WriteColors("c:\\skins\\défaut", "[Title]\r\nDescription=Repli\r\n[Color]\r\nSKIN_BORDER2_COLOR=1,2,3\r\n");
  CQVSkin skin;
  EXPECT_EQ(Str(skin.GetName()), "défaut");
  EXPECT_EQ(Str(skin.GetFolder()), "c:\\skins\\défaut\\");
  EXPECT_EQ(Str(skin.GetDescription()), "Repli");
  EXPECT_EQ(skin.GetColor(1), RGB(1, 2, 3));
  // Folder and skin name must be joined by a separator, not run together.
  EXPECT_EQ(Str(skin.GetFolder()).find("skinsskins"), std::string::npos);
}

// The constructor follows both registry values, so the name, folder and description come from the
// registered skin.
TEST_F(SkinTest, DefaultConstructorLoadsTheRegisteredSkin) {
  SetString(QV_KEY_PRODUCT, QV_VAL_GUI_PATH, "C:\\Vorna\\GUI\\");
  SetString(QV_KEY_OPTIONS, QV_VAL_SKIN, "vert");
  WriteColors("C:\\Vorna\\GUI\\skins\\vert", "[Title]\r\nDescription=Vert\r\n");
  CQVSkin skin;
  EXPECT_EQ(Str(skin.GetName()), "vert");
  EXPECT_EQ(Str(skin.GetFolder()), "C:\\Vorna\\GUI\\skins\\vert\\");
  EXPECT_EQ(Str(skin.GetDescription()), "Vert");
}

// The frame of skinned windows: BORDER1 over BORDER3, BORDER2 over BORDER4,
// then BORDER5 rings, one pixel each from the outside in.
TEST_F(SkinTest, DrawFrameRings) {
  CQVSkin skin(CString("C:\\nowhere"));
  // Relies on the five border colours having consecutive indexes. Their reds are 10, 20, 30, 40
  // and 50, so a pixel tells which border colour drew it.
  for (int i = SKIN_BORDER1_COLOR; i <= SKIN_BORDER5_COLOR; ++i) skin.SetColor(i, RGB(10 * (i + 1), 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  // At 32 bits per pixel GetPixel returns the colours exactly, without rounding to a smaller
  // palette.
  HBITMAP bm = CreateBitmap(10, 10, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  PatBlt(dc, 0, 0, 10, 10, BLACKNESS);
  // Each ring shrinks the rectangle by one pixel per side, so four rings on 10 by 10 leave 4 to 6
  // both ways, an area of 2 by 2.
  RECT inner = skin.DrawFrame(dc, RECT{0, 0, 10, 10}, 4);
  EXPECT_EQ(inner.left, 4);
  EXPECT_EQ(inner.bottom, 6);
  const struct {
    int x, y, colour;
  } probes[] = {{0, 5, SKIN_BORDER1_COLOR}, {9, 5, SKIN_BORDER3_COLOR}, {5, 1, SKIN_BORDER2_COLOR},
                {5, 8, SKIN_BORDER4_COLOR}, {2, 5, SKIN_BORDER5_COLOR}, {6, 3, SKIN_BORDER5_COLOR}};
  // The point (5, 1) lies on the top edge of the second ring and (5, 8) on its bottom edge. (2, 5)
  // is in the third ring and (6, 3) in the fourth, which share one colour.
  for (const auto& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), skin.GetColor(p.colour)) << p.x << "," << p.y;
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));  // inside: untouched
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bm);
  DeleteDC(dc);
}

}  // namespace
