// The registration program, run as a separate process on a test prefix.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "kernel/test_prefix.h"
#include "registry_util.h"
#include "testcomponent.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using qv::com::test::GetClassesValue;

// Runs qvregsvr with the prefix in QV_PREFIX; returns its exit code.
int RunRegsvr(const qv::ScopedTestPrefix& prefix, std::vector<std::string> args) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("QV_PREFIX=", 0) != 0) env.emplace_back(*e);
  env.push_back("QV_PREFIX=" + prefix.path().string());
  args.insert(args.begin(), QV_REGSVR);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, QV_REGSVR, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class Regsvr : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path target = prefix_.host("C:\\Program Files\\QV\\qvtestcomp.so");
    fs::create_directories(target.parent_path());
    fs::copy_file(QV_TEST_COMPONENT, target);
    fs::copy_file(QV_TEST_NOEXPORT, prefix_.host("C:\\Program Files\\QV\\noexport.so"));
  }
  std::string ServerPath() {
    return GetClassesValue("CLSID\\" + qv::com::GuidToString(CLSID_TestCounter) + "\\InprocServer32");
  }
  qv::ScopedTestPrefix prefix_;
};

TEST_F(Regsvr, RegistersAndUnregisters) {
  EXPECT_EQ(RunRegsvr(prefix_, {"/s", "C:\\Program Files\\QV\\qvtestcomp.dll"}), 0);
  EXPECT_EQ(ServerPath(), "C:\\Program Files\\QV\\qvtestcomp.dll");
  EXPECT_EQ(RunRegsvr(prefix_, {"/u", "/s", "C:\\Program Files\\QV\\qvtestcomp.dll"}), 0);
  EXPECT_EQ(ServerPath(), "<missing>");
}

TEST_F(Regsvr, Failures) {
  EXPECT_EQ(RunRegsvr(prefix_, {"/s"}), 1);
  EXPECT_EQ(RunRegsvr(prefix_, {"/s", "/x", "C:\\Program Files\\QV\\qvtestcomp.dll"}), 1);
  EXPECT_EQ(RunRegsvr(prefix_, {"/s", "C:\\Program Files\\QV\\missing.dll"}), 3);
  EXPECT_EQ(RunRegsvr(prefix_, {"/s", "C:\\Program Files\\QV\\noexport.dll"}), 4);
  EXPECT_EQ(ServerPath(), "<missing>");
}

}  // namespace
