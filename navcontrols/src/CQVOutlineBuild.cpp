// CQVOutline: the entries of a document's outline, built from its markup.
//
// Documents with level-0 tags ("<DEFINITION"...) get a title per document
// part and an entry per "<TITRE>" heading whose element's name is a level
// tag; documents without any get their "<T1" to "<T4" elements. Every piece
// is located by index in the text and copied once, when it becomes an entry;
// every stretch of the text is searched a bounded number of times (a search
// back for a heading's anchor stops at the previous heading and takes what
// was found before it from the previous search): the work is linear in the
// text.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "navcontrols/CQVOutline.h"
#include "shell/common/QVConstants.h"
#include "textutil/TextUtil.h"

namespace {

using View = std::string_view;
constexpr size_t npos = View::npos;

constexpr char kRule[] = "<HR SIZE=1 WIDTH=400 COLOR=\"#CCCCCC\">";
constexpr char kRuleLine[] = "<HR SIZE=1 WIDTH=400 COLOR=\"#CCCCCC\"><BR>";
constexpr char kSpacer[] = "<BR>";
constexpr char kNoAnchor[] = "0";
constexpr View kIdOpen = "ID=\"";
constexpr View kIdClose = "\">";
constexpr View kHeadingOpen = "<TITRE>";
constexpr View kHeadingClose = "</TITRE>";
constexpr const char* kAltTags[] = {"<T1", "<T2", "<T3", "<T4"};
constexpr int kInset = 2;

View ViewOf(const CString& s) { return View(static_cast<LPCSTR>(s), static_cast<size_t>(s.GetLength())); }

// The first needle lying wholly in [from, end); npos when none.
size_t FindIn(View text, View needle, size_t from, size_t end) {
  if (from > end || end > text.size()) return npos;
  return text.substr(0, end).find(needle, from);
}

// The last needle lying wholly in [from, end), searched backwards from end.
size_t FindLastIn(View text, View needle, size_t from, size_t end) {
  if (from > end || end > text.size()) return npos;
  const size_t at = text.substr(from, end - from).rfind(needle);
  return at == npos ? npos : from + at;
}

size_t FindLastCharIn(View text, char c, size_t from, size_t end) {
  if (from > end || end > text.size()) return npos;
  const size_t at = text.substr(from, end - from).rfind(c);
  return at == npos ? npos : from + at;
}

// The copy of [from, to); empty when it would be empty (the step needing it
// is then skipped).
CString Cut(View text, size_t from, size_t to) {
  if (from >= to || to > text.size()) return CString();
  return CString(text.data() + from, static_cast<int>(to - from));
}

// The anchor of ID="anchor"> at id, the closing "\">" searched before end;
// empty without it.
CString AnchorAt(View text, size_t id, size_t end, size_t* close) {
  const size_t from = id + kIdOpen.size();
  *close = FindIn(text, kIdClose, from, end);
  return *close == npos ? CString() : Cut(text, from, *close);
}

// The next "<" at or after from (before end); npos when none.
size_t NextTag(View text, size_t from, size_t end = npos) {
  end = std::min(end, text.size());
  if (from >= end) return npos;
  const void* at = std::memchr(text.data() + from, '<', end - from);
  return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data()) : npos;
}

// The tag (beginning with "<") stands at at, which holds a "<".
bool TagAt(View text, size_t at, View tag) {
  if (tag.size() > text.size() - at) return false;
  // Most tags differ in their second character: one byte before the rest.
  return tag.size() < 2 || (text[at + 1] == tag[1] && std::memcmp(text.data() + at, tag.data(), tag.size()) == 0);
}

// What the searches for the headings of one part keep between headings.
struct PartState {
  size_t q = 0;                // the anchors are looked for after q
  CString previous = "!";      // the last anchor taken (no anchor is "!")
  size_t searched = npos;      // [q, searched) was searched for an anchor ...
  size_t lastId = npos;        // ... and its last one is there (npos: none)
};

