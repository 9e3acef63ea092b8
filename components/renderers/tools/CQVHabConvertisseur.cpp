/*
 * Holds a family, a source unit and the number as typed; the equivalents aren't stored but worked
 * out by Shown whenever they are painted or copied. Input changes one of the three and asks for a
 * redraw. Paint records the rectangles of the tabs and rows, and OnClick reads them to turn a
 * point into a family or unit index. Loaded and restored texts are checked in full before they
 * replace the state.
 */
#include "CQVHabConvertisseur.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "QVUnitConverter.h"

namespace {

constexpr int kMargin = 8;
constexpr int kTabHeight = 22;
constexpr int kRowHeight = 20;
// Limits both typing and restored states.
constexpr int kMaxValueLength = 18;
constexpr char kNoValue[] = "—";

// Places of the layout, from the top.
constexpr int kTabsTop = 8;
constexpr int kFieldTop = 40;
constexpr int kHeaderTop = 76;
constexpr int kRowsTop = 96;

}  // namespace

CQVHabConvertisseur::CQVHabConvertisseur() = default;
CQVHabConvertisseur::~CQVHabConvertisseur() = default;

// Parses the typed text anew for each unit; text that isn't a number and a conversion that is
// refused both give the dash.
CString CQVHabConvertisseur::Shown(int unit) const {
  double value = 0.0, out = 0.0;
  if (!qv::units::ParseNumber(m_strValue, value) || !qv::units::Convert(m_nFamily, m_nUnit, unit, value, out))
    return kNoValue;
  return qv::units::FormatNumber(out);
}

void CQVHabConvertisseur::SelectFamily(int family) {
  const int n = qv::units::FamilyCount();
  // Wraps at both ends. The remainder of a negative number is negative in C++, so n is added: with
  // six families, -1 gives (-1 + 6) % 6 = 5.
  m_nFamily = (family % n + n) % n;
  // The old index may not exist in the new family, and Paint uses it without a check.
  m_nUnit = 0;
  Redraw();
}

HRESULT CQVHabConvertisseur::OnLoadDocument(const CString& text, BOOL isNull) {
  if (isNull || text.IsEmpty()) return S_OK;
  // Parsed into locals, so a text that is refused leaves the tool as it was.
  int family = 0, unit = 0;
  double value = 0.0;
  BOOL hasValue = FALSE;
  if (!qv::units::ParseQuantity(text, family, unit, value, hasValue)) return E_INVALIDARG;
  m_nFamily = family;
  m_nUnit = unit;
  // A text that names a unit without a number keeps the value already typed.
  if (hasValue) m_strValue = qv::units::FormatNumber(value);
  Redraw();
  return S_OK;
}

void CQVHabConvertisseur::PreferredSize(LONG& width, LONG& height) {
  int most = 0;
  // Sized for the family with the most units, so that changing family needs no other height. With
  // ten units it is 96 + 200 + 40 = 336; the last 40 leave room for the warning under the rows.
  for (int f = 0; f < qv::units::FamilyCount(); ++f) most = std::max(most, qv::units::Family(f).count);
  width = 460;
  height = kRowsTop + most * kRowHeight + 40;
}

