#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/profile_document.h"
#include "kernel/test_prefix.h"

namespace {

// Nearly every line is one edge case: the second Name must lose to the first, and [main] repeats
// [Main] in another case. \xE9 is é in cp1252. A key added to the first section also changes the
// expected key list, its count of 57 and the section dump further down.
const char kIni[] =
    "; leading comment\r\n"
    "orphan=ignored\r\n"
    "[Main]\r\n"
    "Name = Vorna \r\n"
    "Quoted=\" padded \"\r\n"
    "Single='x'\r\n"
    "Mixed=\"x'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "  ;comment=skipped\r\n"
    "Number=  -42xyz\r\n"
    "Semi=a;b\r\n"
    "Name=second\r\n"
    "\r\n"
    "[Caf\xE9] trailing text\r\n"
    "k=\xE9t\xE9\r\n"
    "[main]\r\n"
    "Late=not seen\r\n";

// The result is built from the returned count and not up to the first NUL, so a wrong count shows
// up as a wrong string: one too high would bring in the terminator.
std::string get(const char* app, const char* key, const char* def = "dflt", DWORD size = 256, DWORD* ret = nullptr) {
  std::vector<char> buf(size + 1, '#');
  DWORD r = GetPrivateProfileStringA(app, key, def, buf.data(), size, "C:\\test.ini");
  if (ret) *ret = r;
  return std::string(buf.data(), r);
}

TEST(Profile, ValuesAsWindowsReadsThem) {
  qv::ScopedTestPrefix p;
  p.write("C:\\test.ini", kIni);
  struct {
    const char* app;
    const char* key;
    const char* expected;
  } table[] = {
      {"Main", "Name", "Vorna"},           // blanks trimmed, first of duplicates
      {"MAIN", "name", "Vorna"},           // names are case-insensitive
      {" Main ", " Name ", "Vorna"},       // spaces around the caller's names ignored
      {"Main", "Quoted", " padded "},      // one pair of quotes removed
      {"Main", "Single", "x"},
      {"Main", "Mixed", "\"x'"},           // unmatched quotes stay
      {"Main", "Empty", ""},
      {"Main", "NoEquals", ""},            // a line without '=' is a key without value
      {"Main", ";comment", "dflt"},        // comments are not keys
      {"Main", "Semi", "a;b"},             // no trailing comments
      {"Main", "Late", "dflt"},            // a repeated section is not searched
      {"Main", "orphan", "dflt"},
      {"caf\xC9", "K", "\xE9t\xE9"},       // cp1252 names fold like Windows
      {"Main", "Missing", "dflt"},
      {"Nope", "Name", "dflt"},
  };
  for (auto [app, key, expected] : table) EXPECT_EQ(get(app, key), expected) << app << "/" << key;
  // A default is trimmed at its end just like a value from the file, and a null default counts as
  // an empty one.
  EXPECT_EQ(get("Main", "Missing", "with blanks  "), "with blanks");
  EXPECT_EQ(get("Main", "Missing", nullptr), "");
  // Blanks before the number are skipped and reading stops at the first character that is no
  // digit, so "  -42xyz" gives -42, handed back as the unsigned 4294967254.
  EXPECT_EQ(GetPrivateProfileIntA("Main", "Number", 7, "C:\\test.ini"), static_cast<UINT>(-42));
  // The default stands in for an empty or missing value only: text without digits, such as "Vorna"
  // below, gives 0 and not 7.
  EXPECT_EQ(GetPrivateProfileIntA("Main", "Empty", 7, "C:\\test.ini"), 7u);
  EXPECT_EQ(GetPrivateProfileIntA("Main", "Name", 7, "C:\\test.ini"), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("Main", "Missing", 7, "C:\\test.ini"), 7u);
}

TEST(Profile, ReturnCountsAndTruncation) {
  qv::ScopedTestPrefix p;
  p.write("C:\\test.ini", kIni);
  // The expected strings carry explicit lengths because they contain NULs. A single value is cut
  // to size - 1 characters plus one NUL, a list to size - 2 plus two. The full key list is
  // 5+7+7+6+6+9+7+5+5 = 57 characters, each name counted with its NUL; the closing NUL is not part
  // of the returned count.
  struct {
    const char* app;
    const char* key;
    DWORD size;
    DWORD ret;
    std::string content;  // the buffer's first ret + 1 (lists: + 2) bytes
  } table[] = {
      {"Main", "Name", 6, 5, std::string("Vorna\0", 6)},
      {"Main", "Name", 5, 4, std::string("Vorn\0", 5)},   // cut: nSize - 1
      {"Main", "Name", 1, 0, std::string("\0", 1)},
      {"Main", "Missing", 3, 2, std::string("df\0", 3)},  // defaults are cut the same way
      // Section names: "Main\0Café\0main\0\0" is 16 characters.
      {nullptr, nullptr, 17, 15, std::string("Main\0Caf\xE9\0main\0\0", 16)},
      {nullptr, nullptr, 16, 15, std::string("Main\0Caf\xE9\0main\0\0", 16)},
      {nullptr, nullptr, 15, 13, std::string("Main\0Caf\xE9\0mai\0\0", 15)},  // cut: nSize - 2
      {nullptr, nullptr, 8, 6, std::string("Main\0C\0\0", 8)},
      {nullptr, nullptr, 2, 0, std::string("\0\0", 2)},
      {nullptr, nullptr, 1, 0, std::string("\0", 1)},
      // Key names of [Main], duplicates included.
      {"Main", nullptr, 100, 57,
       std::string("Name\0Quoted\0Single\0Mixed\0Empty\0NoEquals\0Number\0Semi\0Name\0\0", 58)},
      {"Main", nullptr, 12, 10, std::string("Name\0Quote\0\0", 12)},
      {"Nope", nullptr, 10, 0, std::string("\0", 1)},
  };
  for (auto& row : table) {
    DWORD ret = 0;
    // Four guard bytes follow the size passed to the call. The one directly behind it,
    // buf[row.size], must still be '#' afterwards.
    std::vector<char> buf(row.size + 4, '#');
    ret = GetPrivateProfileStringA(row.app, row.key, "dflt", buf.data(), row.size, "C:\\test.ini");
    EXPECT_EQ(ret, row.ret) << (row.app ? row.app : "(null)") << " size " << row.size;
    EXPECT_EQ(std::string(buf.data(), row.content.size()), row.content)
        << (row.app ? row.app : "(null)") << " size " << row.size;
    EXPECT_EQ(buf[row.size], '#') << "wrote past nSize";
  }
  // With a size of 0 there is no room even for the terminator, so the buffer must stay untouched.
  char buf[4] = {'#', '#', '#', '#'};
  EXPECT_EQ(GetPrivateProfileStringA("Main", "Name", "", buf, 0, "C:\\test.ini"), 0u);
  EXPECT_EQ(buf[0], '#');
}

TEST(Profile, SectionsAndSectionNames) {
  qv::ScopedTestPrefix p;
  p.write("C:\\test.ini", kIni);
  char buf[256];
  // The section dump trims blanks around names and values but keeps the quotes, unlike a read of a
  // single value. Comment lines are left out, while duplicates and the line without '=' stay.
  DWORD n = GetPrivateProfileSectionA("Main", buf, sizeof buf, "C:\\test.ini");
  static const char lit[] =
      "Name=Vorna\0Quoted=\" padded \"\0Single='x'\0Mixed=\"x'\0Empty=\0NoEquals\0Number=-42xyz\0"
      "Semi=a;b\0Name=second\0";
  std::string expected(lit, sizeof lit);  // the literal's own NUL ends the list
  EXPECT_EQ(n, expected.size() - 1);
  EXPECT_EQ(std::string(buf, n + 1), expected);
  // Size 14 leaves 12 characters before the two closing NULs: "Name=Vorna" is 10, its NUL makes
  // 11, and the Q of the next line is the twelfth.
  n = GetPrivateProfileSectionA("Main", buf, 14, "C:\\test.ini");
  EXPECT_EQ(n, 12u);
  EXPECT_EQ(std::string(buf, 14), std::string("Name=Vorna\0Q\0\0", 14));
  n = GetPrivateProfileSectionNamesA(buf, sizeof buf, "C:\\test.ini");
  // n is 15 here; one byte more takes in the NUL that closes the list.
  EXPECT_EQ(std::string(buf, n + 1), std::string("Main\0Caf\xE9\0main\0\0", 16));
  EXPECT_EQ(GetPrivateProfileSectionA("Nope", buf, sizeof buf, "C:\\test.ini"), 0u);
}

TEST(Profile, WritesKeepOtherLinesAndUseCrlf) {
  qv::ScopedTestPrefix p;
  // The file starts with bare LF line ends, so the comparisons below also show that a write turns
  // the untouched lines into CRLF.
  p.write("C:\\w.ini", "; keep me\n[A]\nx=1\n\n[B]\ny=2\n");
  // Section and key match in any case, and the key keeps the spelling it has in the file: the
  // result is "x=one", not "X=one".
  ASSERT_TRUE(WritePrivateProfileStringA("a", "X", "one", "C:\\w.ini"));     // replace
  ASSERT_TRUE(WritePrivateProfileStringA("A", "z", "3", "C:\\w.ini"));       // add to the section
  ASSERT_TRUE(WritePrivateProfileStringA("C", "k", "v \"q\"", "C:\\w.ini"));  // new section at the end
  ASSERT_TRUE(WritePrivateProfileStringA("B", "y", nullptr, "C:\\w.ini"));   // delete a key
  // z goes directly after the last key of [A], ahead of the blank line. [B] keeps its header after
  // losing its only key, and a blank line is put before the new [C].
  EXPECT_EQ(p.read("C:\\w.ini"), "; keep me\r\n[A]\r\nx=one\r\nz=3\r\n\r\n[B]\r\n\r\n[C]\r\nk=v \"q\"\r\n");
  // A null key removes the header and everything up to the next one, including the blank line
  // after it. The blank line before [B] belongs to [A] and stays.
  ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, "C:\\w.ini"));  // delete a section
  EXPECT_EQ(p.read("C:\\w.ini"), "; keep me\r\n[A]\r\nx=one\r\nz=3\r\n\r\n[C]\r\nk=v \"q\"\r\n");
  // All keys of the section are replaced at once, while its trailing blank line survives. The
  // literal's own NUL supplies the second of the two that end the list.
  ASSERT_TRUE(WritePrivateProfileSectionA("A", "n=1\0bare\0m=2\0", "C:\\w.ini"));
  EXPECT_EQ(p.read("C:\\w.ini"), "; keep me\r\n[A]\r\nn=1\r\nbare\r\nm=2\r\n\r\n[C]\r\nk=v \"q\"\r\n");
  char buf[32];
  GetPrivateProfileStringA("C", "k", "", buf, sizeof buf, "C:\\w.ini");
  EXPECT_STREQ(buf, "v \"q\"");  // quotes inside a value stay
}

