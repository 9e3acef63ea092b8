// Damaged compound files fail with STG_E_ errors, never a crash, a hang or a
// large allocation. The same images are regression inputs of the
// compound_file fuzz target (tools/storage_corpus writes them).

#include <gtest/gtest.h>

#include "com/comptr.h"
#include "com/storage.h"
#include "kernel/test_prefix.h"
#include "storage_fixtures.h"

namespace {

using namespace qv::storage_test;
using qv::com::ComPtr;

bool is_storage_error(HRESULT hr) { return FAILED(hr) && HRESULT_FACILITY(hr) == FACILITY_STORAGE; }

bool has_error_entry(const Listing& list) {
  for (const auto& [path, bytes] : list)
    if (std::string(bytes.begin(), bytes.end()).rfind("<error 8003", 0) == 0) return true;
  return false;
}

TEST(StorageDamage, DamagedImagesFailCleanly) {
  for (const Damaged& d : damaged_images()) {
    SCOPED_TRACE(d.name);
    ComPtr<IStorage> stg;
    HRESULT hr = qv::storage::OpenStorageOnMemory(d.bytes.data(), d.bytes.size(), stg.put());
    if (d.open_fails) {
      EXPECT_TRUE(is_storage_error(hr)) << std::hex << hr;
      EXPECT_FALSE(stg);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    // The damaged stream fails to open; the rest stays readable.
    Listing list = list_storage(stg.get());
    EXPECT_TRUE(has_error_entry(list));
    EXPECT_GE(list.size(), 2u);
  }
}

TEST(StorageDamage, SpecificErrors) {
  std::map<std::string, HRESULT> expected{
      {"truncated_header", STG_E_INVALIDHEADER},
      {"bad_sector_shift", STG_E_INVALIDHEADER},
      {"fat_cycle_directory", STG_E_DOCFILECORRUPT},
      {"difat_cycle", STG_E_DOCFILECORRUPT},
      {"huge_fat_count", STG_E_DOCFILECORRUPT},
  };
  for (const Damaged& d : damaged_images()) {
    auto it = expected.find(d.name);
    if (it == expected.end()) continue;
    ComPtr<IStorage> stg;
    EXPECT_EQ(qv::storage::OpenStorageOnMemory(d.bytes.data(), d.bytes.size(), stg.put()), it->second) << d.name;
  }
  const char text[] = "plain text is not a storage";
  ComPtr<IStorage> stg;
  EXPECT_EQ(qv::storage::OpenStorageOnMemory(text, sizeof text, stg.put()), STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(qv::storage::OpenStorageOnMemory(text, 0, stg.put()), STG_E_FILEALREADYEXISTS);
}

TEST(StorageDamage, DamagedFilesFailThroughStgOpenStorage) {
  qv::ScopedTestPrefix prefix;
  for (const Damaged& d : damaged_images()) {
    SCOPED_TRACE(d.name);
    prefix.write("C:\\bad.stg", std::string(d.bytes.begin(), d.bytes.end()));
    ComPtr<IStorage> stg;
    HRESULT hr = StgOpenStorage(u"C:\\bad.stg", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put());
    if (d.open_fails) {
      EXPECT_TRUE(is_storage_error(hr));
    } else {
      ASSERT_EQ(hr, S_OK);
      EXPECT_TRUE(has_error_entry(list_storage(stg.get())));
    }
  }
}

}  // namespace
