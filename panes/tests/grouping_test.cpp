// The grouping rules of the search results: a result's flags word and type
// to its group and band, and the lines, buttons and band to open of filled
// groups.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docref/QVDocRef.h"
#include "panes/QVResultGrouping.h"

namespace qv::panes {
namespace {

// Type indexes used below.
constexpr int kNomCommun = 11, kPersonnage = 15, kOeuvre = 13, kPays = 14, kDivers = 4, kActuOeuvre = 48;
constexpr int kImage = 22, kSat = 24, kVideo = 26, kVrml = 27, kDirector = 20, kMusique = 23, kQtvr = 34;
// The twins lie 35 above their originals, 48 % 35 = 13 and 61 % 35 = 26, so QVGroupOf must treat
// both alike.
constexpr int kFlashFixe = 33, kActuVideo = 61;

// A row that names no rules keeps the defaults of QVGroupingRules, so a change of those defaults
// shifts most expected groups.
struct Case {
  const char* what;
  LONG flags;
  int type;
  int group;  // -1 dropped
  QVGroupingRules rules = {};
};

QVGroupingRules Media() {
  QVGroupingRules r;
  r.bGrouped = FALSE;
  r.bMedia = TRUE;
  r.nWorld = 1;
  return r;
}
// World 2 is the one QVGroupOf singles out: a mentioned place stays in group 3 there instead of
// moving to 17.
QVGroupingRules World(int w) {
  QVGroupingRules r;
  r.nWorld = w;
  return r;
}
QVGroupingRules Ungrouped() {
  QVGroupingRules r;
  r.bGrouped = FALSE;
  return r;
}
// Drops hits with flag 0x100 only: 0x10100 becomes -1, while the prefix hit 0x10002 keeps group 7.
QVGroupingRules Dotted() {
  QVGroupingRules r;
  r.bDropNear = TRUE;
  return r;
}

// The band comes from bits 9 to 11, then a flag adds 7 or 14, and the type counts only when the
// sum is 0, 7 or 14. So 0x300 is band 1 plus 7, group 8 for any type, and 0x10080 for a place is 0
// + 14 + 3 = 17. With 0xE80 the band 7 is first cut to 6, giving 20 rather than 21. Negative flags
// are below 0x100 and end as full text.
TEST(ResultGrouping, FlagsAndTypeGiveTheGroup) {
  const std::vector<Case> cases = {
      {"flags 0: full text", 0, kNomCommun, kFullTextGroup},
      {"negative flags: full text", -5, kPersonnage, kFullTextGroup},
      {"a relevance below 0x100: full text", 0xFF, kPays, kFullTextGroup},
      {"0x300: band 1, near", 0x300, kNomCommun, 8},
      {"0x300 whatever its type", 0x300, kPays, 8},
      {"0x103: homonyms", 0x103, kNomCommun, kHomonymGroup},
      {"0x103 whatever its type", 0x103 | 0x10000, kPersonnage, kHomonymGroup},
      {"title words of an article", 0x70000, kNomCommun, 0},
      {"a person", 0x70000, kPersonnage, 1},
      {"a work", 0x70000, kOeuvre, 2},
      {"a place", 0x70000, kPays, 3},
      {"other", 0x70000, kDivers, 5},
      {"a work of the news band", 0xC00 | 0x70000, kActuOeuvre, 6},
      {"a work's twin by its type", 0x70000, kActuOeuvre, 2},
      {"prefix hit of a person", 0x10002 | 0x30000, kPersonnage, 8},
      {"alternate title of other", 0x10004, kDivers, 12},
      {"thematic", 0x800 | 0x70000, kNomCommun, 4},
      {"thematic prefix", 0x800 | 0x30002, kNomCommun, 11},
      {"mentioned place", 0x10080, kPays, 17},
      {"mentioned in the atlas world", 0x10080, kPays, 3, World(2)},
      {"mentioned, ungrouped", 0x10080, kPays, 3, Ungrouped()},
      {"a band the panel lacks counts as the last", 0xE00 | 0x10000, kNomCommun, 6},
      {"the same, mentioned, is no homonym page", 0xE80 | 0x10000, kNomCommun, 20},
      {"approximate hit", 0x10100, kNomCommun, 7},
      {"approximate hit, dotted query: dropped", 0x10100, kNomCommun, -1, Dotted()},
      {"prefix hit, dotted query: kept", 0x10002, kNomCommun, 7, Dotted()},
      {"unknown type", 0x70000, -1, 0},
      {"media: animation", 0x10000, kFlashFixe, 0, Media()},
      {"media: 3D", 0x10000, kVrml, 1, Media()},
      {"media: interactive", 0x10000, kDirector, 2, Media()},
      {"media: video", 0x10000, kVideo, 3, Media()},
      {"media: the video's twin", 0x10000, kActuVideo, 3, Media()},
      {"media: picture", 0x10000, kImage, 4, Media()},
      {"media: satellite picture", 0x10000, kSat, 4, Media()},
      {"media: sound", 0x10000, kMusique, 5, Media()},
      {"media: panorama", 0x10000, kQtvr, 6, Media()},
      {"media: near picture replaced", 0x10002, kImage, 4, Media()},
      {"media: an article keeps its group", 0x10002, kNomCommun, 7, Media()},
  };
  for (const Case& c : cases) EXPECT_EQ(QVGroupOf(c.flags, c.type, c.rules), c.group) << c.what;
}

// The threshold is half the length rounded down: "a.b" needs 3 / 2 = 1 stop and has it, "maladie
// de" needs 5 spaces and has 1. A length of 0 or 1 is refused first, since its threshold of 0
// would accept anything.
TEST(ResultGrouping, DottedOrSpacedQueries) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"S.I.D.A.", true}, {"s i d a", true}, {"a.b", true},  {".", false}, {"c\x9Cur", false},
      {"", false},        {"maladie de", false}, {"a b c", true}};
  for (const auto& [query, dotted] : cases) EXPECT_EQ(QVIsDottedOrSpaced(query) != FALSE, dotted) << query;
}

