// The six functions of the spelling engine: ids, lexicon files, options,
// the suggestion buffer's bounds, and the sample installation's lexicons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/test_prefix.h"
#include "ssce/ssce5232.h"

namespace {

namespace fs = std::filesystem;

// 1,048,576 bytes, far more than the small files written here need.
constexpr int32_t kBudget = 0x100000;

// Gives each test its own prefix for files and one open session. Sessions live in a process-wide
// list, so one left open would take a place from later tests.
class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    session = SSCE_OpenSession();
    ASSERT_GT(session, 0);
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp fails, and then there is no session to close.
    if (session > 0) SSCE_CloseSession(session);
  }
  // A lexicon file in the prefix, opened in the session.
  int16_t Open(const std::string& name, const std::string& text) {
    prefix.write("C:\\lex\\" + name, text);
    return SSCE_OpenLex(session, ("C:\\lex\\" + name).c_str(), kBudget);
  }
  // Ignores case and accents and keeps the word whole. A failed ASSERT here leaves only this
  // helper, not the test that called it.
  void ViewerOptions() {
    ASSERT_EQ(SSCE_SetOption(session, SSCE_OPT_IGNORE_CASE, 1), 0);
    ASSERT_EQ(SSCE_SetOption(session, SSCE_OPT_IGNORE_ACCENTS, 1), 0);
    ASSERT_EQ(SSCE_SetOption(session, SSCE_OPT_SPLIT_WORDS, 0), 0);
  }
  // The suggestions of the buffer, up to its closing empty text.
  static std::vector<std::string> Texts(const char* buffer, size_t size) {
    std::vector<std::string> out;
    size_t pos = 0;
    // The size check stops the walk even if the closing empty text is missing; "ab\0cd\0\0" gives
    // "ab" and "cd".
    while (pos < size && buffer[pos]) {
      const size_t n = strnlen(buffer + pos, size - pos);
      out.emplace_back(buffer + pos, n);
      pos += n + 1;
    }
    return out;
  }

  qv::ScopedTestPrefix prefix;
  int16_t session = 0;
};

TEST_F(Engine, BadIdsAreErrors) {
  const int16_t lex = Open("a.clx", "QVLEX 1\ncoeur\t1\n");
  ASSERT_GT(lex, 0);
  char buffer[32];
  int16_t scores[5];
  // Ids are handed out counting upwards, so one 100 further on belongs to no open session.
  const int16_t unknown = static_cast<int16_t>(session + 100);
  EXPECT_EQ(SSCE_OpenLex(unknown, "C:\\lex\\a.clx", kBudget), SSCE_ERR_BAD_SESSION);
  EXPECT_EQ(SSCE_SetOption(unknown, SSCE_OPT_IGNORE_CASE, 1), SSCE_ERR_BAD_SESSION);
  EXPECT_EQ(SSCE_Suggest(unknown, "coeur", 80, buffer, 32, scores, 5), SSCE_ERR_BAD_SESSION);
  EXPECT_EQ(SSCE_CloseLex(unknown, lex), SSCE_ERR_BAD_SESSION);
  EXPECT_EQ(SSCE_CloseSession(unknown), SSCE_ERR_BAD_SESSION);
  // 0 and negative numbers lie outside the range of ids, 1 to 32767.
  EXPECT_EQ(SSCE_CloseSession(0), SSCE_ERR_BAD_SESSION);
  EXPECT_EQ(SSCE_CloseSession(-5), SSCE_ERR_BAD_SESSION);
  EXPECT_EQ(SSCE_CloseLex(session, static_cast<int16_t>(lex + 1)), SSCE_ERR_BAD_LEXICON);
  EXPECT_EQ(SSCE_CloseLex(session, lex), 0);
  // The id was valid a line ago; closing it twice must not reach another lexicon.
  EXPECT_EQ(SSCE_CloseLex(session, lex), SSCE_ERR_BAD_LEXICON);
  // A closed session's id is dead, and so are its lexicons.
  const int16_t other = SSCE_OpenSession();
  ASSERT_GT(other, 0);
  // The fixture's session is still open, so its id cannot be given out again.
  ASSERT_NE(other, session);
  EXPECT_EQ(SSCE_CloseSession(other), 0);
  EXPECT_EQ(SSCE_CloseSession(other), SSCE_ERR_BAD_SESSION);
  EXPECT_EQ(SSCE_Suggest(other, "coeur", 80, buffer, 32, scores, 5), SSCE_ERR_BAD_SESSION);
}

