// CQVOutline: the entries of a document's outline, built from its markup.
//
// Documents with level-0 tags ("<DEFINITION"...) get a title per document
// part and an entry per "<TITRE>" heading whose element's name is a level
// tag; documents without any get their "<T1" to "<T4" elements. Every piece
// is located by index in the text and copied once, when it becomes an entry,
// and every search moves forward (or back no further than the previous
// heading): the work is linear in the text.
#include <string>
#include <string_view>

#include "navcontrols/CQVOutline.h"
#include "shell/QVConstants.h"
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
  const size_t at = text.substr(0, end).find(needle, from);
  return at;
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
  if (!level0.empty() && t.find(level0) != npos) {
    // Document parts: a title before each level-0 tag, then the headings of
    // the part up to the next one.
    size_t p = 0;
    bool titleSeen = false;
    CString previous = "!";  // no anchor takes this value
    for (size_t tag; (tag = t.find(level0, p)) != npos;) {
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
      const size_t next = t.find(level0, e);
      const size_t sectionEnd = next == npos ? t.size() : next;
      size_t q = e;
      for (size_t h = e; titleSeen && !m_strLevelTag[1].IsEmpty();) {
        const size_t open = FindIn(t, kHeadingOpen, h, sectionEnd);
        if (open == npos) break;
        const size_t start = open + kHeadingOpen.size();
        const size_t end = FindIn(t, kHeadingClose, start, sectionEnd);
        if (end == npos) break;
        h = end + kHeadingClose.size();
        // The anchor of the element that holds the heading.
        const size_t hid = FindLastIn(t, kIdOpen, q, start);
        if (hid == npos) continue;
        size_t hclose = npos;
        const CString hanchor = AnchorAt(t, hid, start, &hclose);
        if (hanchor.IsEmpty()) continue;
        if (hanchor == previous && hanchor != kNoAnchor) continue;
        const size_t lt = FindLastCharIn(t, '<', q, hid);
        if (lt == npos || hid == 0) continue;
        const int level = FindLevel(Cut(t, lt + 1, hid - 1));
        if (level <= 0) continue;
        if (start == end)
          AddItem(kRuleLine, 5, kInset, kNoAnchor);
        else
          AddItem(Cut(t, start, end), level == 5 ? 0 : level, kInset, hanchor);
        previous = hanchor;
        // On to the element of this anchor: the next heading's anchor is
        // looked for after it.
        const std::string key = std::string(kIdOpen) + static_cast<LPCSTR>(hanchor);
        const size_t at = FindIn(t, key, q, t.size());
        const size_t opener = at == npos ? npos : FindLastCharIn(t, '<', q, at);
        if (opener != npos) q = opener;
      }
      p = e;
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
    // The next occurrence of each tag and of its closing tag at or after the
    // last search start, so that no stretch of the text is searched twice.
    constexpr size_t kUnknown = npos - 1;
    size_t nextOpen[kLevelCount], nextClose[kLevelCount];
    CString closing[kLevelCount];
    for (int n = 0; n < kLevelCount; ++n) {
      nextOpen[n] = nextClose[n] = kUnknown;
      if (!m_strAltTag[n].IsEmpty()) closing[n] = "</" + m_strAltTag[n].Mid(1);
    }
    size_t q = 0;
    for (;;) {
      int best = -1;
      for (int n = 0; n < kLevelCount; ++n) {
        if (m_strAltTag[n].IsEmpty()) continue;
        if (nextOpen[n] == kUnknown || (nextOpen[n] != npos && nextOpen[n] < q))
          nextOpen[n] = t.find(ViewOf(m_strAltTag[n]), q);
        if (nextOpen[n] != npos && (best < 0 || nextOpen[n] < nextOpen[best])) best = n;
      }
      if (best < 0) break;
      const size_t s = nextOpen[best];
      const size_t after = s + static_cast<size_t>(m_strAltTag[best].GetLength());
      if (nextClose[best] == kUnknown || (nextClose[best] != npos && nextClose[best] < s))
        nextClose[best] = t.find(ViewOf(closing[best]), s);
      const size_t c = nextClose[best];
      if (c == npos) {
        q = after;
        continue;
      }
      if (const size_t id = FindIn(t, kIdOpen, after, c); id != npos) {
        size_t close = npos;
        const CString anchor = AnchorAt(t, id, c, &close);
        const CString heading = close == npos ? CString() : Cut(t, close + kIdClose.size(), c);
        if (!anchor.IsEmpty() && !heading.IsEmpty()) AddItem(heading, best + 1, kInset, anchor);
      }
      q = c;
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