// The heading whose text runs from start to end (its "</TITRE>"): the
// anchor of the element that holds it, the last one after q; the element's
// name gives the level. q then moves to that element.
void AddHeading(CQVOutline& outline, View t, size_t start, size_t end, PartState& part) {
  size_t& q = part.q;
  // Only what follows the last search is searched again (an anchor could
  // straddle its end by three characters).
  const size_t from =
      part.searched == npos ? q : std::max(q, part.searched - std::min(part.searched, kIdOpen.size() - 1));
  size_t id = FindLastIn(t, kIdOpen, from, start);
  if (id == npos && part.lastId != npos && part.lastId >= q) id = part.lastId;
  part.searched = start;
  part.lastId = id;
  if (id == npos) return;
  CString& previous = part.previous;
  size_t close = npos;
  const CString anchor = AnchorAt(t, id, start, &close);
  if (anchor.IsEmpty()) return;
  // A second heading in the same element leads nowhere new.
  if (anchor == previous && anchor != kNoAnchor) return;
  const size_t lt = FindLastCharIn(t, '<', q, id);
  if (lt == npos || id == 0 || lt + 1 >= id - 1) return;
  // The element's name against the level tags (FindLevel, without a copy).
  const View name = t.substr(lt + 1, id - 1 - (lt + 1));
  int level = -1;
  for (int l = 0; l < CQVOutline::kLevelCount && level < 0; ++l)
    if (ViewOf(outline.m_strLevelTag[l]) == name) level = l;
  if (level <= 0) return;
  if (start == end)
    outline.AddItem(kRuleLine, 5, kInset, kNoAnchor);
  else
    outline.AddItem(Cut(t, start, end), level == 5 ? 0 : level, kInset, anchor);
  previous = anchor;
  // The next heading's anchor is looked for after this element. (An earlier
  // element with the same anchor, where a search for it from q would stop,
  // changes nothing: every later search finds this element's anchor or one
  // after it first.)
  q = lt;
}

}  // namespace

BOOL CQVOutline::SelectTagSet(LPCSTR text) {
  const View t = text ? View(text) : View();
  int chosen = -1;
  for (int set = 0; set < QV_HEADING_FORMS; ++set) {
    // Plain substring tests: a name also matches inside a longer one.
    const bool level1 = t.find(g_szHeadingTags[1][set]) != npos;
    const bool level2 = t.find(g_szHeadingTags[2][set]) != npos;
    if (level1) {
      chosen = set;
      if (level2) break;
    } else if (level2) {
      chosen = set;
      break;
    }
  }
  for (int level = 0; level < kLevelCount; ++level) {
    if (chosen >= 0)
      m_strLevelTag[level] = g_szHeadingTags[level][chosen];
    else
      m_strLevelTag[level] = level == 0 ? g_szHeadingTags[0][0] : "";
  }
  for (int i = 0; i < kLevelCount; ++i) m_strAltTag[i] = i < 4 ? kAltTags[i] : "";
  return TRUE;
}

int CQVOutline::FindLevel(CString tag) const {
  if (tag.IsEmpty()) return -1;
  for (int level = 0; level < kLevelCount; ++level)
    if (m_strLevelTag[level] == tag) return level;
  return -1;
}

