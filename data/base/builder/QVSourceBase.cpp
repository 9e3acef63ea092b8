/*
 * Turns the manifest of a base and the text files it names into one QVSourceBase. ReadSourceBase
 * walks the manifest in order and hands each listed file to its reader, which appends to the
 * shared base. The readers here go line by line, skip blank and # lines outside document bodies,
 * and stop at the first bad line with a message on stderr. Document and glossary texts pass
 * through ServeBody, so the base holds bodies already in served form. Checks that need the whole
 * base, such as unique ids and known type words, wait for CheckSourceBase at the end.
 */
#include "QVSourceBase.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "QVMarkup.h"
#include "base/codepage.h"

namespace qv::basebuild {

namespace fs = std::filesystem;

namespace {

// Returns false so that a reader can report and leave in one statement.
bool Fail(const std::string& where, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
  return false;
}

// Takes spaces and tabs from both ends, and carriage returns from the end only. For a string of
// blanks a reaches b and the result is empty.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

// Keeps empty fields, so "D||Domaine|mot" gives four fields with the second empty and callers can
// test the exact count. An empty string gives one empty field, so f[0] can be read without a
// check.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(Trim(cur));
  return out;
}

std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Appends to lines without clearing them. Binary mode leaves the bytes as they are on every
// platform, which is why the carriage return of a CRLF file is taken off by hand.
bool ReadLines(const fs::path& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(path.string(), "cannot be read");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

// The converted text is dropped, as only the lossy flag matters: texts stay UTF-8 in the base.
bool Cp1252(const std::string& where, const std::string& text) {
  bool lossy = false;
  qv::utf8_to_cp1252(text, '?', &lossy);
  return lossy ? Fail(where, "a character has no Windows-1252 form: " + text) : true;
}

// The whole string must be a number: "12x" leaves end on the x and is refused. The range is the
// same on both sides of zero, so -2147483648 is refused too.
bool ParseInt(const std::string& s, int32_t& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool ReadTypes(const fs::path& path, QVSourceBase& base) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = path.string() + ":" + std::to_string(i + 1);
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    const auto f = Split(line, '|');
    if (f.size() != 3 || f[0].empty() || f[1].empty()) return Fail(where, "expected word|name|worlds");
    QVSourceType t{f[0], f[1], 0};
    for (const std::string& w : Words(f[2])) {
      int32_t n = 0;
      if (!ParseInt(w, n) || n < 0 || n > 7) return Fail(where, "a world is a number from 0 to 7");
      // One bit per world: "0 2" gives 1 | 4 = 5, and naming a world twice changes nothing.
      t.worlds |= 1u << n;
    }
    if (!t.worlds || !Cp1252(where, t.name)) return Fail(where, "a type needs a world");
    base.types.push_back(t);
  }
  return true;
}

bool ReadDomains(const fs::path& path, QVSourceBase& base) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return false;
  std::set<std::string> keys;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = path.string() + ":" + std::to_string(i + 1);
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    const auto f = Split(line, '|');
    if (f.size() != 4 || f[0].empty() || f[2].empty()) return Fail(where, "expected key|parent|label|keywords");
    // The key itself is added only after this test, so a parent must stand above its children in
    // the same file and no cycle can form. An empty parent makes a top-level domain.
    if (!f[1].empty() && !keys.count(f[1])) return Fail(where, "parent " + f[1] + " is not defined above");
    if (!keys.insert(f[0]).second) return Fail(where, "domain " + f[0] + " defined twice");
    if (!Cp1252(where, f[2]) || !Cp1252(where, f[3])) return false;
    base.domains.push_back({f[0], f[1], f[2], f[3]});
  }
  return true;
}

