// qvlexbuild: the spelling engine's lexicons of an encyclopedia base, one per
// world, read from the base the content server opens (the SQLite file that
// qvbasebuild makes; components/contentserver/include/contentserver/
// QVBaseSchema.h gives its tables).
//
//   qvlexbuild <base.qvdb> <folder>
//       writes <folder>/<name>.clx for every world that has a lexicon name:
//       article (0), media (1), atlas (2), chrono (4), citation (5),
//       cartes (6), url (7); world 3 (figures) has none
//   qvlexbuild --world <w> --max <n> <base.qvdb> <file>
//       one lexicon of world w, its n most frequent entries (benchmarks)
//
// Entries: the lower-cased titles of the world's documents (weight 10 each)
// and the words of their titles, definitions and texts (weight 1 for each
// occurrence, 2 letters or more, not all digits), accents kept, in
// Windows-1252. A text with a character Windows-1252 lacks is left out.
// Exit code 0 when done, 1 with a message on stderr, 2 for bad arguments.

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/codepage.h"
#include "contentserver/QVBaseSchema.h"
#include "contentserver/QVFold.h"
#include "ssce/QVLexicon.h"

namespace {

namespace fs = std::filesystem;

// The lexicon names of the worlds (the viewer's spelling correction opens
// <DATA_PATH><name>.clx); an empty name: no lexicon.
constexpr const char* kWorldNames[8] = {"article", "media", "atlas", "", "chrono", "citation", "cartes", "url"};

constexpr uint32_t kTitleWeight = 10;
constexpr size_t kMaxTitleBytes = 63;  // what the viewer keeps of a suggestion

using Counts = std::unordered_map<std::string, uint64_t>;

// Named entities of the markup that stand for a character; every other
// entity separates words.
const std::map<std::string, std::string, std::less<>>& Entities() {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"oelig", "\xC5\x93"}, {"OElig", "\xC5\x92"}, {"aelig", "\xC3\xA6"}, {"AElig", "\xC3\x86"},
      {"eacute", "\xC3\xA9"}, {"egrave", "\xC3\xA8"}, {"ecirc", "\xC3\xAA"}, {"euml", "\xC3\xAB"},
      {"agrave", "\xC3\xA0"}, {"acirc", "\xC3\xA2"}, {"icirc", "\xC3\xAE"}, {"iuml", "\xC3\xAF"},
      {"ocirc", "\xC3\xB4"}, {"ugrave", "\xC3\xB9"}, {"ucirc", "\xC3\xBB"}, {"ccedil", "\xC3\xA7"},
      {"Eacute", "\xC3\x89"}, {"amp", "&"}, {"apos", "'"}, {"nbsp", " "}};
  return table;
}

// Plain UTF-8 text of a markup: tags removed, known entities replaced, other
// entities turned into blanks.
std::string PlainText(std::string_view markup) {
  std::string out;
  out.reserve(markup.size());
  for (size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    if (c == '<') {
      const size_t close = markup.find('>', i);
      if (close == std::string_view::npos) break;
      out += ' ';
      i = close;
    } else if (c == '&') {
      const size_t semi = markup.find(';', i);
      if (semi == std::string_view::npos || semi - i > 12) {
        out += ' ';
        continue;
      }
      const std::string_view name = markup.substr(i + 1, semi - i - 1);
      auto it = Entities().find(name);
      out += it != Entities().end() ? it->second : std::string(" ");
      i = semi;
    } else {
      out += c;
    }
  }
  return out;
}

// The Windows-1252 lower-case form of a UTF-8 text; false when a character
// has no Windows-1252 byte.
bool LowerCp1252(std::string_view utf8, std::string& out) {
  bool lossy = false;
  out = qv::utf8_to_cp1252(utf8, '?', &lossy);
  if (lossy) return false;
  for (char& c : out) c = static_cast<char>(qv::cp1252_lower(static_cast<unsigned char>(c)));
  return true;
}

bool IsWordByte(unsigned char c) { return qv::contentserver::IsWordChar(qv::cp1252_to_unicode(c)); }

void AddWords(std::string_view utf8, Counts& counts) {
  std::string text;
  if (!LowerCp1252(utf8, text)) {
    // Word by word, so that one foreign character loses only its word.
    text = qv::utf8_to_cp1252(utf8, '\x01');
    for (char& c : text) c = static_cast<char>(qv::cp1252_lower(static_cast<unsigned char>(c)));
  }
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !IsWordByte(static_cast<unsigned char>(text[i]))) ++i;
    size_t end = i;
    bool digits = true, foreign = false;
    while (end < text.size() && (IsWordByte(static_cast<unsigned char>(text[end])) || text[end] == '\x01')) {
      if (text[end] == '\x01') foreign = true;
      if (text[end] < '0' || text[end] > '9') digits = false;
      ++end;
    }
    if (end - i >= 2 && !digits && !foreign && end - i <= kMaxTitleBytes) ++counts[text.substr(i, end - i)];
    i = end;
  }
}

