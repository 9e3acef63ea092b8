#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kernel/kernel.h"
#include "kernel/test_prefix.h"

namespace fs = std::filesystem;

namespace {

void install(const qv::ScopedTestPrefix& p, const char* windows_path) {
  fs::path to = p.host(windows_path);
  fs::create_directories(to.parent_path());
  fs::copy_file(QV_TEST_MODULE, to, fs::copy_options::overwrite_existing);
}

using Answer = int (*)();

TEST(Modules, DllNamesLoadSharedLibraries) {
  qv::ScopedTestPrefix p;
  install(p, "C:\\Program Files\\QV\\testmod.so");
  HMODULE h = LoadLibraryA("C:\\program files\\qv\\TESTMOD.DLL");
  ASSERT_NE(h, nullptr) << GetLastError();
  EXPECT_EQ(qv::handle_kind(qv::handle_value(h)), qv::HandleKind::Module);
  auto answer = reinterpret_cast<Answer>(GetProcAddress(h, "qv_testmod_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(GetProcAddress(h, "no_such_function"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PROC_NOT_FOUND});
  EXPECT_EQ(GetProcAddress(h, reinterpret_cast<LPCSTR>(1)), nullptr);  // ordinals are not offered
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PROC_NOT_FOUND});

  // Loading again gives the same module and counts it.
  HMODULE again = LoadLibraryA("C:\\Program Files\\QV\\testmod");
  EXPECT_EQ(again, h);
  EXPECT_EQ(GetModuleHandleA("testmod.dll"), h);
  EXPECT_EQ(GetModuleHandleA("TESTMOD"), h);
  char name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(h, name, MAX_PATH), std::strlen("C:\\Program Files\\QV\\testmod.so"));
  EXPECT_STREQ(name, "C:\\Program Files\\QV\\testmod.so");
  EXPECT_EQ(GetModuleFileNameA(h, name, 5), 5u);  // cut and terminated
  EXPECT_STREQ(name, "C:\\P");
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetModuleHandleA("testmod.dll"), h);  // still loaded once
  EXPECT_TRUE(FreeLibrary(h));
  EXPECT_EQ(GetModuleHandleA("testmod.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
  EXPECT_FALSE(FreeLibrary(h));
  EXPECT_EQ(GetProcAddress(h, "qv_testmod_answer"), nullptr);
}

TEST(Modules, SearchOrderAndLibPrefix) {
  qv::ScopedTestPrefix p;
  install(p, "C:\\WINDOWS\\system32\\libsysmod.so");
  HMODULE h = LoadLibraryA("SysMod.dll");  // a bare name searches the system folder
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetProcAddress(h, "qv_testmod_answer"), nullptr);
  FreeLibrary(h);
  install(p, "C:\\work\\local.so");
  SetCurrentDirectoryA("C:\\work");
  h = LoadLibraryA("local.dll");  // the current directory
  EXPECT_NE(h, nullptr);
  FreeLibrary(h);
}

TEST(Modules, FailuresAndDataFiles) {
  qv::ScopedTestPrefix p;
  EXPECT_EQ(LoadLibraryA("C:\\nothere.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
  p.write("C:\\res\\lang_Res.so", "not an ELF file");
  EXPECT_EQ(LoadLibraryA("C:\\res\\lang_Res.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_EXE_FORMAT});
  HMODULE data = LoadLibraryExA("C:\\res\\lang_Res.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(qv::module_host_path(data), p.host("C:\\res\\lang_Res.so"));
  EXPECT_EQ(qv::module_dl_handle(data), nullptr);
  EXPECT_EQ(GetProcAddress(data, "anything"), nullptr);
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_EQ(LoadLibraryExA("C:\\res\\lang_Res.dll", nullptr, 0x1000000), nullptr);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST(Modules, TheProgramItself) {
  HMODULE self = GetModuleHandleA(nullptr);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(GetModuleHandleA(nullptr), self);
  char name[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
  ASSERT_GT(n, 0u);
  EXPECT_NE(std::string(name).find("qv_kernel_tests"), std::string::npos);
  EXPECT_TRUE(FreeLibrary(self));  // never unloads
  EXPECT_EQ(GetModuleHandleA(nullptr), self);
}

TEST(EventLog, EntriesAreAppendedAndReadBack) {
  qv::ScopedTestPrefix p;
  qv::clock::use_virtual(true);
  HANDLE src = RegisterEventSourceA(nullptr, "VORNA");
  ASSERT_NE(src, nullptr);
  LPCSTR strings[] = {"M\xE9" "dia introuvable\tD:\\film.avi", "VORNA error: 2"};
  BYTE raw[] = {0x01, 0xAB};
  ASSERT_TRUE(ReportEventA(src, EVENTLOG_ERROR_TYPE, 0, 1000, nullptr, 2, 0, strings, nullptr));
  ASSERT_TRUE(ReportEventA(src, EVENTLOG_WARNING_TYPE, 3, 7, nullptr, 0, 2, nullptr, raw));
  EXPECT_FALSE(ReportEventA(src, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 1, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_TRUE(DeregisterEventSource(src));
  EXPECT_FALSE(ReportEventA(src, EVENTLOG_ERROR_TYPE, 0, 1, nullptr, 0, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_HANDLE});
  EXPECT_EQ(RegisterEventSourceA("\\\\other", "VORNA"), nullptr);
  qv::clock::use_virtual(false);

  auto entries = qv::eventlog::read_all();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].time, "2004-03-15 09:30:00");
  EXPECT_EQ(entries[0].source, "VORNA");
  EXPECT_EQ(entries[0].type, EVENTLOG_ERROR_TYPE);
  EXPECT_EQ(entries[0].event_id, 1000u);
  EXPECT_EQ(entries[0].strings, (std::vector<std::string>{strings[0], strings[1]}));
  EXPECT_EQ(entries[1].type, EVENTLOG_WARNING_TYPE);
  EXPECT_EQ(entries[1].category, 3);
  EXPECT_EQ(entries[1].data, (std::vector<BYTE>{0x01, 0xAB}));
  EXPECT_TRUE(entries[1].strings.empty());
  EXPECT_EQ(qv::eventlog::file(), p.path() / "eventlog.txt");
}

}  // namespace
