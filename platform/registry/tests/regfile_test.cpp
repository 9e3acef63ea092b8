#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registry/regfile.h"
#include "registry/winreg.h"

namespace {

using qv::reg::Key;
using qv::reg::Root;
using qv::reg::Tree;

std::vector<BYTE> bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::vector<BYTE> sz(std::string_view s) {
  auto b = bytes(s);
  b.push_back(0);
  return b;
}

const Key* key_at(const Tree& tree, Root root, std::initializer_list<const char*> path) {
  const Key* k = &tree.root(root);
  for (const char* name : path) {
    if (!k) return nullptr;
    k = k->child(name);
  }
  return k;
}

TEST(RegName, FoldsWindows1252Letters) {
  EXPECT_TRUE(qv::reg::names_equal("Options", "OPTIONS"));
  EXPECT_TRUE(qv::reg::names_equal("défaut", "DÉFAUT"));
  EXPECT_TRUE(qv::reg::names_equal("\x9a\x9c\x9e\xff", "\x8a\x8c\x8e\x9f"));  // šœžÿ / ŠŒŽŸ
  EXPECT_FALSE(qv::reg::names_equal("\xf7", "\xd7"));                        // ÷ and × are not letters
  EXPECT_FALSE(qv::reg::names_equal("ab", "abc"));
  // Sub-keys sort by Unicode value: Œ (U+0152) comes after É (U+00C9), although its byte is smaller.
  EXPECT_TRUE(qv::reg::folded_less("\xc9", "\x8c"));
  EXPECT_TRUE(qv::reg::folded_less("a", "B"));
  EXPECT_TRUE(qv::reg::folded_less("ab", "abc"));
}

TEST(RegTree, KeysAndValuesAreCaseInsensitiveAndKeepTheirCase) {
  Tree tree;
  Key& sw = tree.root(Root::LocalMachine).add_child("Software");
  bool created = false;
  EXPECT_EQ(&tree.root(Root::LocalMachine).add_child("SOFTWARE", &created), &sw);
  EXPECT_FALSE(created);
  sw.add_child("Zeta");
  sw.add_child("alpha");
  sw.add_child("Beta");
  ASSERT_EQ(sw.child_count(), 3u);
  EXPECT_EQ(sw.child_at(0)->name(), "alpha");
  EXPECT_EQ(sw.child_at(1)->name(), "Beta");
  EXPECT_EQ(sw.child_at(2)->name(), "Zeta");
  EXPECT_EQ(sw.child_at(3), nullptr);

  BYTE one = 1, two = 2;
  EXPECT_TRUE(sw.set_value("Second", REG_BINARY, &one, 1));
  EXPECT_TRUE(sw.set_value("First", REG_BINARY, &one, 1));
  EXPECT_FALSE(sw.set_value("SECOND", REG_BINARY, &two, 1));
  ASSERT_EQ(sw.values().size(), 2u);
  EXPECT_EQ(sw.values()[0].name, "Second");  // keeps its name and place
  EXPECT_EQ(sw.values()[0].data, std::vector<BYTE>{2});
  EXPECT_TRUE(sw.remove_value("second"));
  ASSERT_NE(sw.value("FIRST"), nullptr);
  EXPECT_EQ(sw.value("Second"), nullptr);
}

TEST(RegFile, ReadsEveryForm) {
  const char* text =
      "REGEDIT4\r\n"
      "\r\n"
      "; a comment\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brevanix\\Vorna_medical]\r\n"
      "\"GUI_PATH\"=\"C:\\\\Program Files\\\\Vorna\\\\\"\r\n"
      "@=\"default\"\r\n"
      "\"Quote\"=\"say \\\"hi\\\"\"\r\n"
      "\"Loose\"=\"C:\\Temp\"\r\n"
      "\"Debug\"=dword:0000002a\r\n"
      "  \"Short\" = dword:ff  \r\n"
      "\"Preferences\"=hex:01,01,00,\\\r\n"
      "  01,00,1\r\n"
      "\"Empty\"=hex:\r\n"
      "\"Path\"=hex(2):25,41,25,00\r\n"
      "\"Multi\"=hex(7):61,00,62,00,00\r\n"
      "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
      "\r\n"
      "[HKEY_CLASSES_ROOT\\CLSID\\{1}\\InprocServer32]\n"
      "@=\"lib.so\"\n"
      "[hkey_current_user\\Software\\Microsoft\\]\n"
      "\"Desktop\"=\"C:\\\\Bureau\"\n"
      "[HKEY_USERS]\n"
      "\"RootValue\"=dword:00000001\n";
  Tree tree;
  auto r = qv::reg::read_regfile(text, tree);
  EXPECT_TRUE(r.clean()) << r.bad_lines;

  const Key* k = key_at(tree, Root::LocalMachine, {"software", "BREVANIX", "Vorna_medical"});
  ASSERT_NE(k, nullptr);
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {"GUI_PATH", REG_SZ, sz("C:\\Program Files\\Vorna\\")},
      {"", REG_SZ, sz("default")},
      {"Quote", REG_SZ, sz("say \"hi\"")},
      {"Loose", REG_SZ, sz("C:\\Temp")},
      {"Debug", REG_DWORD, {42, 0, 0, 0}},
      {"Short", REG_DWORD, {255, 0, 0, 0}},
      {"Preferences", REG_BINARY, {1, 1, 0, 1, 0, 1}},
      {"Empty", REG_BINARY, {}},
      {"Path", REG_EXPAND_SZ, sz("%A%")},
      {"Multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
      {"Q", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  ASSERT_EQ(k->values().size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* v = k->value(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type, c.type);
    EXPECT_EQ(v->data, c.data);
  }
  const Key* inproc = key_at(tree, Root::LocalMachine, {"SOFTWARE", "Classes", "CLSID", "{1}", "InprocServer32"});
  ASSERT_NE(inproc, nullptr);
  EXPECT_EQ(inproc->value("")->data, sz("lib.so"));
  const Key* ms = key_at(tree, Root::CurrentUser, {"Software", "Microsoft"});
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(ms->value("desktop")->data, sz("C:\\Bureau"));
  EXPECT_NE(tree.root(Root::Users).value("RootValue"), nullptr);
}

TEST(RegFile, WritesTheExportFormat) {
  Tree tree;
  Key& k = tree.root(Root::LocalMachine).add_child("SOFTWARE").add_child("Brevanix");
  auto text = sz("C:\\a \"b\"");
  k.set_value("Path", REG_SZ, text.data(), text.size());
  BYTE dw[4] = {0x2a, 0, 0, 0};
  k.set_value("", REG_DWORD, dw, 4);
  BYTE bin[3] = {0x01, 0xab, 0xff};
  k.set_value("Bin", REG_BINARY, bin, 3);
  auto ex = sz("%SystemRoot%");
  k.set_value("Exp", REG_EXPAND_SZ, ex.data(), ex.size());
  auto broken = bytes("line\r\nbreak");  // no NUL, a line break: kept exactly as hex(1)
  k.set_value("Odd", REG_SZ, broken.data(), broken.size());
  tree.root(Root::CurrentUser).add_child("Software").add_child("Empty");

  EXPECT_EQ(qv::reg::write_regfile(tree),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brevanix]\r\n"
            "\"Path\"=\"C:\\\\a \\\"b\\\"\"\r\n"
            "@=dword:0000002a\r\n"
            "\"Bin\"=hex:01,ab,ff\r\n"
            "\"Exp\"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,00\r\n"
            "\"Odd\"=hex(1):6c,69,6e,65,0d,0a,62,72,65,61,6b\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software]\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Software\\Empty]\r\n"
            "\r\n");
}

TEST(RegFile, LongHexWrapsAndReadsBack) {
  Tree tree;
  Key& k = tree.root(Root::Users).add_child("Big");
  std::vector<BYTE> data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7);
  k.set_value("Blob", REG_BINARY, data.data(), data.size());
  std::string text = qv::reg::write_regfile(tree);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 80u);
    start = end + 2;
  }
  Tree back;
  EXPECT_TRUE(qv::reg::read_regfile(text, back).clean());
  EXPECT_EQ(back.root(Root::Users).child("big")->value("blob")->data, data);
  EXPECT_EQ(qv::reg::write_regfile(back), text);
}

