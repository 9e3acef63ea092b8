// A spelling engine for the tests of the viewer's side: the six functions
// answer what the test scripted and record how they were called. Built as
// its own "ssce5232" library; the test keeps it loaded while it scripts it.

#include <cstring>
#include <string>
#include <vector>

#include "ssce/ssce5232.h"

namespace {

std::string g_answer;  // the bytes put in the suggestion buffer, NULs included
std::vector<int16_t> g_scores;
std::string g_calls;   // one line per call
std::string g_word;

void Record(const std::string& line) { g_calls += line + "\n"; }

}  // namespace

extern "C" {

// The suggestion buffer's bytes (size of them, NULs included) and the scores.
__attribute__((visibility("default"))) void ScriptSuggestions(const char* bytes, int size, const int16_t* scores,
                                                               int count) {
  g_answer.assign(bytes, static_cast<size_t>(size));
  g_scores.assign(scores, scores + count);
  g_calls.clear();
}
__attribute__((visibility("default"))) const char* ScriptedCalls() { return g_calls.c_str(); }
__attribute__((visibility("default"))) const char* ScriptedWord() { return g_word.c_str(); }

int16_t SSCE_OpenSession() {
  Record("OpenSession");
  return 7;
}

int16_t SSCE_OpenLex(int16_t session, const char* fileName, int32_t budget) {
  Record("OpenLex " + std::to_string(session) + " " + fileName + " " + std::to_string(budget));
  return 3;
}

int32_t SSCE_SetOption(int16_t session, uint32_t option, uint32_t value) {
  Record("SetOption " + std::to_string(session) + " " + std::to_string(option) + " " + std::to_string(value));
  return 0;
}

int16_t SSCE_Suggest(int16_t session, const char* word, int16_t depth, char* buffer, int32_t size, int16_t* scores,
                     int16_t count) {
  g_word.assign(word, strnlen(word, 1000));
  Record("Suggest " + std::to_string(session) + " " + std::to_string(g_word.size()) + " " + std::to_string(depth) +
         " " + std::to_string(size) + " " + std::to_string(count));
  std::memcpy(buffer, g_answer.data(), std::min<size_t>(g_answer.size(), static_cast<size_t>(size)));
  for (int16_t i = 0; i < count && static_cast<size_t>(i) < g_scores.size(); ++i) scores[i] = g_scores[static_cast<size_t>(i)];
  return static_cast<int16_t>(g_scores.size());
}

int16_t SSCE_CloseLex(int16_t session, int16_t lexicon) {
  Record("CloseLex " + std::to_string(session) + " " + std::to_string(lexicon));
  return 0;
}

int16_t SSCE_CloseSession(int16_t session) {
  Record("CloseSession " + std::to_string(session));
  return 0;
}

}  // extern "C"