// Sets one header of a document.
bool SetHeader(QVSourceDoc& d, const std::string& name, const std::string& value, const std::string& where) {
  if (name == "title") {
    d.title = value;
  } else if (name == "label") {
    d.label = value;
  } else if (name == "alt") {
    // A repeated alt or assoc header adds to its list, while the other headers replace the earlier
    // value.
    for (const std::string& a : Split(value, '|'))
      if (!a.empty()) d.alternates.push_back(a);
  } else if (name == "idl") {
    if (!ParseInt(value, d.idl)) return Fail(where, "idl is a number");
  } else if (name == "domains") {
    d.domains = Words(value);
  } else if (name == "assoc") {
    for (const std::string& w : Words(value)) {
      int32_t n = 0;
      if (!ParseInt(w, n)) return Fail(where, "assoc lists document ids");
      d.links.push_back(n);
    }
  } else if (name == "order") {
    if (!ParseInt(value, d.order)) return Fail(where, "order is a number");
    d.hasOrder = true;
  } else if (name == "definition") {
    d.definition = value;
  } else if (name == "legend") {
    d.legend = value;
  } else if (name == "media") {
    d.media = value;
  } else if (name == "thumbnail") {
    if (value != "none") return Fail(where, "thumbnail can only be none");
    d.thumbnail = false;
  } else if (name == "make") {
    auto w = Words(value);
    if (w.empty()) return Fail(where, "make needs a kind");
    d.recipe.kind = w[0];
    d.recipe.args.assign(w.begin() + 1, w.end());
  } else {
    return Fail(where, "unknown header " + name);
  }
  return true;
}

// One index runs through the whole file. The header and body loops stop on the next "== " line
// without passing it, so the outer loop reads that line as the head of the next document.
bool ReadDocuments(const fs::path& path, QVSourceBase& base) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return false;
  size_t i = 0;
  while (i < lines.size()) {
    const std::string where = path.filename().string() + ":" + std::to_string(i + 1);
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == '#') {
      ++i;
      continue;
    }
    if (!line.starts_with("== ")) return Fail(where, "expected \"== id TYPE\"");
    const auto head = Words(line.substr(3));
    QVSourceDoc d;
    d.where = where;
    if (head.size() != 2 || !ParseInt(head[0], d.id)) return Fail(where, "expected \"== id TYPE\"");
    d.type = head[1];
    // Set before the headers are read, so that an "idl:" header can replace it.
    d.idl = d.id;
    ++i;
    // Headers up to "--" (or the next document).
    bool hasBody = false;
    for (; i < lines.size(); ++i) {
      const std::string h = Trim(lines[i]);
      if (h.starts_with("== ")) break;
      if (h == "--") {
        hasBody = true;
        ++i;
        break;
      }
      if (h.empty() || h[0] == '#') continue;
      const size_t colon = h.find(':');
      const std::string hw = path.filename().string() + ":" + std::to_string(i + 1);
      // Only the first colon separates, so a title may hold further colons.
      if (colon == std::string::npos) return Fail(hw, "expected \"name: value\"");
      if (!SetHeader(d, Trim(h.substr(0, colon)), Trim(h.substr(colon + 1)), hw)) return false;
    }
    std::vector<std::string> body;
    if (hasBody) {
      // Body lines go in untrimmed and # lines are kept, since "## " opens a heading there. A body
      // line that starts with "== " would end the document.
      for (; i < lines.size() && !Trim(lines[i]).starts_with("== "); ++i) body.push_back(lines[i]);
    }
    std::string error;
    // Also runs without a "--" line, where the empty body gives an empty text. An error is
    // reported at the document's "== " line, not at the faulty body line.
    if (!ServeBody(body, d.id, d.body, error)) return Fail(where, error);
    base.docs.push_back(std::move(d));
  }
  return true;
}