void CQVHabConvertisseur::Paint(HDC dc, const CRect& rect) {
  Fill(dc, rect, Colour(kBack));
  HGDIOBJ oldFont = ::SelectObject(dc, m_font.GetSafeHandle());
  const QVUnitFamily& family = qv::units::Family(m_nFamily);

  // The families as tabs.
  m_tabs.clear();
  int x = rect.left + kMargin;
  for (int f = 0; f < qv::units::FamilyCount(); ++f) {
    const CString name = qv::units::Family(f).name;
    // The width follows the name in the font selected above, with 10 pixels on either side.
    CRect tab(x, rect.top + kTabsTop, x + TextWidth(dc, name) + 20, rect.top + kTabsTop + kTabHeight);
    const BOOL current = f == m_nFamily;
    Fill(dc, tab, current ? Colour(kSelBack) : Colour(kField));
    Frame(dc, tab, current ? Colour(kSelBack) : Colour(kLine));
    Text(dc, tab.left + 10, tab.top + 4, name, current ? Colour(kSelText) : Colour(kText));
    // One tab for each family in order: OnClick takes the position in m_tabs as the family index.
    m_tabs.push_back(tab);
    x = tab.right + 4;
  }

  // The value and its unit.
  const int fieldTop = rect.top + kFieldTop;
  Text(dc, rect.left + kMargin, fieldTop + 4, "Valeur :", Colour(kText));
  const CRect field(rect.left + 70, fieldTop, rect.left + 220, fieldTop + 24);
  DrawField(dc, field, m_strValue);
  const QVUnit& from = family.units[m_nUnit];
  ::SelectObject(dc, m_bold.GetSafeHandle());
  Text(dc, field.right + 10, fieldTop + 4, from.symbol, Colour(kTitle));
  ::SelectObject(dc, m_font.GetSafeHandle());
  Text(dc, field.right + 14 + TextWidth(dc, from.symbol), fieldTop + 4, CString("(") + from.name + ")", Colour(kText));

  // The table: every unit of the family with the quantity in it.
  const int right = rect.right - kMargin;
  const CRect rule(rect.left + kMargin, rect.top + kHeaderTop - 6, right, rect.top + kHeaderTop - 5);
  Fill(dc, rule, Colour(kLine));
  ::SelectObject(dc, m_bold.GetSafeHandle());
  Text(dc, rect.left + 16, rect.top + kHeaderTop, "Unité", Colour(kTitle));
  TextRight(dc, right - 8, rect.top + kHeaderTop, "Équivalent", Colour(kTitle));
  ::SelectObject(dc, m_font.GetSafeHandle());
  // Rebuilt like the tabs, with the position as the unit index; a shorter family mustn't leave old
  // rows to be clicked.
  m_rows.clear();
  for (int u = 0; u < family.count; ++u) {
    const CRect row(rect.left + kMargin, rect.top + kRowsTop + u * kRowHeight, right,
                    rect.top + kRowsTop + (u + 1) * kRowHeight);
    // The row of the source unit is drawn in the selection colours, and its ink must change with
    // its background.
    const BOOL source = u == m_nUnit;
    if (source) Fill(dc, row, Colour(kSelBack));
    const COLORREF ink = source ? Colour(kSelText) : Colour(kText);
    ::SelectObject(dc, m_bold.GetSafeHandle());
    Text(dc, row.left + 8, row.top + 3, family.units[u].symbol, ink);
    ::SelectObject(dc, m_font.GetSafeHandle());
    Text(dc, row.left + 72, row.top + 3, family.units[u].name, ink);
    TextRight(dc, row.right - 8, row.top + 3, Shown(u) + " " + family.units[u].symbol, ink);
    m_rows.push_back(row);
  }
  double value = 0.0, out = 0.0;
  // The source unit is converted to itself: if the text is a number and this still fails, the
  // value itself is out of range. An unreadable number gives dashes but no warning.
  if (qv::units::ParseNumber(m_strValue, value) && !qv::units::Convert(m_nFamily, m_nUnit, m_nUnit, value, out))
    Text(dc, rect.left + kMargin, rect.top + kRowsTop + family.count * kRowHeight + 8,
         "Cette température est au-dessous du zéro absolu.", Colour(kTitle));
  ::SelectObject(dc, oldFont);
}

void CQVHabConvertisseur::OnClick(CPoint point) {
  for (size_t f = 0; f < m_tabs.size(); ++f)
    if (m_tabs[f].PtInRect(point)) return SelectFamily(static_cast<int>(f));
  for (size_t u = 0; u < m_rows.size(); ++u) {
    if (!m_rows[u].PtInRect(point)) continue;
    // The typed number stays and is read in the new unit: 12 with another row clicked becomes 12
    // of that unit, not the converted amount.
    m_nUnit = static_cast<int>(u);
    Redraw();
    return;
  }
}

