#include "user/atoms.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/winerror.h"
#include "kernel/prefix.h"
#include "kernel/test_prefix.h"

namespace {

// Runs f in `count` child processes at once; each writes its numbers to its
// pipe. Returns what each child wrote.
template <class F>
std::vector<std::vector<UINT>> InChildren(int count, F f) {
  std::vector<int> fds;
  std::vector<pid_t> pids;
  for (int c = 0; c < count; ++c) {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(p[0]);
      std::vector<UINT> numbers = f(c);
      size_t bytes = numbers.size() * sizeof(UINT);
      ssize_t written = ::write(p[1], numbers.data(), bytes);
      ::_exit(written == static_cast<ssize_t>(bytes) ? 0 : 1);
    }
    ::close(p[1]);
    fds.push_back(p[0]);
    pids.push_back(pid);
  }
  std::vector<std::vector<UINT>> results;
  for (int c = 0; c < count; ++c) {
    std::vector<UINT> numbers;
    UINT n = 0;
    while (::read(fds[c], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) numbers.push_back(n);
    ::close(fds[c]);
    int status = 0;
    ::waitpid(pids[c], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    results.push_back(numbers);
  }
  return results;
}

TEST(MessageNumbers, SameNameSameNumberOtherNamesOther) {
  qv::ScopedTestPrefix prefix;
  UINT a = RegisterWindowMessage("WM_POPUPWITHIDL");
  UINT b = RegisterWindowMessage("WM_DOHYPERTEXT");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_GE(b, 0xC000u);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterWindowMessage("WM_POPUPWITHIDL"), a);
  EXPECT_EQ(RegisterWindowMessage("wm_popupwithidl"), a);  // names ignore case
  EXPECT_EQ(RegisterWindowMessage("Wm_DoHyperText"), b);
}

TEST(MessageNumbers, AccentedNamesIgnoreCase) {
  qv::ScopedTestPrefix prefix;
  UINT a = RegisterWindowMessage("DÉFAUT");
  EXPECT_NE(a, 0u);
  EXPECT_EQ(RegisterWindowMessage("défaut"), a);
}

TEST(MessageNumbers, RefusesBadNames) {
  qv::ScopedTestPrefix prefix;
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
  EXPECT_EQ(RegisterWindowMessage(std::string(256, 'x').c_str()), 0u);
  EXPECT_NE(RegisterWindowMessage(std::string(255, 'x').c_str()), 0u);
}

TEST(MessageNumbers, TwoProcessesAgree) {
  qv::ScopedTestPrefix prefix;
  const std::vector<std::string> names = {"ALPHA", "BETA", "GAMMA", "DELTA"};
  UINT first = RegisterWindowMessage("ALPHA");
  auto results = InChildren(1, [&](int) {
    std::vector<UINT> numbers;
    for (const std::string& n : names) numbers.push_back(RegisterWindowMessage(n.c_str()));
    return numbers;
  });
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].size(), names.size());
  EXPECT_EQ(results[0][0], first);
  // The child's new names are known to this process under the same numbers.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(RegisterWindowMessage(names[i].c_str()), results[0][i]);
}

TEST(MessageNumbers, ConcurrentProcessesNeverShareANumber) {
  qv::ScopedTestPrefix prefix;
  const int kChildren = 4;
  const int kNames = 40;
  auto results = InChildren(kChildren, [&](int child) {
    std::vector<UINT> numbers;
    for (int i = 0; i < kNames; ++i) {
      numbers.push_back(RegisterWindowMessage(("SHARED_" + std::to_string(i)).c_str()));
      numbers.push_back(RegisterWindowMessage(("OWN_" + std::to_string(child) + "_" + std::to_string(i)).c_str()));
    }
    return numbers;
  });
  std::set<UINT> own;
  for (int c = 0; c < kChildren; ++c) {
    ASSERT_EQ(results[c].size(), static_cast<size_t>(2 * kNames));
    for (int i = 0; i < kNames; ++i) {
      EXPECT_EQ(results[c][2 * i], results[0][2 * i]) << "shared name " << i;
      EXPECT_TRUE(own.insert(results[c][2 * i + 1]).second) << "own name numbered twice";
    }
  }
  for (int i = 0; i < kNames; ++i) EXPECT_EQ(own.count(results[0][2 * i]), 0u);
}

