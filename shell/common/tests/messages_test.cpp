/*
 * Checks the numbers that RegisterCommonMessages stores: distinct, within the range of registered
 * messages, unchanged by a second registration, and equal in two processes that share a prefix.
 * The numbers live in global variables that each registration overwrites, so the tests copy them
 * with CurrentNumbers before registering again. Each test sets its own prefix first, which gives
 * it a fresh table of names.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/test_prefix.h"
#include "shell/common/QVConstants.h"
#include "user/atoms.h"

namespace {

// Copies the values in table order, so two results can be compared entry by entry.
std::vector<UINT> CurrentNumbers() {
  std::vector<UINT> numbers;
  for (const QV_REGISTERED_MESSAGE& m : g_registeredMessages) numbers.push_back(*m.number);
  return numbers;
}

// Registers the common messages in a child process of the same installation
// and returns the numbers it got.
std::vector<UINT> NumbersOfAChild() {
  int p[2];
  EXPECT_EQ(::pipe(p), 0);
  pid_t pid = ::fork();
  // The child leaves through _exit, so it neither returns into the test runner nor flushes output
  // buffers copied from the parent.
  if (pid == 0) {
    ::close(p[0]);
    BOOL ok = RegisterCommonMessages();
    std::vector<UINT> numbers = CurrentNumbers();
    size_t bytes = numbers.size() * sizeof(UINT);
    // Forty numbers of four bytes make 160 bytes, little enough for a pipe to take in one write.
    bool written = ::write(p[1], numbers.data(), bytes) == static_cast<ssize_t>(bytes);
    ::_exit(ok && written ? 0 : 1);
  }
  ::close(p[1]);
  std::vector<UINT> numbers;
  // The loop ends at end of file, which comes only because the parent has closed its own copy of
  // the write end; otherwise read would wait forever.
  UINT n = 0;
  while (::read(p[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) numbers.push_back(n);
  ::close(p[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The exit status is the one way a failed registration or write in the child reaches this
  // process.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return numbers;
}

TEST(RegisteredMessages, EveryNameHasItsOwnNumber) {
  qv::ScopedTestPrefix prefix;
  ASSERT_TRUE(RegisterCommonMessages());
  std::set<UINT> distinct;
  std::set<std::string> names;
  for (const QV_REGISTERED_MESSAGE& m : g_registeredMessages) {
    // Windows gives registered messages numbers from 0xC000 to 0xFFFF, so this also catches a 0
    // left by a failed registration.
    EXPECT_GE(*m.number, 0xC000u) << m.name;
    EXPECT_LE(*m.number, 0xFFFFu) << m.name;
    distinct.insert(*m.number);
    names.insert(m.name);
  }
  // Both sets drop duplicates, so a full count means no number and no name is shared.
  EXPECT_EQ(distinct.size(), static_cast<size_t>(QV_REGISTERED_MESSAGE_COUNT));
  EXPECT_EQ(names.size(), static_cast<size_t>(QV_REGISTERED_MESSAGE_COUNT));
  EXPECT_STREQ(g_registeredMessages[0].name, "WM_POPUPWITHIDL");
  // Comparing addresses shows that the entry points at the variable itself, not at another one
  // holding an equal number.
  EXPECT_EQ(g_registeredMessages[0].number, &WM_POPUPWITHIDL);
  EXPECT_NE(V2_ISREADY, V2_ISLOADING);
}

TEST(RegisteredMessages, AnotherRegistrationOfANameGetsTheSameNumber) {
  qv::ScopedTestPrefix prefix;
  ASSERT_TRUE(RegisterCommonMessages());
  std::vector<UINT> first = CurrentNumbers();
  // A window of another source file registering the name itself.
  EXPECT_EQ(RegisterWindowMessage("WM_POPUPWITHIDL"), WM_POPUPWITHIDL);
  EXPECT_EQ(RegisterWindowMessage("WM_USER_CHANGEPOS"), WM_USER_CHANGEPOS);
  EXPECT_EQ(RegisterWindowMessage("MSWHEEL_ROLLMSG"), MSWHEEL_ROLLMSG);
  // Every name is already in the table now, so this run must find the numbers rather than hand out
  // new ones.
  ASSERT_TRUE(RegisterCommonMessages());
  EXPECT_EQ(CurrentNumbers(), first);
}

TEST(RegisteredMessages, TwoProcessesOfAnInstallationAgree) {
  qv::ScopedTestPrefix prefix;
  // The child registers first, in a fresh table; this process follows.
  std::vector<UINT> child = NumbersOfAChild();
  ASSERT_TRUE(RegisterCommonMessages());
  EXPECT_EQ(child, CurrentNumbers());
  // And the other way round, with the table now holding every name.
  EXPECT_EQ(NumbersOfAChild(), CurrentNumbers());
}

TEST(RegisteredMessages, AnotherInstallationHasItsOwnTable) {
  std::vector<UINT> first;
  {
    // The inner block ends this prefix before the second one begins.
    qv::ScopedTestPrefix prefix;
    // This extra name is registered ahead of the common ones here but not in the second prefix, so
    // the two tables fill differently and the number lists should differ.
    RegisterWindowMessage("SOMETHING_ELSE_FIRST");
    ASSERT_TRUE(RegisterCommonMessages());
    first = CurrentNumbers();
  }
  qv::ScopedTestPrefix other;
  ASSERT_TRUE(RegisterCommonMessages());
  EXPECT_NE(CurrentNumbers(), first);
}

}  // namespace
