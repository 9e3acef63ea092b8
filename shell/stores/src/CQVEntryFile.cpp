#include "shell/stores/CQVEntryFile.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "kernel/profile_document.h"
#include "kernel/winbase.h"

namespace {

constexpr char kDocument[] = "DOCUMENT";
constexpr char kSearch[] = "RECHERCHE";
constexpr char kRenderer[] = "HAB";
constexpr char kHome[] = "Home";
// Tabs of the associated-documents panel, counted from 1.
constexpr int kMaxTab = 8;

std::string Std(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }
CString Cs(const std::string& s) { return CString(s.data(), static_cast<int>(s.size())); }

std::string ResultSection(int s) { return "RESULTAT" + std::to_string(s); }

// "RESn=title|ref", with "|flags" when given, line breaks in the value made
// blanks (OneLine).
std::string ResultLine(int n, const CString& title, const CString& ref, const int* flags) {
  char key[16];
  const int k = std::snprintf(key, sizeof key, "RES%d=", n);
  char tail[16];
  const int t = flags ? std::snprintf(tail, sizeof tail, "|%d", *flags) : 0;
  std::string line;
  line.reserve(static_cast<size_t>(k + title.GetLength() + 1 + ref.GetLength() + t));
  line.append(key, static_cast<size_t>(k));
  line.append(static_cast<LPCSTR>(title), static_cast<size_t>(title.GetLength()));
  line += '|';
  line.append(static_cast<LPCSTR>(ref), static_cast<size_t>(ref.GetLength()));
  for (size_t i = static_cast<size_t>(k); i < line.size(); ++i)
    if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
  line.append(tail, static_cast<size_t>(t));
  return line;
}

// A value as the stores read it: an empty one counts as missing.
std::optional<CString> Text(const qv::profile::Document& doc, const char* section, const std::string& key) {
  auto v = doc.value(section, key);
  if (!v || v->empty()) return std::nullopt;
  return Cs(*v);
}

std::optional<int> Number(const qv::profile::Document& doc, const char* section, const char* key) {
  auto v = doc.value(section, key);
  if (!v) return std::nullopt;
  return CQVEntryFile::ParseInt(*v);
}

bool IsWorld(int w) { return w >= kQVEntryMinWorld && w <= kQVEntryMaxWorld; }

// The number a name spells after `prefix` (letters compared as the file's
// lookups compare them), as std::to_string writes it; -1 otherwise.
int NameNumber(std::string_view name, std::string_view prefix, int max) {
  if (name.size() <= prefix.size() || !qv::cp1252_iequals(name.substr(0, prefix.size()), prefix)) return -1;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    if (n > max) return -1;
  }
  return n;
}

// RESULTAT0 .. RESULTAT<sections>, each RES1 .. RES100 up to the first
// missing or empty one, the results ending with the first section without
// any. Each section's lines are read once: a look-up per result would
// search the file from its first line.
void ReadResults(const qv::profile::Document& doc, int sections, std::vector<std::pair<CString, CString>>& results) {
  using Slot = std::optional<std::string_view>;
  // Only sections the file has can hold results, whatever the count says.
  sections = static_cast<int>(std::min<size_t>(static_cast<size_t>(sections), doc.section_names().size()));
  std::vector<std::array<Slot, kQVEntryResultsPerSection>> found(static_cast<size_t>(sections) + 1);
  doc.for_each_entry([&](std::string_view section, std::string_view key, std::string_view value) {
    const int s = NameNumber(section, "RESULTAT", sections);
    const int n = s < 0 ? -1 : NameNumber(key, "RES", kQVEntryResultsPerSection);
    if (n < 1) return;
    Slot& slot = found[static_cast<size_t>(s)][static_cast<size_t>(n - 1)];
    // The first line of a key is the one a look-up finds.
    if (!slot) slot = value;
  });
  for (const auto& section : found) {
    const size_t before = results.size();
    for (const Slot& value : section) {
      if (!value || value->empty()) break;
      // Title, then the reference text after the first "|".
      const size_t bar = value->find('|');
      if (bar == std::string_view::npos)
        results.emplace_back(CString(), CString(value->data(), static_cast<int>(value->size())));
      else
        results.emplace_back(CString(value->data(), static_cast<int>(bar)),
                             CString(value->data() + bar + 1, static_cast<int>(value->size() - bar - 1)));
    }
    // A count far beyond what the file holds ends with the results.
    if (results.size() == before) break;
  }
}

}  // namespace

