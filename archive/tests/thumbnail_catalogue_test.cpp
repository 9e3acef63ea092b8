// CQVThumbnailCatalogue: look-ups through the container kept open, the
// cache file written once, and a catalogue replaced or removed between
// look-ups.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/CQVThumbnailCatalogue.h"
#include "archive/writer/ContainerWriter.h"
#include "kernel/test_prefix.h"

namespace {

constexpr const char* kData = "C:\\data\\";

// An entry: the picture's length and bytes, two 16-bit values, two strings.
std::string Entry(const std::string& picture, const std::string& title, const std::string& media) {
  std::string e;
  qv::archive::PutI32(e, static_cast<int32_t>(picture.size()));
  e += picture;
  e += std::string("\x50\x00\x3C\x00", 4);
  e += static_cast<char>(title.size()) + title;
  e += static_cast<char>(media.size()) + media;
  return e;
}

std::string Catalogue(const std::vector<qv::archive::ContainerStream>& streams) {
  std::string out;
  EXPECT_TRUE(qv::archive::BuildContainer(streams, {}, out));
  return out;
}

TEST(ThumbnailCatalogue, LooksUpThroughTheOpenContainerAndSeesItReplaced) {
  qv::ScopedTestPrefix prefix;
  const std::string path = std::string(kData) + "vignette.cat";
  prefix.write(path, Catalogue({{"7", Entry("JPEG1", "Coeur", "m\\a.bmp")}, {"8", Entry("JPEG22", "Rein", "m\\b.bmp")}}));
  CQVThumbnailCatalogue catalogue;
  CString answer;
  ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
  EXPECT_EQ(std::string(answer), "Coeur|80|60|m\\a.bmp");
  EXPECT_EQ(prefix.read(std::string(kData) + "Cache\\~vignette7.jpg"), "JPEG1");
  ASSERT_TRUE(catalogue.Lookup(kData, 8, answer));
  EXPECT_EQ(std::string(answer), "Rein|80|60|m\\b.bmp");
  EXPECT_FALSE(catalogue.Lookup(kData, 9, answer));

  // A new catalogue in its place: its entries, not the open one's.
  prefix.write(path, Catalogue({{"9", Entry("JPEG333", "Foie", "m\\c.bmp")}}));
  ASSERT_TRUE(catalogue.Lookup(kData, 9, answer));
  EXPECT_EQ(std::string(answer), "Foie|80|60|m\\c.bmp");
  EXPECT_FALSE(catalogue.Lookup(kData, 7, answer));
  // The cached picture stays as written.
  ASSERT_TRUE(catalogue.Lookup(kData, 9, answer));
  EXPECT_EQ(prefix.read(std::string(kData) + "Cache\\~vignette9.jpg"), "JPEG333");

  // Removed, then another data folder.
  std::filesystem::remove(prefix.host(path));
  EXPECT_FALSE(catalogue.Lookup(kData, 9, answer));
  prefix.write("C:\\other\\vignette.cat", Catalogue({{"9", Entry("X", "Autre", "p")}}));
  ASSERT_TRUE(catalogue.Lookup("C:\\other\\", 9, answer));
  EXPECT_EQ(std::string(answer), "Autre|80|60|p");
}

TEST(ThumbnailCatalogue, WritesTheCacheFileAgainWhereverItWasEmptied) {
  qv::ScopedTestPrefix prefix;
  prefix.write(std::string(kData) + "vignette.cat",
               Catalogue({{"7", Entry("JPEG1", "Coeur", "a")}, {"8", Entry("JPEG22", "Rein", "b")}}));
  const std::string cached7 = std::string(kData) + "Cache\\~vignette7.jpg";
  const std::filesystem::path folder = prefix.host(std::string(kData) + "Cache");
  CQVThumbnailCatalogue catalogue;
  CString answer;
  ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
  ASSERT_EQ(prefix.read(cached7), "JPEG1");

  // The file removed from the folder found before: written again.
  std::filesystem::remove(prefix.host(cached7));
  ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
  EXPECT_EQ(prefix.read(cached7), "JPEG1");

  // A file there under another case is the picture: left as it stands.
  prefix.write(std::string(kData) + "Cache\\~VIGNETTE8.JPG", "KEPT");
  ASSERT_TRUE(catalogue.Lookup(kData, 8, answer));
  EXPECT_EQ(prefix.read(std::string(kData) + "Cache\\~vignette8.jpg"), "KEPT");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 2);

  // The whole folder removed, then made again by someone else: written into
  // the new one.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
  EXPECT_EQ(prefix.read(cached7), "JPEG1");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(catalogue.Lookup(kData, 8, answer));
  EXPECT_EQ(prefix.read(std::string(kData) + "Cache\\~vignette8.jpg"), "JPEG22");
  EXPECT_EQ(std::string(answer), "Rein|80|60|b");
}