TEST_F(Engine, LexiconFilesAndOptions) {
  prefix.write("C:\\lex\\bad.clx", "coeur\t1\n");
  // 8 + 100 + 3 = 111 bytes: over the budget of 50 used below and under the one of 200.
  prefix.write("C:\\lex\\big.clx", "QVLEX 1\n" + std::string(100, 'a') + "\t1\n");
  EXPECT_EQ(SSCE_OpenLex(session, "C:\\lex\\missing.clx", kBudget), SSCE_ERR_FILE);
  // The file has an entry but no "QVLEX 1" line.
  EXPECT_EQ(SSCE_OpenLex(session, "C:\\lex\\bad.clx", kBudget), SSCE_ERR_FORMAT);
  EXPECT_EQ(SSCE_OpenLex(session, "C:\\lex\\big.clx", 50), SSCE_ERR_BUDGET);
  EXPECT_GT(SSCE_OpenLex(session, "C:\\lex\\big.clx", 200), 0);
  // A budget of 0 is a bad argument, refused before the file is looked at, not SSCE_ERR_BUDGET.
  EXPECT_EQ(SSCE_OpenLex(session, "C:\\lex\\big.clx", 0), SSCE_ERR_ARGUMENT);
  EXPECT_EQ(SSCE_OpenLex(session, nullptr, kBudget), SSCE_ERR_ARGUMENT);
  EXPECT_EQ(SSCE_OpenLex(session, "", kBudget), SSCE_ERR_ARGUMENT);
  EXPECT_EQ(SSCE_SetOption(session, 0x1234, 1), SSCE_ERR_ARGUMENT);
  // At most eight lexicons a session.
  for (int i = 1; i < kSsceMaxLexicons; ++i) EXPECT_GT(SSCE_OpenLex(session, "C:\\lex\\big.clx", 200), 0) << i;
  // The loop starts at 1 because big.clx is already open once; the refused files took no place.
  EXPECT_EQ(SSCE_OpenLex(session, "C:\\lex\\big.clx", 200), SSCE_ERR_TOO_MANY);
}