std::optional<int> CQVEntryFile::ParseInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    n = n * 10 + (text[i] - '0');
    if (n > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) n = -n;
  if (n > INT_MAX || n < INT_MIN) return std::nullopt;
  return static_cast<int>(n);
}

CString CQVEntryFile::OneLine(const CString& text) {
  if (text.FindOneOf("\r\n") < 0) return text;
  CString out = text;
  out.Replace('\r', ' ');
  out.Replace('\n', ' ');
  return out;
}

BOOL CQVEntryFile::Read(LPCSTR pszPath, QVEntry& entry, qv::profile::Document* pDoc, std::string* pBytes) {
  HANDLE file = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  std::string bytes;
  const DWORD size = GetFileSize(file, nullptr);
  BOOL ok = size != INVALID_FILE_SIZE && size <= kMaxBytes;
  if (ok) {
    bytes.resize(size);
    DWORD read = 0;
    ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
  }
  CloseHandle(file);
  if (!ok || !Parse(bytes, entry, pDoc)) return FALSE;
  if (pBytes) *pBytes = std::move(bytes);
  return TRUE;
}

BOOL CQVEntryFile::Parse(std::string_view bytes, QVEntry& entry, qv::profile::Document* pDoc) {
  entry = QVEntry{};
  if (bytes.size() > kMaxBytes) return FALSE;
  qv::profile::Document parsed = qv::profile::Document::parse(bytes);
  const BOOL ok = Interpret(parsed, entry);
  if (pDoc) *pDoc = std::move(parsed);
  return ok;
}

BOOL CQVEntryFile::Interpret(const qv::profile::Document& doc, QVEntry& entry) {
  entry.type = Text(doc, kDocument, "TYPE");
  if (entry.type && *entry.type == kHome) {
    entry.bHome = TRUE;
    entry.world = Number(doc, kDocument, "MONDE");
    // The world becomes a command number: nothing else may come through.
    return !entry.world || IsWorld(*entry.world);
  }
  entry.title = Text(doc, kDocument, "TITLE");
  entry.id = Text(doc, kDocument, "ID");
  entry.label = Text(doc, kDocument, "LIBELLE");
  entry.rendererState = Text(doc, kRenderer, "DATA");

  // MODE, SELECT and MONDE in a chain: a missing one ends it.
  entry.mode = Number(doc, kSearch, "MODE");
  if (entry.mode) entry.select = Number(doc, kSearch, "SELECT");
  if (entry.select) entry.world = Number(doc, kSearch, "MONDE");
  if (entry.world && !IsWorld(*entry.world)) return FALSE;
  if (!entry.mode) return TRUE;

  if (*entry.mode != 0) {
    // Plan tree: items counted from 1 (-1 none), the parent 0 when none.
    entry.parent = Number(doc, kSearch, "PARENT");
    if (entry.select && *entry.select != -1 && *entry.select < 1) entry.select = -1;
    if (entry.parent && *entry.parent < 0) entry.parent = 0;
    return TRUE;
  }

  entry.expression = Text(doc, kSearch, "EXPRESSION");
  entry.tab = Number(doc, kSearch, "ONGLET");
  if (entry.tab && (*entry.tab < 0 || *entry.tab > kMaxTab)) entry.tab = std::nullopt;
  entry.rechExt = Number(doc, kSearch, "RECH_EXT");
  entry.count = Number(doc, kSearch, "NB_RESULTATS");
  if (entry.count && *entry.count < 0) entry.count = std::nullopt;
  if (entry.count) ReadResults(doc, *entry.count / kQVEntryResultsPerSection, entry.results);
  if (entry.select && (*entry.select < -1 || *entry.select >= static_cast<int>(entry.results.size())))
    entry.select = -1;
  return TRUE;
}