// A picture asked for again is answered from what its container gave; a
// container written in place or replaced gives its own answers again.
TEST(ThumbnailCatalogue, AnswersAgainOnlyWhatTheContainerStillHolds) {
  enum Change { kWrittenInPlace, kReplacedByRename, kCacheFileRemoved };
  for (Change change : {kWrittenInPlace, kReplacedByRename, kCacheFileRemoved}) {
    SCOPED_TRACE(static_cast<int>(change));
    qv::ScopedTestPrefix prefix;
    const std::string path = std::string(kData) + "vignette.cat";
    const std::string cached = std::string(kData) + "Cache\\~vignette7.jpg";
    prefix.write(path, Catalogue({{"7", Entry("JPEG1", "Coeur", "a")}}));
    CQVThumbnailCatalogue catalogue;
    CString answer;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
      EXPECT_EQ(std::string(answer), "Coeur|80|60|a");
    }
    const std::string other = Catalogue({{"7", Entry("JPEG2", "Rein", "b")}});
    std::string expected = "Rein|80|60|b";
    if (change == kWrittenInPlace) {
      std::ofstream(prefix.host(path), std::ios::binary | std::ios::trunc) << other;
    } else if (change == kReplacedByRename) {
      prefix.write(std::string(kData) + "new.cat", other);
      std::filesystem::rename(prefix.host(std::string(kData) + "new.cat"), prefix.host(path));
    } else {
      std::filesystem::remove(prefix.host(cached));
      expected = "Coeur|80|60|a";
    }
    ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
    EXPECT_EQ(std::string(answer), expected);
    // The file in the cache is the one written first, or written again.
    EXPECT_EQ(prefix.read(cached), "JPEG1");
  }
}

// Another prefix root (the same Windows paths naming other files): its
// catalogue and its cache folder, not the places found under the first.
TEST(ThumbnailCatalogue, AnotherRootIsLookedUpAfresh) {
  CQVThumbnailCatalogue catalogue;
  CString answer;
  const std::string cached = std::string(kData) + "Cache\\~vignette7.jpg";
  qv::ScopedTestPrefix first;
  first.write(std::string(kData) + "vignette.cat", Catalogue({{"7", Entry("JPEG1", "Coeur", "a")}}));
  ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
  {
    qv::ScopedTestPrefix second;
    second.write(std::string(kData) + "vignette.cat", Catalogue({{"7", Entry("OTHER", "Rate", "b")}}));
    ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
    EXPECT_EQ(std::string(answer), "Rate|80|60|b");
    EXPECT_EQ(second.read(cached), "OTHER");
  }
  ASSERT_TRUE(catalogue.Lookup(kData, 7, answer));
  EXPECT_EQ(std::string(answer), "Coeur|80|60|a");
  EXPECT_EQ(first.read(cached), "JPEG1");
}

