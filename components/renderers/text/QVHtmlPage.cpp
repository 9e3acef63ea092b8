/*
 * Reads an HTML string once from left to right and writes it out again as the engine's markup. Run
 * splits the input into comments, tags, entities, blanks and single characters; Tag changes the
 * state and writes the replacement tags, while Text and Space handle what stands between them.
 * Blanks and the opening table tag are held back until what follows shows whether and where they
 * belong. Plain text of the first outer table is gathered alongside the markup, and CsvOfRows
 * turns such rows into lines for copying.
 */
#include "QVHtmlPage.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QVItemData.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of attribute name in a tag's text (without case), or empty.
CString Attribute(const CString& tag, const char* name) {
  // The search runs on an upper-case copy, so name must be given in capitals; the value is read
  // from tag at the same offsets and keeps its case.
  CString upper = tag;
  upper.MakeUpper();
  const int n = static_cast<int>(std::strlen(name));
  // A hit inside a longer word is passed over: in "TABLE DATA-WIDTH=5 WIDTH=300" the first WIDTH
  // follows a "-", so the second one gives "300".
  for (int at = upper.Find(name); at >= 0; at = upper.Find(name, at + 1)) {
    // The name must stand alone and be followed by "=".
    if (at > 0 && !IsSpace(upper[at - 1])) continue;
    int p = at + n;
    while (p < tag.GetLength() && IsSpace(tag[p])) ++p;
    if (p >= tag.GetLength() || tag[p] != '=') continue;
    ++p;
    while (p < tag.GetLength() && IsSpace(tag[p])) ++p;
    CString value;
    if (p < tag.GetLength() && (tag[p] == '"' || tag[p] == '\'')) {
      // A quoted value may hold blanks; when the closing quote is missing it runs to the end of
      // the tag.
      const char quote = tag[p++];
      while (p < tag.GetLength() && tag[p] != quote) value += tag[p++];
    } else {
      while (p < tag.GetLength() && !IsSpace(tag[p]) && tag[p] != '>') value += tag[p++];
    }
    return value;
  }
  return CString();
}

// A whole number of pixels ("100%" and other units give -1).
int Pixels(const CString& value) {
  // A missing attribute and an unusable one both give -1, so callers need one test; "0" still
  // gives 0.
  if (value.IsEmpty()) return -1;
  for (int i = 0; i < value.GetLength(); ++i)
    if (value[i] < '0' || value[i] > '9') return -1;
  return std::atoi(value);
}

// Plain text of an entity ("&amp;" -> "&"); the entity itself when unknown.
CString EntityText(const CString& entity) {
  if (entity == "&nbsp;") return " ";
  if (entity == "&amp;") return "&";
  if (entity == "&lt;") return "<";
  if (entity == "&gt;") return ">";
  if (entity == "&quot;") return "\"";
  // "&#233;" is read from its third character, atoi stops at the ";" and the code becomes one
  // character. "&#8217;" doesn't fit a char and "&#x41;" reads as 0, so both come back unchanged.
  if (entity.GetLength() > 3 && entity[1] == '#') {
    const int code = std::atoi(static_cast<LPCSTR>(entity) + 2);
    if (code > 0 && code < 256) return CString(static_cast<char>(code));
  }
  return entity;
}

class Converter {
 public:
  // Keeps a reference to html, which must outlive the converter. The page builds up in m_page, so
  // one converter serves for one Run.
  explicit Converter(const CString& html) : m_html(html) {}

  QVHtmlPage Run() {
    const int n = m_html.GetLength();
    int p = 0;
    while (p < n) {
      const char c = m_html[p];
      if (c == '<') {
        // The end is sought after the four opening characters; a comment that isn't closed drops
        // the rest of the page.
        if (m_html.Mid(p, 4) == "<!--") {
          const int end = m_html.Find("-->", p + 4);
          p = end < 0 ? n : end + 3;
          continue;
        }
        const int end = m_html.Find('>', p + 1);
        if (end < 0) {  // an unclosed "<" is text
          // The markup gets a numeric entity, so that the engine doesn't take the character for
          // the start of a tag; the plain text gets the character itself.
          Text("&#60;", "<");
          ++p;
          continue;
        }
        Tag(m_html.Mid(p + 1, end - p - 1));
        p = end + 1;
        continue;
      }
      if (c == '&') {
        int end = p + 1;
        // Up to nine letters, digits or "#" may stand between "&" and ";". Without the ";" the
        // ampersand is plain text: "AT&T" gives "AT&#38;T".
        while (end < n && end - p < 10 && (isalnum(static_cast<unsigned char>(m_html[end])) || m_html[end] == '#'))
          ++end;
        if (end < n && m_html[end] == ';' && end > p + 1) {
          const CString entity = m_html.Mid(p, end - p + 1);
          Text(entity, EntityText(entity));
          p = end + 1;
        } else {
          Text("&#38;", "&");
          ++p;
        }
        continue;
      }
      if (IsSpace(c)) {
        Space();
        ++p;
        continue;
      }
      const CString one(c);
      Text(one, one);
      ++p;
    }
    TrimText(m_page.strTitle);
    // Breaks that end the page add nothing but height.
    while (m_page.strMarkup.Right(4) == "<BR>") m_page.strMarkup = m_page.strMarkup.Left(m_page.strMarkup.GetLength() - 4);
    return m_page;
  }