TEST(MessageNumbers, ReadsWhatIsValidInADamagedTable) {
  qv::ScopedTestPrefix prefix;
  {
    std::ofstream f(prefix.path() / "atoms.txt", std::ios::binary);
    f << "garbage line\n"
         "C005 KNOWN\n"
         "C007 \\q bad escape\n"
         "1234 BELOW_RANGE\n"
         "C005 DUPLICATE_NUMBER\n"
         "ZZZZ NOT_HEX\n"
         "C009 TORN";  // no line end: a write cut short
  }
  EXPECT_EQ(RegisterWindowMessage("known"), 0xC005u);
  EXPECT_EQ(RegisterWindowMessage("TORN"), 0xC009u);
  UINT fresh = RegisterWindowMessage("DUPLICATE_NUMBER");
  EXPECT_NE(fresh, 0xC005u);
  EXPECT_NE(fresh, 0xC007u);  // the unreadable line keeps its number
  EXPECT_EQ(RegisterWindowMessage("DUPLICATE_NUMBER"), fresh);
  EXPECT_EQ(RegisterWindowMessage("TORN"), 0xC009u);
}

TEST(MessageNumbers, FailsWithoutAPrefixFolder) {
  qv::ScopedTestPrefix prefix;
  std::filesystem::path saved = prefix.path();
  qv::prefix::set_root(saved / "missing" / "folder");
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessage("X"), 0u);
  EXPECT_NE(GetLastError(), 0u);
  qv::prefix::set_root(saved);
}

TEST(GlobalAtoms, IntegerAtoms) {
  qv::ScopedTestPrefix prefix;
  EXPECT_EQ(GlobalAddAtom("#123"), 123);
  EXPECT_EQ(GlobalAddAtom(MAKEINTATOM(5)), 5);
  EXPECT_EQ(GlobalFindAtom("#7"), 7);
  EXPECT_EQ(GlobalAddAtom("#49152"), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  char buf[16];
  EXPECT_EQ(GlobalGetAtomName(123, buf, sizeof buf), 4u);
  EXPECT_STREQ(buf, "#123");
}

TEST(GlobalAtoms, AddFindAndName) {
  qv::ScopedTestPrefix prefix;
  SetLastError(0);
  EXPECT_EQ(GlobalFindAtom("Rich Text Format"), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ATOM a = GlobalAddAtom("Rich Text Format");
  EXPECT_GE(a, 0xC000);
  EXPECT_EQ(GlobalFindAtom("RICH TEXT FORMAT"), a);
  EXPECT_EQ(GlobalAddAtom("rich text format"), a);
  char buf[64];
  EXPECT_EQ(GlobalGetAtomName(a, buf, sizeof buf), 16u);
  EXPECT_STREQ(buf, "Rich Text Format");  // the case of the first registration
  EXPECT_EQ(GlobalGetAtomName(a, buf, 5), 4u);
  EXPECT_STREQ(buf, "Rich");
  EXPECT_EQ(GlobalGetAtomName(a, buf, 0), 0u);
  EXPECT_EQ(GlobalGetAtomName(static_cast<ATOM>(a + 1), buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Line breaks and backslashes survive the table file.
  ATOM odd = GlobalAddAtom("a\\b\nc\rd");
  EXPECT_NE(odd, 0);
  EXPECT_EQ(GlobalGetAtomName(odd, buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "a\\b\nc\rd");
  // The window-message table is a separate table.
  EXPECT_EQ(RegisterWindowMessage("Rich Text Format"), 0xC000u);
}

}  // namespace