TEST_F(Engine, SuggestionsAndTheirBuffer) {
  ASSERT_GT(Open("a.clx", "QVLEX 1\nalzheimer\t5\nmaladie d'alzheimer\t20\ndiab\xE8te\t8\n"), 0);
  ASSERT_GT(Open("b.clx", "QVLEX 1\nalzheimers\t1\n"), 0);
  ViewerOptions();
  char buffer[320];
  int16_t scores[5];
  // From both lexicons, best first, the list closed by an empty text and the
  // unused scores zero.
  std::memset(scores, 0x55, sizeof scores);
  // Depth 80 sets the floor at 60. The long entry "maladie d'alzheimer" is too far from the word
  // to reach it.
  ASSERT_EQ(SSCE_Suggest(session, "alzeimer", 80, buffer, sizeof buffer, scores, 5), 2);
  EXPECT_EQ(Texts(buffer, sizeof buffer), (std::vector<std::string>{"alzheimer", "alzheimers"}));
  // One letter missing in 9 gives 88, two edits in 10 give 80. The 0x55 filling proves that the
  // call itself wrote the zeros.
  EXPECT_EQ(std::vector<int16_t>(scores, scores + 5), (std::vector<int16_t>{88, 80, 0, 0, 0}));
  // Index 21: 9 and 10 letters and their two NULs come before the closing empty text.
  EXPECT_EQ(buffer[std::strlen("alzheimer") + std::strlen("alzheimers") + 2], '\0');
  // A masked separator finds an entry with the separator.
  ASSERT_EQ(SSCE_Suggest(session, "maladie\x04" "d\x03" "alzeimer", 80, buffer, sizeof buffer, scores, 5), 1);
  EXPECT_EQ(std::string(buffer), "maladie d'alzheimer");
  // One letter missing in an entry of 19 characters: 18/19 is 94 when rounded down, so the masked
  // separators cost nothing.
  EXPECT_EQ(scores[0], 94);
  // Nothing near: no suggestion, an empty list.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(SSCE_Suggest(session, "qqqqqq", 80, buffer, sizeof buffer, scores, 5), 0);
  // The buffer was full of 'x', so this NUL comes from the call.
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(scores[0], 0);
  // Depth 0: exact entries only.
  EXPECT_EQ(SSCE_Suggest(session, "diabete", 0, buffer, sizeof buffer, scores, 5), 0);
  // The accent costs 2 points, which the floor of 100 at depth 0 refused and the floor of 60 here
  // accepts.
  ASSERT_EQ(SSCE_Suggest(session, "diabete", 80, buffer, sizeof buffer, scores, 5), 1);
  EXPECT_EQ(std::string(buffer), "diab\xE8te");
  EXPECT_EQ(scores[0], 98);
  // Only the word before its first separator with SSCE_OPT_SPLIT_WORDS.
  ASSERT_EQ(SSCE_SetOption(session, SSCE_OPT_SPLIT_WORDS, 1), 0);
  // The cut at the space leaves an exact match. Count 1 keeps out "alzheimers", which is near
  // enough to be suggested as well.
  ASSERT_EQ(SSCE_Suggest(session, "alzheimer de", 80, buffer, sizeof buffer, scores, 1), 1);
  EXPECT_EQ(std::string(buffer), "alzheimer");
  EXPECT_EQ(scores[0], 100);
}

TEST_F(Engine, BufferBoundsAreNeverPassed) {
  // Each entry differs from "abcdez" in its last letter alone, so the scores are equal and all
  // three qualify. Only the room in the buffer decides how many come back.
  ASSERT_GT(Open("a.clx", "QVLEX 1\nabcdef\t3\nabcdex\t2\nabcdey\t1\n"), 0);
  ViewerOptions();
  // Room for the first suggestion and the closing empty text only: 6 + 1 + 1.
  char area[40];
  // Six slots for a count of 5: the last is a guard that must keep its 7.
  int16_t scores[6] = {7, 7, 7, 7, 7, 7};
  // 7 and 14 are one byte short of room for one and two suggestions, 8 and 15 exactly enough.
  for (int32_t size : {1, 7, 8, 14, 15, 16}) {
    std::memset(area, '#', sizeof area);
    const int16_t n = SSCE_Suggest(session, "abcdez", 80, area, size, scores, 5);
    // n suggestions of 6 letters take 7n + 1 bytes: 8, 15 and 22.
    const int expected = size >= 22 ? 3 : size >= 15 ? 2 : size >= 8 ? 1 : 0;
    EXPECT_EQ(n, expected) << size;
    // The bytes after size must still hold the '#' filling.
    for (size_t i = static_cast<size_t>(size); i < sizeof area; ++i) ASSERT_EQ(area[i], '#') << size << " at " << i;
    EXPECT_EQ(Texts(area, static_cast<size_t>(size)).size(), static_cast<size_t>(expected));
    EXPECT_EQ(scores[5], 7) << "score slots past the count";
  }
  // At most count suggestions.
  char buffer[64];
  // All three would fit in 64 bytes, so here count is the limit.
  EXPECT_EQ(SSCE_Suggest(session, "abcdez", 80, buffer, sizeof buffer, scores, 1), 1);
  // Bad arguments.
  const std::string longWord(kSsceMaxWord + 1, 'a');
  const std::string longestWord(kSsceMaxWord, 'a');
  EXPECT_EQ(SSCE_Suggest(session, longWord.c_str(), 80, buffer, 64, scores, 5), SSCE_ERR_ARGUMENT);
  // A word of the longest permitted length is searched as usual; 0 means nothing near, not an
  // error.
  EXPECT_EQ(SSCE_Suggest(session, longestWord.c_str(), 80, buffer, 64, scores, 5), 0);
  EXPECT_EQ(SSCE_Suggest(session, nullptr, 80, buffer, 64, scores, 5), SSCE_ERR_ARGUMENT);
  EXPECT_EQ(SSCE_Suggest(session, "a", 80, nullptr, 64, scores, 5), SSCE_ERR_ARGUMENT);
  // Size 0 leaves no room even for the closing empty text.
  EXPECT_EQ(SSCE_Suggest(session, "a", 80, buffer, 0, scores, 5), SSCE_ERR_ARGUMENT);
  EXPECT_EQ(SSCE_Suggest(session, "a", 80, buffer, 64, nullptr, 5), SSCE_ERR_ARGUMENT);
  EXPECT_EQ(SSCE_Suggest(session, "a", 80, buffer, 64, scores, 0), SSCE_ERR_ARGUMENT);
  // 101 and -1 are the first values outside the depth range of 0 to 100.
  EXPECT_EQ(SSCE_Suggest(session, "a", 101, buffer, 64, scores, 5), SSCE_ERR_ARGUMENT);
  EXPECT_EQ(SSCE_Suggest(session, "a", -1, buffer, 64, scores, 5), SSCE_ERR_ARGUMENT);
}