 private:
  // Caption text is diverted to m_caption here, because it has to be written before a table tag
  // that is still waiting.
  void Emit(const CString& markup) {
    if (m_skip) return;
    if (m_inCaption) {
      m_caption += markup;
      return;
    }
    m_page.strMarkup += markup;
  }
  void Text(const CString& markup, const CString& plain) {
    // Tested before m_skip: a TITLE normally sits in the HEAD, where m_skip is set and its text
    // would be lost.
    if (m_inTitle) {
      m_page.strTitle += plain;
      return;
    }
    if (m_skip) return;
    // A run of blanks has left one flag, so it comes out as one blank, and as none at the start of
    // a line.
    if (m_pendingSpace && !m_lineStart) {
      Emit(" ");
      if (CellOpen() && m_tableDepth == 1 && m_firstTable) m_cell += ' ';
    }
    m_pendingSpace = false;
    m_lineStart = false;
    Emit(markup);
    if (CellOpen() && m_tableDepth == 1 && m_firstTable) m_cell += plain;
  }
  // A blank waiting before an opening inline tag goes before it.
  void FlushSpace() {
    if (m_pendingSpace && !m_lineStart) Emit(" ");
    m_pendingSpace = false;
  }
  void Space() {
    if (m_inTitle) {
      if (m_page.strTitle.IsEmpty() || m_page.strTitle[m_page.strTitle.GetLength() - 1] != ' ') m_page.strTitle += ' ';
      return;
    }
    m_pendingSpace = true;
  }
  // Setting m_lineStart swallows the blanks that follow and keeps a following block tag from
  // adding a second break.
  void Break() {
    Emit("<BR>");
    m_pendingSpace = false;
    m_lineStart = true;
  }

  void Tag(const CString& text) {
    // The name stops at a blank or a "/", so "br", "BR/" and "br /" all give BR.
    CString name;
    int i = 0;
    const bool closing = !text.IsEmpty() && text[0] == '/';
    if (closing) ++i;
    while (i < text.GetLength() && !IsSpace(text[i]) && text[i] != '/') name += text[i++];
    name.MakeUpper();
    if (name == "HEAD") m_inHead = !closing;
    if (name == "SCRIPT" || name == "STYLE") m_skipping = !closing;
    // A TITLE counts while no title text has been gathered, so a later one can't add to the first.
    if (name == "TITLE") m_inTitle = !closing && m_page.strTitle.IsEmpty();
    // Worked out from both flags, so that the end of a SCRIPT inside the HEAD doesn't end the
    // skipping.
    m_skip = m_inHead || m_skipping;
    if (m_skip || name == "TITLE") return;

    if (name == "BR") {
      Break();
    } else if (name == "P" || name == "DIV") {
      // Opening and closing tags act alike: "</P><P>" after text gives one break, not an empty
      // line.
      if (!m_lineStart) Break();
    } else if (name.GetLength() == 2 && name[0] == 'H' && name[1] >= '1' && name[1] <= '6') {
      if (!closing) {
        if (!m_lineStart) Break();
        Emit(name[1] <= '2' ? "<FONT SIZE=\"5\"><B>" : "<FONT SIZE=\"4\"><B>");
      } else {
        Emit("</B></FONT>");
        Break();
      }
    } else if (name == "B" || name == "STRONG" || name == "I" || name == "EM" || name == "U" || name == "SUP" ||
               name == "SUB") {
      const CString tag = name == "STRONG" ? CString("B") : name == "EM" ? CString("I") : name;
      if (!closing) FlushSpace();
      Emit(closing ? "</" + tag + ">" : "<" + tag + ">");
    } else if (name == "LI" && !closing) {
      // The bullet leaves m_lineStart set, so a blank after the tag is dropped and a P inside the
      // item doesn't part the bullet from its text.
      if (!m_lineStart) Break();
      Emit("&middot;&nbsp;");
    } else if (name == "TABLE") {
      TableTag(text, closing);
    } else if (name == "CAPTION") {
      if (!closing) {
        m_inCaption = true;
        // The caption's own text clears m_lineStart, so the state before it is kept and put back
        // when the caption ends.
        m_captionAtLineStart = m_lineStart;
        m_caption.Empty();
      } else if (m_inCaption) {
        m_inCaption = false;
        m_lineStart = m_captionAtLineStart;
        if (!m_lineStart) Break();
        // Written straight to the page while the table tag still waits in m_pendingTable; this
        // puts the caption above the table.
        m_page.strMarkup += "<B>" + m_caption + "</B>";
        Break();
      }
    } else if (name == "TR") {
      FlushTable();
      // HTML lets the closing TD be left out, so a row tag ends a cell that is still open.
      if (CellOpen()) EndCell(m_header.back());
      if (!closing) {
        Emit("<TR>");
        if (m_tableDepth == 1 && m_firstTable) m_page.rows.emplace_back();
      } else {
        Emit("</TR>");
      }
    } else if (name == "TD" || name == "TH") {
      FlushTable();
      if (!closing) {
        CString cell = "<TD";
        for (const char* a : {"COLSPAN", "ROWSPAN", "WIDTH"}) {
          // Values that aren't a positive whole number are left out: COLSPAN="2" WIDTH="50%" gives
          // "<TD COLSPAN=2>".
          const int v = Pixels(Attribute(text, a));
          if (v > 0) {
            CString attribute;
            attribute.Format(" %s=%d", a, v);
            cell += attribute;
          }
        }
        if (CellOpen()) EndCell(m_header.back());
        Emit(cell + ">" + (name == "TH" ? "<B>" : ""));
        SetCellOpen(true, name == "TH");
        m_cell.Empty();
        // A cell begins like a new line, so blanks or a P at its start add nothing.
        m_lineStart = true;
        m_pendingSpace = false;
      } else {
        // CellOpen comes first because m_header may be empty when the tag stands outside a table.
        EndCell(CellOpen() && m_header.back());
      }
    }
  }

