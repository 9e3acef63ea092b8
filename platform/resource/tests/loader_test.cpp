// The loader over a library compiled from testres.rc: FindResource and
// friends, LoadString's buffer rules.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "resource/resource.h"
#include "testres.h"

namespace fs = std::filesystem;

namespace {

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path to = prefix.host("C:\\res\\Test_Res040c.so");
    fs::create_directories(to.parent_path());
    fs::copy_file(QV_TEST_RESOURCE_LIBRARY, to, fs::copy_options::overwrite_existing);
    module = LoadLibraryA("C:\\res\\Test_Res040c.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  qv::ScopedTestPrefix prefix;
  HMODULE module = nullptr;
};

}  // namespace

TEST_F(Loader, FindLoadLockSize) {
  HRSRC r = FindResourceA(module, MAKEINTRESOURCE(IDD_SMALL), RT_DIALOG);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCE(IDD_SMALL), RT_DIALOG), r);  // the same handle again
  EXPECT_EQ(FindResourceA(module, "#136", RT_DIALOG), r);
  HGLOBAL g = LoadResource(module, r);
  ASSERT_NE(g, nullptr);
  auto* p = static_cast<const uint8_t*>(LockResource(g));
  DWORD size = SizeofResource(module, r);
  ASSERT_GT(size, 26u);
  auto t = qv::resource::parse_dialog_template(std::span(p, size));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->title, "Petit");
  EXPECT_FALSE(FreeResource(g));
  EXPECT_EQ(FindResourceExA(module, RT_DIALOG, MAKEINTRESOURCE(IDD_SMALL), MAKELANGID(LANG_FRENCH, 1)), r);
  // A handle is checked against its module.
  EXPECT_EQ(LoadResource(GetModuleHandleA(nullptr), r), nullptr);
  EXPECT_EQ(SizeofResource(module, reinterpret_cast<HRSRC>(uintptr_t{12345})), 0u);
}