TEST(Profile, FilesWithoutAPathLiveInTheWindowsFolder) {
  qv::ScopedTestPrefix p;
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "app.ini"));
  EXPECT_EQ(p.read("C:\\WINDOWS\\app.ini"), "[S]\r\nk=v\r\n");
  char buf[8];
  // The file is found under another case of its name, and the count is the single character of
  // "v".
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, "APP.INI"), 1u);
  ASSERT_TRUE(WriteProfileStringA("Desktop", "Wallpaper", "none"));
  EXPECT_EQ(p.read("C:\\WINDOWS\\win.ini"), "[Desktop]\r\nWallpaper=none\r\n");
  // "none" is present but has no digits, so the result is 0 and not the default 5.
  EXPECT_EQ(GetProfileIntA("Desktop", "Wallpaper", 5), 0u);
  // A missing folder is not created.
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "C:\\nodir\\x.ini"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
  // A read-only file is not written.
  p.write("C:\\ro.ini", "[S]\r\nk=1\r\n");
  SetFileAttributesA("C:\\ro.ini", FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "2", "C:\\ro.ini"));
  EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
  // The refused write must leave the old value, and the read-only attribute does not hinder
  // reading.
  EXPECT_EQ(GetPrivateProfileIntA("S", "k", 0, "C:\\ro.ini"), 1u);
  // Deleting from a file that does not exist creates nothing.
  EXPECT_TRUE(WritePrivateProfileStringA("S", "k", nullptr, "C:\\none.ini"));
  EXPECT_EQ(GetFileAttributesA("C:\\none.ini"), INVALID_FILE_ATTRIBUTES);
}

