/*
 * Answers settings by name from four places in turn: overrides set by the program, the environment
 * variable QV_ plus the upper-cased name, the platform section of platform.ini, and the caller's
 * default. Numbers and flags are read as strings first and then go through parse_int. One mutex
 * guards the overrides, the parsed file and the table in get_int_kept.
 */
#include "kernel/settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "base/clock.h"
#include "base/codepage.h"
#include "kernel/prefix.h"
#include "kernel/profile_document.h"

namespace fs = std::filesystem;

namespace qv::settings {

namespace {

std::mutex g_mutex;
std::map<std::string, std::string> g_overrides;  // by upper-cased name

// platform.ini, re-read when its path, size or time changes. The file's
// path is built again only when the prefix root changes: fonts read a
// setting each time one is made.
struct IniCache {
  std::string root;  // the prefix root the file path was built from
  fs::path file;
  std::string path;  // the file whose contents doc holds
  off_t size = -1;
  struct timespec mtime {};
  profile::Document doc;
} g_ini;

std::string upper(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(cp1252_upper(static_cast<unsigned char>(c)));
  return s;
}

// The caller must hold g_mutex, since this reads and refills g_ini.
std::optional<std::string> from_ini(std::string_view name) {
  const fs::path root = prefix::root();
  if (root.native() != g_ini.root || g_ini.file.empty()) {
    g_ini.root = root.native();
    g_ini.file = root / "platform.ini";
  }
  const fs::path& path = g_ini.file;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  // The size and time come from the stat made before the read. If the file is changed in between,
  // the older values are stored and the next call sees a difference and parses again.
  if (path.native() != g_ini.path || st.st_size != g_ini.size || st.st_mtim.tv_sec != g_ini.mtime.tv_sec ||
      st.st_mtim.tv_nsec != g_ini.mtime.tv_nsec) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buf;
    buf << in.rdbuf();
    g_ini.doc = profile::Document::parse(buf.str());
    g_ini.path = path.native();
    g_ini.size = st.st_size;
    g_ini.mtime = st.st_mtim;
  }
  return g_ini.doc.value("platform", name);
}

// The value of get_int: a decimal integer or a flag word.
int parse_int(const std::string& v, int default_value) {
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  std::string word = upper(std::string_view(v).substr(i));
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.pop_back();
  // The whole word has to match: "on" gives 1, while "only" falls through and gives the default.
  if (word == "TRUE" || word == "YES" || word == "ON") return 1;
  if (word == "FALSE" || word == "NO" || word == "OFF") return 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  if (i >= v.size() || v[i] < '0' || v[i] > '9') return default_value;
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    // Tested at each digit, so n cannot overflow however long the text is. Digits end the number
    // at the first other character: "12px" gives 12.
    if (n > 0x7FFFFFFFLL) return default_value;
  }
  return static_cast<int>(negative ? -n : n);
}

}  // namespace

std::string get_string(std::string_view name, std::string_view default_value) {
  std::string key = upper(name);
  std::lock_guard lock(g_mutex);
  if (auto it = g_overrides.find(key); it != g_overrides.end()) return it->second;
  if (const char* env = std::getenv(("QV_" + key).c_str())) return env;
  if (auto v = from_ini(name)) return *v;
  return std::string(default_value);
}

int get_int(std::string_view name, int default_value) { return parse_int(get_string(name, ""), default_value); }

// Overrides and the environment are looked up on each call, but a platform.ini value is kept from
// its first read until the prefix root changes. This spares the stat that get_int makes; an edit
// of the file in the meantime shows in get_int and not here.
int get_int_kept(std::string_view name, int default_value) {
  // The platform.ini values read so far, for the prefix root they came from.
  struct Kept {
    std::string root;
    std::map<std::string, std::optional<std::string>> values;  // by upper-cased name
  };
  static Kept kept;
  std::string key = upper(name);
  std::string v;
  {
    std::lock_guard lock(g_mutex);
    if (auto it = g_overrides.find(key); it != g_overrides.end()) {
      v = it->second;
    } else if (const char* env = std::getenv(("QV_" + key).c_str())) {
      v = env;
    } else {
      const std::string root = prefix::root().native();
      if (root != kept.root) {
        kept.root = root;
        kept.values.clear();
      }
      auto it2 = kept.values.find(key);
      // A name the file lacks is kept as well, as an empty optional, so it is not looked up again.
      if (it2 == kept.values.end()) it2 = kept.values.emplace(key, from_ini(name)).first;
      if (!it2->second) return default_value;
      v = *it2->second;
    }
  }
  return parse_int(v, default_value);
}

// Any number but 0 is true, so "2" is true; text that parse_int cannot read gives the default.
bool get_bool(std::string_view name, bool default_value) {
  return get_int(name, default_value ? 1 : 0) != 0;
}

void set_override(std::string_view name, std::string_view value) {
  std::lock_guard lock(g_mutex);
  g_overrides[upper(name)] = std::string(value);
}

void clear_override(std::string_view name) {
  std::lock_guard lock(g_mutex);
  g_overrides.erase(upper(name));
}

void clear_overrides() {
  std::lock_guard lock(g_mutex);
  g_overrides.clear();
}

// The setting is read at this call only, so a later change of it needs another call.
void apply_clock_setting() { clock::use_virtual(get_bool("VirtualClock", false)); }

}  // namespace qv::settings