// The glossary: organs and templates whose every combination is a document.
bool ReadGlossary(const fs::path& path, int32_t firstId, QVSourceBase& base) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return false;
  struct Organ {
    std::string noun, de, domain;
  };
  struct Template {
    std::string type, title, definition, body;
  };
  // Both lists are filled before anything is combined, so organ and template lines may come in any
  // order in the file.
  std::vector<Organ> organs;
  std::vector<Template> templates;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = path.string() + ":" + std::to_string(i + 1);
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    const auto f = Split(line, '|');
    if (f[0] == "organ" && f.size() == 4) {
      organs.push_back({f[1], f[2], f[3]});
    } else if (f[0] == "template" && f.size() == 5) {
      templates.push_back({f[1], f[2], f[3], f[4]});
    } else {
      return Fail(where, "expected organ|noun|de form|domain or template|TYPE|title|definition|text");
    }
  }
  auto fill = [](std::string text, const Organ& o) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{de}", o.de}, {"{nom}", o.noun}}) {
      size_t p;
      while ((p = text.find(from)) != std::string::npos) text.replace(p, from.size(), to);
    }
    return text;
  };
  int32_t id = firstId;
  for (const Organ& o : organs) {
    for (const Template& t : templates) {
      QVSourceDoc d;
      d.where = path.filename().string() + " (" + fill(t.title, o) + ")";
      // Ids follow the nesting of the loops: with first id 5000 and three templates, the first
      // organ takes 5000 to 5002 and the second starts at 5003. A fourth template would move the
      // second organ to 5004, which breaks "assoc:" headers that name the old ids.
      d.id = d.idl = id++;
      d.type = t.type;
      d.title = fill(t.title, o);
      d.definition = fill(t.definition, o);
      d.domains = {o.domain};
      std::string error;
      if (!ServeBody({fill(t.body, o)}, d.id, d.body, error)) return Fail(d.where, error);
      base.docs.push_back(std::move(d));
    }
  }
  return true;
}

}  // namespace

int TypeIndex(const QVSourceBase& base, const std::string& word) {
  for (size_t i = 0; i < base.types.size(); ++i)
    if (base.types[i].word == word) return static_cast<int>(i);
  return -1;
}

// Fills out in place, so it should be empty on entry, and after a failure it keeps what was read
// so far. File names and the base name are single words, because manifest lines are split at
// blanks.
bool ReadSourceBase(const std::string& manifestPath, QVSourceBase& out) {
  const fs::path manifest(manifestPath);
  const fs::path dir = manifest.parent_path();
  std::vector<std::string> lines;
  if (!ReadLines(manifest, lines)) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = manifest.string() + ":" + std::to_string(i + 1);
    const std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == '#') continue;
    const auto w = Words(line);
    if (w[0] == "name" && w.size() == 2) {
      out.name = w[1];
    } else if (w[0] == "catalogue" && w.size() == 3) {
      // Names are taken from the manifest's folder, but joining an absolute path yields that path
      // alone.
      if (!ReadCatalogue(dir / w[1], w[2], out)) return false;
    } else if (w[0] == "types" && w.size() == 2) {
      if (!ReadTypes(dir / w[1], out)) return false;
    } else if (w[0] == "domains" && w.size() == 2) {
      if (!ReadDomains(dir / w[1], out)) return false;
    } else if (w[0] == "documents" && w.size() == 2) {
      if (!ReadDocuments(dir / w[1], out)) return false;
    } else if (w[0] == "glossary" && w.size() == 3) {
      int32_t first = 0;
      if (!ParseInt(w[2], first)) return Fail(where, "glossary needs a first id");
      if (!ReadGlossary(dir / w[1], first, out)) return false;
    } else if (w[0] == "tablepage" && w.size() == 2) {
      out.tablePages.push_back(w[1]);
    } else {
      return Fail(where, "unknown manifest line");
    }
  }
  if (out.name.empty() || out.types.empty()) return Fail(manifest.string(), "needs a name and a type table");
  // Runs once every source is in, so a document may use a type, domain or associated document that
  // a later manifest line brings.
  return CheckSourceBase(out);
}

}  // namespace qv::basebuild