std::string CQVEntryFile::Serialize(const QVEntry& entry) { return Build(entry).serialize(); }

void CQVEntryFile::SetRendererState(qv::profile::Document& doc, const CString& strState) {
  // As a C string, as the profile call takes it.
  doc.set(kRenderer, "DATA", static_cast<LPCSTR>(OneLine(strState)));
}

qv::profile::Document CQVEntryFile::Build(const QVEntry& entry) {
  qv::profile::Document doc;
  // The result lines, a section line and a blank one per hundred, and the
  // few others.
  doc.reserve(entry.results.size() + 2 * (entry.results.size() / kQVEntryResultsPerSection + 1) + 24);
  auto set = [&doc](const char* section, const std::string& key, const CString& value) {
    doc.set(section, key, Std(OneLine(value)));
  };
  auto setInt = [&doc](const char* section, const char* key, int value) {
    doc.set(section, key, std::to_string(value));
  };
  if (entry.bHome) {
    set(kDocument, "TYPE", kHome);
    setInt(kDocument, "MONDE", entry.world.value_or(0));
  } else {
    set(kDocument, "TYPE", entry.type.value_or(CString()));
    set(kDocument, "TITLE", entry.title.value_or(CString()));
    set(kDocument, "ID", entry.id.value_or(CString()));
    set(kDocument, "LIBELLE", entry.label.value_or(CString()));
    if (entry.mode) {
      setInt(kSearch, "MODE", *entry.mode);
      if (*entry.mode != 0) {
        setInt(kSearch, "MONDE", entry.world.value_or(0));
        setInt(kSearch, "SELECT", entry.select.value_or(-1));
        setInt(kSearch, "PARENT", entry.parent.value_or(0));
      } else {
        // Result sections first, as the count follows from them. Each is
        // added whole: setting a key at a time looks its section up among
        // every line already written, for every result.
        int s = 0;
        std::vector<std::string> lines;
        lines.reserve(static_cast<size_t>(kQVEntryResultsPerSection));
        // A line per result, made in one string (a long list is written
        // again at every click on it).
        int n = 0;
        const bool flags = entry.resultFlags.size() == entry.results.size();
        for (size_t r = 0; r < entry.results.size(); ++r) {
          const auto& [title, ref] = entry.results[r];
          lines.push_back(ResultLine(++n, title, ref, flags ? &entry.resultFlags[r] : nullptr));
          if (n == kQVEntryResultsPerSection) {
            doc.append_section(ResultSection(s++), std::move(lines));
            lines.clear();
            n = 0;
          }
        }
        if (n > 0) doc.append_section(ResultSection(s), std::move(lines));
        set(kSearch, "EXPRESSION", entry.expression.value_or(CString()));
        setInt(kSearch, "MONDE", entry.world.value_or(0));
        setInt(kSearch, "SELECT", entry.select.value_or(-1));
        setInt(kSearch, "ONGLET", entry.tab.value_or(0));
        setInt(kSearch, "RECH_EXT", entry.rechExt.value_or(1));
        setInt(kSearch, "NB_RESULTATS", kQVEntryResultsPerSection * s + n);
      }
    }
  }
  if (entry.rendererState) set(kRenderer, "DATA", *entry.rendererState);
  return doc;
}

BOOL CQVEntryFile::Write(LPCSTR pszPath, const std::string& bytes) {
  const CString temp = CString(pszPath) + "~";
  HANDLE file =
      CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size() && FlushFileBuffers(file);
  ok = CloseHandle(file) && ok;
  ok = ok && MoveFileExA(temp, pszPath, MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFileA(temp);
  return ok;
}
