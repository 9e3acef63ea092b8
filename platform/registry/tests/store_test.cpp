// The registry file shared between processes: concurrent writers, replacement
// by rename, and files that are damaged or were left half-written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/test_prefix.h"
#include "registry/winreg.h"
#include "store.h"

namespace fs = std::filesystem;

namespace {

class RegStore : public ::testing::Test {
 protected:
  void TearDown() override { qv::reg::Store::instance().set_before_replace_hook(nullptr); }

  fs::path file(const char* name = "registry.reg") const { return m_prefix.path() / name; }
  std::string read_file(const char* name = "registry.reg") const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void write_file(const std::string& text, const char* name = "registry.reg") const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << text;
  }

  static LONG set_dword(HKEY root, const char* path, const char* name, DWORD v) {
    HKEY k = nullptr;
    LONG rc = RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(k);
    return rc;
  }
  static LONG get_dword(HKEY root, const char* path, const char* name, DWORD& v) {
    HKEY k = nullptr;
    LONG rc = RegOpenKeyExA(root, path, 0, KEY_READ, &k);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD cb = sizeof v;
    rc = RegQueryValueExA(k, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb);
    RegCloseKey(k);
    return rc;
  }

  // Runs fn in a child process and returns its exit status.
  template <class F>
  static pid_t spawn(F fn) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    return pid;
  }
  static int wait_for(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  qv::ScopedTestPrefix m_prefix;
};

TEST_F(RegStore, MissingFileIsAnEmptyRegistry) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  char name[16];
  EXPECT_EQ(RegEnumKeyA(HKEY_LOCAL_MACHINE, 0, name, sizeof name), ERROR_NO_MORE_ITEMS);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(RegStore, WritersInTwoProcessesLoseNothing) {
  constexpr int kEach = 40;
  pid_t child = spawn([] {
    for (int i = 0; i < kEach; ++i)
      if (set_dword(HKEY_CURRENT_USER, "Software\\Race", ("child" + std::to_string(i)).c_str(), i) != ERROR_SUCCESS)
        return 1;
    return 0;
  });
  for (int i = 0; i < kEach; ++i)
    ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\Race", ("parent" + std::to_string(i)).c_str(), i), ERROR_SUCCESS);
  ASSERT_EQ(wait_for(child), 0);

  for (int i = 0; i < kEach; ++i) {
    for (const char* who : {"child", "parent"}) {
      DWORD v = 999;
      ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\Race", (who + std::to_string(i)).c_str(), v), ERROR_SUCCESS)
          << who << i;
      EXPECT_EQ(v, static_cast<DWORD>(i));
    }
  }
  EXPECT_FALSE(fs::exists(file("registry.reg.tmp")));
}

