/*
 * Looks a word up in a lexicon through the spelling engine's DLL, which is loaded for one request
 * and unloaded before the results are handed over. The engine fills one buffer with consecutive
 * null-terminated words and a parallel array of scores; the words near the best score are copied
 * to fixed slots, and the slots go to the caller's array. A missing library or function is logged
 * and leaves the slots empty.
 */
#include "search/QVSpellSuggestions.h"

#include <cstring>

#include "kernel/winbase.h"
#include "skinwindows/QVMediaLocator.h"
#include "ssce/ssce5232.h"

namespace {

constexpr char kEngineLibrary[] = "ssce5232.dll";
constexpr int kWordBytes = 200;
constexpr int kSuggestionBytes = 320;
constexpr int kSlots = 5;
constexpr int kSlotBytes = 64;
constexpr int32_t kLexiconBudget = 0x100000;
constexpr int16_t kDepth = 80;
constexpr int kScoreSpread = 10;
constexpr int kExact = 100;

// The engine's functions while its library is loaded.
class SpellEngine {
 public:
  SpellEngine() {
    m_module = ::LoadLibraryA(kEngineLibrary);
    if (!m_module) return;
    OpenSession = Bind<SSCE_OpenSession_t>("SSCE_OpenSession");
    OpenLex = Bind<SSCE_OpenLex_t>("SSCE_OpenLex");
    SetOption = Bind<SSCE_SetOption_t>("SSCE_SetOption");
    Suggest = Bind<SSCE_Suggest_t>("SSCE_Suggest");
    CloseLex = Bind<SSCE_CloseLex_t>("SSCE_CloseLex");
    CloseSession = Bind<SSCE_CloseSession_t>("SSCE_CloseSession");
  }
  ~SpellEngine() {
    if (m_module) ::FreeLibrary(m_module);
  }
  SpellEngine(const SpellEngine&) = delete;
  SpellEngine& operator=(const SpellEngine&) = delete;

  // A library that failed to load leaves all six pointers null, so this one test covers both a
  // missing DLL and a missing export.
  bool Ready() const { return OpenSession && OpenLex && SetOption && Suggest && CloseLex && CloseSession; }

  SSCE_OpenSession_t OpenSession = nullptr;
  SSCE_OpenLex_t OpenLex = nullptr;
  SSCE_SetOption_t SetOption = nullptr;
  SSCE_Suggest_t Suggest = nullptr;
  SSCE_CloseLex_t CloseLex = nullptr;
  SSCE_CloseSession_t CloseSession = nullptr;

 private:
  template <typename F>
  F Bind(const char* name) {
    return reinterpret_cast<F>(::GetProcAddress(m_module, name));
  }
  HMODULE m_module = nullptr;
};

}  // namespace

BOOL GetSpellSuggestions(const CString& lexiconPath, const CString& word, CStringArray* suggestions) {
  char slots[kSlots][kSlotBytes] = {};
  int16_t scores[kSlots] = {};
  int kept = 0;
  bool firstTooLong = false;
  // A longer word does not fit the engine's word buffer: no suggestion.
  if (word.GetLength() < kWordBytes) {
    SpellEngine engine;
    if (!engine.Ready()) {
      ReportEventLogError("Le correcteur orthographique (ssce5232.dll) est introuvable ou incomplet.");
    } else {
      // The zeroed buffer supplies the terminator: the longest word accepted, 199 bytes, still
      // leaves the last byte null.
      char wordBuffer[kWordBytes] = {};
      std::memcpy(wordBuffer, static_cast<LPCSTR>(word), static_cast<size_t>(word.GetLength()));
      char buffer[kSuggestionBytes] = {};
      const int16_t session = engine.OpenSession();
      const int16_t lexicon = engine.OpenLex(session, lexiconPath, kLexiconBudget);
      engine.SetOption(session, SSCE_OPT_IGNORE_CASE, 1);
      engine.SetOption(session, SSCE_OPT_IGNORE_ACCENTS, 1);
      engine.SetOption(session, SSCE_OPT_SPLIT_WORDS, 0);
      engine.Suggest(session, wordBuffer, kDepth, buffer, kSuggestionBytes, scores, kSlots);
      // In the engine's order while they stay within reach of the best;
      // the walk never reads past the buffer, even an unterminated one.
      size_t pos = 0;
      for (int i = 0; i < kSlots && kept < kSlots && pos < sizeof buffer; ++i) {
        const size_t length = strnlen(buffer + pos, sizeof buffer - pos);
        // An empty string marks the end of the list. With a best score of 95, a word at 85 is kept
        // and one at 84 ends the walk.
        if (length == 0 || scores[0] - scores[i] > kScoreSpread) break;
        if (length < static_cast<size_t>(kSlotBytes)) {
          std::memcpy(slots[kept++], buffer + pos, length);
        } else if (i == 0) {
          firstTooLong = true;
        }
        pos += length + 1;
      }
      engine.CloseLex(session, lexicon);
      engine.CloseSession(session);
    }
  }
  if (!suggestions) return TRUE;
  // When the first word was skipped as too long, slot 0 may hold the second suggestion, hence the
  // flag.
  if (scores[0] == kExact) {
    // The word itself is in the lexicon (too long for a slot: the word).
    suggestions->Add(firstTooLong ? word : CString(slots[0]));
  } else {
    // Adds five entries whatever was found: two kept words are followed by three empty strings.
    for (const auto& slot : slots) suggestions->Add(slot);
  }
  return TRUE;
}