void CQVHabConvertisseur::OnKey(UINT key) {
  const int units = qv::units::Family(m_nFamily).count;
  switch (key) {
    // Adding units before taking 1 away keeps the result from going negative: from unit 0 of 5, (0
    // + 5 - 1) % 5 = 4.
    case VK_UP: m_nUnit = (m_nUnit + units - 1) % units; break;
    case VK_DOWN: m_nUnit = (m_nUnit + 1) % units; break;
    // SelectFamily wraps the index and redraws, so these two cases return at once.
    case VK_LEFT: return SelectFamily(m_nFamily - 1);
    case VK_RIGHT: return SelectFamily(m_nFamily + 1);
    case VK_ESCAPE: m_strValue.Empty(); break;
    default: return;
  }
  Redraw();
}

void CQVHabConvertisseur::OnCharacter(char c) {
  if (c == '\b') {
    if (!m_strValue.IsEmpty()) m_strValue = m_strValue.Left(m_strValue.GetLength() - 1);
  } else if (((c >= '0' && c <= '9') || c == ',' || c == '.' || c == '-') && m_strValue.GetLength() < kMaxValueLength) {
    if (c == '-' && !m_strValue.IsEmpty()) return;  // a sign comes first
    if ((c == ',' || c == '.') && m_strValue.FindOneOf(",.") >= 0) return;
    // A point is stored as a comma: typing "1.5" gives "1,5", and a second separator of either
    // kind is refused by the test above.
    m_strValue += c == '.' ? ',' : c;
  } else {
    return;
  }
  Redraw();
}

HRESULT CQVHabConvertisseur::CopyText(CString& text) {
  const QVUnitFamily& family = qv::units::Family(m_nFamily);
  text = CString("<B>") + family.name + "</B><BR>";
  text += m_strValue + " " + family.units[m_nUnit].symbol + " =<BR>";
  for (int u = 0; u < family.count; ++u) {
    // The source unit already stands on the line with the "=".
    if (u == m_nUnit) continue;
    text += Shown(u) + " " + family.units[u].symbol + " (" + family.units[u].name + ")<BR>";
  }
  return S_OK;
}

CString CQVHabConvertisseur::SaveState() {
  CString state;
  // The value comes last, so it can run to the end of the text without a closing mark:
  // "famille=0;unite=2;valeur=1,5".
  state.Format("famille=%d;unite=%d;valeur=%s", m_nFamily, m_nUnit, static_cast<LPCSTR>(m_strValue));
  return state;
}

HRESULT CQVHabConvertisseur::RestoreState(const CString& state) {
  CQVHabilleur::RestoreState(state);
  int family = -1, unit = -1, used = 0;
  // The %n isn't counted in the result of sscanf, which is 2 whether or not ";valeur=" follows;
  // used staying 0 is what shows that it is missing.
  if (std::sscanf(state, "famille=%d;unite=%d;valeur=%n", &family, &unit, &used) < 2 || used == 0) return S_FALSE;
  // The family is checked first, so that Family isn't called with an index out of range.
  if (family < 0 || family >= qv::units::FamilyCount() || unit < 0 || unit >= qv::units::Family(family).count)
    return S_FALSE;
  // Used is the offset just past "valeur=", so the rest of the text is the value.
  const CString value = static_cast<LPCSTR>(state) + used;
  double parsed = 0.0;
  // An empty value is accepted, as the field may have been empty when the state was saved.
  if (!value.IsEmpty() && (value.GetLength() > kMaxValueLength || !qv::units::ParseNumber(value, parsed)))
    return S_FALSE;
  // Assigned together after the last check, so a bad state doesn't leave the unit of one family
  // with another.
  m_nFamily = family;
  m_nUnit = unit;
  m_strValue = value;
  Redraw();
  return S_OK;
}
