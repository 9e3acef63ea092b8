// The script compiler on small inline scripts.

#include <gtest/gtest.h>

#include <map>

#include "rc/compiler.h"
#include "resource/container.h"
#include "resource/templates.h"

using namespace qv::resource;
using qv::rc::CompileError;

namespace {

struct Compiled {
  std::vector<uint8_t> blob;
  ContainerView view;

  std::span<const uint8_t> data(uint16_t type, ResourceId name) const {
    const ResourceEntry* e = view.find(ResourceId::from(type), name);
    return e ? e->data : std::span<const uint8_t>();
  }
  std::u16string string(uint16_t id) const {
    auto block = data(6, ResourceId::from(string_block_of(id)));
    auto s = string_in_block(block, id & 15);
    return s ? std::u16string(*s) : u"<missing>";
  }
};

std::map<std::string, std::string> g_files;

Compiled compile(std::string_view text) {
  qv::rc::Options options;
  options.read_file = [](const std::filesystem::path& p) -> std::optional<std::string> {
    auto it = g_files.find(p.generic_string());
    if (it == g_files.end()) return std::nullopt;
    return it->second;
  };
  Compiled c{qv::rc::compile(text, "dir/test.rc", options), {}};
  auto view = ContainerView::parse(c.blob);
  EXPECT_TRUE(view);
  if (view) c.view = std::move(*view);
  return c;
}

// The line and message of the error a script gives.
std::pair<int, std::string> error_of(std::string_view text) {
  try {
    compile(text);
  } catch (const CompileError& e) {
    return {e.line(), e.message()};
  }
  return {0, "no error"};
}

}  // namespace

TEST(Compiler, StringTablesAndEscapes) {
  auto c = compile(
      "STRINGTABLE\n"
      "BEGIN\n"
      "  1, \"un\"\n"
      "  17 \"a\\tb\\nc \"\"q\"\" \\\\ \\x41\"\n"
      "  61908 \"Exporter le panier\"\n"
      "  0xFFFF \"é\"\n"
      "END\n"
      "STRINGTABLE { 2 L\"deux\" }\n");
  EXPECT_EQ(c.string(1), u"un");
  EXPECT_EQ(c.string(2), u"deux");
  EXPECT_EQ(c.string(17), u"a\tb\nc \"q\" \\ A");
  EXPECT_EQ(c.string(61908), u"Exporter le panier");
  EXPECT_EQ(c.string(65535), u"\u00e9");
  EXPECT_EQ(c.string(3), u"");
  // Strings 1 and 2 share block 1; 17 is in block 2.
  EXPECT_EQ(c.data(6, ResourceId::from(1)).size(), 16u * 2 + 2 * 2 + 4 * 2);
}

TEST(Compiler, DefinesIncludesAndExpressions) {
  g_files["dir/ids.h"] = "#define IDS_A 100\n#define IDS_B (IDS_A + 1)\n#define IDD_X 136 // comment\n";
  auto c = compile(
      "#include \"ids.h\"\n"
      "#define BASE 0x200\n"
      "#ifdef IDS_A\n"
      "STRINGTABLE BEGIN IDS_A \"a\" IDS_B \"b\" BASE|3 \"c\" END\n"
      "#else\n"
      "this is not compiled\n"
      "#endif\n"
      "/* a block\n comment */\n"
      "IDD_X DIALOG 0, 0, 10, 10 BEGIN END\n");
  EXPECT_EQ(c.string(100), u"a");
  EXPECT_EQ(c.string(101), u"b");
  EXPECT_EQ(c.string(0x203), u"c");
  EXPECT_FALSE(c.data(5, ResourceId::from(136)).empty());
}

