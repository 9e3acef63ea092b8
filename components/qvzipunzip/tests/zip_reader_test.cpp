// The zip reader on data from our packer and from Debian's `zip` program, and
// on damaged data.

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "kernel/test_prefix.h"
#include "zip_reader.h"
#include "zip_writer.h"

namespace {

using qv::zip::Status;
namespace fs = std::filesystem;

constexpr size_t kBig = size_t{64} << 20;

std::vector<uint8_t> noise(uint32_t seed, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1103515245u + 12345;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}

std::vector<uint8_t> text(size_t n) {
  static const char words[] = "anatomie coeur poumon foie rein cerveau ";
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(words[(i * 7 + i / 13) % (sizeof words - 1)]);
  return v;
}

std::vector<uint8_t> pack(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(qv::zip::pack_one("file.bin", data.data(), data.size(), {}, out));
  return out;
}

Status unzip(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, size_t max = kBig) {
  return qv::zip::unzip_first(in.data(), in.size(), max, out);
}

std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void put32(std::vector<uint8_t>& v, size_t off, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[off + i] = static_cast<uint8_t>(x >> (8 * i));
}

TEST(ZipReader, UnpacksWhatThePackerWrites) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{1000}, size_t{100000}}) {
    for (const auto& data : {noise(static_cast<uint32_t>(n), n), text(n)}) {
      std::vector<uint8_t> out;
      ASSERT_EQ(unzip(pack(data), out), Status::Ok) << n;
      EXPECT_EQ(out, data);
    }
  }
}

