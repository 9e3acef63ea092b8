/*
 * Keeps the typed text, the last verb conjugated and a flag that tells whether the table or the
 * list of verbs is on view. Loading, clicks, keys and restored states go through Show, which
 * succeeds only for a verb the conjugator knows, or ShowList, which goes back to the list with a
 * message. Paint draws from this state, and PaintList also records where each verb stands, which
 * OnClick needs to find the verb clicked.
 */
#include "CQVHabConjugaison.h"

#include <algorithm>

namespace {

constexpr int kMargin = 8;
constexpr int kLine = 15;
constexpr int kMaxTyped = 30;
// A heading, six lines for the six persons and a gap: 18 + 90 + 8 = 116 pixels.
constexpr int kBlockHeight = 18 + 6 * kLine + 8;
constexpr int kGridTop = 84;
constexpr int kListColumn = 112;
constexpr char kPrompt[] = "Tapez un verbe à l'infinitif, ou choisissez-en un :";

// The blocks of the table, two by row: a tense, or the imperative.
constexpr int kImperative = QVConjugation::kTenseCount;
// Both the painted table and the copied text follow this order. kImperative lies past the last
// tense, so it must be tested for before a value is used as an index into forms.
constexpr int kBlocks[8] = {QVConjugation::kPresent,     QVConjugation::kImperfect, QVConjugation::kSimplePast,
                            QVConjugation::kFuture,      QVConjugation::kPerfect,   QVConjugation::kConditional,
                            QVConjugation::kSubjunctive, kImperative};

bool IsLetter(char c) {
  // Char may be signed: an accented letter such as 0xE9 would then be negative and fail the
  // comparison with 0xC0.
  const unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (u >= 0xC0 && u != 0xD7 && u != 0xF7);
}

}  // namespace

CQVHabConjugaison::CQVHabConjugaison() { ShowList(kPrompt); }
CQVHabConjugaison::~CQVHabConjugaison() = default;

// Conjugates into a local, so an unknown verb leaves the view and the last conjugation as they
// were; the caller decides whether to show a message.
BOOL CQVHabConjugaison::Show(const CString& verb) {
  QVConjugation c;
  if (!qv::conjugation::Conjugate(verb, c)) return FALSE;
  m_conjugation = c;
  m_bShown = TRUE;
  m_strMessage.Empty();
  Redraw();
  return TRUE;
}

// m_conjugation keeps its old verb here; m_bShown is what tells whether it counts.
void CQVHabConjugaison::ShowList(const CString& message) {
  m_bShown = FALSE;
  m_strMessage = message;
  Redraw();
}

HRESULT CQVHabConjugaison::OnLoadDocument(const CString& text, BOOL isNull) {
  if (isNull || text.IsEmpty()) return S_OK;
  CString verb = text;
  verb.TrimLeft();
  verb.TrimRight();
  // Refused before anything changes, so the field doesn't get more than can be typed in it.
  if (verb.GetLength() > kMaxTyped) return E_INVALIDARG;
  // Set before the lookup, so that the field shows the word the message speaks of when the verb is
  // unknown.
  m_strTyped = verb;
  if (Show(verb)) return S_OK;
  ShowList("« " + verb + " » n'est pas dans la table des verbes.");
  return E_INVALIDARG;
}

void CQVHabConjugaison::PreferredSize(LONG& width, LONG& height) {
  width = 480;
  // Eight blocks, two by row, make four rows: 84 + 4 * 116 + 8 = 556.
  height = kGridTop + 4 * kBlockHeight + 8;
}

std::vector<CString> CQVHabConjugaison::Lines(int tense) const {
  std::vector<CString> lines;
  if (tense == kImperative) {
    for (const CString& form : m_conjugation.imperative)
      if (!form.IsEmpty()) lines.push_back(form);
    // A verb without imperative forms gets this line, so that its block isn't left empty.
    if (lines.empty()) lines.push_back("(pas d'impératif)");
    return lines;
  }
  for (int p = 0; p < 6; ++p)
    lines.push_back(qv::conjugation::WithPronoun(p, m_conjugation.forms[tense][p], tense == QVConjugation::kSubjunctive));
  return lines;
}

void CQVHabConjugaison::Paint(HDC dc, const CRect& rect) {
  Fill(dc, rect, Colour(kBack));
  // The two painting methods count on m_font being selected when they start; the old font goes
  // back into the dc at the end.
  HGDIOBJ oldFont = ::SelectObject(dc, m_font.GetSafeHandle());
  Text(dc, rect.left + kMargin, rect.top + 10, "Verbe :", Colour(kText));
  DrawField(dc, CRect(rect.left + 62, rect.top + 6, rect.left + 262, rect.top + 30), m_strTyped);
  Text(dc, rect.left + 272, rect.top + 10, "Entrée : conjuguer    Échap : liste", Colour(kLine));
  if (m_bShown)
    PaintConjugation(dc, rect);
  else
    PaintList(dc, rect);
  ::SelectObject(dc, oldFont);
}