void AddTitle(std::string_view utf8, Counts& counts) {
  std::string text;
  if (!LowerCp1252(utf8, text)) return;
  // Blanks collapsed and trimmed; control characters make the title no entry.
  std::string entry;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return;
    if (c == ' ' && (entry.empty() || entry.back() == ' ')) continue;
    entry += c;
  }
  while (!entry.empty() && entry.back() == ' ') entry.pop_back();
  if (entry.empty() || entry.size() > kMaxTitleBytes) return;
  counts[entry] += kTitleWeight;
}

bool ReadBase(const fs::path& file, Counts (&worlds)[8]) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "qvlexbuild: cannot open %s: %s\n", file.c_str(), db ? sqlite3_errmsg(db) : "no memory");
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db, "SELECT value FROM info WHERE name = 'format'", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) &&
            std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                        qv::contentserver::kQVBaseFormat) == 0;
  sqlite3_finalize(s);
  s = nullptr;
  if (!ok) {
    std::fprintf(stderr, "qvlexbuild: %s is not a base of the content server\n", file.c_str());
    sqlite3_close(db);
    return false;
  }
  ok = sqlite3_prepare_v2(db, "SELECT worlds, title, definition, markup FROM doc ORDER BY id", -1, &s, nullptr) ==
       SQLITE_OK;
  int rc = SQLITE_ROW;
  auto column = [&s](int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string_view();
  };
  while (ok && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    const int64_t mask = sqlite3_column_int64(s, 0);
    Counts one;
    AddTitle(column(1), one);
    AddWords(column(1), one);
    AddWords(column(2), one);
    AddWords(PlainText(column(3)), one);
    for (int w = 0; w < 8; ++w) {
      if (!(mask & (int64_t{1} << w)) || !*kWorldNames[w]) continue;
      for (const auto& [entry, n] : one) worlds[w][entry] += n;
    }
  }
  if (ok && rc != SQLITE_DONE) ok = false;
  if (!ok) std::fprintf(stderr, "qvlexbuild: reading %s: %s\n", file.c_str(), sqlite3_errmsg(db));
  sqlite3_finalize(s);
  sqlite3_close(db);
  return ok;
}

// Writes a lexicon of the most frequent entries (all when max is 0), in
// byte order; a temporary file renamed once complete.
bool WriteLexicon(const Counts& counts, size_t max, const fs::path& file) {
  std::vector<std::pair<std::string, uint64_t>> entries(counts.begin(), counts.end());
  if (max > 0 && entries.size() > max) {
    std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(max), entries.end(),
                     [](const auto& a, const auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    entries.resize(max);
  }
  std::sort(entries.begin(), entries.end());
  const fs::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << qv::ssce::kLexiconHeader << '\n';
    for (const auto& [entry, n] : entries) out << entry << '\t' << std::min<uint64_t>(n, 2147483647u) << '\n';
    if (!out) {
      std::fprintf(stderr, "qvlexbuild: cannot write %s\n", temp.c_str());
      return false;
    }
  }
  // The writer's output must read back: the engine refuses a bad lexicon.
  std::ifstream in(temp, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  qv::ssce::QVLexicon check;
  if (!check.Read(text, &error)) {
    std::fprintf(stderr, "qvlexbuild: %s does not read back: %s\n", temp.c_str(), error.c_str());
    return false;
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) std::fprintf(stderr, "qvlexbuild: cannot rename %s: %s\n", temp.c_str(), ec.message().c_str());
  return !ec;
}

int Usage() {
  std::fprintf(stderr,
               "usage: qvlexbuild <base.qvdb> <folder>\n"
               "       qvlexbuild --world <w> --max <n> <base.qvdb> <file>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Counts worlds[8];
  if (args.size() == 6 && args[0] == "--world" && args[2] == "--max") {
    const long w = std::strtol(args[1].c_str(), nullptr, 10);
    const long max = std::strtol(args[3].c_str(), nullptr, 10);
    if (w < 0 || w > 7 || !*kWorldNames[w] || max <= 0) return Usage();
    if (!ReadBase(args[4], worlds)) return 1;
    return WriteLexicon(worlds[w], static_cast<size_t>(max), args[5]) ? 0 : 1;
  }
  if (args.size() != 2 || args[0].starts_with("--")) return Usage();
  if (!ReadBase(args[0], worlds)) return 1;
  const fs::path folder(args[1]);
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (int w = 0; w < 8; ++w) {
    if (!*kWorldNames[w]) continue;
    if (!WriteLexicon(worlds[w], 0, folder / (std::string(kWorldNames[w]) + ".clx"))) return 1;
  }
  return 0;
}
