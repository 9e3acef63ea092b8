// Binary resource forms: byte layouts as Windows has them, round trips, and
// damaged input.

#include <gtest/gtest.h>

#include "resource/templates.h"

using namespace qv::resource;

namespace {

DialogTemplate small_dialog() {
  DialogTemplate t;
  t.style = 0x80000040;  // WS_POPUP | DS_SETFONT
  t.x = 1;
  t.y = 2;
  t.cx = 100;
  t.cy = 50;
  t.title = "Hé";
  t.point_size = 8;
  t.face = "Ab";
  DialogItem ok;
  ok.style = 0x50010001;  // WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON
  ok.x = 5;
  ok.y = 6;
  ok.cx = 30;
  ok.cy = 12;
  ok.id = 1;
  ok.window_class = NameOrOrdinal::of(kClassButton);
  ok.title = NameOrOrdinal::of(std::string("OK"));
  t.items.push_back(ok);
  return t;
}

}  // namespace

TEST(DialogTemplate, ClassicLayoutByteExact) {
  const std::vector<uint8_t> expected = {
      0x40, 0x00, 0x00, 0x80,                          // style
      0x00, 0x00, 0x00, 0x00,                          // extended style
      0x01, 0x00,                                      // item count
      0x01, 0x00, 0x02, 0x00, 0x64, 0x00, 0x32, 0x00,  // x, y, cx, cy
      0x00, 0x00,                                      // no menu
      0x00, 0x00,                                      // default class
      0x48, 0x00, 0xE9, 0x00, 0x00, 0x00,              // "Hé"
      0x08, 0x00,                                      // point size
      0x41, 0x00, 0x62, 0x00, 0x00, 0x00,              // "Ab"
      // item, on a DWORD boundary (36)
      0x01, 0x00, 0x01, 0x50, 0x00, 0x00, 0x00, 0x00,  // style, extended style
      0x05, 0x00, 0x06, 0x00, 0x1E, 0x00, 0x0C, 0x00,  // x, y, cx, cy
      0x01, 0x00,                                      // id
      0xFF, 0xFF, 0x80, 0x00,                          // class: button atom
      0x4F, 0x00, 0x4B, 0x00, 0x00, 0x00,              // "OK"
      0x00, 0x00,                                      // no creation data
  };
  EXPECT_EQ(write_dialog_template(small_dialog()), expected);
  auto parsed = parse_dialog_template(expected);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, small_dialog());
}

TEST(DialogTemplate, ExtendedLayoutAndRoundTrip) {
  DialogTemplate t = small_dialog();
  t.extended = true;
  t.help_id = 7;
  t.weight = 700;
  t.italic = 1;
  t.charset = 2;
  t.menu = NameOrOrdinal::of(uint16_t{128});
  t.window_class = NameOrOrdinal::of(std::string("MyClass"));
  t.items[0].id = 0x12345;
  t.items[0].help_id = 9;
  t.items[0].creation_data = {1, 2, 3};
  DialogItem icon;
  icon.style = 0x50000003;
  icon.window_class = NameOrOrdinal::of(kClassStatic);
  icon.title = NameOrOrdinal::of(uint16_t{130});
  t.items.push_back(icon);
  auto bytes = write_dialog_template(t);
  // dlgVer 1, signature 0xFFFF, then helpID, exStyle, style.
  ASSERT_GE(bytes.size(), 26u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(bytes[4], 7);
  EXPECT_EQ(bytes[12], 0x40);
  auto parsed = parse_dialog_template(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, t);
}

TEST(DialogTemplate, ItemsStartOnDwordBoundaries) {
  DialogTemplate t = small_dialog();
  t.title = "Odd";  // shifts the first item by two bytes before alignment
  t.items.push_back(t.items[0]);
  t.items[1].title = NameOrOrdinal::of(std::string("Annuler"));
  auto bytes = write_dialog_template(t);
  // header 18 + menu 2 + class 2 + "Odd" 8 + font 2 + "Ab" 6 = 38 -> 40
  EXPECT_EQ(bytes[38], 0);
  EXPECT_EQ(bytes[39], 0);
  EXPECT_EQ(bytes[40], 0x01);
  EXPECT_EQ(bytes[43], 0x50);
  auto parsed = parse_dialog_template(bytes);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, t);
}