// Uses no fixture, because a fixture's session would take one of the places counted here. Sessions
// of earlier tests must be closed by now.
TEST(EngineSessions, LimitedAndReusable) {
  std::vector<int16_t> ids;
  for (int i = 0; i < kSsceMaxSessions; ++i) {
    const int16_t id = SSCE_OpenSession();
    ASSERT_GT(id, 0);
    ids.push_back(id);
  }
  EXPECT_EQ(SSCE_OpenSession(), SSCE_ERR_TOO_MANY);
  for (int16_t id : ids) EXPECT_EQ(SSCE_CloseSession(id), 0);
  // Closing must free the places, or this would still be SSCE_ERR_TOO_MANY.
  const int16_t again = SSCE_OpenSession();
  EXPECT_GT(again, 0);
  EXPECT_EQ(SSCE_CloseSession(again), 0);
}

// The lexicons the build made from the sample base.
TEST_F(Engine, SampleInstallationLexicons) {
  // QV_BINARY_DIR must be set in the environment. The folder name is split after \xA9 because the
  // following "d" would be read as another hex digit.
  const fs::path data = fs::path(std::getenv("QV_BINARY_DIR")) / "sample/drive_c/Program Files" /
                        "Dalvigne Multim\xC3\xA9" "dia/Vorna2/DATA";
  for (const char* name : {"article", "media", "atlas", "chrono", "citation", "cartes", "url"})
    ASSERT_TRUE(fs::exists(data / (std::string(name) + ".clx"))) << name;
  EXPECT_FALSE(fs::exists(data / ".clx"));
  // SSCE_OpenLex takes a Windows path, so the built file is copied to the host path that stands
  // for it in the prefix.
  const fs::path to = prefix.host("C:\\data\\article.clx");
  // copy_file does not create missing folders.
  fs::create_directories(to.parent_path());
  fs::copy_file(data / "article.clx", to);
  ASSERT_GT(SSCE_OpenLex(session, "C:\\data\\article.clx", kBudget), 0);
  ViewerOptions();
  char buffer[320];
  int16_t scores[5];
  // The sample may hold other near entries, so only the first suggestion is checked, not the
  // count.
  ASSERT_GT(SSCE_Suggest(session, "alzeimer", 80, buffer, sizeof buffer, scores, 5), 0);
  EXPECT_EQ(std::string(buffer), "alzheimer");
  ASSERT_GT(SSCE_Suggest(session, "diabete", 80, buffer, sizeof buffer, scores, 5), 0);
  EXPECT_EQ(std::string(buffer), "diab\xE8te");
  ASSERT_GT(SSCE_Suggest(session, "c\x9Cur", 80, buffer, sizeof buffer, scores, 5), 0);
  EXPECT_EQ(std::string(buffer), "c\x9Cur");
  // The word is spelled with the same ligature byte as the entry, so it is an exact match and
  // loses no points.
  EXPECT_EQ(scores[0], 100);
}

}  // namespace
