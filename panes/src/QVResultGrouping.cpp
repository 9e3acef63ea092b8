// The grouping rules of the search results and the lines of the filled
// groups.
#include "panes/QVResultGrouping.h"

#include <algorithm>
#include <bit>

#include "docref/QVDocRef.h"
#include "search/IQVSearchHost.h"
#include "shell/common/QVConstants.h"

namespace qv::panes {

namespace {

constexpr LONG kFlagMentioned = 0x80;
constexpr LONG kFlagPrefix = 0x02;
constexpr LONG kFlagAlternate = 0x04;
constexpr LONG kFlagHomonym = 0x03;
constexpr LONG kFlagNear = 0x100;

// The band a media type chooses in the media display, by type index 0 to
// 34 (the "ACTU-" twins take their original's); -1 for other types.
int MediaBand(int typeIndex) {
  if (typeIndex < 0) return -1;
  switch (typeIndex % QV_DOCTYPE_ACTU_OFFSET) {
    case 21:  // FLASH
    case 33:  // FLASHFIXE
      return 0;
    case 27:  // VRML
      return 1;
    case 20:  // DIRECTOR
      return 2;
    case 26:  // VIDEO
      return 3;
    case 22:  // IMAGE
    case 24:  // SAT
      return 4;
    case 23:  // MUSIQUE
      return 5;
    case 34:  // QTVR
      return 6;
    default:
      return -1;
  }
}

// The offset of a type's class: persons, works, places, other.
int TypeClassOffset(int typeIndex) {
  if (typeIndex < 0) return 0;
  switch (typeIndex % QV_DOCTYPE_ACTU_OFFSET) {
    case 7:   // GROUPE-MUSICAL
    case 8:   // GROUPE-PERSONNAGE
    case 15:  // PERSONNAGE
      return 1;
    case 5:   // FILM
    case 13:  // OEUVRE
      return 2;
    case 2:   // AUTRE-REGION
    case 3:   // DEPARTEMENT
    case 9:   // MONT
    case 14:  // PAYS
    case 16:  // REGION-FRANCE
    case 17:  // RIVIERE-LAC
    case 18:  // VILLE
    case 28:  // ATLAS
      return 3;
    case 4:  // DIVERS
      return 5;
    default:
      return 0;
  }
}

}  // namespace

// ---- The type table --------------------------------------------------------------------

QVTypeTable::QVTypeTable(IQVSearchHost* host) {
  if (!host) return;
  m_ids.reserve(QV_DOCTYPE_COUNT);
  for (int i = 0; i < QV_DOCTYPE_COUNT; ++i) m_ids.push_back(host->GetTypeId(i));
  Build();
}

QVTypeTable::QVTypeTable(const std::vector<LONG>& ids) : m_ids(ids) { Build(); }

void QVTypeTable::Build() {
  m_sorted.clear();
  for (int i = 0; i < static_cast<int>(m_ids.size()); ++i)
    if (m_ids[static_cast<size_t>(i)] != 0) m_sorted.emplace_back(m_ids[static_cast<size_t>(i)], i);
  // Stable: of two indexes with one id, the earlier stays first.
  std::stable_sort(m_sorted.begin(), m_sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

int QVTypeTable::IndexOf(LONG id) const {
  if (id == 0) return -1;
  auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), id,
                             [](const std::pair<LONG, int>& e, LONG v) { return e.first < v; });
  return it != m_sorted.end() && it->first == id ? it->second : -1;
}

LONG QVTypeTable::IdOf(int index) const {
  return index >= 0 && index < static_cast<int>(m_ids.size()) ? m_ids[static_cast<size_t>(index)] : 0;
}

// ---- The rules -------------------------------------------------------------------------

BOOL QVIsDottedOrSpaced(const CString& query) {
  const int length = query.GetLength();
  if (length <= 1) return FALSE;
  int stops = 0, spaces = 0;
  for (int i = 0; i < length; ++i) {
    if (query[i] == '.') ++stops;
    if (query[i] == ' ') ++spaces;
  }
  return stops >= length / 2 || spaces >= length / 2;
}

int QVScoreOf(LONG flags) { return std::popcount(static_cast<unsigned>(flags) & 0x00FF0000u); }

int QVGroupOf(LONG flags, int typeIndex, const QVGroupingRules& rules) {
  // Bits 9 to 11 may say 7, a band the panel does not have: it counts as
  // the last band rather than falling into band 0's sub-bands.
  int g = std::min(static_cast<int>((flags >> 9) & 7), kBandCount - 1);
  if (flags < 0x100) {
    g = kFullTextGroup;
  } else if ((flags & kFlagMentioned) && rules.bGrouped && rules.nWorld != 2) {
    g += 2 * kBandCount;
  } else if ((flags & kFlagHomonym) == kFlagHomonym) {
    g = kHomonymGroup;
  } else if (flags & (kFlagPrefix | kFlagNear | kFlagAlternate)) {
    g += kBandCount;
  }
  if (g == 0 || g == kBandCount || g == 2 * kBandCount) {
    if (rules.bMedia) {
      const int band = MediaBand(typeIndex);
      if (band >= 0) g = band;
    } else {
      g += TypeClassOffset(typeIndex);
    }
  }
  if (rules.bDropNear && (flags & kFlagNear)) return -1;
  return g;
}

// ---- The lines -------------------------------------------------------------------------

void QVBuildGroupedLines(const QVGroups& groups, BOOL grouped, BOOL media, CQVDocRef* placeholder,
                         QVGroupedLines& out) {
  out.lines.clear();
  out.bands.clear();
  out.nOpen = out.nFallback = -1;
  out.bFirstGroupFilled = FALSE;
  size_t total = 0;
  for (const auto& group : groups) total += group.size();
  out.lines.reserve(total + 4 * kBandCount);

  auto title = [&](UINT id, int kind) { out.lines.push_back(QVGroupLine{id, kind, 1, placeholder}); };
  auto documents = [&](const std::vector<CQVDocRef*>& group) {
    for (CQVDocRef* record : group) out.lines.push_back(QVGroupLine{0, 0, 2, record});
  };
  auto filled = [&](int g) { return !groups[static_cast<size_t>(g)].empty(); };

  int bestScore = 0;
  for (int band = 0; band < kBandCount; ++band) {
    const int first = band, near = band + kBandCount, mentioned = band + 2 * kBandCount;
    const BOOL shown = filled(first) || filled(near) || filled(mentioned) ||
                       (band == 0 && (filled(kHomonymGroup) || filled(kFullTextGroup)));
    if (!shown) continue;
    // The band's ordinal among those shown: its button's index.
    const int ordinal = static_cast<int>(out.bands.size());
    title((media ? kMediaBandTitle : kBandTitle) + static_cast<UINT>(band), 4);
    if (grouped) {
      out.bands.push_back(band);
      if (filled(first) && !out.bFirstGroupFilled) out.nOpen = ordinal;
    }
    if (filled(first)) out.bFirstGroupFilled = TRUE;
    documents(groups[static_cast<size_t>(first)]);
    if (grouped) {
      for (const CQVDocRef* record : groups[static_cast<size_t>(first)]) {
        const int score = QVScoreOf(record->m_nFlags);
        if (score > bestScore) {
          bestScore = score;
          out.nOpen = ordinal;
        }
      }
    }
    if (filled(near)) {
      if (filled(first)) title(kNearTitle, 10);
      documents(groups[static_cast<size_t>(near)]);
      if (grouped && out.nFallback < 0) out.nFallback = ordinal;
    }
    if (band == 0 && filled(kHomonymGroup)) {
      if (filled(0) || filled(kBandCount)) title(kHomonymTitle, 10);
      documents(groups[kHomonymGroup]);
    }
    if (filled(mentioned)) {
      title(kMentionedTitle, 10);
      documents(groups[static_cast<size_t>(mentioned)]);
    }
    if (band == 0 && filled(kFullTextGroup)) {
      if (filled(0) || filled(kBandCount) || filled(2 * kBandCount)) title(kFullTextTitle, 10);
      documents(groups[kFullTextGroup]);
    }
  }
}

}  // namespace qv::panes