void CQVOutline::BuildOutline(LPCSTR text) {
  if (!text) return;
  const View t(text);
  const View level0 = ViewOf(m_strLevelTag[0]);
  // An empty level-0 tag (no tag set chosen) stands for none.
  size_t tag = level0.empty() ? npos : t.find(level0);
  if (tag != npos) {
    // Document parts: a title before each level-0 tag, then the headings of
    // the part up to the next one.
    size_t p = 0;
    bool titleSeen = false;
    CString previous = "!";  // no anchor takes this value
    while (tag != npos) {
      const size_t e = tag + level0.size();
      const size_t id = FindLastIn(t, kIdOpen, p, e);
      size_t close = npos;
      const CString anchor = id == npos ? CString() : AnchorAt(t, id, e, &close);
      if (!anchor.IsEmpty()) {
        // From the anchor to the tag, read as one tag ahead of the title.
        CString title = "<" + Cut(t, id + kIdOpen.size(), e);
        StripTagsExcept(title, "BR>");
        title.Replace("<BR>", "");
        AddItem("<B>" + title + "</B>", 0, kInset, anchor);
        AddItem(kRule, 5, kInset, anchor);
        titleSeen = true;
      }
      // One pass over the part's tags finds its headings and the next part
      // (level-0 tags begin with "<"; another one is looked for apart).
      const bool headings = titleSeen && !m_strLevelTag[1].IsEmpty();
      const bool tagLike = level0[0] == '<';
      size_t next = tagLike ? npos : t.find(level0, e);
      PartState part;
      part.q = e;
      part.previous = previous;
      size_t open = npos;
      for (size_t at = e; (at = NextTag(t, at, next)) != npos;) {
        if (tagLike && TagAt(t, at, level0)) {
          next = at;
          break;
        }
        if (headings && open == npos && TagAt(t, at, kHeadingOpen)) {
          at = open = at + kHeadingOpen.size();
          continue;
        }
        if (headings && open != npos && TagAt(t, at, kHeadingClose)) {
          AddHeading(*this, t, open, at, part);
          open = npos;
          at += kHeadingClose.size();
          continue;
        }
        ++at;
      }
      previous = part.previous;
      p = e;
      tag = next;
    }
  } else {
    // No level-0 tag: one title for the first anchor, then the "<T1" to
    // "<T4" elements in the order they come.
    if (const size_t id = t.find("ID="); id != npos && id + 4 <= t.size()) {
      const size_t close = t.find(kIdClose, id + 4);
      const CString anchor = close == npos ? CString() : Cut(t, id + 4, close);
      if (!anchor.IsEmpty()) {
        AddItem(m_strTitle, 0, kInset, anchor);
        AddItem(kRule, 5, kInset, anchor);
      }
    }
    // The next closing tag of each kind at or after the last one looked for,
    // so that a heading without one does not send every later search to the
    // end of the text.
    constexpr size_t kUnknown = npos - 1;
    size_t nextClose[kLevelCount];
    std::string closing[kLevelCount];
    for (int n = 0; n < kLevelCount; ++n) {
      nextClose[n] = kUnknown;
      if (!m_strAltTag[n].IsEmpty()) closing[n] = "</" + std::string(m_strAltTag[n].Mid(1));
    }
    for (size_t at = 0; (at = NextTag(t, at)) != npos;) {
      // At one place the lower number wins.
      int n = 0;
      while (n < kLevelCount && (m_strAltTag[n].IsEmpty() || !TagAt(t, at, ViewOf(m_strAltTag[n])))) ++n;
      if (n == kLevelCount) {
        ++at;
        continue;
      }
      const size_t after = at + static_cast<size_t>(m_strAltTag[n].GetLength());
      if (nextClose[n] == kUnknown || (nextClose[n] != npos && nextClose[n] < at)) nextClose[n] = t.find(closing[n], at);
      const size_t c = nextClose[n];
      if (c == npos) {
        at = after;
        continue;
      }
      if (const size_t id = FindIn(t, kIdOpen, after, c); id != npos) {
        size_t close = npos;
        const CString anchor = AnchorAt(t, id, c, &close);
        const CString heading = close == npos ? CString() : Cut(t, close + kIdClose.size(), c);
        if (!anchor.IsEmpty() && !heading.IsEmpty()) AddItem(heading, n + 1, kInset, anchor);
      }
      at = c;
    }
  }
  // Spacers before every level-1 heading and every title or box after the
  // first: the array is rebuilt in one pass instead of shifted per insertion.
  CPtrArray spaced;
  spaced.SetSize(0, GetItemCount() + 16);
  for (int i = 0; i < GetItemCount(); ++i) {
    auto* item = GetItem(i);
    if (item->GetKind() == 1 || (item->GetKind() == 0 && spaced.GetSize() > 1))
      spaced.Add(MakeItem(kSpacer, 5, kInset, kNoAnchor));
    spaced.Add(item);
  }
  m_arItems.Copy(spaced);
  m_bNeedLayout = TRUE;
  if (m_hWnd) Invalidate(TRUE);
}