TEST(Compiler, Menus) {
  auto c = compile(
      "128 MENU DISCARDABLE\n"
      "BEGIN\n"
      "  POPUP \"&Fichier\"\n"
      "  BEGIN\n"
      "    MENUITEM \"&Ouvrir\\tCtrl+O\", 32771, CHECKED\n"
      "    MENUITEM SEPARATOR\n"
      "    MENUITEM \"Suite\", 32772, GRAYED MENUBREAK\n"
      "    POPUP \"Plus\" BEGIN MENUITEM \"x\", 5, INACTIVE, MENUBARBREAK END\n"
      "  END\n"
      "  MENUITEM \"?\", 9, HELP\n"
      "END\n");
  auto m = parse_menu_template(c.data(4, ResourceId::from(128)));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->items.size(), 2u);
  const MenuItem& file = m->items[0];
  EXPECT_TRUE(file.popup);
  EXPECT_EQ(file.text, "&Fichier");
  ASSERT_EQ(file.children.size(), 4u);
  EXPECT_EQ(file.children[0].text, "&Ouvrir\tCtrl+O");
  EXPECT_EQ(file.children[0].id, 32771);
  EXPECT_EQ(file.children[0].flags, kMenuChecked);
  EXPECT_TRUE(file.children[1].is_separator());
  EXPECT_EQ(file.children[2].flags, kMenuGrayed | kMenuBreak);
  EXPECT_EQ(file.children[3].children[0].flags, kMenuInactive | kMenuBarBreak);
  EXPECT_EQ(m->items[1].flags, kMenuHelp);
}

TEST(Compiler, DialogWithEveryControlForm) {
  auto c = compile(
      "LANGUAGE LANG_FRENCH, SUBLANG_FRENCH\n"
      "136 DIALOGEX 10, 20, 200, 100, 77\n"
      "STYLE DS_MODALFRAME | WS_POPUP | WS_SYSMENU\n"
      "EXSTYLE WS_EX_TOOLWINDOW\n"
      "CAPTION \"Choisir\"\n"
      "FONT 8, \"MS Sans Serif\", 700, 1, 0\n"
      "MENU 128\n"
      "BEGIN\n"
      "  CONTROL \"c\", 1000, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 1, 2, 3, 4, WS_EX_CLIENTEDGE, 5\n"
      "  DEFPUSHBUTTON \"OK\", IDOK, 1, 2, 3, 4\n"
      "  PUSHBUTTON \"Annuler\", IDCANCEL, 1, 2, 3, 4, NOT WS_TABSTOP | WS_DISABLED\n"
      "  LTEXT \"l\", -1, 1, 2, 3, 4\n"
      "  CTEXT \"c\", IDC_STATIC, 1, 2, 3, 4\n"
      "  RTEXT \"r\", 1001, 1, 2, 3, 4, SS_NOPREFIX\n"
      "  EDITTEXT 1002, 1, 2, 3, 4, ES_AUTOHSCROLL\n"
      "  GROUPBOX \"g\", 1003, 1, 2, 3, 4\n"
      "  CHECKBOX \"k\", 1004, 1, 2, 3, 4\n"
      "  AUTOCHECKBOX \"ak\", 1005, 1, 2, 3, 4\n"
      "  RADIOBUTTON \"r\", 1006, 1, 2, 3, 4\n"
      "  AUTORADIOBUTTON \"ar\", 1007, 1, 2, 3, 4\n"
      "  COMBOBOX 1008, 1, 2, 3, 4, CBS_DROPDOWNLIST | WS_VSCROLL\n"
      "  LISTBOX 1009, 1, 2, 3, 4\n"
      "  ICON 130, 1010, 1, 2\n"
      "  SCROLLBAR 1011, 1, 2, 3, 4, SBS_VERT\n"
      "  CONTROL \"\", 1012, \"SysListView32\", 0, -1, -2, 3, 4\n"
      "END\n");
  const ResourceEntry* e = c.view.find(ResourceId::from(5), ResourceId::from(136));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->language, 0x040c);
  auto t = parse_dialog_template(e->data);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->extended);
  EXPECT_EQ(t->help_id, 77u);
  EXPECT_EQ(t->style, 0x80C800C0u);  // DS_MODALFRAME|WS_POPUP|WS_SYSMENU, + WS_CAPTION and DS_SETFONT
  EXPECT_EQ(t->ex_style, 0x80u);
  EXPECT_EQ(t->title, "Choisir");
  EXPECT_EQ(t->point_size, 8);
  EXPECT_EQ(t->weight, 700);
  EXPECT_EQ(t->italic, 1);
  EXPECT_EQ(t->face, "MS Sans Serif");
  EXPECT_EQ(t->menu, NameOrOrdinal::of(uint16_t{128}));
  EXPECT_EQ(t->x, 10);
  EXPECT_EQ(t->cy, 100);
  ASSERT_EQ(t->items.size(), 17u);
  struct Expect {
    uint16_t cls;
    uint32_t style;
    uint32_t id;
  };
  const uint32_t kChild = 0x50000000;  // WS_CHILD | WS_VISIBLE
  const Expect expected[] = {
      {kClassButton, kChild | 0x10003, 1000},      {kClassButton, kChild | 0x10001, 1},
      {kClassButton, kChild | 0x08000000, 2},      {kClassStatic, kChild | 0x20000, 0xFFFFFFFF},
      {kClassStatic, kChild | 0x20001, 0xFFFFFFFF}, {kClassStatic, kChild | 0x20082, 1001},
      {kClassEdit, kChild | 0x810080, 1002},       {kClassButton, kChild | 0x7, 1003},
      {kClassButton, kChild | 0x10002, 1004},      {kClassButton, kChild | 0x10003, 1005},
      {kClassButton, kChild | 0x4, 1006},          {kClassButton, kChild | 0x9, 1007},
      {kClassComboBox, kChild | 0x210003, 1008},   {kClassListBox, kChild | 0x800001, 1009},
      {kClassStatic, kChild | 0x3, 1010},          {kClassScrollBar, kChild | 0x1, 1011},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t->items[i].window_class, NameOrOrdinal::of(expected[i].cls));
    EXPECT_EQ(t->items[i].style, expected[i].style);
    EXPECT_EQ(t->items[i].id, expected[i].id);
  }
  EXPECT_EQ(t->items[0].ex_style, 0x200u);
  EXPECT_EQ(t->items[0].help_id, 5u);
  EXPECT_EQ(t->items[0].x, 1);
  EXPECT_EQ(t->items[0].cy, 4);
  EXPECT_EQ(t->items[2].title.text, "Annuler");
  EXPECT_EQ(t->items[6].title, NameOrOrdinal::of(std::string()));
  EXPECT_EQ(t->items[14].title, NameOrOrdinal::of(uint16_t{130}));
  EXPECT_EQ(t->items[16].window_class, NameOrOrdinal::of(std::string("SysListView32")));
  EXPECT_EQ(t->items[16].x, -1);
}