void CQVHabConjugaison::PaintConjugation(HDC dc, const CRect& rect) {
  const QVConjugation& c = m_conjugation;
  ::SelectObject(dc, m_title.GetSafeHandle());
  Text(dc, rect.left + kMargin, rect.top + 38, c.infinitive, Colour(kTitle));
  // Measured while the title font is still selected, since TextWidth is given no font but the
  // dc's.
  const int after = rect.left + kMargin + TextWidth(dc, c.infinitive) + 12;
  ::SelectObject(dc, m_font.GetSafeHandle());
  CString about;
  about.Format("%s groupe, auxiliaire %s", c.group == 1 ? "1er" : c.group == 2 ? "2e" : "3e", c.etre ? "être" : "avoir");
  Text(dc, after, rect.top + 42, about, Colour(kText));
  Text(dc, rect.left + kMargin, rect.top + 62,
       "Participe présent : " + c.presentParticiple + "      Participe passé : " + c.pastParticiple, Colour(kText));

  const int columnWidth = (rect.Width() - 2 * kMargin) / 2;
  for (int b = 0; b < 8; ++b) {
    // In a 480 pixel wide rect at 0,0 a column is (480 - 16) / 2 = 232 wide, so block 3 starts at
    // 8 + 232 = 240 and 84 + 116 = 200.
    const int left = rect.left + kMargin + (b % 2) * columnWidth;
    const int top = rect.top + kGridTop + (b / 2) * kBlockHeight;
    const CRect rule(left, top, left + columnWidth - 12, top + 1);
    Fill(dc, rule, Colour(kLine));
    ::SelectObject(dc, m_bold.GetSafeHandle());
    Text(dc, left, top + 3, kBlocks[b] == kImperative ? "Impératif présent" : qv::conjugation::TenseName(kBlocks[b]),
         Colour(kTitle));
    ::SelectObject(dc, m_font.GetSafeHandle());
    const std::vector<CString> lines = Lines(kBlocks[b]);
    for (size_t i = 0; i < lines.size(); ++i) Text(dc, left + 6, top + 19 + static_cast<int>(i) * kLine, lines[i], Colour(kText));
  }
}

void CQVHabConjugaison::PaintList(HDC dc, const CRect& rect) {
  Text(dc, rect.left + kMargin, rect.top + 40, m_strMessage, Colour(kTitle));
  // Filled again in the order of the verbs: the index of a rectangle is the index of its verb.
  m_verbRects.clear();
  const int top = rect.top + 62;
  // The list runs down, then across. A height of 556 gives (556 - 62 - 8) / 15 = 32 rows, so verb
  // 40 stands in the second column, ninth row. At least one row is kept, as rows is a divisor
  // below.
  const int rows = std::max((rect.bottom - top - kMargin) / kLine, 1);
  for (int i = 0; i < qv::conjugation::VerbCount(); ++i) {
    const int x = rect.left + kMargin + (i / rows) * kListColumn;
    const int y = top + (i % rows) * kLine;
    const CString verb = qv::conjugation::Verb(i);
    m_verbRects.emplace_back(x, y, x + kListColumn - 4, y + kLine);
    Text(dc, x, y, verb, Colour(kText));
  }
}

void CQVHabConjugaison::OnClick(CPoint point) {
  // The rectangles of the last list stay behind while a table is shown and mustn't react then.
  if (m_bShown) return;
  for (size_t i = 0; i < m_verbRects.size(); ++i) {
    if (!m_verbRects[i].PtInRect(point)) continue;
    m_strTyped = qv::conjugation::Verb(static_cast<int>(i));
    Show(m_strTyped);
    return;
  }
}

void CQVHabConjugaison::OnKey(UINT key) {
  if (key == VK_ESCAPE) {
    m_strTyped.Empty();
    ShowList(kPrompt);
  } else if (key == VK_RETURN) {
    // Enter on an empty field does nothing; a known verb is shown, and any other word leads back
    // to the list with a message.
    if (m_strTyped.IsEmpty() || Show(m_strTyped)) return;
    ShowList("« " + m_strTyped + " » n'est pas dans la table des verbes.");
  }
}

// When the new text isn't a known verb, only the field is redrawn with it: a table already on view
// stays until another verb is complete or the list is called back.
void CQVHabConjugaison::OnCharacter(char c) {
  if (c == '\b') {
    if (m_strTyped.IsEmpty()) return;
    m_strTyped = m_strTyped.Left(m_strTyped.GetLength() - 1);
  } else if ((IsLetter(c) || c == '-') && m_strTyped.GetLength() < kMaxTyped) {
    m_strTyped += c;
  } else {
    return;
  }
  // A verb of the table shows as soon as it is typed.
  if (!Show(m_strTyped)) Redraw();
}

HRESULT CQVHabConjugaison::CopyText(CString& text) {
  // The list isn't copied; text is left untouched.
  if (!m_bShown) return S_FALSE;
  text = "<B>" + m_conjugation.infinitive + "</B><BR>";
  for (int tense : kBlocks) {
    text += CString("<BR><B>") + (tense == kImperative ? "Impératif présent" : qv::conjugation::TenseName(tense)) +
            "</B><BR>";
    for (const CString& line : Lines(tense)) text += line + "<BR>";
  }
  return S_OK;
}

// While the list is shown this gives "verbe=" alone, which RestoreState takes as the list; a
// half-typed word isn't kept.
CString CQVHabConjugaison::SaveState() { return "verbe=" + ShownVerb(); }

HRESULT CQVHabConjugaison::RestoreState(const CString& state) {
  CQVHabilleur::RestoreState(state);
  if (state.Left(6) != "verbe=") return S_FALSE;
  const CString verb = state.Mid(6);
  if (verb.IsEmpty()) {
    ShowList(kPrompt);
    return S_OK;
  }
  // An unknown verb stays in the field, but the view doesn't change and S_FALSE is returned.
  m_strTyped = verb;
  return Show(verb) ? S_OK : S_FALSE;
}