TEST_F(RegStore, OpenHandlesSeeAnotherProcessesChanges) {
  ASSERT_EQ(set_dword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", "RegisterDLL", 1), ERROR_SUCCESS);
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD v = 0, cb = sizeof v;
  ASSERT_EQ(RegQueryValueExA(k, "RegisterDLL", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);

  ASSERT_EQ(wait_for(spawn([] {
              return set_dword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Vorna_medical", "RegisterDLL", 0);
            })),
            0);
  cb = sizeof v;
  ASSERT_EQ(RegQueryValueExA(k, "RegisterDLL", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb), ERROR_SUCCESS);
  EXPECT_EQ(v, 0u);

  ASSERT_EQ(wait_for(spawn([] { return static_cast<int>(SHDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix")); })),
            0);
  EXPECT_EQ(RegQueryValueExA(k, "RegisterDLL", nullptr, nullptr, nullptr, &cb), ERROR_KEY_DELETED);
  RegCloseKey(k);
}

TEST_F(RegStore, InterruptedWriteLeavesThePreviousFile) {
  ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\A", "before", 1), ERROR_SUCCESS);
  std::string committed = read_file();

  // The writer dies after writing its temporary file, before the rename.
  int status = wait_for(spawn([] {
    qv::reg::Store::instance().set_before_replace_hook([] { _exit(42); });
    set_dword(HKEY_CURRENT_USER, "Software\\A", "lost", 2);
    return 0;
  }));
  ASSERT_EQ(status, 42);
  EXPECT_TRUE(fs::exists(file("registry.reg.tmp")));
  EXPECT_EQ(read_file(), committed);

  DWORD v = 0;
  EXPECT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\A", "lost", v), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\A", "before", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);

  // The next writer replaces the leftover.
  ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\A", "after", 3), ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(file("registry.reg.tmp")));
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\A", "before", v), ERROR_SUCCESS);
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\A", "after", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 3u);
}

TEST_F(RegStore, EditsByHandAreSeen) {
  ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\Ed", "v", 1), ERROR_SUCCESS);
  // Rewritten in place (same inode), as an editor may do.
  {
    std::fstream out(file(), std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Ed]\n\"v\"=dword:00000007\n\"w\"=\"new\"\n";
  }
  DWORD v = 0;
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\Ed", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 7u);
}

TEST_F(RegStore, DamagedFileKeepsWhatIsValidAndIsSavedBeforeReplacement) {
  std::string damaged =
      "REGEDIT4\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brevanix\\Shared]\r\n"
      "\"BIN_PATH\"=\"C:\\\\Shared\\\\\"\r\n"
      "\"COUNT_SHARED\"=\"2\r\n"  // unterminated
      "\x01\x02\xff garbage\r\n"
      "\"RegisterDLL3\"=dword:00000001\r\n";
  write_file(damaged);
  DWORD v = 0;
  ASSERT_EQ(get_dword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", "RegisterDLL3", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(get_dword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", "COUNT_SHARED", v), ERROR_FILE_NOT_FOUND);

  ASSERT_EQ(set_dword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", "RegisterDLL3", 0), ERROR_SUCCESS);
  EXPECT_EQ(read_file("registry.reg.damaged"), damaged);
  std::string now = read_file();
  EXPECT_NE(now.find("\"BIN_PATH\"=\"C:\\\\Shared\\\\\""), std::string::npos);
  EXPECT_EQ(now.find("garbage"), std::string::npos);

  // A clean file is replaced without a copy.
  fs::remove(file("registry.reg.damaged"));
  ASSERT_EQ(set_dword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brevanix\\Shared", "RegisterDLL3", 1), ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(file("registry.reg.damaged")));
}

TEST_F(RegStore, HugeFileIsReadOnlyAsFarAsTheLimit) {
  {
    std::ofstream out(file(), std::ios::binary);
    out << "REGEDIT4\n[HKEY_USERS\\Big]\n\"first\"=dword:00000001\n";
  }
  fs::resize_file(file(), qv::reg::kMaxFileSize * 2);  // the rest is NUL bytes
  DWORD v = 0;
  ASSERT_EQ(get_dword(HKEY_USERS, "Big", "first", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
}

TEST_F(RegStore, AFileThatIsNotAFileIsNotOverwritten) {
  fs::create_directory(file());
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "x", 0, KEY_READ, &k), ERROR_CANTREAD);
  EXPECT_EQ(set_dword(HKEY_USERS, "x", "v", 1), ERROR_CANTREAD);
  EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(RegStore, AReadFollowsEveryReplacementOfTheFile) {
  ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\R", "v", 1), ERROR_SUCCESS);
  DWORD v = 0;
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\R", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  // Removed: an empty registry.
  fs::remove(file());
  EXPECT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\R", "v", v), ERROR_FILE_NOT_FOUND);
  // A FIFO in its place is refused at once, not waited on.
  ASSERT_EQ(mkfifo(file().c_str(), 0644), 0);
  EXPECT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\R", "v", v), ERROR_CANTREAD);
  fs::remove(file());
  // Another file of the same size, put there by a rename.
  const fs::path other = file().string() + ".new";
  {
    std::ofstream out(other, std::ios::binary);
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\R]\n\"v\"=dword:00000002\n";
  }
  fs::rename(other, file());
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\R", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 2u);
  {
    std::ofstream out(other, std::ios::binary);
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\R]\n\"v\"=dword:00000003\n";
  }
  fs::rename(other, file());
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\R", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 3u);
  // And this process's own change is read back.
  ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\R", "v", 4), ERROR_SUCCESS);
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\R", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 4u);
}

TEST_F(RegStore, TheFileReadLastIsReadWhileAWriterHoldsTheLock) {
  ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\R", "v", 5), ERROR_SUCCESS);
  DWORD v = 0;
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\R", "v", v), ERROR_SUCCESS);
  // A writer in another process holds the lock, its file not yet renamed.
  const int fd = ::open(file("registry.lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // The file in place is the last one committed: read at once (a reader
  // that waited for the lock would be ended by the alarm).
  pid_t pid = spawn([&] {
    ::alarm(20);
    DWORD seen = 0;
    return get_dword(HKEY_CURRENT_USER, "Software\\R", "v", seen) == ERROR_SUCCESS && seen == 5 ? 0 : 1;
  });
  EXPECT_EQ(wait_for(pid), 0);
  // A file replaced meanwhile is read once the writer is done.
  {
    std::ofstream out(file("registry.reg.new"), std::ios::binary);
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\R]\n\"v\"=dword:00000006\n";
  }
  fs::rename(file("registry.reg.new"), file());
  ::close(fd);
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\R", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 6u);
}

// A read that skips the stat while nothing was reported must still see every
// change another process committed before it, however the file changed.
TEST_F(RegStore, ReadsWithoutAStatStillSeeEveryChange) {
  ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\W", "v", 1), ERROR_SUCCESS);
  DWORD v = 0;
  // Settles: the reads after these find nothing reported.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  ASSERT_EQ(v, 1u);

  // Committed by another process.
  ASSERT_EQ(wait_for(spawn([] { return static_cast<int>(set_dword(HKEY_CURRENT_USER, "Software\\W", "v", 2)); })), 0);
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 2u);

  // A child reading after a fork must not take the events meant for its
  // parent: the second child's write is still seen here.
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  ASSERT_EQ(wait_for(spawn([] { return static_cast<int>(set_dword(HKEY_CURRENT_USER, "Software\\W", "v", 3)); })), 0);
  ASSERT_EQ(wait_for(spawn([] {
              DWORD seen = 0;
              for (int i = 0; i < 3; ++i)
                if (get_dword(HKEY_CURRENT_USER, "Software\\W", "v", seen) != ERROR_SUCCESS || seen != 3) return 1;
              return 0;
            })),
            0);
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 3u);

  // Rewritten in place through another name of the same file, keeping its
  // size and modification time: only the file's own watch tells.
  const fs::path other_dir = m_prefix.path() / "elsewhere";
  fs::create_directory(other_dir);
  fs::create_hard_link(file(), other_dir / "alias.reg");
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  struct stat before;
  ASSERT_EQ(::stat(file().c_str(), &before), 0);
  std::string text = read_file();
  const size_t at = text.find("dword:00000003");
  ASSERT_NE(at, std::string::npos);
  text[at + 13] = '4';
  {
    std::fstream out(other_dir / "alias.reg", std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    out << text;
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, (other_dir / "alias.reg").c_str(), times, 0), 0);
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 4u);

  // The whole directory replaced by another at the same path.
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  const fs::path moved = m_prefix.path().string() + ".old";
  fs::rename(m_prefix.path(), moved);
  fs::create_directory(m_prefix.path());
  write_file("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\W]\n\"v\"=dword:00000005\n");
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 5u);
  // And a change in the new directory is seen as well.
  ASSERT_EQ(wait_for(spawn([] { return static_cast<int>(set_dword(HKEY_CURRENT_USER, "Software\\W", "v", 6)); })), 0);
  ASSERT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\W", "v", v), ERROR_SUCCESS);
  EXPECT_EQ(v, 6u);
  fs::remove_all(moved);
}

TEST_F(RegStore, FollowsThePrefix) {
  ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\P", "outer", 1), ERROR_SUCCESS);
  {
    qv::ScopedTestPrefix inner;
    DWORD v = 0;
    EXPECT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\P", "outer", v), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(set_dword(HKEY_CURRENT_USER, "Software\\P", "inner", 2), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(inner.path() / "registry.reg"));
  }
  DWORD v = 0;
  EXPECT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\P", "outer", v), ERROR_SUCCESS);
  EXPECT_EQ(get_dword(HKEY_CURRENT_USER, "Software\\P", "inner", v), ERROR_FILE_NOT_FOUND);
}

}  // namespace