TEST(Compiler, ClassicDialogDefaults) {
  auto c = compile("1 DIALOG 0, 0, 50, 40\nBEGIN\n  PUSHBUTTON \"b\", 0xFFFF, 1, 2, 3, 4\nEND\n");
  auto t = parse_dialog_template(c.data(5, ResourceId::from(1)));
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->extended);
  EXPECT_EQ(t->style, 0x80880000u);  // WS_POPUP | WS_BORDER | WS_SYSMENU
  EXPECT_TRUE(t->face.empty());
  ASSERT_EQ(t->items.size(), 1u);
  EXPECT_EQ(t->items[0].id, 0xFFFFu);
}

TEST(Compiler, Accelerators) {
  auto c = compile(
      "IDR_MAIN ACCELERATORS\n"
      "BEGIN\n"
      "  \"c\", 100, VIRTKEY, CONTROL, NOINVERT\n"
      "  VK_F1, 101, VIRTKEY, SHIFT, ALT\n"
      "  \"^A\", 102\n"
      "  \"a\", 103, ASCII, ALT\n"
      "END\n");
  auto a = parse_accelerators(c.data(9, ResourceId{0, "IDR_MAIN"}));
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), 4u);
  EXPECT_EQ((*a)[0], (Accelerator{0x0B, 'C', 100}));
  EXPECT_EQ((*a)[1], (Accelerator{0x15, 0x70, 101}));
  EXPECT_EQ((*a)[2], (Accelerator{0x00, 1, 102}));
  EXPECT_EQ((*a)[3], (Accelerator{0x10, 'a', 103}));
}

