// The six functions of the spelling engine over its sessions.

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "kernel/winbase.h"
#include "ssce/QVLexicon.h"
#include "ssce/ssce5232.h"

namespace {

using qv::ssce::QVFoldedChar;
using qv::ssce::QVLexicon;
using qv::ssce::QVSuggester;
using qv::ssce::QVSuggestion;
using qv::ssce::QVSuggestOptions;

struct OpenLexicon {
  int16_t id;
  QVLexicon lexicon;
};

// options, suggester, word and best persist between calls, so the last three reuse their storage
// from one SSCE_Suggest to the next. All of it may be touched only under g_lock.
struct Session {
  int16_t id;
  QVSuggestOptions options;
  std::vector<std::unique_ptr<OpenLexicon>> lexicons;
  int16_t nextLexicon = 1;
  QVSuggester suggester;
  std::vector<QVFoldedChar> word;
  std::vector<QVSuggestion> best;
};

// Guards the session list, the id counter and everything inside the sessions. It is not recursive,
// so the helpers below leave locking to their callers.
std::mutex g_lock;
std::vector<std::unique_ptr<Session>> g_sessions;
int16_t g_nextSession = 1;

// The caller must hold g_lock for as long as it uses the pointer, because SSCE_CloseSession
// destroys the session.
Session* FindSession(int16_t id) {
  for (auto& s : g_sessions)
    if (s->id == id) return s.get();
  return nullptr;
}

// The next id from counter (1 to 32767, wrapping) that used does not hold.
template <typename Used>
int16_t NextId(int16_t& counter, Used used) {
  // 32767 tries visit each id once, so 0 means that all are taken. The counter moves on even when
  // an id is free, which keeps a closed id from coming back before the counter wraps.
  for (int tries = 0; tries < 32767; ++tries) {
    const int16_t id = counter;
    // The wrap is chosen before adding, since 32768 does not fit an int16_t.
    counter = counter == 32767 ? 1 : static_cast<int16_t>(counter + 1);
    if (!used(id)) return id;
  }
  return 0;
}

// The whole file of a Windows path; SSCE_ERR_FILE or SSCE_ERR_BUDGET.
int ReadWholeFile(const char* path, int32_t budget, std::string& out) {
  HANDLE h = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return SSCE_ERR_FILE;
  DWORD high = 0;
  const DWORD low = ::GetFileSize(h, &high);
  // INVALID_FILE_SIZE can also be the genuine low half of a huge file's size, so only the last
  // error tells a failure.
  if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) {
    ::CloseHandle(h);
    return SSCE_ERR_FILE;
  }
  // Checked before the text is allocated. A file of exactly budget bytes passes, and the cast
  // keeps its value because SSCE_OpenLex refuses budgets below 1.
  if (high != 0 || low > static_cast<DWORD>(budget)) {
    ::CloseHandle(h);
    return SSCE_ERR_BUDGET;
  }
  out.resize(low);
  DWORD read = 0;
  // An empty file counts as read without a call. Otherwise a read shorter than the size is an
  // error.
  const BOOL ok = low == 0 || ::ReadFile(h, out.data(), low, &read, nullptr);
  ::CloseHandle(h);
  return ok && read == low ? 0 : SSCE_ERR_FILE;
}

}  // namespace

extern "C" {

int16_t SSCE_OpenSession() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_sessions.size() >= static_cast<size_t>(kSsceMaxSessions)) return SSCE_ERR_TOO_MANY;
  try {
    auto session = std::make_unique<Session>();
    // FindSession is called with g_lock already held here.
    session->id = NextId(g_nextSession, [](int16_t id) { return FindSession(id) != nullptr; });
    if (session->id == 0) return SSCE_ERR_TOO_MANY;
    const int16_t id = session->id;
    g_sessions.push_back(std::move(session));
    return id;
  } catch (const std::bad_alloc&) {
    return SSCE_ERR_NO_MEMORY;
  }
}

int16_t SSCE_OpenLex(int16_t session, const char* fileName, int32_t memoryBudget) {
  // The file is read before taking the lock: other sessions go on meanwhile.
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // Only the existence is checked. The pointer is not kept, as the session may be closed once
    // this lock is released.
    if (!FindSession(session)) return SSCE_ERR_BAD_SESSION;
  }
  if (!fileName || !*fileName || memoryBudget <= 0) return SSCE_ERR_ARGUMENT;
  try {
    std::string text;
    if (int rc = ReadWholeFile(fileName, memoryBudget, text); rc != 0) return static_cast<int16_t>(rc);
    // Parsing also runs without the lock, on an object no other thread can see until it is pushed
    // below.
    auto open = std::make_unique<OpenLexicon>();
    if (!open->lexicon.Read(text, nullptr)) return SSCE_ERR_FORMAT;
    std::lock_guard<std::mutex> hold(g_lock);
    Session* s = FindSession(session);
    if (!s) return SSCE_ERR_BAD_SESSION;  // closed meanwhile
    // Tested only now, because other calls may have added lexicons during the reading.
    if (s->lexicons.size() >= static_cast<size_t>(kSsceMaxLexicons)) return SSCE_ERR_TOO_MANY;
    // Lexicon ids count per session, so two sessions can each have a lexicon 1.
    open->id = NextId(s->nextLexicon, [s](int16_t id) {
      return std::any_of(s->lexicons.begin(), s->lexicons.end(), [id](const auto& l) { return l->id == id; });
    });
    if (open->id == 0) return SSCE_ERR_TOO_MANY;
    const int16_t id = open->id;
    s->lexicons.push_back(std::move(open));
    return id;
  } catch (const std::bad_alloc&) {
    return SSCE_ERR_NO_MEMORY;
  }
}

