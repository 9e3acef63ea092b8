#pragma once
// The grouping of search results into the results panel's bands: which of
// the 23 groups a result goes to from its flags word and document type, and
// the lines the list shows for the filled groups. Kept apart from the window
// so that the rules can be checked and timed without one.
//
// Groups 0 to 20 form seven bands of three: band i holds group i (its
// documents), group i + 7 (the second sub-band: near titles) and group
// i + 14 (the third: mentioned in definitions). Group 21 (homonym pages) and
// group 22 (full-text hits) are shown at the end of band 0.

#include <array>
#include <vector>

#include "base/windef.h"
#include "mfc/CString.h"

class CQVDocRef;
class IQVSearchHost;

namespace qv::panes {

inline constexpr int kGroupCount = 23;
inline constexpr int kBandCount = 7;
inline constexpr int kHomonymGroup = 21;
inline constexpr int kFullTextGroup = 22;

// Title strings of the bands and sub-bands.
inline constexpr UINT kBandTitle = 61501;       // + band
inline constexpr UINT kMediaBandTitle = 61601;  // + band, media display
inline constexpr UINT kNearTitle = 61410;       // before group i + 7
inline constexpr UINT kMentionedTitle = 61411;  // before group i + 14
inline constexpr UINT kHomonymTitle = 61507;    // before group 21
inline constexpr UINT kFullTextTitle = 61508;   // before group 22

// The type index (0 to 69) of each of the content server's type ids.
class QVTypeTable {
 public:
  QVTypeTable() = default;
  // The ids of the search host's table (empty without a host).
  explicit QVTypeTable(IQVSearchHost* host);
  // The 70 ids by index (tests and benchmarks).
  explicit QVTypeTable(const std::vector<LONG>& ids);
  // The first index holding id; -1 for an id of no index (0 never matches).
  int IndexOf(LONG id) const;
  LONG IdOf(int index) const;

 private:
  void Build();
  std::vector<LONG> m_ids;
  std::vector<std::pair<LONG, int>> m_sorted;  // (id, first index)
};

// What decides a result's group beside its own flags and type.
struct QVGroupingRules {
  BOOL bGrouped = TRUE;     // the results list shows one band at a time
  BOOL bMedia = FALSE;      // media display: media types choose the band
  int nWorld = 0;           // the panes' world
  BOOL bDropNear = FALSE;   // a dotted or spaced query: approximate hits go
};

// A query of more than one character at least half of whose characters
// are full stops, or at least half spaces.
BOOL QVIsDottedOrSpaced(const CString& query);
// The number of set bits among bits 16 to 23.
int QVScoreOf(LONG flags);
// The group (0 to 22) of a result, or -1 when it is dropped. typeIndex is
// its base's index in the type table (-1 unknown). The band read from the
// flags is held to the seven bands that exist.
int QVGroupOf(LONG flags, int typeIndex, const QVGroupingRules& rules);

// One line of the grouped list: a title (titleId, with the placeholder in
// the records) or a document (titleId 0, its record).
struct QVGroupLine {
  UINT titleId;
  int kind;   // 4 band title, 10 sub-band title, 0 document
  int level;  // 1 titles, 2 documents
  CQVDocRef* record;
};

struct QVGroupedLines {
  std::vector<QVGroupLine> lines;
  // The band of each group button, in order (the k-th shown band).
  std::vector<int> bands;
  // Ordinals among the shown bands (button indexes), -1 when none: the band
  // with the best score (or else the first band with documents in its first
  // group), and the first band with documents in its second sub-band.
  int nOpen = -1;
  int nFallback = -1;
  // A band had documents in its first group.
  BOOL bFirstGroupFilled = FALSE;
};

using QVGroups = std::array<std::vector<CQVDocRef*>, kGroupCount>;

// The lines of the filled groups. placeholder stands at every title line.
// Buttons, the group to open and the fallback are kept in grouped display
// only.
void QVBuildGroupedLines(const QVGroups& groups, BOOL grouped, BOOL media, CQVDocRef* placeholder,
                         QVGroupedLines& out);

}  // namespace qv::panes