TEST(DialogTemplate, DamagedTemplatesFail) {
  auto bytes = write_dialog_template(small_dialog());
  for (size_t n = 0; n < bytes.size(); ++n)
    EXPECT_FALSE(parse_dialog_template(std::span(bytes).first(n))) << "truncated to " << n;
  auto more = bytes;
  more[8] = 200;  // more items than the data holds
  EXPECT_FALSE(parse_dialog_template(more));
  auto unterminated = bytes;
  unterminated.resize(26);  // inside the title
  EXPECT_FALSE(parse_dialog_template(unterminated));
}

TEST(MenuTemplate, LayoutAndRoundTrip) {
  MenuTemplate m;
  MenuItem file;
  file.popup = true;
  file.text = "F";
  MenuItem open;
  open.id = 100;
  open.text = "O";
  open.flags = kMenuChecked;
  MenuItem sep;
  file.children = {open, sep};
  MenuItem help;
  help.id = 9;
  help.text = "?";
  help.flags = kMenuHelp;
  m.items = {file, help};
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0x00, 0x00,              // header: version 0, offset 0
      0x10, 0x00, 0x46, 0x00, 0x00, 0x00,  // POPUP "F"
      0x08, 0x00, 0x64, 0x00, 0x4F, 0x00, 0x00, 0x00,  // CHECKED 100 "O"
      0x80, 0x00, 0x00, 0x00, 0x00, 0x00,              // separator, last of the popup
      0x80, 0x40, 0x09, 0x00, 0x3F, 0x00, 0x00, 0x00,  // HELP 9 "?", last
  };
  EXPECT_EQ(write_menu_template(m), expected);
  auto parsed = parse_menu_template(expected);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, m);
  EXPECT_TRUE(parsed->items[0].children[1].is_separator());
  for (size_t n = 5; n < expected.size(); ++n) EXPECT_FALSE(parse_menu_template(std::span(expected).first(n)));
}

TEST(MenuTemplate, RejectsOtherVersionsAndDeepNesting) {
  EXPECT_FALSE(parse_menu_template(std::vector<uint8_t>{1, 0, 4, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> deep = {0, 0, 0, 0};
  for (int i = 0; i < 100; ++i) deep.insert(deep.end(), {0x10, 0x00, 0x41, 0x00, 0x00, 0x00});
  EXPECT_FALSE(parse_menu_template(deep));
}

TEST(Accelerators, LayoutAndDamage) {
  std::vector<Accelerator> table = {{0x09, 'C', 100}, {0x01, 0x70, 101}};
  const std::vector<uint8_t> expected = {0x09, 0, 'C', 0, 100, 0, 0, 0, 0x81, 0, 0x70, 0, 101, 0, 0, 0};
  EXPECT_EQ(write_accelerators(table), expected);
  EXPECT_EQ(parse_accelerators(expected), table);
  EXPECT_FALSE(parse_accelerators(std::span(expected).first(12)));
}

TEST(StringBlock, CountedStrings) {
  std::u16string strings[16];
  strings[1] = u"ab";
  strings[15] = u"z";
  auto block = write_string_block(strings);
  EXPECT_EQ(block.size(), 16u * 2 + 3 * 2);
  EXPECT_EQ(string_in_block(block, 0), u"");
  EXPECT_EQ(string_in_block(block, 1), u"ab");
  EXPECT_EQ(string_in_block(block, 15), u"z");
  EXPECT_FALSE(string_in_block(block, 16));
  block.pop_back();
  EXPECT_FALSE(string_in_block(block, 15));
  EXPECT_EQ(string_in_block(block, 1), u"ab");
  std::vector<uint8_t> huge = {0xFF, 0xFF};
  EXPECT_FALSE(string_in_block(huge, 0));
}

TEST(IconGroup, IconAndCursorDirectories) {
  std::vector<IconGroupEntry> icons = {{16, 16, 2, 1, 1, 200, 1}, {32, 32, 0, 1, 8, 300, 2}};
  auto bytes = write_icon_group(icons, false);
  EXPECT_EQ(bytes.size(), 6u + 2 * 14);
  EXPECT_EQ(parse_icon_group(bytes, false), icons);
  EXPECT_FALSE(parse_icon_group(bytes, true));  // wrong type
  EXPECT_FALSE(parse_icon_group(std::span(bytes).first(bytes.size() - 1), false));
  std::vector<IconGroupEntry> cursors = {{32, 64, 0, 1, 1, 312, 1}};
  EXPECT_EQ(parse_icon_group(write_icon_group(cursors, true), true), cursors);
}
