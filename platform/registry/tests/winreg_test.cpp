#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/settings.h"
#include "kernel/test_prefix.h"
#include "registry/winreg.h"

namespace {

class WinReg : public ::testing::Test {
 protected:
  void TearDown() override { qv::settings::clear_override("ReadOnlyHKLM"); }

  static LONG set_sz(HKEY k, const char* name, const char* text, DWORD type = REG_SZ) {
    return RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1));
  }
  static LONG set_dword(HKEY k, const char* name, DWORD v) {
    return RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  static std::string get_sz(HKEY k, const char* name) {
    char buf[512] = {};
    DWORD cb = sizeof buf, type = 0;
    if (RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb) != ERROR_SUCCESS)
      return "<missing>";
    return buf;
  }
  static HKEY create(HKEY root, const char* path, REGSAM sam = KEY_ALL_ACCESS, DWORD* disp = nullptr) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &k, disp),
              ERROR_SUCCESS)
        << path;
    return k;
  }
  static LONG open(HKEY root, const char* path, REGSAM sam, HKEY* out) {
    return RegOpenKeyExA(root, path, 0, sam, out);
  }

  qv::ScopedTestPrefix m_prefix;
};

TEST_F(WinReg, CreateOpenAndCaseInsensitiveNames) {
  DWORD disp = 0;
  HKEY k = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical\\Options", KEY_ALL_ACCESS, &disp);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(set_sz(k, "Skin", "défaut"), ERROR_SUCCESS);
  RegCloseKey(k);

  HKEY again = create(HKEY_LOCAL_MACHINE, "software\\BREVANIX\\vorna_medical\\options\\", KEY_READ, &disp);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(get_sz(again, "SKIN"), "défaut");
  EXPECT_EQ(get_sz(again, "skin"), "défaut");
  RegCloseKey(again);

  HKEY opened = nullptr;
  ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\VORNA_MEDICAL\\OPTIONS", KEY_READ, &opened), ERROR_SUCCESS);
  RegCloseKey(opened);
  HKEY missing = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", KEY_READ, &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "\\SOFTWARE", KEY_READ, &missing), ERROR_BAD_PATHNAME);

  // The case of creation is kept.
  HKEY sw = nullptr;
  ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "software\\brevanix", KEY_READ, &sw), ERROR_SUCCESS);
  char name[64];
  ASSERT_EQ(RegEnumKeyA(sw, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Vorna_medical");
  RegCloseKey(sw);
}

TEST_F(WinReg, EveryTypeRoundTripsThroughTheFile) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Types");
  std::vector<BYTE> multi = {'a', 0, 'b', 'c', 0, 0};
  std::vector<BYTE> qword = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<BYTE> binary = {0, 0xff, 0x10};
  auto with_nul = [](std::string_view s) {
    std::vector<BYTE> v(s.begin(), s.end());
    v.push_back(0);
    return v;
  };
  struct Case {
    const char* name;
    DWORD type;
    std::vector<BYTE> data;
  } cases[] = {
      {"sz", REG_SZ, with_nul("C:\\Program Files\\Dalvigne Multimédia\\")},
      {"expand", REG_EXPAND_SZ, with_nul("%TEMP%\\x")},
      {"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"binary", REG_BINARY, binary},
      {"multi", REG_MULTI_SZ, multi},
      {"qword", REG_QWORD, qword},
      {"none", REG_NONE, {}},
      {"", REG_SZ, {'d', 0}},
      {"sz without NUL", REG_SZ, {'a', 'b'}},
      {"short dword", REG_DWORD, {1, 2}},
  };
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueExA(k, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
              ERROR_SUCCESS)
        << c.name;
  RegCloseKey(k);

  // What another process reads: the file alone.
  std::string file = m_prefix.read(m_prefix.path().string() + "/registry.reg");
  EXPECT_EQ(file.rfind("REGEDIT4\r\n", 0), 0u);
  EXPECT_NE(file.find("\"sz\"=\"C:\\\\Program Files\\\\Dalvigne Multim\xe9" "dia\\\\\"\r\n"), std::string::npos);
  EXPECT_NE(file.find("\"dword\"=dword:12345678\r\n"), std::string::npos);
  EXPECT_NE(file.find("\"expand\"=hex(2):25,54,45,4d,50,25,5c,78,00\r\n"), std::string::npos);

  // Rewrite the file byte for byte as it is (a new inode): everything reads back.
  std::filesystem::remove(m_prefix.path() / "registry.reg");
  m_prefix.write(m_prefix.path().string() + "/registry.reg", file);
  HKEY r = nullptr;
  ASSERT_EQ(open(HKEY_CURRENT_USER, "SOFTWARE\\TYPES", KEY_READ, &r), ERROR_SUCCESS);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE buf[64];
    DWORD cb = sizeof buf, type = 99;
    ASSERT_EQ(RegQueryValueExA(r, c.name, nullptr, &type, buf, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(std::vector<BYTE>(buf, buf + cb), c.data);
  }
  RegCloseKey(r);
}

TEST_F(WinReg, QueryValueBufferSemantics) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Buf");
  ASSERT_EQ(set_sz(k, "s", "abcd"), ERROR_SUCCESS);  // 5 bytes with the NUL
  ASSERT_EQ(set_dword(k, "d", 7), ERROR_SUCCESS);

  struct Case {
    const char* name;
    bool withData;
    DWORD cbIn;
    LONG result;
    DWORD cbOut;
  } cases[] = {
      {"s", false, 0, ERROR_SUCCESS, 5},     // size query
      {"s", true, 5, ERROR_SUCCESS, 5},      // exact
      {"s", true, 100, ERROR_SUCCESS, 5},    // larger
      {"s", true, 4, ERROR_MORE_DATA, 5},    // one short: the NUL counts
      {"s", true, 0, ERROR_MORE_DATA, 5},
      {"d", true, 3, ERROR_MORE_DATA, 4},
      {"d", true, 4, ERROR_SUCCESS, 4},
      {"missing", true, 100, ERROR_FILE_NOT_FOUND, 100},
      {"missing", false, 0, ERROR_FILE_NOT_FOUND, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.cbIn));
    BYTE buf[128];
    std::memset(buf, 0xcc, sizeof buf);
    DWORD cb = c.cbIn, type = 0;
    EXPECT_EQ(RegQueryValueExA(k, c.name, nullptr, &type, c.withData ? buf : nullptr, &cb), c.result);
    EXPECT_EQ(cb, c.cbOut);
    if (c.result != ERROR_FILE_NOT_FOUND) {
      EXPECT_EQ(type, std::string(c.name) == "s" ? REG_SZ : REG_DWORD);
    }
    if (c.result == ERROR_MORE_DATA) {
      EXPECT_EQ(buf[0], 0xcc);  // nothing copied
    }
  }
  // Existence test without type or size; bad parameters.
  EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  BYTE b[8];
  EXPECT_EQ(RegQueryValueExA(k, "s", nullptr, nullptr, b, nullptr), ERROR_INVALID_PARAMETER);
  DWORD reserved = 0, cb = sizeof b;
  EXPECT_EQ(RegQueryValueExA(k, "s", &reserved, nullptr, b, &cb), ERROR_INVALID_PARAMETER);
  // The default value of a key that has none.
  EXPECT_EQ(RegQueryValueExA(k, nullptr, nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegSetValueExA(k, "x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
  RegCloseKey(k);
}

TEST_F(WinReg, Enumeration) {
  HKEY k = create(HKEY_USERS, "E");
  for (const char* sub : {"zeta", "Alpha", "beta", "Émile", "Omega"}) RegCloseKey(create(k, sub));
  ASSERT_EQ(set_sz(k, "second", "2"), ERROR_SUCCESS);
  ASSERT_EQ(set_dword(k, "First", 1), ERROR_SUCCESS);
  ASSERT_EQ(set_sz(k, nullptr, "default"), ERROR_SUCCESS);

  std::vector<std::string> keys;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD cch = sizeof name;
    FILETIME ft{};
    LONG rc = RegEnumKeyExA(k, i, name, &cch, nullptr, nullptr, nullptr, &ft);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    EXPECT_EQ(cch, std::strlen(name));
    EXPECT_NE(ft.dwHighDateTime, 0u);
    keys.push_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "Omega", "zeta", "Émile"}));
  // Keys made and deleted after a listing take their places in the next one.
  RegCloseKey(create(k, "Delta"));
  ASSERT_EQ(RegDeleteKeyA(k, "beta"), ERROR_SUCCESS);
  keys.clear();
  for (DWORD i = 0;; ++i) {
    DWORD cch = sizeof name;
    if (RegEnumKeyExA(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    keys.push_back(name);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "Delta", "Omega", "zeta", "Émile"}));
  RegCloseKey(create(k, "beta"));
  ASSERT_EQ(RegDeleteKeyA(k, "Delta"), ERROR_SUCCESS);

  // Name buffers: the NUL must fit; the size is left alone when it does not.
  DWORD cch = 5;  // "Alpha" needs 6
  EXPECT_EQ(RegEnumKeyExA(k, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(cch, 5u);
  EXPECT_EQ(RegEnumKeyA(k, 0, name, 5), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyA(k, 0, name, 6), ERROR_SUCCESS);
  EXPECT_EQ(RegEnumKeyA(k, 5, name, sizeof name), ERROR_NO_MORE_ITEMS);

  // Values in creation order, the default one with an empty name.
  std::vector<std::string> values;
  for (DWORD i = 0;; ++i) {
    DWORD cchName = sizeof name, type = 0;
    BYTE data[16];
    DWORD cb = sizeof data;
    LONG rc = RegEnumValueA(k, i, name, &cchName, nullptr, &type, data, &cb);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS);
    values.push_back(std::string(name) + ":" + std::to_string(type) + ":" + std::to_string(cb));
  }
  EXPECT_EQ(values, (std::vector<std::string>{"second:1:2", "First:4:4", ":1:8"}));
  DWORD cchName = 6, cb = 1;  // "second" needs 7
  EXPECT_EQ(RegEnumValueA(k, 0, name, &cchName, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  cchName = sizeof name;
  BYTE small[1];
  EXPECT_EQ(RegEnumValueA(k, 0, name, &cchName, nullptr, nullptr, small, &cb), ERROR_MORE_DATA);
  EXPECT_EQ(cb, 2u);
  EXPECT_STREQ(name, "second");

  DWORD subKeys = 0, maxSub = 0, nValues = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &nValues, &maxName, &maxData,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 5u);
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(nValues, 3u);
  EXPECT_EQ(maxName, 6u);
  EXPECT_EQ(maxData, 8u);
  RegCloseKey(k);
}

TEST_F(WinReg, ManySubKeysAreListedByIndexInOrder) {
  // 20,000 sub-keys written straight into the file, listed by index in
  // order (bench/registry_enum times the listing up to 99,000 sub-keys).
  const int n = 20000;
  std::string file = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Many]\r\n";
  char name[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(name, sizeof name, "k%06d", i);
    file += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Many\\";
    file += name;
    file += "]\r\n";
  }
  m_prefix.write(m_prefix.path().string() + "/registry.reg", file);
  HKEY k = nullptr;
  ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Many", KEY_READ, &k), ERROR_SUCCESS);
  char got[32];
  int listed = 0;
  for (DWORD i = 0;; ++i) {
    DWORD cch = sizeof got;
    const LONG rc = RegEnumKeyExA(k, i, got, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(rc, ERROR_SUCCESS) << i;
    std::snprintf(name, sizeof name, "k%06d", static_cast<int>(i));
    ASSERT_STREQ(got, name);
    ++listed;
  }
  EXPECT_EQ(listed, n);
  RegCloseKey(k);
}

TEST_F(WinReg, AccessMasksAreEnforced) {
  HKEY setup = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical");
  ASSERT_EQ(set_dword(setup, "MaxSize", 0), ERROR_SUCCESS);
  RegCloseKey(create(setup, "probe"));
  RegCloseKey(setup);
  struct Case {
    REGSAM sam;
    LONG query, set, enumerate, createSub;
  } cases[] = {
      {KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
      {KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {0x2001F, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
      {KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
      {KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {KEY_SET_VALUE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {GENERIC_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sam);
    HKEY k = nullptr;
    ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", c.sam, &k), ERROR_SUCCESS);
    EXPECT_EQ(set_dword(k, "MaxSize", 1), c.set);
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueExA(k, "MaxSize", nullptr, nullptr, nullptr, &cb), c.query);
    char name[64];
    EXPECT_EQ(RegEnumKeyA(k, 0, name, sizeof name), c.enumerate);
    HKEY sub = nullptr;
    std::string subName = "new" + std::to_string(n++);
    EXPECT_EQ(RegCreateKeyExA(k, subName.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), c.createSub);
    if (sub) RegCloseKey(sub);
    RegCloseKey(k);
  }
}

TEST_F(WinReg, ReadOnlyHKLMActsLikeAnOrdinaryUser) {
  HKEY k = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared");
  ASSERT_EQ(set_dword(k, "RegisterDLL3", 1), ERROR_SUCCESS);
  qv::settings::set_override("ReadOnlyHKLM", "1");

  // A handle opened for writing before keeps its rights but HKLM refuses writes.
  EXPECT_EQ(set_dword(k, "RegisterDLL3", 0), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValueA(k, "RegisterDLL3"), ERROR_ACCESS_DENIED);
  RegCloseKey(k);

  HKEY r = nullptr;
  EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", 0x2001F, &r), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", KEY_ALL_ACCESS, &r),
            ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", KEY_READ, &r), ERROR_SUCCESS);
  DWORD v = 0, cb = sizeof v;
  EXPECT_EQ(RegQueryValueExA(r, "RegisterDLL3", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  RegCloseKey(r);

  DWORD disp = 0;
  HKEY c = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\New", 0, nullptr, 0, KEY_READ, nullptr, &c, &disp),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", 0, nullptr, 0, KEY_READ, nullptr, &c,
                            &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(c);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", 0, nullptr, 0, 0x2001F, nullptr, &c,
                            nullptr),
            ERROR_ACCESS_DENIED);
  // RegOpenKey asks for what the key allows: reading.
  ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", &r), ERROR_SUCCESS);
  EXPECT_EQ(set_dword(r, "x", 1), ERROR_ACCESS_DENIED);
  RegCloseKey(r);
  EXPECT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other", &r), ERROR_ACCESS_DENIED);

  EXPECT_EQ(set_dword(HKEY_LOCAL_MACHINE, "x", 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(set_sz(HKEY_CLASSES_ROOT, nullptr, "x"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing"), ERROR_FILE_NOT_FOUND);

  // The user's own hive stays writable.
  HKEY u = create(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
  EXPECT_EQ(set_sz(u, "Desktop", "C:\\Bureau"), ERROR_SUCCESS);
  RegCloseKey(u);

  qv::settings::clear_override("ReadOnlyHKLM");
  ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", 0x2001F, &r), ERROR_SUCCESS);
  RegCloseKey(r);
}

TEST_F(WinReg, ClassesRootIsAViewOfMachineClasses) {
  // Before SOFTWARE\Classes exists, HKCR is there and empty.
  char name[64];
  EXPECT_EQ(RegEnumKeyA(HKEY_CLASSES_ROOT, 0, name, sizeof name), ERROR_NO_MORE_ITEMS);
  HKEY clsid = create(HKEY_CLASSES_ROOT, "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32");
  ASSERT_EQ(set_sz(clsid, nullptr, "flash.so"), ERROR_SUCCESS);
  RegCloseKey(clsid);

  HKEY m = nullptr;
  ASSERT_EQ(open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\clsid\\{D27CDB6E-AE6D-11CF-96B8-444553540000}\\InprocServer32",
                 KEY_QUERY_VALUE, &m),
            ERROR_SUCCESS);
  EXPECT_EQ(get_sz(m, ""), "flash.so");
  RegCloseKey(m);

  HKEY prog = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\ShockwaveFlash.ShockwaveFlash\\CLSID");
  ASSERT_EQ(set_sz(prog, "", "{D27CDB6E-AE6D-11cf-96B8-444553540000}"), ERROR_SUCCESS);
  RegCloseKey(prog);
  HKEY c = nullptr;
  ASSERT_EQ(open(HKEY_CLASSES_ROOT, "ShockwaveFlash.ShockwaveFlash\\CLSID", KEY_QUERY_VALUE, &c), ERROR_SUCCESS);
  EXPECT_EQ(get_sz(c, nullptr), "{D27CDB6E-AE6D-11cf-96B8-444553540000}");
  RegCloseKey(c);
  ASSERT_EQ(RegEnumKeyA(HKEY_CLASSES_ROOT, 0, name, sizeof name), ERROR_SUCCESS);
  EXPECT_STREQ(name, "CLSID");
}

TEST_F(WinReg, DeletingKeys) {
  HKEY parent = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix");
  HKEY product = create(parent, "Parlova_FRA_ANG_C\\Sub\\Deep");
  RegCloseKey(product);
  HKEY held = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Parlova_FRA_ANG_C\\Sub", KEY_READ);

  EXPECT_EQ(RegDeleteKeyA(parent, "Parlova_FRA_ANG_C"), ERROR_ACCESS_DENIED);  // has sub-keys
  EXPECT_EQ(RegDeleteKeyA(parent, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(parent, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(parent, "Parlova_FRA_ANG_C\\Sub\\Deep"), ERROR_SUCCESS);
  EXPECT_EQ(SHDeleteKeyA(parent, "parlova_fra_ang_c"), ERROR_SUCCESS);

  // Handles to deleted keys fail, even once a key of that name is back.
  DWORD cb = 0;
  EXPECT_EQ(RegQueryValueExA(held, "x", nullptr, nullptr, nullptr, &cb), ERROR_KEY_DELETED);
  RegCloseKey(create(parent, "Parlova_FRA_ANG_C\\Sub"));
  char name[64];
  EXPECT_EQ(RegEnumKeyA(held, 0, name, sizeof name), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(held), ERROR_SUCCESS);

  // A key with values but no sub-keys goes with RegDeleteKey; then the parent is empty.
  HKEY leaf = create(parent, "Leaf");
  ASSERT_EQ(set_sz(leaf, "v", "1"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(leaf, ""), ERROR_SUCCESS);
  EXPECT_EQ(set_sz(leaf, "v", "2"), ERROR_KEY_DELETED);
  RegCloseKey(leaf);
  EXPECT_EQ(SHDeleteKeyA(parent, "Parlova_FRA_ANG_C"), ERROR_SUCCESS);
  DWORD subKeys = 1, values = 1;
  ASSERT_EQ(RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);
  RegCloseKey(parent);
}

TEST_F(WinReg, HandlesAndBadArguments) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\H");
  // A handle survives a round trip through a LONG (COM arguments carry them).
  LONG asLong = static_cast<LONG>(reinterpret_cast<uintptr_t>(k));
  HKEY back = reinterpret_cast<HKEY>(static_cast<uintptr_t>(static_cast<ULONG>(asLong)));
  EXPECT_EQ(set_sz(back, "v", "1"), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(set_sz(k, "v", "1"), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

  // Predefined keys given as 32-bit values work as well as sign-extended ones.
  HKEY hklm32 = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));
  EXPECT_EQ(set_sz(hklm32, "top", "1"), ERROR_SUCCESS);
  EXPECT_EQ(get_sz(HKEY_LOCAL_MACHINE, "TOP"), "1");

  HKEY r = nullptr;
  EXPECT_EQ(open(HKEY_CURRENT_CONFIG, "x", KEY_READ, &r), ERROR_CALL_NOT_IMPLEMENTED);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "V", 0, nullptr, REG_OPTION_VOLATILE, KEY_READ, nullptr, &r, nullptr),
            ERROR_CALL_NOT_IMPLEMENTED);
  char cls[] = "MyClass";
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "V", 0, cls, 0, KEY_READ, nullptr, &r, nullptr),
            ERROR_CALL_NOT_IMPLEMENTED);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "bad\x01name", 0, nullptr, 0, KEY_READ, nullptr, &r, nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, std::string(256, 'x').c_str(), 0, nullptr, 0, KEY_READ, nullptr, &r,
                            nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(set_sz(HKEY_CURRENT_USER, "line\nbreak", "x"), ERROR_INVALID_PARAMETER);

  // RegOpenKey and RegCreateKey with no sub-key give back the handle passed in.
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, nullptr, &r), ERROR_SUCCESS);
  EXPECT_EQ(r, HKEY_CURRENT_USER);
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Made", &r), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(r), ERROR_SUCCESS);
}

}  // namespace
