// CProfileData over real ini files in a test prefix, and its exports: this
// program is linked like the viewer's, so the class's symbols must be among
// its own dynamic symbols.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "kernel/test_prefix.h"
#include "kernel/winbase.h"
#include "shell/profile/CProfileData.h"

namespace {

constexpr const char* kFile = "C:\\entries\\test.vnx";

std::string Str(const CString& s) { return std::string(static_cast<LPCSTR>(s)); }

class ProfileDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_prefix.write(kFile, "");
    m_profile.SetFile(kFile);
  }
  qv::ScopedTestPrefix m_prefix;
  CProfileData m_profile;
};

TEST_F(ProfileDataTest, GetStringReadsValuesOfAnyLengthAndMissingOrEmptyGiveMinusOne) {
  struct Case {
    size_t length;
  } cases[] = {{1}, {510}, {511}, {512}, {1023}, {1024}, {5000}};
  for (const Case& c : cases) {
    const std::string value(c.length, 'x');
    ASSERT_EQ(m_profile.SetString("DOCUMENT", "TITLE", value.c_str()), 1);
    CString read;
    EXPECT_EQ(m_profile.GetString("DOCUMENT", "TITLE", read), c.length) << c.length;
    EXPECT_EQ(Str(read), value) << c.length;
  }
  ASSERT_EQ(m_profile.SetString("DOCUMENT", "EMPTY", ""), 1);
  CString read = "stale";
  EXPECT_EQ(m_profile.GetString("DOCUMENT", "EMPTY", read), static_cast<DWORD>(-1));
  EXPECT_EQ(Str(read), "");
  EXPECT_EQ(m_profile.GetString("DOCUMENT", "MISSING", read), static_cast<DWORD>(-1));
  EXPECT_EQ(m_profile.GetString("NOSECTION", "TITLE", read), static_cast<DWORD>(-1));
}

TEST_F(ProfileDataTest, SectionsTravelAsDollarJoinedText) {
  CString text = "A=1$B=2$";
  EXPECT_EQ(m_profile.SetSection("S", text), 1);
  // The caller's text keeps its first line only.
  EXPECT_EQ(Str(text), "A=1");
  CString back;
  EXPECT_EQ(m_profile.GetSection("S", back), 8u);
  EXPECT_EQ(Str(back), "A=1$B=2");
  CString value;
  EXPECT_EQ(m_profile.GetString("S", "B", value), 1u);
  EXPECT_EQ(Str(value), "2");

  // Replaced whole; an empty line in the middle does not end the list.
  CString again = "C=3$$D=4";
  EXPECT_EQ(m_profile.SetSection("S", again), 1);
  EXPECT_EQ(m_profile.GetSection("S", back), 8u);
  EXPECT_EQ(Str(back), "C=3$D=4");

  EXPECT_EQ(m_profile.GetSection("MISSING", back), 0u);
  EXPECT_EQ(Str(back), "");
}

TEST_F(ProfileDataTest, ALongSectionIsReadWhole) {
  // 300 lines of 60 characters: far beyond the first read's buffer.
  std::string expected;
  CString text;
  for (int i = 1; i <= 300; ++i) {
    std::string line = "RES" + std::to_string(i) + "=" + std::string(55, 'a' + i % 26);
    expected += (i > 1 ? "$" : "") + line;
  }
  text = expected.c_str();
  ASSERT_EQ(m_profile.SetSection("RESULTAT0", text), 1);
  CString back;
  EXPECT_EQ(m_profile.GetSection("RESULTAT0", back), expected.size() + 1);
  EXPECT_EQ(Str(back), expected);
}

TEST_F(ProfileDataTest, CopiesShareThePathAndAMissingFolderFailsTheWrite) {
  CProfileData copy(m_profile);
  EXPECT_EQ(Str(copy.GetFile()), kFile);
  CProfileData other;
  other = m_profile;
  EXPECT_EQ(Str(other.GetFile()), kFile);
  other.SetFile("C:\\no such folder\\x.vnx");
  EXPECT_EQ(other.SetString("S", "K", "v"), 0);
  CString text = "A=1";
  EXPECT_EQ(other.SetSection("S", text), 0);
}

TEST(ProfileDataExports, TheClassIsAmongTheProgramsDynamicSymbols) {
  // The constructors, destructor, assignment, virtual table and members.
  const char* symbols[] = {
      "_ZN12CProfileDataC1ERKS_",                    // copy constructor
      "_ZN12CProfileDataC1Ev",                       // default constructor
      "_ZN12CProfileDataD1Ev",                       // destructor
      "_ZN12CProfileDataaSERKS_",                    // operator=
      "_ZTV12CProfileData",                          // virtual table
      "_ZN12CProfileData10GetSectionEPKcR7CString",  // GetSection
      "_ZN12CProfileData9GetStringEPKcS1_R7CString",  // GetString
      "_ZN12CProfileData7SetFileEPKc",               // SetFile
      "_ZN12CProfileData10SetSectionEPKcR7CString",  // SetSection
      "_ZN12CProfileData9SetStringEPKcS1_RK7CString",  // SetString
  };
  void* self = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(self, nullptr);
  for (const char* name : symbols) EXPECT_NE(dlsym(self, name), nullptr) << name;
  dlclose(self);
}

}  // namespace