TEST(RegFile, DamagedLinesAreSkippedAndTheRestIsRead) {
  const char* text =
      "[HKEY_LOCAL_MACHINE\\Good]\n"          // no header: still read
      "\"a\"=\"1\"\n"
      "garbage line\n"
      "\"unterminated=\"x\"\n"
      "\"b\"=dword:123456789\n"                // too many digits
      "\"c\"=hex:1g\n"                         // bad digit
      "\"d\"=hex:01,,02\n"                     // empty byte
      "\"e\"=\"text\" trailing\n"
      "\"f\"=hex(zz):00\n"
      "\"g\"=-\n"
      "[HKEY_NOWHERE\\X]\n"                    // unknown root: its values are dropped
      "\"lost\"=\"1\"\n"
      "[HKEY_LOCAL_MACHINE\\Bad\x01Name]\n"    // control character in a key name
      "\"lost2\"=\"1\"\n"
      "[HKEY_LOCAL_MACHINE\\Good]\n"
      "\"h\"=\"2\"\n"
      "[HKEY_LOCAL_MACHINE\\Unclosed\n";
  Tree tree;
  auto r = qv::reg::read_regfile(text, tree);
  EXPECT_FALSE(r.header);
  EXPECT_EQ(r.bad_lines, 13u);
  const Key* good = tree.root(Root::LocalMachine).child("Good");
  ASSERT_NE(good, nullptr);
  ASSERT_EQ(good->values().size(), 2u);
  EXPECT_EQ(good->values()[0].name, "a");
  EXPECT_EQ(good->values()[1].name, "h");
  EXPECT_EQ(tree.root(Root::LocalMachine).child_count(), 1u);
}

TEST(RegFile, LimitsBoundWhatIsRead) {
  std::string text = "REGEDIT4\n";
  for (int i = 0; i < 50; ++i) text += "[HKEY_USERS\\k" + std::to_string(i) + "]\n\"v\"=\"x\"\n\"w\"=\"y\"\n";
  qv::reg::ReadLimits limits;
  limits.max_keys = 10;
  limits.max_values = 15;
  Tree tree;
  auto r = qv::reg::read_regfile(text, tree, limits);
  EXPECT_TRUE(r.limit_reached);
  EXPECT_EQ(tree.root(Root::Users).child_count(), 10u);
  size_t values = 0;
  tree.root(Root::Users).for_each_child([&](const Key& k) { values += k.values().size(); });
  EXPECT_EQ(values, 15u);
}

TEST(RegFile, PathsDeeperThanTheRegistryAllowsAreRefused) {
  std::string deep = "[HKEY_USERS";
  for (size_t i = 0; i < qv::reg::kMaxDepth + 1; ++i) deep += "\\k";
  deep += "]\n";
  std::string longName = "[HKEY_USERS\\" + std::string(256, 'n') + "]\n";
  Tree tree;
  auto r = qv::reg::read_regfile(deep + longName, tree);
  EXPECT_EQ(r.bad_lines, 2u);
  EXPECT_TRUE(tree.empty());
}

}  // namespace