// Runs a shell command line in a fresh folder holding `input` as "in.txt" and
// returns the bytes of "out.zip".
class ZipProgram : public ::testing::Test {
 protected:
  std::vector<uint8_t> run(const std::string& command, const std::vector<uint8_t>& input) {
    fs::path dir = prefix.path() / "zip";
    fs::create_directories(dir);
    fs::remove(dir / "out.zip");
    std::ofstream(dir / "in.txt", std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    std::string line = "cd '" + dir.string() + "' && " + command + " 2>/dev/null";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return read_file(dir / "out.zip");
  }
  qv::ScopedTestPrefix prefix;
};

TEST_F(ZipProgram, UnpacksWhatZipWrites) {
  const auto data = text(50000);
  struct Case {
    const char* what;
    const char* command;
  } cases[] = {
      {"deflated", "zip -q out.zip in.txt"},
      {"stored", "zip -q -0 out.zip in.txt"},
      {"from a pipe: Zip64 sizes in the local header", "cat in.txt | zip -q out.zip -"},
      {"to a pipe: sizes after the data (flag bit 3)", "zip -q - in.txt | cat > out.zip"},
      {"pipe to pipe: Zip64 data descriptor", "cat in.txt | zip -q - - | cat > out.zip"},
      {"maximum compression", "zip -q -9 out.zip in.txt"},
  };
  for (const auto& c : cases) {
    auto zipped = run(c.command, data);
    ASSERT_FALSE(zipped.empty()) << c.what;
    std::vector<uint8_t> out;
    EXPECT_EQ(unzip(zipped, out), Status::Ok) << c.what;
    EXPECT_EQ(out, data) << c.what;
  }
}

TEST_F(ZipProgram, EmptyFile) {
  auto zipped = run("zip -q out.zip in.txt", {});
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_EQ(unzip(zipped, out), Status::Ok);
  EXPECT_TRUE(out.empty());
}

TEST_F(ZipProgram, DataDescriptorWithoutCentralDirectory) {
  // Cut the archive right after the first entry's data descriptor: the sizes
  // come from the descriptor alone.
  const auto data = text(30000);
  for (const char* command : {"zip -q - in.txt | cat > out.zip", "cat in.txt | zip -q - - | cat > out.zip"}) {
    auto zipped = run(command, data);
    size_t cd = 0;
    for (size_t i = 0; i + 4 <= zipped.size(); ++i)
      if (zipped[i] == 'P' && zipped[i + 1] == 'K' && zipped[i + 2] == 1 && zipped[i + 3] == 2) {
        cd = i;
        break;
      }
    ASSERT_GT(cd, 0u);
    zipped.resize(cd);
    std::vector<uint8_t> out;
    EXPECT_EQ(unzip(zipped, out), Status::Ok) << command;
    EXPECT_EQ(out, data) << command;
  }
}

TEST(ZipReader, RefusesDamagedData) {
  const auto data = text(20000);
  const auto good = pack(data);
  const size_t dataStart = 30 + 8;  // "file.bin"
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Status want;
  };
  std::vector<Case> cases;
  auto with = [&](const char* what, Status want, auto change) {
    auto b = good;
    change(b);
    cases.push_back({what, std::move(b), want});
  };
  with("bad CRC", Status::Damaged, [](auto& b) { b[14] ^= 0x01; });
  with("changed data", Status::Damaged, [&](auto& b) { b[dataStart + 100] ^= 0x40; });
  with("truncated data", Status::Damaged, [&](auto& b) { b.resize(dataStart + (b[18] | b[19] << 8) / 2); });
  with("truncated header", Status::Damaged, [](auto& b) { b.resize(20); });
  with("name past the end", Status::Damaged, [](auto& b) {
    b.resize(40);
    b[26] = 0xFF;
    b[27] = 0xFF;
  });
  with("wrong signature", Status::NotZip, [](auto& b) { b[2] = 5; });
  with("method 12", Status::Unsupported, [](auto& b) { b[8] = 12; });
  with("encrypted", Status::Unsupported, [](auto& b) { b[6] |= 1; });
  with("declared size too small", Status::Damaged, [](auto& b) { put32(b, 22, 19999); });
  with("declared size too large", Status::Damaged, [](auto& b) { put32(b, 22, 20001); });
  with("declared size beyond any deflate ratio", Status::Damaged, [](auto& b) { put32(b, 22, 0x7FFFFFFF); });
  with("compressed size past the end", Status::Damaged, [](auto& b) { put32(b, 18, 0x00FFFFFF); });
  with("stored sizes disagree", Status::Damaged, [](auto& b) {
    b[8] = 0;
    put32(b, 18, 100);
  });
  with("bit 3 without directory or descriptor", Status::Damaged, [&](auto& b) {
    b[6] |= 8;
    b.resize(b.size() - 22);  // no end record: the directory cannot be found
  });
  with("stored, bit 3, no directory", Status::Damaged, [&](auto& b) {
    b[6] |= 8;
    b[8] = 0;
    b.resize(b.size() - 22);
  });
  cases.push_back({"empty", {}, Status::NotZip});
  cases.push_back({"PK alone", {'P', 'K'}, Status::NotZip});
  for (const auto& c : cases) {
    std::vector<uint8_t> out{9};
    EXPECT_EQ(unzip(c.bytes, out), c.want) << c.what;
    EXPECT_TRUE(out.empty()) << c.what;
  }
}

TEST(ZipReader, OutputIsBounded) {
  std::vector<uint8_t> zeros(8 << 20);
  auto zipped = pack(zeros);
  EXPECT_LT(zipped.size(), 20000u);
  std::vector<uint8_t> out;
  EXPECT_EQ(unzip(zipped, out, 1 << 20), Status::TooLarge);
  EXPECT_TRUE(out.empty());
  // With the sizes left to a descriptor that is not there, inflating stops
  // at the bound too.
  zipped[6] |= 8;
  zipped.resize(zipped.size() - 22);
  EXPECT_EQ(unzip(zipped, out, 1 << 20), Status::TooLarge);
  EXPECT_EQ(unzip(zipped, out, 16 << 20), Status::Damaged);  // inflates, then finds no descriptor
}

}  // namespace