// The score is the number of set bits, not their value: 0x1F0000 gives 5, and neither the low flag
// bits nor those above bit 23 add to it.
TEST(ResultGrouping, ScoreCountsBits16To23) {
  EXPECT_EQ(QVScoreOf(0), 0);
  EXPECT_EQ(QVScoreOf(0x10000), 1);
  EXPECT_EQ(QVScoreOf(0x1F0000 | 0x103), 5);
  EXPECT_EQ(QVScoreOf(0xFF0000), 8);
  EXPECT_EQ(QVScoreOf(0x7F000000), 0);
}

// Id 50 stands at indexes 3 and 7; the stable sort keeps 3 first and lower_bound lands on it. The
// 67 slots left at 0 never enter the sorted table, so looking up 0 gives -1.
TEST(ResultGrouping, TypeTableFindsTheFirstIndex) {
  std::vector<LONG> ids(70, 0);
  ids[3] = 50;
  ids[7] = 50;
  ids[9] = 12;
  const QVTypeTable table(ids);
  EXPECT_EQ(table.IndexOf(50), 3);
  EXPECT_EQ(table.IndexOf(12), 9);
  EXPECT_EQ(table.IndexOf(0), -1);
  EXPECT_EQ(table.IndexOf(13), -1);
}

// ---- Lines of filled groups ----

class GroupedLines : public ::testing::Test {
 protected:
  // The unique_ptr keeps each record at its address while the vector grows, so the raw pointers in
  // groups stay valid. The default flags score 0 and leave the choice of the open band to the
  // first filled group.
  CQVDocRef* Add(int group, const char* title, LONG flags = 0x100) {
    records.push_back(std::make_unique<CQVDocRef>());
    CQVDocRef* r = records.back().get();
    r->m_strTitle = title;
    r->m_nFlags = flags;
    groups[static_cast<size_t>(group)].push_back(r);
    return r;
  }
  // A title line becomes "id/kind" and a document line its title; titleId 0 tells them apart.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const QVGroupLine& l : lines.lines)
      out.push_back(l.titleId ? std::to_string(l.titleId) + "/" + std::to_string(l.kind)
                              : std::string(l.record->m_strTitle));
    return out;
  }
  std::vector<std::unique_ptr<CQVDocRef>> records;
  QVGroups groups;
  CQVDocRef ghost;
  QVGroupedLines lines;
};

