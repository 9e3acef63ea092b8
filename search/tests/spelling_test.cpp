// The viewer's side of the spelling engine (GetSpellSuggestions) over an
// engine that answers what the test scripts: which suggestions are kept,
// the calls and their arguments, and the bounds of the fixed buffers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/winbase.h"
#include "search/QVSpellSuggestions.h"
#include "search_fixture.h"

namespace qv::search::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const char kEngine[] = "C:\\WINDOWS\\system32\\ssce5232.so";
const char kLexicon[] = "C:\\data\\article.clx";

class SpellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path to = Prefix().host(kEngine);
    fs::create_directories(to.parent_path());
    fs::copy_file(QV_SCRIPTED_SSCE, to, fs::copy_options::overwrite_existing);
    // Kept loaded by the test, so the script stays between the calls.
    m_engine = LoadLibraryA("ssce5232.dll");
    ASSERT_NE(m_engine, nullptr);
    m_script = reinterpret_cast<Script>(GetProcAddress(m_engine, "ScriptSuggestions"));
    m_calls = reinterpret_cast<Text>(GetProcAddress(m_engine, "ScriptedCalls"));
    m_word = reinterpret_cast<Text>(GetProcAddress(m_engine, "ScriptedWord"));
    ASSERT_TRUE(m_script && m_calls && m_word);
  }
  void TearDown() override {
    if (m_engine) FreeLibrary(m_engine);
    std::error_code ec;
    fs::remove(Prefix().host(kEngine), ec);
  }
  // Suggestions "a\0b\0\0"-style, with their scores.
  void Will(const std::string& bytes, std::vector<int16_t> scores) {
    m_script(bytes.data(), static_cast<int>(bytes.size()), scores.data(), static_cast<int>(scores.size()));
  }
  static Lines Suggest(const CString& word) {
    CStringArray out;
    EXPECT_TRUE(GetSpellSuggestions(kLexicon, word, &out));
    Lines lines;
    for (int i = 0; i < out.GetSize(); ++i) lines.push_back(std::string(out[i]));
    return lines;
  }

  using Script = void (*)(const char*, int, const int16_t*, int);
  using Text = const char* (*)();
  HMODULE m_engine = nullptr;
  Script m_script = nullptr;
  Text m_calls = nullptr;
  Text m_word = nullptr;
};

TEST_F(SpellingTest, KeptWhileWithinTenOfTheBest) {
  const struct {
    std::string buffer;
    std::vector<int16_t> scores;
    Lines kept;
  } cases[] = {
      {std::string("coeur\0c\x9Cur\0\0", 13), {100, 98}, {"coeur"}},  // exact: that one only
      {std::string("a\0b\0c\0\0", 7), {95, 90, 84}, {"a", "b", "", "", ""}},
      {std::string("a\0b\0c\0d\0e\0\0", 11), {60, 55, 52, 51, 50}, {"a", "b", "c", "d", "e"}},
      {std::string("\0", 1), {}, {"", "", "", "", ""}},  // nothing near
  };
  for (const auto& c : cases) {
    Will(c.buffer, c.scores);
    EXPECT_EQ(Suggest("ceur"), c.kept) << c.scores.size();
  }
}

TEST_F(SpellingTest, TheCallsAndTheirArguments) {
  Will(std::string("alzheimer\0\0", 11), {88});
  EXPECT_EQ(Suggest("alz\x03" "eimer"), (Lines{"alzheimer", "", "", "", ""}));
  EXPECT_EQ(std::string(m_calls()), "OpenSession\n"
                                    "OpenLex 7 C:\\data\\article.clx 1048576\n"
                                    "SetOption 7 16384 1\n"
                                    "SetOption 7 32768 1\n"
                                    "SetOption 7 512 0\n"
                                    "Suggest 7 9 80 320 5\n"
                                    "CloseLex 7 3\n"
                                    "CloseSession 7\n");
  EXPECT_EQ(std::string(m_word()), "alz\x03" "eimer");
}

TEST_F(SpellingTest, FixedBuffersAreNeverPassed) {
  // A word of 199 characters goes whole; one of 200 is not asked about.
  Will(std::string("\0", 1), {});
  EXPECT_EQ(Suggest(CString('w', 199)).size(), 5u);
  EXPECT_EQ(std::string(m_word()).size(), 199u);
  Will(std::string("x\0\0", 3), {90});
  EXPECT_EQ(Suggest(CString('w', 200)), (Lines{"", "", "", "", ""}));
  EXPECT_TRUE(std::string(m_calls()).empty());
  // A suggestion of 64 characters does not fit its slot: left out.
  const std::string long64(64, 'l'), long63(63, 'm');
  Will(long64 + std::string(1, '\0') + long63 + std::string("\0ok\0\0", 5), {90, 89, 88});
  EXPECT_EQ(Suggest("ceur"), (Lines{long63, "ok", "", "", ""}));
  // An engine that fills the whole buffer without ending its texts.
  Will(std::string(320, 'z'), {90});
  EXPECT_EQ(Suggest("ceur"), (Lines{"", "", "", "", ""}));
  // ... or ends its last text at the buffer's end: read up to there.
  Will(std::string(300, 'z') + std::string(1, '\0') + std::string(19, 'y'), {90, 90});
  EXPECT_EQ(Suggest("ceur"), (Lines{std::string(19, 'y'), "", "", "", ""}));
}

TEST_F(SpellingTest, MissingEngineIsReportedAndGivesNothing) {
  FreeLibrary(m_engine);
  m_engine = nullptr;
  std::error_code ec;
  fs::remove(Prefix().host(kEngine), ec);
  EXPECT_EQ(Suggest("ceur"), (Lines{"", "", "", "", ""}));
  std::ifstream in(Prefix().path() / "eventlog.txt");
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("ssce5232.dll"), std::string::npos) << log;
}

}  // namespace
}  // namespace qv::search::test
