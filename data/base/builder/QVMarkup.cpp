/*
 * Prepares document markup for the base. ReadCatalogue fills the entity maps of the source base
 * and has to run before CheckMarkup and PlainText, which look names up there. ServeBody joins a
 * body's lines into markup without line breaks, ServedDocument wraps the parts of a document in
 * their blocks, and PlainText reduces markup to searchable text. CheckMarkup and PlainText share
 * EntityAt and the same test for a tag, so they agree on where an entity or a tag begins.
 */
#include "QVMarkup.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

#include "base/codepage.h"

namespace qv::basebuild {

namespace {

// ASCII only and independent of the locale, so the bytes of accented UTF-8 characters are no
// letters.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string TrimLine(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

// The entity at markup[pos] ("&name;" or "&#n;"): its name (or "#n") and
// the position after it; false when the "&" begins none.
bool EntityAt(const std::string& markup, size_t pos, std::string& name, size_t& end) {
  size_t p = pos + 1;
  if (p < markup.size() && markup[p] == '#') {
    ++p;
    while (p < markup.size() && markup[p] >= '0' && markup[p] <= '9') ++p;
  } else {
    while (p < markup.size() && (IsLetter(markup[p]) || (markup[p] >= '0' && markup[p] <= '9'))) ++p;
  }
  // Either there is no name or no ";" right after it. For "&eacute; x" at 0, p stops at 7, the
  // name is "eacute" and end is 8.
  if (p == pos + 1 || p >= markup.size() || markup[p] != ';') return false;
  name = markup.substr(pos + 1, p - pos - 1);
  end = p + 1;
  // A "#" without digits, as in "&#;", is no entity either.
  return name != "#";
}

}  // namespace

bool ReadCatalogue(const std::filesystem::path& path, const std::string& kind, QVSourceBase& base) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", path.string().c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    line = TrimLine(line);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    size_t start = 0, bar;
    // Empty fields are kept: "a||b" gives three, so the field counts tested below hold.
    while ((bar = line.find('|', start)) != std::string::npos) {
      f.push_back(line.substr(start, bar - start));
      start = bar + 1;
    }
    f.push_back(line.substr(start));
    if (kind == "chars" && f.size() == 4) {
      // Base 0 lets the code be written in decimal or, after "0x", in hexadecimal.
      const unsigned long code = std::strtoul(f[1].c_str(), nullptr, 0);
      // Characters of the symbol face stand for other signs: no text.
      base.entityChars[f[0]] = std::atoi(f[3].c_str()) == 0 ? static_cast<unsigned char>(code) : 0;
    } else if (kind == "abbrevs" && f.size() == 3) {
      // The name also goes into entityChars, with 0 for "no character", because CheckMarkup looks
      // only there.
      base.entityChars[f[0]] = 0;
      base.entityTexts[f[0]] = f[1] + " (" + f[2] + ")";
    } else {
      std::fprintf(stderr, "%s: malformed catalogue line: %s\n", path.string().c_str(), line.c_str());
      return false;
    }
  }
  return true;
}

bool ServeBody(const std::vector<std::string>& lines, int32_t id, std::string& out, std::string& error) {
  out.clear();
  int heading = 0;
  bool paragraphOpen = false;  // text was written since the last paragraph break
  bool pendingBreak = false;   // an empty line was met after text
  std::string previous;        // the last line joined
  for (const std::string& raw : lines) {
    const std::string line = TrimLine(raw);
    if (line.empty()) {
      // The break is held back until more text comes, so empty lines at the start, at the end or
      // in a row add nothing extra: "a", "b", "", "", "c" becomes "a b<BR><BR>c".
      if (paragraphOpen) pendingBreak = true;
      continue;
    }
    if (line.find('\t') != std::string::npos) {
      error = "a tab in the text";
      return false;
    }
    // A "##" directly followed by text stays ordinary text. Trimming turns "## " into "##", which
    // the first test catches and the empty title check then refuses.
    if (line == "##" || line.starts_with("## ")) {
      const std::string title = TrimLine(line.substr(2));
      if (title.empty()) {
        error = "an empty heading";
        return false;
      }
      // Sections are numbered from 1 within a document: the second heading of document 12 gets the
      // ID "s12_2".
      ++heading;
      // A blank line before the heading, unless one is there already.
      if (!out.empty() && !out.ends_with("<BR><BR>")) out += out.ends_with("<BR>") ? "<BR>" : "<BR><BR>";
      out += "<SOUS-CONTRIBUTION ID=\"s" + std::to_string(id) + "_" + std::to_string(heading) +
             "\"><TITRE><FONT COLOR=\"#800000\"><B>" + title + "</B></FONT></TITRE></SOUS-CONTRIBUTION><BR>";
      paragraphOpen = false;
      pendingBreak = false;
      previous = ">";
      continue;
    }
    // paragraphOpen is set only once a nonempty line is in previous, so previous.back() below is
    // valid.
    if (pendingBreak) {
      out += "<BR><BR>";
      pendingBreak = false;
    } else if (paragraphOpen && !previous.ends_with("<BR>") && !(previous.back() == '>' && line.front() == '<')) {
      out += ' ';
    }
    out += line;
    previous = line;
    paragraphOpen = true;
  }
  return true;
}