// The cache folder's changes by other hands between look-ups, each seen:
// entries added under another case, by rename, removed, and the folder
// moved away with another put in its place.
TEST(ThumbnailCatalogue, FollowsTheCacheFolderAsOthersChangeIt) {
  qv::ScopedTestPrefix prefix;
  std::vector<qv::archive::ContainerStream> streams;
  for (int id = 1; id <= 6; ++id) streams.push_back({std::to_string(id), Entry("JPEG" + std::to_string(id), "T", "m")});
  prefix.write(std::string(kData) + "vignette.cat", Catalogue(streams));
  const std::filesystem::path folder = prefix.host(std::string(kData) + "Cache");
  auto cached = [&](int id) { return std::string(kData) + "Cache\\~vignette" + std::to_string(id) + ".jpg"; };
  CQVThumbnailCatalogue catalogue;
  CString answer;
  // Listed from the second picture on.
  ASSERT_TRUE(catalogue.Lookup(kData, 1, answer));
  ASSERT_TRUE(catalogue.Lookup(kData, 2, answer));

  // Put there under another case, directly or by rename: kept as it stands.
  prefix.write(std::string(kData) + "Cache\\~Vignette3.JPG", "KEPT3");
  prefix.write(std::string(kData) + "elsewhere.jpg", "KEPT4");
  std::filesystem::rename(prefix.host(std::string(kData) + "elsewhere.jpg"), folder / "~VIGNETTE4.jpg");
  ASSERT_TRUE(catalogue.Lookup(kData, 3, answer));
  ASSERT_TRUE(catalogue.Lookup(kData, 4, answer));
  EXPECT_EQ(prefix.read(cached(3)), "KEPT3");
  EXPECT_EQ(prefix.read(cached(4)), "KEPT4");

  // Removed, or moved out: written again.
  std::filesystem::remove(folder / "~vignette1.jpg");
  std::filesystem::rename(folder / "~vignette2.jpg", folder.parent_path() / "moved.jpg");
  ASSERT_TRUE(catalogue.Lookup(kData, 1, answer));
  ASSERT_TRUE(catalogue.Lookup(kData, 2, answer));
  EXPECT_EQ(prefix.read(cached(1)), "JPEG1");
  EXPECT_EQ(prefix.read(cached(2)), "JPEG2");

  // The folder moved away and another made in its place with a picture of
  // its own: that folder's picture stands, the others are written into it.
  std::filesystem::rename(folder, folder.parent_path() / "OldCache");
  std::filesystem::create_directories(folder);
  prefix.write(cached(5), "KEPT5");
  ASSERT_TRUE(catalogue.Lookup(kData, 5, answer));
  ASSERT_TRUE(catalogue.Lookup(kData, 6, answer));
  ASSERT_TRUE(catalogue.Lookup(kData, 1, answer));
  EXPECT_EQ(prefix.read(cached(5)), "KEPT5");
  EXPECT_EQ(prefix.read(cached(6)), "JPEG6");
  EXPECT_EQ(prefix.read(cached(1)), "JPEG1");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 3);

  // The folder removed: made again with the next picture and followed from
  // then on without being read; a picture another writer puts there under
  // another case stands.
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(catalogue.Lookup(kData, 2, answer));
  EXPECT_EQ(prefix.read(cached(2)), "JPEG2");
  prefix.write(std::string(kData) + "Cache\\~VIGNETTE3.JPG", "KEPT3B");
  ASSERT_TRUE(catalogue.Lookup(kData, 3, answer));
  ASSERT_TRUE(catalogue.Lookup(kData, 4, answer));
  EXPECT_EQ(prefix.read(cached(3)), "KEPT3B");
  EXPECT_EQ(prefix.read(cached(4)), "JPEG4");
  entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 3);
}

// The container replaced on its way between look-ups, each seen: renamed
// into place, its folder moved away and another put in its place, a folder
// above it renamed and back, written in place.
TEST(ThumbnailCatalogue, SeesTheContainerReplacedAnywhereOnItsWay) {
  namespace fs = std::filesystem;
  qv::ScopedTestPrefix prefix;
  const std::string data = "C:\\base\\data\\";
  const std::string path = data + "vignette.cat";
  auto catalogue_with = [&](const std::string& title) {
    return Catalogue({{"7", Entry("JPEG", title, "m")}});
  };
  prefix.write(path, catalogue_with("Un"));
  CQVThumbnailCatalogue catalogue;
  CString answer;
  auto title = [&] {
    answer.Empty();
    EXPECT_TRUE(catalogue.Lookup(data.c_str(), 7, answer));
    return std::string(answer).substr(0, std::string(answer).find('|'));
  };
  EXPECT_EQ(title(), "Un");
  EXPECT_EQ(title(), "Un");

  prefix.write("C:\\base\\new.cat", catalogue_with("Deux"));
  fs::rename(prefix.host("C:\\base\\new.cat"), prefix.host(path));
  EXPECT_EQ(title(), "Deux");

  const fs::path folder = prefix.host("C:\\base\\data");
  fs::rename(folder, folder.parent_path() / "old");
  prefix.write(path, catalogue_with("Trois"));
  EXPECT_EQ(title(), "Trois");

  const fs::path base = prefix.host("C:\\base");
  fs::rename(base, base.parent_path() / "away");
  prefix.write(path, catalogue_with("Quatre"));
  EXPECT_EQ(title(), "Quatre");
  fs::remove_all(base);
  fs::rename(base.parent_path() / "away", base);
  EXPECT_EQ(title(), "Trois");

  prefix.write(path, catalogue_with("Cinq"));
  EXPECT_EQ(title(), "Cinq");

  // The folder a link on the way leads to changed: the folders it led to
  // and leads to are left as they stand.
  prefix.write("C:\\elsewhere\\one\\vignette.cat", catalogue_with("Six"));
  prefix.write("C:\\elsewhere\\two\\vignette.cat", catalogue_with("Sept"));
  fs::remove_all(folder);
  fs::create_directory_symlink(prefix.host("C:\\elsewhere\\one"), folder);
  EXPECT_EQ(title(), "Six");
  fs::create_directory_symlink(prefix.host("C:\\elsewhere\\two"), base / "link");
  fs::rename(base / "link", folder);
  EXPECT_EQ(title(), "Sept");
}

}  // namespace
