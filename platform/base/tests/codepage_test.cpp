#include <gtest/gtest.h>

#include "base/codepage.h"
#include "base/winerror.h"

namespace {

TEST(CodePage, AnsiIsWindows1252) {
  EXPECT_EQ(GetACP(), 1252u);
  // Every byte maps to its cp1252 character; the five holes keep their value.
  struct {
    unsigned char byte;
    char16_t wide;
  } table[] = {{0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8C, 0x0152}, {0x8D, 0x008D}, {0x92, 0x2019},
               {0x9C, 0x0153}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  for (auto [byte, wide] : table) {
    char in[1] = {static_cast<char>(byte)};
    WCHAR out[2] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, in, 1, out, 2), 1) << int(byte);
    EXPECT_EQ(out[0], wide) << int(byte);
    char back[2] = {};
    BOOL used = TRUE;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, out, 1, back, 2, nullptr, &used), 1);
    EXPECT_EQ(static_cast<unsigned char>(back[0]), byte);
    EXPECT_FALSE(used);
  }
}

TEST(CodePage, MultiByteCountsFollowWindows) {
  // -1 converts the NUL too and counts it; 0 as output size asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
  WCHAR buf[4];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, buf, 4), 4);
  EXPECT_EQ(buf[3], 0);
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, buf, 3), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, buf, 4), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, buf, 4), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, buf, 4), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
}

TEST(CodePage, Utf8DecodingAndInvalidSequences) {
  WCHAR buf[8];
  // "é€𝄞" in UTF-8: 2, 3 and 4 bytes; the last one is a surrogate pair.
  const char utf8[] = "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, 9, buf, 8), 4);
  EXPECT_EQ(buf[0], 0x00E9);
  EXPECT_EQ(buf[1], 0x20AC);
  EXPECT_EQ(buf[2], 0xD834);
  EXPECT_EQ(buf[3], 0xDD1E);
  // Invalid bytes, overlong forms and encoded surrogates become U+FFFD...
  for (const char* bad : {"\xFF", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82"}) {
    int n = MultiByteToWideChar(CP_UTF8, 0, bad, static_cast<int>(strlen(bad)), buf, 8);
    ASSERT_GE(n, 1) << bad;
    for (int i = 0; i < n; ++i) EXPECT_EQ(buf[i], 0xFFFD);
    // ...or fail when asked.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, static_cast<int>(strlen(bad)), buf, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_UNICODE_TRANSLATION});
  }
}

TEST(CodePage, WideToAnsiUsesTheDefaultCharacter) {
  const WCHAR text[] = {u'a', 0x0100, 0x20AC, 0};
  char out[8];
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 8, nullptr, &used), 4);
  EXPECT_STREQ(out, "a?\x80");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 8, "#", nullptr), 4);
  EXPECT_STREQ(out, "a#\x80");
  // UTF-8 refuses a default character.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out, 8, "#", nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), 1 + 2 + 3 + 1);
  // A lone surrogate becomes U+FFFD.
  const WCHAR lone[] = {0xD800, u'x'};
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 2, out, 8, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(out, 4), "\xEF\xBF\xBDx");
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, out, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
}

TEST(CodePage, Helpers) {
  EXPECT_EQ(qv::cp1252_to_utf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
  bool lossy = true;
  EXPECT_EQ(qv::utf8_to_cp1252("caf\xC3\xA9", '?', &lossy), "caf\xE9");
  EXPECT_FALSE(lossy);
  EXPECT_EQ(qv::utf8_to_cp1252("\xE4\xB8\xAD", '?', &lossy), "?");
  EXPECT_TRUE(lossy);
  EXPECT_EQ(qv::cp1252_to_utf16("\x9C"), std::u16string(1, 0x0153));
  EXPECT_EQ(qv::utf16_to_utf8(u"\u00E9"), "\xC3\xA9");
  EXPECT_EQ(qv::utf8_to_utf16("\xC3\xA9"), u"\u00E9");
}

// Long texts take the ASCII runs in blocks: every byte, and a character
// outside cp1252, at every place around a block's edges.
TEST(CodePage, LongTextsRoundTripWhereverTheOtherCharactersFall) {
  for (size_t at = 0; at < 20; ++at) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = std::string(at, 'a') + static_cast<char>(byte) + std::string(19 - at, 'b');
      const std::u16string wide = qv::cp1252_to_utf16(text);
      ASSERT_EQ(wide.size(), text.size());
      char in[1] = {static_cast<char>(byte)};
      WCHAR one[1] = {};
      MultiByteToWideChar(1252, 0, in, 1, one, 1);
      EXPECT_EQ(wide[at], one[0]) << at << " " << byte;
      bool lossy = true;
      EXPECT_EQ(qv::utf16_to_cp1252(wide, '?', &lossy), text) << at << " " << byte;
      EXPECT_FALSE(lossy);
    }
    bool lossy = false;
    const std::u16string emoji = std::u16string(at, u'a') + u"\U0001F600" + std::u16string(19 - at, u'b');
    EXPECT_EQ(qv::utf16_to_cp1252(emoji, '?', &lossy), std::string(at, 'a') + "?" + std::string(19 - at, 'b'));
    EXPECT_TRUE(lossy);
    const std::u16string lone = std::u16string(at, u'a') + char16_t(0xD800) + std::u16string(19 - at, u'b');
    EXPECT_EQ(qv::utf16_to_cp1252(lone, '?', &lossy), std::string(at, 'a') + "?" + std::string(19 - at, 'b'));
  }
}

TEST(CodePage, CaseMapping) {
  EXPECT_EQ(qv::cp1252_upper(0xE9), 0xC9);  // é É
  EXPECT_EQ(qv::cp1252_upper(0xFF), 0x9F);  // ÿ Ÿ
  EXPECT_EQ(qv::cp1252_upper(0x9C), 0x8C);  // œ Œ
  EXPECT_EQ(qv::cp1252_upper(0xF7), 0xF7);  // ÷ has no case
  EXPECT_EQ(qv::cp1252_upper(0xDF), 0xDF);  // ß stays
  EXPECT_EQ(qv::cp1252_lower(0xD7), 0xD7);  // ×
  EXPECT_TRUE(qv::cp1252_iequals("\xC9T\xC9", "\xE9t\xE9"));
  EXPECT_LT(qv::cp1252_icompare("abc", "ABD"), 0);
}

}  // namespace