TEST(Compiler, IconsCursorsAndBitmaps) {
  // One 1x1 32-bit image.
  std::string dib(40, '\0');
  dib[0] = 40;
  dib[4] = 1;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 32;
  dib += std::string(4 + 4, '\xFF');
  auto dir = [&](uint16_t type, uint16_t a, uint16_t b) {
    std::string f = {0, 0, static_cast<char>(type), 0, 1, 0};
    f += {1, 1, 0, 0, static_cast<char>(a), 0, static_cast<char>(b), 0};
    uint32_t size = static_cast<uint32_t>(dib.size());
    f += {static_cast<char>(size), 0, 0, 0, 22, 0, 0, 0};
    return f + dib;
  };
  g_files["dir/a.ico"] = dir(1, 1, 32);
  g_files["dir/sub/b.cur"] = dir(2, 4, 5);
  g_files["dir/c.bmp"] = std::string("BM") + std::string(12, '\0') + dib;
  auto c = compile("1 ICON \"a.ico\"\n2 ICON \"a.ico\"\n166 CURSOR \"sub\\\\b.cur\"\n3 BITMAP \"c.bmp\"\n");
  auto g1 = parse_icon_group(c.data(14, ResourceId::from(1)), false);
  auto g2 = parse_icon_group(c.data(14, ResourceId::from(2)), false);
  ASSERT_TRUE(g1 && g2);
  ASSERT_EQ(g1->size(), 1u);
  EXPECT_EQ((*g1)[0].id, 1);
  EXPECT_EQ((*g2)[0].id, 2);  // every image gets its own id
  EXPECT_EQ((*g1)[0].bit_count, 32);
  EXPECT_EQ(c.data(3, ResourceId::from(2)).size(), dib.size());
  auto cur = parse_icon_group(c.data(12, ResourceId::from(166)), true);
  ASSERT_TRUE(cur);
  EXPECT_EQ((*cur)[0].height, 2);
  EXPECT_EQ((*cur)[0].bytes, dib.size() + 4);
  auto image = c.data(1, ResourceId::from((*cur)[0].id));
  ASSERT_EQ(image.size(), dib.size() + 4);
  EXPECT_EQ(image[0], 4);  // hotspot x
  EXPECT_EQ(image[2], 5);  // hotspot y
  EXPECT_EQ(c.data(2, ResourceId::from(3)).size(), dib.size());
}

