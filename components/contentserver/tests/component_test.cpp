// The component as the installation has it: the library created by class
// id from the sample installation's registry, one server per process, and
// its registration by "qvsrv3 -regserver" / "-UnregServer".

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "kernel/settings.h"
#include "registry/winreg.h"
#include "server_fixture.h"

extern char** environ;

namespace qv::contentserver::test {
namespace {

namespace fs = std::filesystem;

const char kBin[] = "C:\\Program Files\\Fichiers communs\\Brevanix\\bin\\";
// The literal is split after \xE9 because a hex escape takes in every hex digit that follows, and
// the "d" of "dia" is one.
const char kBase[] = "C:\\Program Files\\Dalvigne Multim\xE9" "dia\\Vorna2\\DATA\\VORNA_MEDICAL.qvdb";

// Copies one file of the sample installation to the same place under the prefix. The prefix maps
// the Windows path to a host path, and that path relative to the prefix then names the source in
// the sample.
void CopyFromSample(const qv::ScopedTestPrefix& prefix, const std::string& windowsPath) {
  const fs::path target = prefix.host(windowsPath);
  fs::create_directories(target.parent_path());
  fs::copy_file(ServerEnvironment::Sample() / fs::relative(target, prefix.path()), target,
                fs::copy_options::overwrite_existing);
}

// Reads the default value of a key under HKEY_CLASSES_ROOT. An absent key, a value that is not
// REG_SZ and one longer than the buffer all give "<missing>", so a test can compare the result
// directly.
std::string ClassesValue(const std::string& sub) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "<missing>";
  char buf[1024];
  DWORD size = sizeof buf, type = 0;
  const LONG rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  // The size counts the closing null, which the string must not hold.
  return rc == ERROR_SUCCESS && type == REG_SZ && size > 0 ? std::string(buf, size - 1) : "<missing>";
}

// Runs the prefix's qvsrv3 with its arguments; the exit code.
int RunQvsrv3(const qv::ScopedTestPrefix& prefix, std::vector<std::string> args) {
  // The child gets this process's environment with any QV_PREFIX taken out and the test's own put
  // in, so it works on the test's registry and not on an inherited one.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("QV_PREFIX=", 0) != 0) env.push_back(v);
  }
  env.push_back("QV_PREFIX=" + prefix.path().string());
  const std::string program = prefix.host(std::string(kBin) + "qvsrv3").string();
  args.insert(args.begin(), program);
  // These arrays point into the strings of args and env, so neither vector may change from here
  // until the spawn. posix_spawn needs a null pointer at the end of both.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  // A child ended by a signal gives -1, as a failed spawn does. An exit code lies between 0 and
  // 255, so the two cannot be confused.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(Component, IsCreatedByClassIdFromTheSampleInstallation) {
  qv::ScopedTestPrefix prefix;
  // The sample's registry is copied whole, so the class ids are found without running the
  // registration, which has its own test below.
  fs::copy_file(ServerEnvironment::Sample() / "registry.reg", prefix.path() / "registry.reg",
                fs::copy_options::overwrite_existing);
  CopyFromSample(prefix, std::string(kBin) + "QVContentServer.dll");
  CopyFromSample(prefix, kBase);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  {
    // The pointers live in this inner block so that they are released before CoUninitialize.
    const DWORD context = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
    ComPtr<IQVContentServer> server, again;
    ASSERT_EQ(CoCreateInstance(CLSID_QVContentServer, nullptr, context, IID_IQVContentServer, server.put_void()),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_QVContentServer, nullptr, context, IID_IQVContentServer, again.put_void()),
              S_OK);
    // Two creations give the same object: the class object hands out one server per process.
    EXPECT_EQ(server.get(), again.get());
    Bstr name = Bstr::Ansi("VORNA_MEDICAL");
    ASSERT_EQ(server->OpenBase(name, 0, 0), S_OK);
    auto set = RunSearch(server.get(), Kind::Simple, "c\x9Cur", 1);
    ASSERT_TRUE(set);
    EXPECT_EQ(Items(set.get()).front().idArticle, 1001);
    ComPtr<IQVResultSet> empty;
    ASSERT_EQ(CoCreateInstance(CLSID_QVResultSet, nullptr, context, IID_IQVResultSet, empty.put_void()), S_OK);
    // A set made by the library's class object is one of the server's own.
    EXPECT_EQ(empty->Append(set.get()), S_OK);
    EXPECT_EQ(Items(empty.get()).size(), Items(set.get()).size());
    EXPECT_EQ(server->Shutdown(), S_OK);

    qv::settings::set_override(QVCONTENTSERVER_FAIL_SETTING, "1");
    ComPtr<IQVContentServer> refused;
    // EXPECT and not ASSERT, so that a failure here still reaches the line that clears the
    // override.
    EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_QVContentServer, nullptr, context, IID_IQVContentServer,
                                        refused.put_void())));
    EXPECT_FALSE(refused);
    qv::settings::clear_override(QVCONTENTSERVER_FAIL_SETTING);
  }
  CoUninitialize();
}

TEST(Component, Qvsrv3RegistersAndUnregistersTheServer) {
  qv::ScopedTestPrefix prefix;
  CopyFromSample(prefix, std::string(kBin) + "QVContentServer.dll");
  CopyFromSample(prefix, std::string(kBin) + "qvsrv3");
  const std::string server = "CLSID\\{AE1C6D52-96DB-46A4-8456-D66DD744DFF9}\\InprocServer32";
  const std::string sets = "CLSID\\{B8ADCE69-457D-484A-B163-6C3FF8D62FA8}\\InprocServer32";
  // The fresh prefix must start without the class, or the checks after -regserver would prove
  // nothing.
  ASSERT_EQ(ClassesValue(server), "<missing>");
  EXPECT_EQ(RunQvsrv3(prefix, {"-regserver"}), 0);
  // The registry holds the Windows path of the library, not the host path under the prefix.
  EXPECT_EQ(ClassesValue(server), std::string(kBin) + "QVContentServer.dll");
  EXPECT_EQ(ClassesValue(sets), std::string(kBin) + "QVContentServer.dll");
  EXPECT_EQ(RunQvsrv3(prefix, {"-UnregServer"}), 0);
  EXPECT_EQ(ClassesValue(server), "<missing>");
  // The switch is also taken with a slash and in another case.
  EXPECT_EQ(RunQvsrv3(prefix, {"/RegServer"}), 0);
  EXPECT_EQ(ClassesValue(server), std::string(kBin) + "QVContentServer.dll");
  // Exit code 1 covers both a missing and an unknown argument.
  EXPECT_EQ(RunQvsrv3(prefix, {}), 1);
  EXPECT_EQ(RunQvsrv3(prefix, {"-install"}), 1);
  // With the library gone there is nothing to register, and qvsrv3 reports that with its own code,
  // 3.
  fs::remove(prefix.host(std::string(kBin) + "QVContentServer.dll"));
  EXPECT_EQ(RunQvsrv3(prefix, {"-regserver"}), 3);
}

}  // namespace
}  // namespace qv::contentserver::test