TEST(Profile, Utf16FilesAreReadAndWrittenAsUtf16) {
  qv::ScopedTestPrefix p;
  std::u16string text = u"[S]\r\nk=\u00E9t\u00E9\r\n";
  // FF FE is the byte order mark of UTF-16LE, so the loop stores the low byte of each unit first:
  // é, U+00E9, becomes E9 00.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  p.write("C:\\u.ini", bytes);
  char buf[16];
  // The count is in cp1252 bytes of the converted value, 3 for "été", although the file holds 6
  // bytes for it.
  EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", buf, sizeof buf, "C:\\u.ini"), 3u);
  EXPECT_STREQ(buf, "\xE9t\xE9");
  // \x80 is the euro sign in cp1252, U+20AC in Unicode. It must reach the file as AC 20 behind the
  // mark that was already there.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "j", "\x80", "C:\\u.ini"));
  std::string after = p.read("C:\\u.ini");
  EXPECT_EQ(after.substr(0, 2), "\xFF\xFE");
  EXPECT_NE(after.find(std::string("\xAC\x20", 2)), std::string::npos);  // € as UTF-16LE
}

TEST(ProfileDocument, ParsesAnyBytes) {
  // Odd line ends, NULs and unterminated sections parse without surprise.
  static const char bytes[] = "[a\rk=v\0x\n\n[b]\r\n=empty key\r\n";
  // The length leaves out the literal's own NUL but keeps the one inside it. A lone CR ends the
  // line "[a", which still names section a without its bracket, and the value of k stops at the
  // NUL.
  auto doc = qv::profile::Document::parse(std::string(bytes, sizeof bytes - 1));
  EXPECT_EQ(doc.section_names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(doc.value("a", "k").value_or("?"), "v");
  EXPECT_EQ(doc.value("b", "").value_or("?"), "empty key");
}

// Names and values read back from lines added whole, and the bytes written
// into a buffer that held other text, in both encodings.
TEST(ProfileDocument, AppendedLinesReadBackAndSerializeIntoAnyBuffer) {
  // The first head is an empty document, the second starts with the UTF-16LE mark. Its length is
  // given because the bytes contain NULs.
  for (const std::string& head : {std::string(), std::string("\xFF\xFE[x]\0\r\0\n\0", 10)}) {
    auto doc = qv::profile::Document::parse(head);
    std::vector<std::string> lines = {" k1 = v1 ", "k2=\"quoted\"", "bare", "; note", "k3 =  long value with = inside  "};
    // The blanks around the section name are dropped, as the lookups under "s" show. The lines are
    // moved in, so the vector is not used afterwards.
    doc.append_section(" s ", std::move(lines));
    doc.set("s", "k4", "v4");
    EXPECT_EQ(doc.value("s", "K1").value_or("?"), "v1");
    EXPECT_EQ(doc.value("s", "k2").value_or("?"), "quoted");
    EXPECT_EQ(doc.value("s", "bare").value_or("?"), "");
    // The line is split at its first '=', so later ones belong to the value.
    EXPECT_EQ(doc.value("s", "k3").value_or("?"), "long value with = inside");
    // The note is no key, and k4 from set comes after the appended lines.
    EXPECT_EQ(doc.key_names("s"), (std::vector<std::string>{"k1", "k2", "bare", "k3", "k4"}));
    const std::string whole = doc.serialize();
    // serialize_to must replace what the buffer holds: 5000 old characters have to be cut off, and
    // a short or empty buffer has to grow.
    for (std::string buffer : {std::string(), std::string(5000, 'z'), std::string("short")}) {
      doc.serialize_to(buffer);
      EXPECT_EQ(buffer, whole);
    }
  }
}

}  // namespace