TEST(Compiler, ErrorsCarryLineNumbers) {
  g_files["dir/bad.h"] = "#define X 1\n#define Y (\n";
  g_files["dir/broken.ico"] = std::string("\0\0\1\0\5\0", 6);
  struct Case {
    std::string script;
    int line;
    std::string message_part;
  };
  const Case cases[] = {
      {"STRINGTABLE\nBEGIN\n  1 \"a\"\n  1 \"b\"\nEND\n", 4, "duplicate string id 1"},
      {"STRINGTABLE\nBEGIN\n  1 \"abc\n\"\nEND\n", 3, "unterminated string"},
      {"\n\nSTRINGTABLE BEGIN 1 \"\\q\" END", 3, "unknown escape"},
      {"1 MENU\nBEGIN\n  MENUITEM \"a\" 2\nEND\n", 3, "expected ','"},
      {"1 MENU\nBEGIN\n  POPUP \"a\" BEGIN END\nEND\n", 3, "empty POPUP"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  FOO \"a\", 1, 1, 1, 1, 1\nEND\n", 3, "unknown control FOO"},
      {"1 DIALOG 0, 0, 1, 1\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n", 2, "undefined name WS_NOSUCH"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", 1, 1, 1, 1, 1\n", 4, "missing END of DIALOG"},
      {"1 THING\n", 1, "unknown resource type THING"},
      {"0 MENU BEGIN MENUITEM \"a\", 1 END\n", 1, "out of range"},
      {"1 MENU BEGIN MENUITEM \"a\", 1 END\n1 MENU BEGIN MENUITEM \"b\", 1 END\n", 2, "duplicate resource 1"},
      {"#include \"missing.h\"\n", 1, "cannot open include file"},
      {"#include \"bad.h\"\nSTRINGTABLE BEGIN Y \"a\" END\n", 2, "expected a number"},
      {"\n#if 1\n", 2, "unknown directive #if"},
      {"#ifdef A\n", 2, "missing #endif"},
      {"1 DIALOG 0, 0, 1, 1 BEGIN\n PUSHBUTTON \"b\", 70000, 1, 2, 3, 4 END\n", 2, "control id out of range"},
      {"1 ICON \"none.ico\"\n", 1, "cannot open file"},
      {"\n1 ICON \"broken.ico\"\n", 2, "damaged icon directory"},
      {"1 ACCELERATORS BEGIN \"ab\", 1 END\n", 1, "one character"},
      {"1 ACCELERATORS BEGIN \"a\", 1, SHIFT END\n", 1, "need VIRTKEY"},
      {"STRINGTABLE BEGIN 99999999999 \"a\" END\n", 1, "number too large"},
      {"#define R R\nSTRINGTABLE BEGIN R \"a\" END\n", 2, "refers to itself"},
      {"#define M MENUITEM \"a\", 1\n#define M2 M M\n#define M4 M2 M2\n#define M8 M4 M4\n#define M16 M8 M8\n"
       "#define M32 M16 M16\n#define M64 M32 M32\n#define M128 M64 M64\n#define M256 M128 M128\n"
       "#define M512 M256 M256\n#define M1K M512 M512\n#define M2K M1K M1K\n#define M4K M2K M2K\n"
       "#define M8K M4K M4K\n#define M16K M8K M8K\n#define M32K M16K M16K\n#define M64K M32K M32K\n"
       "\n1 MENU BEGIN M64K END\n",
       19, "expansion too large"},
      {"1 DIALOG 0, 0, 40000, 1 BEGIN END\n", 1, "coordinate out of range"},
      {"STRINGTABLE BEGIN 1 \"a\" $ END\n", 1, "unexpected character"},
      // Texts the templates end with a NUL cannot hold one.
      {"1 MENU\nBEGIN\n  POPUP \"a\\0b\"\n  BEGIN MENUITEM \"c\", 1 END\nEND\n", 3, "POPUP cannot hold a NUL"},
      {"1 MENU BEGIN\n MENUITEM \"\\0\", 1 END\n", 2, "MENUITEM cannot hold a NUL"},
      {"1 DIALOG 0, 0, 1, 1\nCAPTION \"x\\0\"\nBEGIN END\n", 2, "caption text cannot hold a NUL"},
      {"1 DIALOG 0, 0, 1, 1 BEGIN\n LTEXT \"a\\0\", 1, 1, 1, 1, 1 END\n", 2, "text cannot hold a NUL"},
      {"1 DIALOG 0, 0, 1, 1 BEGIN\n CONTROL \"a\", 1, \"my\\0class\", 0, 1, 1, 1, 1 END\n", 2, "class cannot hold"},
      {"1 VERSIONINFO\nFILEVERSION 1, 70000\nBEGIN END\n", 2, "version part out of range"},
      {"1 VERSIONINFO BEGIN\n VALUE \"a\", 1\n", 3, "missing END of VERSIONINFO"},
      {"1 VERSIONINFO BEGIN\n STRING \"a\" END\n", 2, "expected BLOCK or VALUE"},
      {"1 VERSIONINFO BEGIN BLOCK \"a\" BEGIN BLOCK \"b\" BEGIN BLOCK \"c\" BEGIN BLOCK \"d\" BEGIN\n"
       "BLOCK \"e\" BEGIN END END END END END END\n",
       2, "nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    auto [line, message] = error_of(c.script);
    EXPECT_EQ(line, c.line);
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  }
}

TEST(Compiler, ErrorTextNamesFileAndLine) {
  try {
    compile("\nSTRINGTABLE BEGIN 1 2 END\n");
    FAIL();
  } catch (const CompileError& e) {
    EXPECT_EQ(std::string(e.what()), "dir/test.rc(2): expected a string");
  }
}

TEST(Compiler, EmittedSourceDefinesTheImage) {
  std::string src = qv::rc::emit_cpp({1, 2, 255});
  EXPECT_NE(src.find("1,2,255,"), std::string::npos);
  EXPECT_NE(src.find(std::string("const Image ") + kContainerSymbol + " = {0x53525651u, 3u, blob}"),
            std::string::npos);
}