// Id 61507 appears twice, as the homonym sub-title of kind 10 and as the title of band 6 (61501 +
// 6) of kind 4. Band 3 holds only near documents, group 3 + 7 = 10, so they follow its title
// without a 61410 line, whereas mentioned documents get 61411 even when alone.
TEST_F(GroupedLines, BandsInOrderWithTheirSubBands) {
  Add(0, "a");
  Add(7, "near a");
  Add(kHomonymGroup, "homonyms");
  Add(14, "mentioned a");
  Add(kFullTextGroup, "text");
  Add(10, "near place");
  Add(20, "mentioned news");
  QVBuildGroupedLines(groups, TRUE, FALSE, &ghost, lines);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"61501/4", "a", "61410/10", "near a", "61507/10", "homonyms",
                                               "61411/10", "mentioned a", "61508/10", "text", "61504/4",
                                               "near place", "61507/4", "61411/10", "mentioned news"}));
  EXPECT_EQ(lines.bands, (std::vector<int>{0, 3, 6}));
  for (const QVGroupLine& l : lines.lines)
    if (l.titleId) {
      EXPECT_EQ(l.record, &ghost);
    }
  EXPECT_EQ(lines.nOpen, 0);
  EXPECT_EQ(lines.nFallback, 0);
}

// Either group is enough to show band 0, but nOpen needs a filled first group or a score, so it
// stays -1. Homonyms come before full text whatever the order of adding.
TEST_F(GroupedLines, FullTextAloneHasNoSubTitle) {
  Add(kFullTextGroup, "text");
  Add(kHomonymGroup, "homonyms");
  QVBuildGroupedLines(groups, TRUE, FALSE, &ghost, lines);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"61501/4", "homonyms", "text"}));
  EXPECT_FALSE(lines.bFirstGroupFilled);
  EXPECT_EQ(lines.nOpen, -1);
}

// The band to open is counted among the bands shown, not by band number:
// bands 0 and 1 are empty here, so band 2 has button 1.
TEST_F(GroupedLines, FirstFilledBandOpensByItsButton) {
  Add(7, "near a");
  Add(2, "work");
  Add(3, "place");
  // Band 0 is shown for its near document alone and takes button 0, hence the fallback; band 2 is
  // the first with a filled first group.
  QVBuildGroupedLines(groups, TRUE, FALSE, &ghost, lines);
  EXPECT_EQ(lines.bands, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(lines.nOpen, 1);
  EXPECT_EQ(lines.nFallback, 0);
}

// The scores are 1, 5 and 3, so band 3 replaces band 0 as the open one, and its button is 1. A
// later band must score strictly more to take over.
TEST_F(GroupedLines, BestScoreChoosesTheBand) {
  Add(0, "a", 0x10000);
  Add(3, "place", 0x1F0000);
  Add(5, "other", 0x70000);
  QVBuildGroupedLines(groups, TRUE, FALSE, &ghost, lines);
  EXPECT_EQ(lines.bands, (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(lines.nOpen, 1);
}

// Lines follow band order, not the order of adding: video is 61601 + 3, picture 61601 + 4. Without
// grouping the scores are not read, so nOpen stays -1 although both records score 1.
TEST_F(GroupedLines, UngroupedMakesNoButtons) {
  Add(4, "picture", 0x10000);
  Add(3, "video", 0x10000);
  QVBuildGroupedLines(groups, FALSE, TRUE, &ghost, lines);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"61604/4", "video", "61605/4", "picture"}));
  EXPECT_TRUE(lines.bands.empty());
  EXPECT_EQ(lines.nOpen, -1);
}

}  // namespace
}  // namespace qv::panes