bool CheckMarkup(const std::string& markup, const QVSourceBase& base, std::string& error) {
  for (size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    if (c == '\r' || c == '\n') {
      error = "a line break in served markup";
      return false;
    }
    if (c == '&') {
      std::string name;
      size_t end = 0;
      if (!EntityAt(markup, i, name, end)) {
        error = "an \"&\" that begins no entity (write &amp;): " + markup.substr(i, 12);
        return false;
      }
      if (name[0] == '#') {
        // An overlong number makes strtol return its limit, which the range test refuses.
        const long v = std::strtol(name.c_str() + 1, nullptr, 10);
        if (v < 1 || v > 255) {
          error = "numeric entity out of 1-255: &" + name + ";";
          return false;
        }
      } else if (!base.entityChars.count(name)) {
        error = "entity no catalogue defines: &" + name + ";";
        return false;
      }
      i = end - 1;
    } else if (c == '<' && i + 1 < markup.size() && (IsLetter(markup[i + 1]) || markup[i + 1] == '/')) {
      // Another "<" before the next ">" means that this tag was left open. A "<" that no letter or
      // "/" follows is plain text, as in "a < b".
      const size_t close = markup.find('>', i);
      const size_t next = markup.find('<', i + 1);
      if (close == std::string::npos || (next != std::string::npos && next < close)) {
        error = "a tag without its \">\": " + markup.substr(i, 20);
        return false;
      }
      i = close;
    }
  }
  return true;
}

std::string PlainText(const std::string& markup, const QVSourceBase& base) {
  std::string out;
  for (size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    if (c == '<' && i + 1 < markup.size() && (IsLetter(markup[i + 1]) || markup[i + 1] == '/')) {
      const size_t close = markup.find('>', i);
      if (close == std::string::npos) break;
      // Tags that end a line separate words.
      const std::string tag = markup.substr(i, close - i + 1);
      // Other tags vanish without a blank, so "<B>c</B>d" stays one word, "cd", while "a<BR>b"
      // becomes "a b". The comparison is case-sensitive.
      if (tag == "<BR>" || tag.starts_with("<TD") || tag.starts_with("<TR") || tag.starts_with("<HR") ||
          tag.starts_with("<DIV") || tag.starts_with("</TITRE"))
        out += ' ';
      i = close;
      continue;
    }
    if (c == '&') {
      std::string name;
      size_t end = 0;
      if (EntityAt(markup, i, name, end)) {
        // Abbreviations stand in both maps, so entityTexts is asked first; otherwise their 0 in
        // entityChars would give only the name.
        if (name[0] == '#') {
          const long v = std::strtol(name.c_str() + 1, nullptr, 10);
          // The number is taken as a Windows-1252 code: 233 becomes "é" in UTF-8.
          if (v >= 1 && v <= 255) out += qv::cp1252_to_utf8(std::string(1, static_cast<char>(v)));
        } else if (auto t = base.entityTexts.find(name); t != base.entityTexts.end()) {
          out += ' ' + t->second + ' ';
        } else if (auto ch = base.entityChars.find(name); ch != base.entityChars.end()) {
          if (ch->second) {
            out += qv::cp1252_to_utf8(std::string(1, static_cast<char>(ch->second)));
          } else {
            // With no character to show, the entity's name itself becomes a word.
            out += ' ' + name + ' ';
          }
        }
        i = end - 1;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// An empty part leaves out its whole block. The body goes in as it stands, so it must already be
// served markup, as ServeBody makes it.
std::string ServedDocument(const QVSourceDoc& doc) {
  std::string out = "<TITRE-ARTICLE ID=\"t" + std::to_string(doc.id) +
                    "\"><FONT FACE=\"News Gothic MT\" SIZE=\"5\" COLOR=\"#800000\"><B>" + doc.title +
                    "</B></FONT></TITRE-ARTICLE><BR>";
  // A picture shows in the text itself (its path is relative to the data folder).
  std::string ext = doc.media.size() > 4 ? doc.media.substr(doc.media.size() - 4) : std::string();
  // Only ext is lowered; the path in the IMG tag keeps its spelling. "a.JPG" gives ".jpg" and is
  // shown, while a ".avi" adds nothing to the markup.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (ext == ".bmp" || ext == ".gif" || ext == ".jpg") out += "<BR><IMG SRC=\"" + doc.media + "\"><BR>";
  if (!doc.definition.empty()) out += "<DEFINITION><I>" + doc.definition + "</I></DEFINITION><BR>";
  if (!doc.legend.empty()) out += "<LEGENDE>" + doc.legend + "</LEGENDE><BR>";
  if (!doc.body.empty()) out += "<BR><CONTRIBUTION ID=\"c" + std::to_string(doc.id) + "\">" + doc.body + "</CONTRIBUTION>";
  return out;
}

}  // namespace qv::basebuild
