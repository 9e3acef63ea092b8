// libgsf as an independent reader and writer of compound files: it reads
// what we write and we read what it writes, with small and large streams,
// nested storages and a storage of more than 100 elements.

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "base/codepage.h"
#include "com/comptr.h"
#include "com/storage.h"
#include "kernel/test_prefix.h"
#include "storage_fixtures.h"

namespace {

using namespace qv::storage_test;
using qv::com::ComPtr;
namespace fs = std::filesystem;

const std::vector<uint8_t> kStorageMark{'<', 's', 't', 'o', 'r', 'a', 'g', 'e', '>'};

void gsf_list(GsfInfile* dir, const std::string& prefix, Listing& out) {
  int n = gsf_infile_num_children(dir);
  for (int i = 0; i < n; ++i) {
    std::string path = prefix + gsf_infile_name_by_index(dir, i);
    GsfInput* child = gsf_infile_child_by_index(dir, i);
    ASSERT_NE(child, nullptr) << path;
    if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
      out[path] = kStorageMark;
      gsf_list(GSF_INFILE(child), path + "/", out);
    } else {
      std::vector<uint8_t> bytes(static_cast<size_t>(gsf_input_size(child)));
      if (!bytes.empty()) {
        ASSERT_NE(gsf_input_read(child, bytes.size(), bytes.data()), nullptr) << path;
      }
      out[path] = std::move(bytes);
    }
    g_object_unref(child);
  }
}

Listing gsf_read(const fs::path& file) {
  Listing out;
  GError* err = nullptr;
  GsfInput* input = gsf_input_stdio_new(file.c_str(), &err);
  EXPECT_NE(input, nullptr);
  if (!input) return out;
  GsfInfile* ole = gsf_infile_msole_new(input, &err);
  EXPECT_NE(ole, nullptr) << (err ? err->message : "");
  if (ole) {
    gsf_list(ole, "", out);
    g_object_unref(ole);
  }
  if (err) g_error_free(err);
  g_object_unref(input);
  return out;
}

void gsf_put(GsfOutfile* dir, const qv::cfb::Node& node) {
  for (const auto& c : node.children) {
    std::string name = qv::utf16_to_utf8(c->name);
    GsfOutput* child = gsf_outfile_new_child(dir, name.c_str(), c->is_storage());
    ASSERT_NE(child, nullptr);
    if (c->is_storage()) {
      gsf_put(GSF_OUTFILE(child), *c);
    } else if (!c->data.empty()) {
      ASSERT_TRUE(gsf_output_write(child, c->data.size(), c->data.data()));
    }
    gsf_output_close(child);
    g_object_unref(child);
  }
}

void gsf_write(const fs::path& file, const qv::cfb::Node& root, unsigned bigBlock) {
  GError* err = nullptr;
  GsfOutput* sink = gsf_output_stdio_new(file.c_str(), &err);
  ASSERT_NE(sink, nullptr);
  GsfOutfile* ole = gsf_outfile_msole_new_full(sink, bigBlock, 64);
  ASSERT_NE(ole, nullptr);
  gsf_put(ole, root);
  gsf_output_close(GSF_OUTPUT(ole));
  g_object_unref(ole);  // closing the compound file closed its sink
  g_object_unref(sink);
}

// Copies a tree into a storage through the interfaces.
void put_tree(IStorage* stg, const qv::cfb::Node& node) {
  for (const auto& c : node.children) {
    if (c->is_storage()) {
      ComPtr<IStorage> sub;
      ASSERT_EQ(stg->CreateStorage(c->name.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, sub.put()), S_OK);
      put_tree(sub.get(), *c);
    } else {
      ComPtr<IStream> stm;
      ASSERT_EQ(stg->CreateStream(c->name.c_str(), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stm.put()), S_OK);
      ULONG n = 0;
      ASSERT_EQ(stm->Write(c->data.data(), static_cast<ULONG>(c->data.size()), &n), S_OK);
    }
  }
}

class StorageGsf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gsf_init(); }
  qv::ScopedTestPrefix prefix;
};

TEST_F(StorageGsf, GsfReadsWhatWeWrite) {
  auto root = sample_tree();
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(u"C:\\ours.stg", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()), S_OK);
    put_tree(stg.get(), *root);
  }
  EXPECT_EQ(gsf_read(prefix.host("C:\\ours.stg")), list_tree(*root));
}

TEST_F(StorageGsf, GsfReadsAFileWeChanged) {
  // Written, reopened, partly rewritten: the second file mixes contents
  // carried over from the first with new ones.
  auto root = sample_tree();
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgCreateDocfile(u"C:\\ours.stg", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stg.put()), S_OK);
    put_tree(stg.get(), *root);
  }
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(u"C:\\ours.stg", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put()),
              S_OK);
    ComPtr<IStream> stm;
    ASSERT_EQ(stg->OpenStream(u"Small", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, stm.put()), S_OK);
    auto more = pattern(77, 6000);
    LARGE_INTEGER end{};
    ASSERT_EQ(stm->Seek(end, STREAM_SEEK_END, nullptr), S_OK);
    ASSERT_EQ(stm->Write(more.data(), static_cast<ULONG>(more.size()), nullptr), S_OK);
    auto& small = root->find(u"Small")->data;
    small.insert(small.end(), more.begin(), more.end());
    ASSERT_EQ(stg->DestroyElement(u"Edge"), S_OK);
    root->erase(root->find(u"Edge").get());
  }
  EXPECT_EQ(gsf_read(prefix.host("C:\\ours.stg")), list_tree(*root));
}

TEST_F(StorageGsf, WeReadWhatGsfWrites) {
  auto root = sample_tree();
  for (unsigned bigBlock : {512u, 4096u}) {
    SCOPED_TRACE(bigBlock);
    fs::path file = prefix.host("C:\\theirs.stg");
    gsf_write(file, *root, bigBlock);
    std::ifstream in(file, std::ios::binary);
    unsigned char header[32];
    in.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(header[30], bigBlock == 512 ? 9 : 12);  // sector shift
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(u"C:\\theirs.stg", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, stg.put()),
              S_OK);
    EXPECT_EQ(list_storage(stg.get()), list_tree(*root));
  }
}

TEST_F(StorageGsf, WeRewriteWhatGsfWrote) {
  auto root = sample_tree();
  fs::path file = prefix.host("C:\\theirs.stg");
  gsf_write(file, *root, 4096);
  {
    ComPtr<IStorage> stg;
    ASSERT_EQ(StgOpenStorage(u"C:\\theirs.stg", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                             stg.put()),
              S_OK);
    ASSERT_EQ(stg->DestroyElement(u"Many"), S_OK);
    root->erase(root->find(u"Many").get());
  }
  EXPECT_EQ(gsf_read(file), list_tree(*root));
}

}  // namespace