TEST_F(Loader, MissingResourcesAndErrors) {
  SetLastError(0);
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCE(999), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCE(1), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // The program itself carries no resources.
  EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCE(IDD_SMALL), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  EXPECT_EQ(FindResourceA(module, nullptr, RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Loader, NamedResources) {
  auto m = qv::resource::load_menu(module, "Named");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->items.size(), 1u);
  EXPECT_EQ(m->items[0].text, "Un");
  EXPECT_NE(FindResourceA(module, "NAMED", RT_MENU), nullptr);
}

TEST_F(Loader, LoadStringBufferRules) {
  char buf[64];
  EXPECT_EQ(LoadStringA(module, IDS_HELLO, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "Bonjour");
  // Cut to cchBufferMax - 1 characters and terminated.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(LoadStringA(module, IDS_HELLO, buf, 4), 3);
  EXPECT_STREQ(buf, "Bon");
  EXPECT_EQ(buf[4], 'x');
  EXPECT_EQ(LoadStringA(module, IDS_HELLO, buf, 1), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadStringA(module, IDS_HELLO, buf, 0), 0);
  EXPECT_EQ(LoadStringA(module, IDS_HELLO, nullptr, 10), 0);
  // cp1252 out of the UTF-16 table.
  EXPECT_EQ(LoadStringA(module, IDS_ACCENTS, buf, sizeof buf), 16);
  EXPECT_STREQ(buf, "Éléphant à l'été");
  EXPECT_EQ(LoadStringA(module, IDS_ESCAPES, buf, sizeof buf), 9);
  EXPECT_STREQ(buf, "a\tb\nc \"q\"");
  EXPECT_EQ(LoadStringA(module, 65535, buf, sizeof buf), 4);
  // Missing: in a block that exists, in one that does not, and empty.
  strcpy(buf, "old");
  EXPECT_EQ(LoadStringA(module, 2, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(LoadStringA(module, 5000, buf, sizeof buf), 0);
  EXPECT_EQ(LoadStringA(module, IDS_EMPTY, buf, sizeof buf), 0);
  EXPECT_EQ(LoadStringA(module, 70000, buf, sizeof buf), 0);
}

TEST_F(Loader, DialogMenuAcceleratorLookups) {
  auto d = qv::resource::load_dialog(module, MAKEINTRESOURCE(IDD_SMALL));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->extended);
  EXPECT_EQ(d->face, "MS Sans Serif");
  ASSERT_EQ(d->items.size(), 2u);
  EXPECT_EQ(d->items[1].id, 2u);
  EXPECT_EQ(d->items[1].title.text, "Annuler");

  auto m = qv::resource::load_menu(module, MAKEINTRESOURCE(IDR_MENU));
  ASSERT_TRUE(m);
  ASSERT_EQ(m->items.size(), 1u);
  ASSERT_EQ(m->items[0].children.size(), 3u);
  EXPECT_TRUE(m->items[0].children[1].is_separator());
  EXPECT_EQ(m->items[0].children[2].flags, qv::resource::kMenuGrayed);

  auto a = qv::resource::load_accelerators(module, MAKEINTRESOURCE(IDR_ACCEL));
  ASSERT_TRUE(a);
  ASSERT_EQ(a->size(), 2u);
  EXPECT_EQ((*a)[0], (qv::resource::Accelerator{0x09, 'C', 100}));
  EXPECT_EQ((*a)[1], (qv::resource::Accelerator{0x01, 0x70, 101}));
  EXPECT_FALSE(qv::resource::load_menu(module, MAKEINTRESOURCE(IDD_SMALL)));
}

TEST_F(Loader, IconsCursorsBitmaps) {
  auto icon = qv::resource::load_icon_group(module, MAKEINTRESOURCE(IDI_TWO), false);
  ASSERT_TRUE(icon);
  ASSERT_EQ(icon->size(), 2u);
  EXPECT_EQ((*icon)[0].entry.width, 16);
  EXPECT_EQ((*icon)[1].entry.width, 32);
  EXPECT_EQ((*icon)[1].bits.size(), (*icon)[1].entry.bytes);
  EXPECT_EQ((*icon)[1].bits[0], 40);  // BITMAPINFOHEADER

  auto cursor = qv::resource::load_icon_group(module, MAKEINTRESOURCE(IDC_ARROWCUR), true);
  ASSERT_TRUE(cursor);
  ASSERT_EQ(cursor->size(), 1u);
  EXPECT_EQ((*cursor)[0].hotspot_x, 3);
  EXPECT_EQ((*cursor)[0].hotspot_y, 7);
  EXPECT_EQ((*cursor)[0].entry.height, 32);  // XOR and AND masks
  EXPECT_EQ((*cursor)[0].entry.bit_count, 1);
  EXPECT_EQ((*cursor)[0].bits[0], 40);

  auto bmp = qv::resource::find_bitmap(module, MAKEINTRESOURCE(IDB_TINY));
  ASSERT_EQ(bmp.size(), 40u + 16u);
  EXPECT_EQ(bmp[0], 40);
}

TEST_F(Loader, UnloadedModuleFails) {
  HRSRC r = FindResourceA(module, MAKEINTRESOURCE(IDD_SMALL), RT_DIALOG);
  ASSERT_NE(r, nullptr);
  HMODULE m = module;
  FreeLibrary(module);
  module = nullptr;
  EXPECT_EQ(LoadResource(m, r), nullptr);
  char buf[8];
  EXPECT_EQ(LoadStringA(m, IDS_HELLO, buf, sizeof buf), 0);
}

TEST_F(Loader, DataFileModulesHaveNoResources) {
  HMODULE data = LoadLibraryExA("C:\\res\\Test_Res040c.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  // Loaded as code already: the same module, with resources.
  EXPECT_NE(FindResourceA(data, MAKEINTRESOURCE(IDD_SMALL), RT_DIALOG), nullptr);
  FreeLibrary(data);
}

// A library freed and another loaded in its place, under the same name (so
// often the same handle slot and address): its own strings are read, never
// those of the container read before.
TEST_F(Loader, AReloadedModuleIsReadAfresh) {
  const fs::path host = prefix.host("C:\\res\\Swap.so");
  auto place = [&](const char* from) {
    fs::remove(host);
    fs::copy_file(from, host);
    HMODULE m = LoadLibraryA("C:\\res\\Swap.dll");
    EXPECT_NE(m, nullptr) << GetLastError();
    return m;
  };
  auto first_string = [](HMODULE m) {
    char buf[64] = {};
    return LoadStringA(m, 1, buf, sizeof buf) > 0 ? std::string(buf) : std::string("(none)");
  };
  for (int round = 0; round < 3; ++round) {
    HMODULE m = place(QV_TEST_RESOURCE_LIBRARY);
    EXPECT_EQ(first_string(m), "Bonjour");
    EXPECT_EQ(first_string(m), "Bonjour");  // read again from what was kept
    EXPECT_NE(FindResourceA(m, MAKEINTRESOURCE(IDD_SMALL), RT_DIALOG), nullptr);
    FreeLibrary(m);
    char buf[8];
    EXPECT_EQ(LoadStringA(m, 1, buf, sizeof buf), 0);  // the freed handle reads nothing
    m = place(QV_TEST_VERSION_LIBRARY);
    EXPECT_EQ(first_string(m), "Installation du Vocalys");
    SetLastError(0);
    EXPECT_EQ(FindResourceA(m, MAKEINTRESOURCE(IDD_SMALL), RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    FreeLibrary(m);
  }
}
