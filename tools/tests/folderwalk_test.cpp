// The folder walks UtilDalvigne and Permfix share: what a deletion keeps,
// and that the guard stops a walk at a link.

#include <gtest/gtest.h>

#include <filesystem>

#include "folderwalk/QVFolderWalk.h"
#include "kernel/test_prefix.h"
#include "kernel/winbase.h"

namespace fs = std::filesystem;

namespace qv::tools::test {
namespace {

using qv::folderwalk::DotFolders;

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

TEST(FolderWalk, DeletionKeepsDotFoldersOnlyWhenAsked) {
  for (DotFolders dots : {DotFolders::Keep, DotFolders::Delete}) {
    const bool keep = dots == DotFolders::Keep;
    SCOPED_TRACE(keep ? "keep" : "delete");
    qv::ScopedTestPrefix prefix;
    prefix.write("C:\\Work\\a.txt", "x");
    prefix.write("C:\\Work\\.cache\\b.txt", "x");
    prefix.write("C:\\Work\\sub\\deeper\\c.txt", "x");
    prefix.write("C:\\Outside\\d.txt", "x");
    fs::create_directory_symlink(prefix.host("C:\\Outside"), prefix.host("C:\\Work\\link"));
    SetFileAttributesA("C:\\Work\\a.txt", FILE_ATTRIBUTE_READONLY);

    qv::folderwalk::DeleteFolderTree("C:\\Work\\", dots);
    EXPECT_TRUE(Exists("C:\\Work"));
    EXPECT_FALSE(Exists("C:\\Work\\a.txt"));  // read-only files go too
    EXPECT_FALSE(Exists("C:\\Work\\sub"));
    EXPECT_EQ(Exists("C:\\Work\\.cache\\b.txt"), keep);
    EXPECT_TRUE(Exists("C:\\Outside\\d.txt"));  // never through a link
    // The link itself stays, so the folder cannot be removed either way.
    EXPECT_FALSE(qv::folderwalk::RemoveFolder("C:\\Work", dots));
    fs::remove(prefix.host("C:\\Work\\link"));
    EXPECT_EQ(qv::folderwalk::RemoveFolder("C:\\Work", dots), !keep);
    EXPECT_TRUE(Exists("C:\\Outside\\d.txt"));
  }
}

}  // namespace
}  // namespace qv::tools::test