int32_t SSCE_SetOption(int16_t session, uint32_t option, uint32_t value) {
  std::lock_guard<std::mutex> hold(g_lock);
  Session* s = FindSession(session);
  if (!s) return SSCE_ERR_BAD_SESSION;
  const bool on = value != 0;
  switch (option) {
    case SSCE_OPT_IGNORE_CASE:
      s->options.ignoreCase = on;
      return 0;
    case SSCE_OPT_IGNORE_ACCENTS:
      s->options.ignoreAccents = on;
      return 0;
    case SSCE_OPT_SPLIT_WORDS:
      s->options.splitWords = on;
      return 0;
    default:
      return SSCE_ERR_ARGUMENT;
  }
}

int16_t SSCE_Suggest(int16_t session, const char* word, int16_t depth, char* buffer, int32_t size, int16_t* scores,
                     int16_t count) {
  std::lock_guard<std::mutex> hold(g_lock);
  Session* s = FindSession(session);
  if (!s) return SSCE_ERR_BAD_SESSION;
  if (!word || !buffer || size < 1 || !scores || count < 1 || depth < 0 || depth > 100) return SSCE_ERR_ARGUMENT;
  // Looks at one byte more than the limit, enough to tell a word of the longest length from one
  // too long without scanning further.
  const size_t length = strnlen(word, static_cast<size_t>(kSsceMaxWord) + 1);
  if (length > static_cast<size_t>(kSsceMaxWord)) return SSCE_ERR_ARGUMENT;
  // Set before the search, so that running out of memory still leaves an empty list.
  buffer[0] = '\0';
  std::string_view text(word, length);
  // Without a separator find_first_of gives npos and min keeps the whole text; "alzheimer de" is
  // cut at 9 to "alzheimer".
  if (s->options.splitWords) text = text.substr(0, std::min(text.size(), text.find_first_of(" './")));
  try {
    qv::ssce::FoldText(text, s->word);
    s->best.clear();
    const size_t max = static_cast<size_t>(std::min<int>(count, kSsceMaxSuggestions));
    // Depth 0 asks for a score of 100, 80 for 60 and 100 for 50.
    const int minScore = 100 - depth / 2;
    // All lexicons feed the same best list, so max limits them together. The index i, not the
    // lexicon's id, comes back as sug.lexicon.
    for (size_t i = 0; i < s->lexicons.size(); ++i)
      s->suggester.Collect(s->lexicons[i]->lexicon, static_cast<uint32_t>(i), s->word, minScore, s->options, max,
                           s->best);
  } catch (const std::bad_alloc&) {
    return SSCE_ERR_NO_MEMORY;
  }
  // Whole suggestions only, and always room for the closing empty text.
  size_t used = 0;
  int16_t given = 0;
  for (const QVSuggestion& sug : s->best) {
    const std::string_view entry = s->lexicons[sug.lexicon]->lexicon.Entry(sug.entry);
    // The 2 covers this entry's NUL and the closing one. With two 6-byte entries and size 15, the
    // second needs 7 + 6 + 2 = 15 and just fits. Stopping at the first misfit keeps the list an
    // unbroken run from the best down.
    if (used + entry.size() + 2 > static_cast<size_t>(size)) break;
    std::memcpy(buffer + used, entry.data(), entry.size());
    used += entry.size();
    buffer[used++] = '\0';
    scores[given++] = static_cast<int16_t>(sug.score);
  }
  buffer[used] = '\0';
  // Clears up to the caller's count, even where that exceeds kSsceMaxSuggestions.
  for (int16_t i = given; i < count; ++i) scores[i] = 0;
  return given;
}

int16_t SSCE_CloseLex(int16_t session, int16_t lexicon) {
  std::lock_guard<std::mutex> hold(g_lock);
  Session* s = FindSession(session);
  if (!s) return SSCE_ERR_BAD_SESSION;
  auto it = std::find_if(s->lexicons.begin(), s->lexicons.end(), [lexicon](const auto& l) { return l->id == lexicon; });
  if (it == s->lexicons.end()) return SSCE_ERR_BAD_LEXICON;
  // Later lexicons move down one index, but their ids stay. Indexes left in best do no harm, as
  // SSCE_Suggest refills it before reading.
  s->lexicons.erase(it);
  return 0;
}

int16_t SSCE_CloseSession(int16_t session) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = std::find_if(g_sessions.begin(), g_sessions.end(), [session](const auto& s) { return s->id == session; });
  if (it == g_sessions.end()) return SSCE_ERR_BAD_SESSION;
  // Frees the session's lexicons too. An SSCE_OpenLex still reading its file finds the session
  // gone at its second lookup.
  g_sessions.erase(it);
  return 0;
}

}  // extern "C"