  void TableTag(const CString& text, bool closing) {
    if (!closing) {
      ++m_tableDepth;
      m_open.push_back(false);
      m_header.push_back(false);
      // m_tables is counted at depth 1 alone, since the && stops before it for nested tables;
      // m_firstTable thus marks the first outer table.
      if (m_tableDepth == 1 && m_tables++ == 0) m_firstTable = true;
      const int border = Pixels(Attribute(text, "BORDER"));
      const int width = Pixels(Attribute(text, "WIDTH"));
      if (width > m_page.nTableWidth) m_page.nTableWidth = width;
      // A missing or unusable BORDER becomes 1, while BORDER="0" stays 0.
      m_pendingTable.Format("<TABLE BORDER=%d", border >= 0 ? border : 1);
      if (width > 0) {
        CString w;
        w.Format(" WIDTH=%d", width);
        m_pendingTable += w;
      }
      m_pendingTable += ">";
      if (m_tableDepth == 1 && !m_lineStart) Break();
    } else if (m_tableDepth > 0) {
      // A table without rows still has its opening tag waiting; it must go out before the closing
      // one.
      FlushTable();
      if (CellOpen()) EndCell(m_header.back());
      Emit("</TABLE>");
      m_open.pop_back();
      m_header.pop_back();
      if (--m_tableDepth == 0) {
        m_firstTable = false;
        m_lineStart = true;
      }
    }
  }
  // The table tag waits until its caption is out.
  void FlushTable() {
    if (m_pendingTable.IsEmpty()) return;
    Emit(m_pendingTable);
    m_pendingTable.Empty();
  }
  void EndCell(bool header) {
    if (!CellOpen()) return;
    Emit(header ? "</B></TD>" : "</TD>");
    SetCellOpen(false, false);
    // Text of a cell that comes before any TR has no row to go to and is left out of rows.
    if (m_tableDepth == 1 && m_firstTable && !m_page.rows.empty()) {
      TrimText(m_cell);
      m_page.rows.back().push_back(m_cell);
    }
    m_cell.Empty();
  }

  const CString& m_html;
  QVHtmlPage m_page;
  bool m_inHead = false, m_skipping = false, m_skip = false, m_inTitle = false;
  bool m_inCaption = false;
  bool m_pendingSpace = false, m_lineStart = true;
  // A cell of the table at each depth is open (and is a header cell).
  bool CellOpen() const { return m_tableDepth > 0 && m_open.back(); }
  void SetCellOpen(bool open, bool header) {
    if (m_tableDepth == 0) return;
    m_open.back() = open;
    m_header.back() = header;
  }
  // One entry for each open table, in step with m_tableDepth; back() may be used only while the
  // depth is above 0.
  std::vector<bool> m_open, m_header;
  bool m_firstTable = false, m_captionAtLineStart = true;
  int m_tableDepth = 0, m_tables = 0;
  CString m_caption, m_cell, m_pendingTable;
};

}  // namespace

QVHtmlPage ConvertHtmlPage(const CString& html) { return Converter(html).Run(); }

// The title "T" and one row with the cells "a;b" and "c" give "T", an empty line, then "a b;c".
CString CsvOfRows(const CString& title, const std::vector<std::vector<CString>>& rows) {
  CString out = title;
  out.Replace('\n', ' ');
  out.Replace('\r', ' ');
  out += "\n\n";
  for (const auto& row : rows) {
    // A TR without cells leaves an empty row, which gets no line.
    if (row.empty()) continue;
    for (size_t i = 0; i < row.size(); ++i) {
      CString cell = row[i];
      cell.Replace(';', ' ');
      cell.Replace('\n', ' ');
      cell.Replace('\r', ' ');
      if (i) out += ';';
      out += cell;
    }
    out += '\n';
  }
  return out;
}
